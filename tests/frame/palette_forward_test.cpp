// The frame's palette forwards have the effect of the toolkit operations
// they forward to, on the headless backend.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/app.h"
#include "platform/winsys/winsys_testing.h"

namespace {

// Fetches the palette anew on each call, so a copy taken before an operation can be compared with
// one taken after it.
std::vector<PALETTEENTRY> entries() {
  return wstest::paletteEntries(tkEnsurePalette(tkGetDeviceContext()));
}

std::string show(const std::vector<PALETTEENTRY>& v) {
  std::string s;
  for (const PALETTEENTRY& e : v)
    s += std::to_string(e.peRed) + "," + std::to_string(e.peGreen) + "," +
         std::to_string(e.peBlue) + " ";
  return s;
}

// Distinct values in every entry, so that an entry left alone shows.
void scramble() {
  // Red counts up with the index, which alone makes the entries differ. Entry 5 gets 5, 250 and
  // 35, each divided by 255.
  std::vector<TkColorTriple> colors(256);
  for (int i = 0; i < 256; ++i)
    colors[i] = {static_cast<float>(i) / 255.0f, static_cast<float>(255 - i) / 255.0f,
                 static_cast<float>((i * 7) % 256) / 255.0f};
  tkLoadPaletteColors(256, colors.data());
}

// The last triple leaves the range 0 to 1, so the handling of such values is compared too.
const TkColorTriple someColors[3] = {{0.1f, 0.2f, 0.3f}, {1.0f, 0.0f, 0.5f}, {2.0f, -1.0f, 0.0f}};

// Both functions of a case must pass the same arguments, or the comparison means nothing.
struct ForwardCase {
  const char* name;
  std::function<void()> forward;
  std::function<void()> direct;
};

TEST(PaletteForwards, SameEffectAsTheToolkit) {
  wstest::useHeadless();
  // The headless state is shared by the process, so it is cleared before the counts without a
  // window are checked.
  wstest::reset();
  EXPECT_EQ(appCountPaletteEntries(), tkCountPaletteEntries()) << "before the window";
  EXPECT_EQ(appCountPaletteEntries(), 0) << "before the window";
  appSetVisualFlags(tkVisualDouble);
  ASSERT_EQ(appOpenWindow("palette"), 1);
  EXPECT_EQ(appCountPaletteEntries(), 256);
  EXPECT_EQ(appCountPaletteEntries(), tkCountPaletteEntries());

  const float nan = std::nanf("");
  const ForwardCase cases[] = {
      {"entry", [] { appSetPaletteEntry(5, 0.5f, 0.25f, 0.75f); },
       [] { tkSetPaletteEntry(5, 0.5f, 0.25f, 0.75f); }},
      {"entry unclamped", [nan] { appSetPaletteEntry(200, 1.5f, -0.5f, nan); },
       [nan] { tkSetPaletteEntry(200, 1.5f, -0.5f, nan); }},
      {"entry outside", [] { appSetPaletteEntry(300, 1, 1, 1); },
       [] { tkSetPaletteEntry(300, 1, 1, 1); }},
      {"block ramp 2 3", [] { appSetBlockRamp(2, 3); }, [] { tkSetBlockRamp(2, 3); }},
      {"block ramp 4 4", [] { appSetBlockRamp(4, 4); }, [] { tkSetBlockRamp(4, 4); }},
      {"linear greys", [] { appSetLinearGreys(); }, [] { tkSetLinearGreys(); }},
      {"basic colours", [] { appLoadPaletteColors(17, tkBasicColors); },
       [] { tkLoadPaletteColors(17, tkBasicColors); }},
      {"three colours", [] { appLoadPaletteColors(3, someColors); },
       [] { tkLoadPaletteColors(3, someColors); }},
  };
  for (const ForwardCase& c : cases) {
    scramble();
    const std::vector<PALETTEENTRY> scrambled = entries();
    c.forward();
    const std::vector<PALETTEENTRY> viaFrame = entries();
    // Scrambled again so that both paths start from the same palette. Without this the direct call
    // would run on the forward's result, and entries the operation leaves alone could hide a
    // difference.
    scramble();
    c.direct();
    const std::vector<PALETTEENTRY> viaToolkit = entries();
    // Two empty lists would compare as equal, so the size is checked first.
    ASSERT_EQ(viaFrame.size(), 256u) << "case " << c.name;
    EXPECT_EQ(show(viaFrame), show(viaToolkit)) << "case " << c.name;
    // Index 300 lies past the 256 entries and must change nothing. In the other cases an unchanged
    // palette would mean that both calls did nothing and agreed by accident. The case is picked by
    // its name, so renaming it in the table means renaming it here.
    if (std::string(c.name) != "entry outside") {
      EXPECT_NE(show(viaFrame), show(scrambled)) << "case " << c.name << ": nothing changed";
    }
  }
  appShutWindow();
}

}  // namespace
