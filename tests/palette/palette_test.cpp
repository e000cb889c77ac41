// The logical palette: creation, entries, ramps, refreshes, the palette
// messages, release and failures.
#include <cfloat>
#include <cmath>
#include <limits>

#include "tests/toolkit/tk_test_support.h"

using namespace tktest;

// Found by argument lookup, so at global scope like the type.
bool operator==(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  // The flags byte counts too, so an entry with the right colour but a non-zero peFlags is
  // unequal.
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue &&
         a.peFlags == b.peFlags;
}

// GoogleTest prints entries through this. The casts are needed because BYTE is a character type
// and would be written as a character instead of a number.
std::ostream& operator<<(std::ostream& os, const PALETTEENTRY& e) {
  return os << "(" << int(e.peRed) << ", " << int(e.peGreen) << ", " << int(e.peBlue) << ", "
            << int(e.peFlags) << ")";
}

namespace {

PALETTEENTRY grey(int level) {
  BYTE l = static_cast<BYTE>(level);
  return {l, l, l, 0};
}

// Before the toolkit makes its palette the device context holds the stock
// one, or none.
bool holdsNoToolkitPalette(HDC dc) {
  // Looks without calling tkEnsurePalette. Tests that expect no palette must use this, because
  // entries() and palette() would create one.
  HPALETTE held = wstest::selectedPalette(dc);
  return held == nullptr || held == static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
}

// Takes every queued refresh out of the queue and counts them.
int takeRefreshes() {
  // The filter range WM_USER to WM_USER lets other messages stay queued, and the null window
  // accepts a refresh for whichever window of this thread.
  MSG msg;
  int n = 0;
  while (PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE)) ++n;
  return n;
}

// What a fresh palette holds: the stock entries, then black.
std::vector<PALETTEENTRY> freshEntries() {
  std::vector<PALETTEENTRY> stock =
      wstest::paletteEntries(static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
  std::vector<PALETTEENTRY> want(256, PALETTEENTRY{0, 0, 0, 0});
  // Bounded by both sizes: a stock palette with fewer than 256 entries leaves the rest black, and
  // a larger one is cut.
  for (std::size_t i = 0; i < stock.size() && i < want.size(); ++i) want[i] = stock[i];
  return want;
}

// Opens a small RGB window for each test but makes no palette, so a test can decide which call
// creates it.
class Palette : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    w = openRgbWindow(tkVisualDouble, 32, 32);
    ASSERT_NE(w, nullptr);
    dc = tkGetDeviceContext();
    // Handles the messages left by the opening, so that later counts of refreshes and paints start
    // from nothing.
    pump();
  }
  // The palette, made by the first call that needs it.
  HPALETTE palette() { return tkEnsurePalette(dc); }
  // Reads the entries back from the palette object itself, creating it first if there is none.
  std::vector<PALETTEENTRY> entries() { return wstest::paletteEntries(palette()); }
  // The action is a plain function pointer, so the lambdas passed in cannot capture and have to
  // fetch the window or device context again.
  std::vector<std::string> logOf(void (*action)()) {
    startLog();
    action();
    return takeLog();
  }
  HWND w = nullptr;
  HDC dc = nullptr;
};

TEST_F(Palette, FirstUseCreatesAppliesAndCopiesStockEntries) {
  // The query answers 0 while there is no palette and must not create one. The same message
  // returns 1 at the end of this test, once the palette exists.
  EXPECT_EQ(tkHandleMessage(w, WM_QUERYNEWPALETTE, 0, 0), 0);  // none yet in RGB
  std::vector<std::string> log = logOf([] { EXPECT_EQ(tkCountPaletteEntries(), 256); });
  HPALETTE p = palette();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(wstest::selectedPalette(dc), p);
  EXPECT_EQ(entries(), freshEntries());
  // The block is 8 bytes for LOGPALETTE with its built-in entry plus 256 * 4 = 1024, so 1032. It
  // is freed only after CreatePalette has read it, and the new palette is then selected and
  // realised, in that order.
  std::vector<std::string> order = {"LocalAlloc(64, 1032)", "GetStockObject(15)",
                                    "GetPaletteEntries(", "GetPaletteEntries(",
                                    "CreatePalette(&)", "LocalFree(",
                                    "SelectPalette(" + hex(dc) + ", " + hex(p) + ", 0)",
                                    "RealizePalette(" + hex(dc) + ")"};
  int at = 0;
  for (const std::string& step : order) {
    int found = findCall(log, step, at);
    EXPECT_GE(found, at) << "step " << step;
    // The next search starts behind the call just found. This enforces the order and makes the two
    // equal GetPaletteEntries steps match two separate calls.
    if (found >= 0) at = found + 1;
  }
  EXPECT_EQ(countCalls(log, "CreatePalette("), 1);
  EXPECT_EQ(takeRefreshes(), 0);  // creation alone queues nothing
  EXPECT_EQ(wstest::liveLocalBlocks(), 0);

  // The handle lasts; nothing is made or applied again.
  log = logOf([] { EXPECT_EQ(tkCountPaletteEntries(), 256); });
  EXPECT_EQ(countCalls(log, "CreatePalette("), 0);
  EXPECT_EQ(countCalls(log, "SelectPalette("), 0);
  EXPECT_EQ(palette(), p);
  EXPECT_EQ(tkHandleMessage(w, WM_QUERYNEWPALETTE, 0, 0), 1);
}

TEST_F(Palette, SetEntryConvertsAndLeavesOneRefresh) {
  tkSetPaletteEntry(5, 0.5f, 0.25f, 0.75f);
  std::vector<PALETTEENTRY> got = entries();
  ASSERT_EQ(got.size(), 256u);
  // Levels are rounded by adding 0.5 and cutting off: 0.5 * 255 + 0.5 = 128, 0.25 gives 64.25 and
  // so 64, 0.75 gives 191.75 and so 191.
  EXPECT_EQ(got[5], (PALETTEENTRY{128, 64, 191, 0}));
  std::vector<PALETTEENTRY> want = freshEntries();
  want[5] = {128, 64, 191, 0};
  EXPECT_EQ(got, want);
  MSG msg;
  // PM_NOREMOVE leaves the message in the queue, so takeRefreshes below still counts it.
  ASSERT_TRUE(PeekMessageA(&msg, w, WM_USER, WM_USER, PM_NOREMOVE));
  EXPECT_EQ(msg.hwnd, w);
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_EQ(msg.lParam, 0);
  EXPECT_EQ(takeRefreshes(), 1);
}

// The level is the low eight bits of c * 255 + 0.5 truncated, unclamped.
long double exactLevel(float c) {
  // Going through a signed and then an unsigned integer makes the mask wrap negative values too:
  // 1.5 gives 383 and so 127, while -0.5 gives -127 and so 129.
  long double v = static_cast<long double>(c) * 255.0L + 0.5L;
  return static_cast<long double>(static_cast<unsigned long long>(
                                      static_cast<long long>(v)) & 0xFF);
}

TEST_F(Palette, FloatToLevelTable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Truncation goes toward zero: -0.003 gives -0.265 and so 0, -0.01 gives -2.05, then -2 and so
  // 254. NaN, the infinities, FLT_MAX and 1e17 times 255 do not fit a 64-bit integer, and the
  // level expected for them is 0.
  struct {
    const char* name;
    float c;
    int level;
  } cases[] = {
      {"0", 0.0f, 0},         {"-0", -0.0f, 0},        {"0.25", 0.25f, 64},
      {"0.5", 0.5f, 128},     {"0.75", 0.75f, 191},    {"1", 1.0f, 255},
      {"1.5", 1.5f, 127},     {"2", 2.0f, 254},        {"-0.5", -0.5f, 129},
      {"-0.01", -0.01f, 254}, {"-0.003", -0.003f, 0},  {"0.001", 0.001f, 0},
      {"0.002", 0.002f, 1},   {"NaN", nan, 0},         {"inf", inf, 0},
      {"-inf", -inf, 0},      {"max", FLT_MAX, 0},     {"1e17", 1e17f, 0},
      {"-1e17", -1e17f, 0},   {"tiny", FLT_MIN, 0},
      // Past 2^52 the sum is not exact in double; truncating the exact value
      // toward zero gives the product plus one for a negative product.
      {"-2e13", -2e13f, static_cast<int>(exactLevel(-2e13f))},
      {"3e13", 3e13f, static_cast<int>(exactLevel(3e13f))},
      {"1e10", 1e10f, static_cast<int>(exactLevel(1e10f))},
      {"-1e16", -1e16f, static_cast<int>(exactLevel(-1e16f))},
      {"-12345.678", -12345.678f, static_cast<int>(exactLevel(-12345.678f))},
  };
  // The float nearest to -2e13 is a multiple of 2^21, so its product with 255 has a low byte of 0.
  // Adding 0.5 and truncating toward zero raises the negative product by one, which leaves 1.
  EXPECT_EQ(exactLevel(-2e13f), 1.0L);  // the oracle's own check of that case
  // Each case writes an entry of its own, 20 to 44 for the 25 cases, so a result cannot be left
  // over from the case before.
  int index = 20;
  for (const auto& c : cases) {
    tkSetPaletteEntry(index, c.c, 0.5f, c.c);
    PALETTEENTRY got = entries()[index];
    // Red and blue take the tested value, while green stays at 0.5 and so at 128, which shows that
    // an extreme value does not spill into its neighbour.
    EXPECT_EQ(got, (PALETTEENTRY{static_cast<BYTE>(c.level), 128, static_cast<BYTE>(c.level), 0}))
        << "case " << c.name;
    ++index;
  }
  // No message is handled inside the loop, so all the changes share the one refresh still pending.
  EXPECT_EQ(takeRefreshes(), 1);
}

TEST_F(Palette, BurstOfChangesLeavesOneRefreshAndOneRealisation) {
  for (int i = 0; i < 17; ++i) tkSetPaletteEntry(i, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(wstest::queuedMessages(), 1);
  int paints = 0;
  static int* paintCount = &paints;
  tkSetPaintHandler([] { ++*paintCount; });
  // Makes RealizePalette report 17 changed colours; a result above zero is what asks for the
  // repaint counted below.
  wstest::setRealizeResult(17);
  std::vector<std::string> log = logOf([] { pump(); });
  EXPECT_EQ(countCalls(log, "RealizePalette("), 1);
  EXPECT_EQ(paints, 1);  // realising changed colours: one repaint
  EXPECT_EQ(takeRefreshes(), 0);

  // Once handled, the next change queues again.
  tkSetPaletteEntry(3, 0.0f, 0.0f, 0.0f);
  // Handling the refresh also ends its pending state. If it did not, this change would never reach
  // the screen.
  EXPECT_EQ(takeRefreshes(), 1);
}

// Realising maps only what the system palette does not hold yet: a change of
// colour is mapped and repainted, the same colour again maps nothing and asks
// for no repaint, and so does a query with nothing changed.
TEST_F(Palette, OnlyNewlyMappedColoursAskForARepaint) {
  // Static because the paint handler is a lambda without captures. It is set to zero again below,
  // since a static keeps its value if the test runs more than once in a process.
  static int paints = 0;
  paints = 0;
  tkSetPaintHandler([] { ++paints; });
  struct {
    const char* name;
    void (*change)();
    int paints;
  } steps[] = {
      {"new colour", [] { tkSetPaletteEntry(5, 1.0f, 0.0f, 0.0f); }, 1},
      {"same colour", [] { tkSetPaletteEntry(5, 1.0f, 0.0f, 0.0f); }, 0},
      {"query unchanged", [] { PostMessageA(tkGetWindow(), WM_QUERYNEWPALETTE, 0, 0); }, 0},
      {"another colour", [] { tkSetPaletteEntry(5, 0.0f, 1.0f, 0.0f); }, 1},
      {"ramp", [] { tkSetLinearGreys(); }, 1},
      {"ramp again", [] { tkSetLinearGreys(); }, 0},
  };
  // The steps build on each other: "same colour" and "ramp again" map nothing only because the
  // step before them has already put those colours into the system palette.
  for (const auto& step : steps) {
    paints = 0;
    step.change();
    pump();
    EXPECT_EQ(paints, step.paints) << "case " << step.name;
  }
}

TEST_F(Palette, IndexOutsidePaletteSetsNothingButQueues) {
  std::vector<PALETTEENTRY> before = entries();
  // 256 is the first index past the end. An index outside 0 to 255 leaves the entries alone but
  // still queues a refresh, so the count expected is 1 and not 0.
  for (int index : {256, -1, 100000}) {
    tkSetPaletteEntry(index, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(entries(), before) << "index " << index;
    EXPECT_EQ(takeRefreshes(), 1) << "index " << index;
  }
}

TEST_F(Palette, LoadWithNoCountCreatesPaletteOnly) {
  ASSERT_TRUE(holdsNoToolkitPalette(dc));
  // A count of 0 still creates the palette, because the palette is ensured before the count
  // matters. No entry is written, so no refresh is queued either.
  std::vector<std::string> log = logOf([] { tkLoadPaletteColors(0, tkBasicColors); });
  EXPECT_EQ(countCalls(log, "CreatePalette("), 1);
  EXPECT_EQ(countCalls(log, "SetPaletteEntries("), 0);
  HPALETTE p = wstest::selectedPalette(dc);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(wstest::paletteEntries(p), freshEntries());
  EXPECT_EQ(takeRefreshes(), 0);

  log = logOf([] {
    // A negative count and a null table are both accepted and have no effect on a palette that
    // already exists.
    tkLoadPaletteColors(-5, tkBasicColors);
    tkLoadPaletteColors(3, nullptr);
  });
  EXPECT_EQ(countCalls(log, "SetPaletteEntries("), 0);
  EXPECT_EQ(takeRefreshes(), 0);
}

TEST_F(Palette, BasicColorsLoad) {
  tkLoadPaletteColors(17, tkBasicColors);
  std::vector<PALETTEENTRY> want = freshEntries();
  // The first ten colours are black and overwrite what was copied from the stock palette.
  for (int i = 0; i < 10; ++i) want[i] = {0, 0, 0, 0};
  // Entry 9 + n takes its colour from the bits of n: 1 for red, 2 for green, 4 for blue. Entry 12
  // has n = 3, red and green, so yellow; entry 16 has n = 7, so white.
  want[10] = {255, 0, 0, 0};
  want[11] = {0, 255, 0, 0};
  want[12] = {255, 255, 0, 0};
  want[13] = {0, 0, 255, 0};
  want[14] = {255, 0, 255, 0};
  want[15] = {0, 255, 255, 0};
  want[16] = {255, 255, 255, 0};
  EXPECT_EQ(entries(), want);
  EXPECT_EQ(takeRefreshes(), 1);
}

TEST_F(Palette, LinearGreysInOneCall) {
  std::vector<std::string> log = logOf([] { tkSetLinearGreys(); });
  std::vector<PALETTEENTRY> got = entries();
  ASSERT_EQ(got.size(), 256u);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(got[i], grey(i)) << "entry " << i;
  HPALETTE p = palette();
  // The whole ramp goes over in a single call of 256 entries instead of one call for each entry.
  EXPECT_EQ(countCalls(log, "SetPaletteEntries(" + hex(p) + ", 0, 256, &)"), 1);
  EXPECT_EQ(countCalls(log, "SetPaletteEntries("), 1);
  EXPECT_EQ(takeRefreshes(), 1);
  EXPECT_EQ(wstest::liveLocalBlocks(), 0);
}

struct RampCase {
  const char* name;
  // Exponents of two: a block has 2^a entries and there are 2^b blocks.
  int a, b;
  std::vector<std::pair<int, int>> spots;  // entry, level
};

// Test names in listings show the case, not its bytes.
void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }

class BlockRamp : public Palette, public ::testing::WithParamInterface<RampCase> {};

TEST_P(BlockRamp, CoversThePaletteExactly) {
  const RampCase& c = GetParam();
  tkSetBlockRamp(c.a, c.b);
  std::vector<PALETTEENTRY> got = entries();
  ASSERT_EQ(got.size(), 256u);
  // In these cases a + b is 8, so size * blocks is 256 and the two loops visit each entry once.
  unsigned size = 1u << c.a, blocks = 1u << c.b;
  for (unsigned i = 0; i < blocks; ++i) {
    for (unsigned j = 0; j < size; ++j) {
      // Each block starts at its own first index and climbs in steps of the block count. For a = b
      // = 4, entry 17 is i = 1, j = 1 and gets 16 + 16 = 32; entry 31 would get 16 + 15 * 16 = 256
      // and is held at 255.
      unsigned level = std::min(i * size + j * blocks, 255u);
      EXPECT_EQ(got[i * size + j], grey(static_cast<int>(level)))
          << "case " << c.name << " entry " << i * size + j;
    }
  }
  // These levels are written out by hand, so they also check the formula used in the loop above.
  for (const auto& [entry, level] : c.spots) {
    EXPECT_EQ(got[entry], grey(level)) << "case " << c.name << " entry " << entry;
  }
  EXPECT_EQ(takeRefreshes(), 1) << "case " << c.name;
  EXPECT_EQ(wstest::liveLocalBlocks(), 0) << "case " << c.name;
}

// The first two cases are the extremes, 256 blocks of one entry and one block of 256. Both give
// the plain ramp where the level equals the index.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockRamp,
    ::testing::Values(
        RampCase{"a0b8", 0, 8, {{0, 0}, {17, 17}, {255, 255}}},
        RampCase{"a8b0", 8, 0, {{0, 0}, {17, 17}, {255, 255}}},
        RampCase{"a4b4", 4, 4, {{1, 16}, {15, 240}, {16, 16}, {17, 32}, {31, 255}, {255, 255}}},
        RampCase{"a3b5", 3, 5, {{1, 32}, {7, 224}, {8, 8}, {15, 232}, {248, 248}, {249, 255}}},
        RampCase{"a5b3", 5, 3, {{31, 248}, {32, 32}, {59, 248}, {60, 255}, {63, 255}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Exponents whose product is not the entry count: nothing outside the palette,
// and entries the ramp does not reach keep their value.
TEST_F(Palette, BlockRampWithOtherExponents) {
  struct {
    const char* name;
    int a, b;
  } cases[] = {{"a2b2", 2, 2}, {"a1b1", 1, 1}, {"a9b1", 9, 1}, {"a0b9", 0, 9},
               {"a31b31", 31, 31}, {"a32b0", 32, 0}, {"a0b32", 0, 32}, {"aNeg", -1, 3},
               {"bNeg", 3, -1}, {"a40b40", 40, 40}};
  for (const auto& c : cases) {
    // A known pattern the ramp cannot produce.
    for (int i = 0; i < 256; ++i) tkSetPaletteEntry(i, 0.0f, 1.0f, (i % 7) / 7.0f);
    // The pattern has full green and no red, so it is never a grey. An entry the ramp should have
    // left alone can thus be told from one it wrote.
    std::vector<PALETTEENTRY> want = entries();
    // Exponents outside 0 to 31 must change nothing, so the pattern stays the expected result. For
    // a = b = 2 only entries 0 to 15 change, the last to 12 + 3 * 4 = 24. For a = 9, b = 1 the
    // first block alone has 512 entries and is cut at 255.
    if (c.a >= 0 && c.a < 32 && c.b >= 0 && c.b < 32) {
      unsigned long long size = 1ull << c.a, blocks = 1ull << c.b;
      for (unsigned long long i = 0; i < blocks && i * size < 256; ++i) {
        for (unsigned long long j = 0; j < size && i * size + j < 256; ++j) {
          want[i * size + j] = grey(static_cast<int>(std::min(i * size + j * blocks, 255ull)));
        }
      }
    }
    // Filling in the pattern queued a refresh. It is taken out here so that the count below
    // belongs to the ramp, which queues one even for rejected exponents.
    takeRefreshes();
    tkSetBlockRamp(c.a, c.b);
    EXPECT_EQ(entries(), want) << "case " << c.name;
    EXPECT_EQ(takeRefreshes(), 1) << "case " << c.name;
    EXPECT_EQ(wstest::liveLocalBlocks(), 0) << "case " << c.name;
  }
}

TEST_F(Palette, RampBlockNotToBeHadChangesNothing) {
  // Reading the entries creates the palette before the failure is set up. The failure then hits
  // the ramp's own block and not the record needed to create the palette.
  std::vector<PALETTEENTRY> before = entries();
  // The unary plus turns each lambda into a function pointer. Without it the two have different
  // types and the list could not be deduced.
  for (void (*ramp)() : {+[] { tkSetLinearGreys(); }, +[] { tkSetBlockRamp(4, 4); }}) {
    wstest::fail(wstest::Fail::LocalAlloc);
    std::vector<std::string> log = logOf(ramp);
    EXPECT_EQ(countCalls(log, "SetPaletteEntries("), 0);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(takeRefreshes(), 0);
  }
}

TEST_F(Palette, RecordBlockNotToBeHadLeavesNoPalette) {
  // No palette exists yet, so the failing allocation is the record for CreatePalette. The entry to
  // be set is dropped along with it, and no refresh is queued.
  wstest::fail(wstest::Fail::LocalAlloc);
  std::vector<std::string> log = logOf([] { tkSetPaletteEntry(5, 1.0f, 1.0f, 1.0f); });
  EXPECT_EQ(countCalls(log, "CreatePalette("), 0);
  EXPECT_EQ(countCalls(log, "SetPaletteEntries("), 0);
  EXPECT_TRUE(holdsNoToolkitPalette(dc));
  EXPECT_EQ(takeRefreshes(), 0);
  EXPECT_EQ(tkHandleMessage(w, WM_QUERYNEWPALETTE, 0, 0), 0);

  // The next operation tries again.
  tkSetPaletteEntry(5, 1.0f, 1.0f, 1.0f);
  ASSERT_FALSE(holdsNoToolkitPalette(dc));
  EXPECT_EQ(entries()[5], (PALETTEENTRY{255, 255, 255, 0}));
  EXPECT_EQ(takeRefreshes(), 1);
}

TEST_F(Palette, PaletteObjectNotToBeHadRetriesWithNewBlock) {
  wstest::fail(wstest::Fail::CreatePalette);
  std::vector<std::string> log = logOf([] { tkSetPaletteEntry(5, 1.0f, 1.0f, 1.0f); });
  // The null handle from the failed creation still goes to SelectPalette. As that fails, realising
  // is skipped, and the record block is freed all the same.
  EXPECT_EQ(countCalls(log, "SelectPalette(" + hex(dc) + ", 0, 0)"), 1);
  EXPECT_EQ(countCalls(log, "RealizePalette("), 0);
  EXPECT_EQ(countCalls(log, "SetPaletteEntries("), 0);
  EXPECT_EQ(takeRefreshes(), 0);
  EXPECT_EQ(wstest::liveLocalBlocks(), 0);
  EXPECT_EQ(tkCountPaletteEntries(), 256);  // the retry succeeds
  EXPECT_EQ(wstest::liveLocalBlocks(), 0);
}

TEST_F(Palette, FailedPostIsNotReportedAndNextChangeQueues) {
  wstest::fail(wstest::Fail::PostMessage);
  tkSetPaletteEntry(1, 1.0f, 0.0f, 0.0f);
  // The entry is written although the post fails. The failed post must not count as a pending
  // refresh, or the next change would queue nothing.
  EXPECT_EQ(entries()[1], (PALETTEENTRY{255, 0, 0, 0}));
  EXPECT_EQ(takeRefreshes(), 0);
  tkSetPaletteEntry(2, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(takeRefreshes(), 1);
}

TEST_F(Palette, ApplyReportsSelectionAndRealisation) {
  HPALETTE p = palette();
  ASSERT_NE(p, nullptr);
  // A null device context, a null palette and a failed selection all give -1. Otherwise
  // RealizePalette's result is passed on unchanged, including its own -1.
  EXPECT_EQ(tkApplyPalette(nullptr, p), -1);
  EXPECT_EQ(tkApplyPalette(dc, nullptr), -1);
  wstest::setRealizeResult(7);
  EXPECT_EQ(tkApplyPalette(dc, p), 7);
  wstest::setRealizeResult(-1);
  EXPECT_EQ(tkApplyPalette(dc, p), -1);
  wstest::setRealizeResult(0);
  EXPECT_EQ(tkApplyPalette(dc, p), 0);
  wstest::fail(wstest::Fail::SelectPalette);
  std::vector<std::string> log = logOf([] {
    EXPECT_EQ(tkApplyPalette(tkGetDeviceContext(), tkEnsurePalette(tkGetDeviceContext())), -1);
  });
  EXPECT_EQ(countCalls(log, "RealizePalette("), 0);
}

// One row sends one message to a window whose palette exists and states the result, whether the
// palette is applied and whether a repaint is asked for.
struct MessageCase {
  const char* name;
  UINT message;
  WPARAM wParam;  // kOwnWindow: the window's own handle
  // The value RealizePalette is made to return while the message is handled.
  long realize;
  bool failSelect;
  LRESULT result;  // kDefault: DefWindowProcA's result
  bool applied;
  bool repaint;
};

// Test names in listings show the case, not its bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

// Markers for values not known when the table is built: the window's handle, and what
// DefWindowProcA returns for the same message.
constexpr WPARAM kOwnWindow = ~WPARAM{0};
constexpr LRESULT kDefault = -99;

class PaletteMessage : public Palette, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(PaletteMessage, ResultApplyAndRepaint) {
  const MessageCase& c = GetParam();
  HPALETTE p = palette();
  ASSERT_NE(p, nullptr);
  // Old refreshes and paints are cleared away first, so that what the log shows comes from the
  // tested message alone.
  takeRefreshes();
  pump();
  ASSERT_FALSE(wstest::paintPending(w));
  WPARAM wParam = c.wParam == kOwnWindow ? reinterpret_cast<WPARAM>(w) : c.wParam;
  // DefWindowProcA is asked before the log starts and before the failure is set, so it neither
  // adds calls nor uses up the failure.
  LRESULT want = c.result == kDefault ? DefWindowProcA(w, c.message, wParam, 0) : c.result;
  wstest::setRealizeResult(c.realize);
  if (c.failSelect) wstest::fail(wstest::Fail::SelectPalette);
  startLog();
  LRESULT got = tkHandleMessage(w, c.message, wParam, 0);
    std::vector<std::string> log = takeLog();
  EXPECT_EQ(got, want) << "case " << c.name;
  int select = findCall(log, "SelectPalette(" + hex(dc) + ", " + hex(p) + ", 0)");
  // A selection forced to fail is still logged as a call, so SelectPalette is expected there as
  // well, but without the RealizePalette that would follow.
  EXPECT_EQ(select >= 0, c.applied || c.failSelect) << "case " << c.name;
  EXPECT_EQ(countCalls(log, "RealizePalette(" + hex(dc) + ")"), c.applied ? 1 : 0)
      << "case " << c.name;
  EXPECT_EQ(countCalls(log, "InvalidateRect(" + hex(w) + ", 0, 0)"), c.repaint ? 1 : 0)
      << "case " << c.name;
}

// A repaint needs a realise result above zero, so 0 and -1 ask for none. WM_ACTIVATE applies the
// palette only when the low word is WA_INACTIVE; the minimised flag in the high word changes
// nothing. WM_PALETTECHANGED sent by the own window is ignored, since realising in answer to it
// could set off the same message again. From another window it applies without a repaint.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteMessage,
    ::testing::Values(
        MessageCase{"activeNoApply", WM_ACTIVATE, WA_ACTIVE, 5, false, kDefault, false, false},
        MessageCase{"clickActiveNoApply", WM_ACTIVATE, WA_CLICKACTIVE, 5, false, kDefault, false,
                    false},
        MessageCase{"inactiveChanged", WM_ACTIVATE, WA_INACTIVE, 5, false, kDefault, true, true},
        MessageCase{"inactiveMinimised", WM_ACTIVATE, 0x10000 | WA_INACTIVE, 5, false, kDefault,
                    true, true},
        MessageCase{"inactiveUnchanged", WM_ACTIVATE, WA_INACTIVE, 0, false, kDefault, true,
                    false},
        MessageCase{"queryChanged", WM_QUERYNEWPALETTE, 0, 5, false, 1, true, true},
        MessageCase{"queryUnchanged", WM_QUERYNEWPALETTE, 0, 0, false, 1, true, false},
        MessageCase{"queryRealizeError", WM_QUERYNEWPALETTE, 0, -1, false, 1, true, false},
        MessageCase{"querySelectFails", WM_QUERYNEWPALETTE, 0, 5, true, 1, false, false},
        MessageCase{"changedByUs", WM_PALETTECHANGED, kOwnWindow, 5, false, 0, false, false},
        MessageCase{"changedByOther", WM_PALETTECHANGED, 0x7777, 5, false, 0, true, false},
        MessageCase{"changedByNull", WM_PALETTECHANGED, 0, 5, false, 0, true, false},
        MessageCase{"refreshChanged", WM_USER, 0, 5, false, 0, true, true},
        MessageCase{"refreshUnchanged", WM_USER, 0, 0, false, 0, true, false},
        MessageCase{"refreshError", WM_USER, 0, -1, false, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Palette, MessagesWithoutPalette) {
  // With this result an applied palette would cause a repaint, so the zero counts below show that
  // nothing was applied.
  wstest::setRealizeResult(5);
  startLog();
  EXPECT_EQ(tkHandleMessage(w, WM_QUERYNEWPALETTE, 0, 0), 0);
  EXPECT_EQ(tkHandleMessage(w, WM_ACTIVATE, WA_INACTIVE, 0),
            DefWindowProcA(w, WM_ACTIVATE, WA_INACTIVE, 0));
  EXPECT_EQ(tkHandleMessage(w, WM_PALETTECHANGED, 0x7777, 0), 0);
  EXPECT_EQ(tkHandleMessage(w, WM_USER, 0, 0), 0);
    std::vector<std::string> log = takeLog();
  EXPECT_EQ(countCalls(log, "RealizePalette("), 0);
  EXPECT_EQ(countCalls(log, "InvalidateRect("), 0);
  EXPECT_EQ(countCalls(log, "CreatePalette("), 0);
  EXPECT_TRUE(holdsNoToolkitPalette(dc));
}

TEST_F(Palette, DestroySelectsStockBackThenDeletes) {
  HPALETTE p = palette();
  ASSERT_NE(p, nullptr);
  HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  std::vector<std::string> log = logOf([] { tkShutWindow(); });
  // The stock palette is selected first, so the palette is no longer in use by the device context
  // when it is deleted. The context must still be held for that, so it is released last.
  std::vector<std::string> order = {"GetStockObject(15)",
                                    "SelectPalette(" + hex(dc) + ", " + hex(stock) + ", 0)",
                                    "DeleteObject(" + hex(p) + ")",
                                    "ReleaseDC(" + hex(w) + ", " + hex(dc) + ")"};
  // The search starts at DestroyWindow because the release has to happen while the window is being
  // destroyed.
  int at = findCall(log, "DestroyWindow(");
  ASSERT_GE(at, 0);
  for (const std::string& step : order) {
    int found = findCall(log, step, at);
    EXPECT_GE(found, at) << "step " << step;
    if (found >= 0) at = found + 1;
  }
  EXPECT_FALSE(wstest::paletteExists(p));
  EXPECT_TRUE(wstest::paletteExists(stock));

  // Afterwards nothing has a device context: every operation is without effect.
  log = logOf([] {
    // With the device context gone, the count is 0 and the ramps return before they allocate their
    // block.
    EXPECT_EQ(tkCountPaletteEntries(), 0);
    tkSetPaletteEntry(5, 1.0f, 1.0f, 1.0f);
    tkLoadPaletteColors(17, tkBasicColors);
    tkSetLinearGreys();
    tkSetBlockRamp(4, 4);
    tkQueuePaletteRefresh();
  });
  EXPECT_EQ(countCalls(log, "CreatePalette("), 0);
  EXPECT_EQ(countCalls(log, "SetPaletteEntries("), 0);
  EXPECT_EQ(countCalls(log, "LocalAlloc("), 0);
}

TEST_F(Palette, DestroyDeletesEvenWhenStockSelectionFails) {
  HPALETTE p = palette();
  ASSERT_NE(p, nullptr);
  // The palette must not leak when the stock one cannot be selected back, so the deletion may not
  // depend on that selection.
  wstest::fail(wstest::Fail::SelectPalette);
  tkShutWindow();
  EXPECT_FALSE(wstest::paletteExists(p));
}

TEST_F(Palette, BlockWrappers) {
  startLog();
  unsigned char* zero = static_cast<unsigned char*>(tkAllocZeroBlock(64));
  void* plain = tkAllocBlock(16);
  std::vector<std::string> log = takeLog();
  ASSERT_NE(zero, nullptr);
  ASSERT_NE(plain, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(zero[i], 0) << "byte " << i;
  // The first argument holds the LocalAlloc flags: 64 is LMEM_ZEROINIT, 0 asks for a block with
  // undefined content. For that reason only the first block's bytes are checked.
  EXPECT_EQ(log, (std::vector<std::string>{"LocalAlloc(64, 64)", "LocalAlloc(0, 16)"}));
  EXPECT_EQ(wstest::liveLocalBlocks(), 2);
  tkFreeBlock(zero);
  tkFreeBlock(plain);
  EXPECT_EQ(wstest::liveLocalBlocks(), 0);
}

class NoWindow : public HeadlessTest {};

TEST_F(NoWindow, NothingBeforeTheWindowExists) {
  startLog();
  EXPECT_EQ(tkCountPaletteEntries(), 0);
  EXPECT_EQ(tkEnsurePalette(nullptr), nullptr);
  tkSetPaletteEntry(5, 0.5f, 0.25f, 0.75f);
  tkLoadPaletteColors(17, tkBasicColors);
  tkSetLinearGreys();
  tkSetBlockRamp(0, 8);
  // An empty log means that the calls return before they reach a recorded system function, not
  // even asking for memory.
  EXPECT_TRUE(takeLog().empty());

  // Nothing was remembered for later.
  ASSERT_NE(openRgbWindow(tkVisualDouble, 16, 16), nullptr);
  EXPECT_EQ(takeRefreshes(), 0);
  EXPECT_TRUE(holdsNoToolkitPalette(tkGetDeviceContext()));
  EXPECT_EQ(wstest::paletteEntries(tkEnsurePalette(tkGetDeviceContext())), freshEntries());
}

// The binding gives no colour-index context here, so the opening fails after
// the palette steps: the palette is made and loaded, one refresh is pending.
TEST_F(NoWindow, ColourIndexOpeningLoadsBasicColors) {
  tkSetVisualFlags(tkVisualIndexed | tkVisualDouble);
  startLog();
  // The opening reports failure but leaves its window and device context in place, which is why
  // the palette can still be examined below. No message box appears for this kind of failure.
  EXPECT_EQ(tkOpenWindow("index"), 0);
    std::vector<std::string> log = takeLog();
  HWND w = tkGetWindow();
  HDC dc = tkGetDeviceContext();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(wstest::messageBoxes().empty());
  HPALETTE p = wstest::selectedPalette(dc);
  ASSERT_NE(p, nullptr);
  EXPECT_GT(findCall(log, "CreatePalette("), findCall(log, "ShowWindow("));
  // The table is loaded one entry at a time, 17 calls, unlike the ramps, which write all entries
  // at once.
  EXPECT_EQ(countCalls(log, "SetPaletteEntries(" + hex(p) + ", "), 17);
  std::vector<PALETTEENTRY> got = wstest::paletteEntries(p);
  ASSERT_EQ(got.size(), 256u);
  for (int i = 0; i < 17; ++i) {
    const TkColorTriple& c = tkBasicColors[i];
    // Truncating without rounding is enough here, as the components are 0 or 1 and give exactly 0
    // or 255.
    PALETTEENTRY want = {static_cast<BYTE>(c.red * 255), static_cast<BYTE>(c.green * 255),
                         static_cast<BYTE>(c.blue * 255), 0};
    EXPECT_EQ(got[i], want) << "entry " << i;
  }
  EXPECT_EQ(got[16], (PALETTEENTRY{255, 255, 255, 0}));
  EXPECT_EQ(got[12], (PALETTEENTRY{255, 255, 0, 0}));
  std::vector<PALETTEENTRY> fresh = freshEntries();
  for (int i = 17; i < 256; ++i) EXPECT_EQ(got[i], fresh[i]) << "entry " << i;
  // The refresh stays queued because no message loop has run since the opening, and the 17 changes
  // share it.
  EXPECT_EQ(takeRefreshes(), 1);
}

}  // namespace
