// The arm at sizes it cannot draw: an empty client area, and a size whose
// buffer cannot be had. The program keeps running through them, shows no
// frame it cannot hold, and draws the same picture as before once the window
// has a normal size again. Headless backend, real rendering.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo.h"
#include "frame/app.h"
#include "platform/winsys/winsys_testing.h"
#include "tests/support/fresh_process.h"

namespace {

constexpr int normalWidth = 80;
constexpr int normalHeight = 60;

struct SizeCase {
  const char* name;
  int width;
  int height;
  bool noBuffer;  // the buffer of this size cannot be had
};

const SizeCase sizeCases[] = {
    {"empty", 0, 0, false},
    {"no_width", 0, 120, false},
    {"no_height", 120, 0, false},
    {"no_buffer", 300, 200, true},
    {"no_buffer_8192", 8192, 8192, true},
    {"no_buffer_one_pixel", 1, 1, true},
    // Beyond what a window buffer holds: none is made, none is tried.
    {"beyond_buffer", 60000, 60000, false},
    {"int_max", INT_MAX, INT_MAX, false},
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

std::string caseName(const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; }

// Each time the loop runs out of input the next step runs; a step that
// injects nothing lets the headless backend close the window.
std::vector<std::function<void()>>* steps = nullptr;
std::size_t nextStep = 0;

void runNextStep(void*) {
  if (nextStep < steps->size()) (*steps)[nextStep++]();
}

int keysSeen = 0;
void countKey() { ++keysSeen; }

int paints = 0;
void paint() {
  ++paints;
  demoPaint();
}

bool blank(const wstest::Pixels& p) {
  for (std::uint8_t b : p.bgra) {
    if (b != 0) return false;
  }
  return true;
}

class ExtremeSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ExtremeSize, KeepsRunningAndDrawsAgainAtANormalSize) {
  // The frame's bindings, the arm's angles and the shape cache's display
  // lists (made in one GL context) last for the process: each case has its own.
  ARM_IN_FRESH_PROCESS();
  const SizeCase& c = GetParam();
  wstest::useHeadless();
  appSetVisualFlags(tkVisualDouble);
  appPlaceWindow(20, 20, normalWidth, normalHeight);
  ASSERT_EQ(appOpenWindow("extreme"), 1);
  HWND window = tkGetWindow();
  demoInit();
  appBindKey('z', demoIncreaseBase);
  appBindKey('x', demoDecreaseBase);
  appBindKey('q', countKey);
  appSetResizeHandler(demoResize);

  wstest::Pixels before;
  int framesBefore = 0;
  int paintsBefore = 0;
  std::vector<std::function<void()>> script = {
      // The first frame recorded the box; the picture to compare with is a
      // replayed one, as every later frame is.
      [&] { InvalidateRect(window, nullptr, FALSE); },
      [&] {
        before = wstest::windowPixels(window);
        framesBefore = wstest::framesShown(window);
        paintsBefore = paints;
        if (c.noBuffer) wstest::fail(wstest::Fail::Surface);
        wstest::resize(window, c.width, c.height);
        // Input and paints go on at that size: a turn and back, a counted key.
        wstest::tapKey(window, 'Z');
        wstest::typeChar(window, 'q');
        InvalidateRect(window, nullptr, FALSE);
      },
      [&] {
        EXPECT_EQ(keysSeen, 1) << "case " << c.name;
        EXPECT_EQ(demoBaseAngle, 5) << "case " << c.name;
        EXPECT_EQ(wstest::framesShown(window), framesBefore)
            << "case " << c.name << ": a frame it cannot hold was shown";
        wstest::Pixels during = wstest::windowPixels(window);
        EXPECT_EQ(during.width, c.width) << "case " << c.name;
        EXPECT_EQ(during.height, c.height) << "case " << c.name;
        EXPECT_TRUE(blank(during)) << "case " << c.name;
        // A client area with room in it still gets its paints.
        if (c.width > 0 && c.height > 0) {
          EXPECT_GT(paints, paintsBefore) << "case " << c.name;
        }
        wstest::typeChar(window, 'x');
        wstest::resize(window, normalWidth, normalHeight);
      },
      [&] {
        wstest::Pixels after = wstest::windowPixels(window);
        EXPECT_EQ(wstest::framesShown(window), framesBefore + 1) << "case " << c.name;
        ASSERT_EQ(after.width, normalWidth) << "case " << c.name;
        ASSERT_EQ(after.height, normalHeight) << "case " << c.name;
        EXPECT_TRUE(after.bgra == before.bgra)
            << "case " << c.name << ": the arm differs from the one drawn before";
      },
  };
  steps = &script;
  nextStep = 0;
  wstest::onWait(runNextStep, nullptr);
  EXPECT_EQ(appRunEventLoop(paint), 0);
  wstest::onWait(nullptr, nullptr);
  EXPECT_EQ(nextStep, script.size()) << "case " << c.name;
  EXPECT_FALSE(blank(before)) << "case " << c.name << ": no arm at the start";
  EXPECT_EQ(demoBaseAngle, 0) << "case " << c.name;
  appShutWindow();
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtremeSize, ::testing::ValuesIn(sizeCases), caseName);

}  // namespace
