// The rendering binding on the headless backend with real Mesa rendering:
// what a frame leaves in the window's pixels, and when.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>

#include "platform/glbind/glbind.h"
#include "platform/winsys/winsys.h"
#include "platform/winsys/winsys_testing.h"

namespace {

// Leaves every message to default processing and paints nothing itself, so the pixels the tests
// read back come from their own GL calls.
LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

// Each test starts with no windows from the one before and with the class glClass registered. A
// test that creates a context makes it current before it ends, because TearDown releases only the
// current one.
class GlbindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wstest::useHeadless();
    wstest::reset();
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "glClass";
    // A fatal failure here makes gtest skip the test body, so no test runs without its window
    // class.
    ASSERT_NE(RegisterClassA(&wc), 0);
  }
  void TearDown() override {
    // The context goes before the window records, while the window it was created for is still
    // known.
    glbDestroyCurrent();
    wstest::reset();
  }
  // A shown window with a client area of width by height.
  HWND open(int width, int height) {
    RECT r{0, 0, width, height};
    // AdjustWindowRect moves the left and top edges outwards as well, so the outer size has to be
    // taken as right - left and bottom - top.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND h = CreateWindowExA(0, "glClass", "gl", WS_OVERLAPPEDWINDOW, 10, 10, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(h, SW_SHOW);
    return h;
  }
  // Clears the whole buffer, whatever its size, to one colour.
  static void draw(float red, float green, float blue) {
    glViewport(0, 0, 10000, 10000);
    glClearColor(red, green, blue, 1.0f);
    // Scissoring is off in a new context, so the clear reaches every pixel of the buffer.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
};

}  // namespace

TEST_F(GlbindTest, PresentedFrameArrivesInTheWindowTopRowFirst) {
  HWND h = open(64, 48);
  GlbContext c = glbCreateContext(h, nullptr, 1, 1);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(glbMakeCurrent(c), 1);
  glViewport(0, 0, 64, 48);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // A red band over the top quarter: rows must come out top row first.
  glEnable(GL_SCISSOR_TEST);
  // GL counts rows from the bottom, so y = 36 with height 12 covers GL rows 36 to 47, the top
  // quarter of 48. Window row 2 is GL row 45 and must be red; window row 40 is GL row 7 and must
  // be blue.
  glScissor(0, 36, 64, 12);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // Frames are counted relative to this point, so anything shown while the window was opened does
  // not matter.
  int before = wstest::framesShown(h);
  glbPresent();
  EXPECT_EQ(wstest::framesShown(h), before + 1);
  wstest::Pixels px = wstest::windowPixels(h);
  ASSERT_EQ(px.width, 64);
  ASSERT_EQ(px.height, 48);
  // The mask drops the top byte and leaves red, green and blue as 0xRRGGBB.
  EXPECT_EQ(px.at(5, 2) & 0xFFFFFF, 0xFF0000u) << "top row red";
  EXPECT_EQ(px.at(5, 40) & 0xFFFFFF, 0x0000FFu) << "bottom blue";
  GLint depth = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  EXPECT_EQ(depth, 16);
}

// The rasteriser thread count as the process started with it.
const char* const threadsAtStart = std::getenv("LP_NUM_THREADS");
// The text is copied before main runs, because a later change of the environment may invalidate
// the pointer getenv returned. After that the pointer serves only as a null test.
const std::string threadsGiven = threadsAtStart ? threadsAtStart : "";

TEST_F(GlbindTest, RasterisesInTheCallingThreadUnlessTheUserChose) {
  HWND h = open(8, 8);
  GlbContext c = glbCreateContext(h, nullptr, 1, 1);
  ASSERT_NE(c, nullptr);
  const char* now = std::getenv("LP_NUM_THREADS");
  ASSERT_NE(now, nullptr);
  // The variable is read after the context exists: a value the user gave must be unchanged, and
  // otherwise it must have become "0".
  EXPECT_EQ(std::string(now), threadsAtStart ? threadsGiven : std::string("0"));
  // Lets TearDown find the context and destroy it.
  glbMakeCurrent(c);
}

TEST_F(GlbindTest, SingleBufferedShowsAtEndPaintAndPresentDoesNothing) {
  HWND h = open(16, 16);
  // The last argument, 0, asks for a single buffer; the other tests pass 1 for two.
  GlbContext c = glbCreateContext(h, nullptr, 1, 0);
  ASSERT_NE(c, nullptr);
  glbMakeCurrent(c);
  PAINTSTRUCT ps;
  BeginPaint(h, &ps);
  draw(0, 1, 0);
  int before = wstest::framesShown(h);
  glbPresent();
  EXPECT_EQ(wstest::framesShown(h), before) << "present shows nothing for a single buffer";
  EndPaint(h, &ps);
  // One paint shows exactly one frame, and it is EndPaint that shows it.
  EXPECT_EQ(wstest::framesShown(h), before + 1);
  EXPECT_EQ(wstest::windowPixels(h).at(8, 8) & 0xFFFFFF, 0x00FF00u);
}

namespace {
struct SizeSeen {
  int width = 0, height = 0;
};
// Shared between the window procedure, which fills it in, and the test, which reads it after the
// resize.
SizeSeen seen;
LRESULT sizeProbe(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_SIZE) {
    // By now the binding draws at the new size: a full clear covers it.
    seen.width = LOWORD(l);
    // WM_SIZE packs the client size into lParam, width in the low word and height in the high
    // word.
    seen.height = HIWORD(l);
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glbPresent();
  }
  return DefWindowProcA(h, m, w, l);
}
}  // namespace

TEST_F(GlbindTest, FollowsAResizeBeforeTheWindowProcedureHearsOfIt) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = sizeProbe;
  wc.lpszClassName = "sizeProbe";
  ASSERT_NE(RegisterClassA(&wc), 0);
  HWND h = CreateWindowExA(0, "sizeProbe", "gl", 0, 0, 0, 40, 60, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(h, SW_SHOW);
  GlbContext c = glbCreateContext(h, nullptr, 1, 1);
  ASSERT_NE(c, nullptr);
  glbMakeCurrent(c);
  // No message loop runs here, so WM_SIZE has to reach the procedure before this call returns.
  wstest::resize(h, 90, 70);
  EXPECT_EQ(seen.width, 90);
  EXPECT_EQ(seen.height, 70);
  wstest::Pixels px = wstest::windowPixels(h);
  ASSERT_EQ(px.width, 90);
  ASSERT_EQ(px.height, 70);
  EXPECT_EQ(px.at(0, 0) & 0xFFFFFF, 0xFFFF00u);
  // Pixel (89, 69) is the last one of 90 by 70 and lies outside the old 40 by 60 area, so a clear
  // of an old-size buffer would miss it.
  EXPECT_EQ(px.at(89, 69) & 0xFFFFFF, 0xFFFF00u) << "the whole new size is drawn";
}

TEST_F(GlbindTest, NoBufferForASizeShowsNothingAndDoesNotCrash) {
  HWND h = open(32, 32);
  GlbContext c = glbCreateContext(h, nullptr, 1, 1);
  ASSERT_NE(c, nullptr);
  glbMakeCurrent(c);
  // Armed before the resize, so that it is the buffer for the new size that cannot be had.
  wstest::fail(wstest::Fail::Surface);
  wstest::resize(h, 5000, 4000);
  int before = wstest::framesShown(h);
  draw(1, 0, 0);
  glbPresent();
  EXPECT_EQ(wstest::framesShown(h), before) << "nothing shown without a buffer";
  // A further resize gets a buffer again, so one failure does not disable the context for good.
  wstest::resize(h, 20, 10);
  draw(0, 0, 1);
  glbPresent();
  EXPECT_EQ(wstest::framesShown(h), before + 1) << "back on the window's buffer";
  EXPECT_EQ(wstest::windowPixels(h).at(19, 9) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(GlbindTest, ContextOutlivesItsWindowSafely) {
  HWND h = open(16, 16);
  GlbContext c = glbCreateContext(h, nullptr, 1, 1);
  ASSERT_NE(c, nullptr);
  glbMakeCurrent(c);
  // The context stays current while its window disappears. The calls that follow have no
  // expectations: the test passes if they all return.
  DestroyWindow(h);
  draw(1, 1, 1);
  glbPresent();
  glbDestroyCurrent();
  glbDestroyCurrent();  // nothing current: nothing happens
  glbPresent();
  glbPaletteChanged(nullptr);
}

TEST_F(GlbindTest, NoContextCases) {
  HWND h = open(16, 16);
  struct Case {
    const char* name;
    HWND window;
    int rgb;
    bool failSwitch;
  } cases[] = {{"colour index", h, 0, false},
               {"unknown window", reinterpret_cast<HWND>(std::uintptr_t(0x00017777)), 1, false},
               {"failure switch", h, 1, true}};
  for (const Case& c : cases) {
    // Armed just before the call it should break. That case comes last, and the successful
    // creation after the loop shows the switch is used up.
    if (c.failSwitch) wstest::fail(wstest::Fail::CreateContext);
    EXPECT_EQ(glbCreateContext(c.window, nullptr, c.rgb, 1), nullptr) << "case " << c.name;
  }
  EXPECT_EQ(glbMakeCurrent(nullptr), 0);
  GlbContext ok = glbCreateContext(h, nullptr, 1, 1);
  EXPECT_NE(ok, nullptr) << "the switch failed one call only";
  glbMakeCurrent(ok);
}
