// The frame's opening, slots, resize, loop and shutdown on the headless
// backend with real rendering.
#include <GL/gl.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/app.h"
#include "platform/winsys/winsys_testing.h"
#include "tests/frame/headless_script.h"
#include "tests/support/fresh_process.h"

// The GL calls the frame makes while opening, recorded through the linker's
// --wrap so that calls leaving the state as it was are seen too.
std::vector<std::string> glLog;

extern "C" {
// With --wrap the linker sends calls of glClearColor to __wrap_glClearColor and resolves
// __real_glClearColor to the library's function. C linkage keeps these names unmangled, which the
// linker's matching needs.
void __real_glClearColor(GLclampf, GLclampf, GLclampf, GLclampf);
void __real_glClearIndex(GLfloat);
void __real_glLoadIdentity();
void __real_glReadBuffer(GLenum);
void __real_glDrawBuffer(GLenum);

void __wrap_glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
  // std::to_string writes a float with six decimals, so an alpha of 1 is logged as "1.000000". The
  // expected strings in clearValueCalls depend on this format.
  glLog.push_back("glClearColor(" + std::to_string(r) + ", " + std::to_string(g) + ", " +
                  std::to_string(b) + ", " + std::to_string(a) + ")");
  __real_glClearColor(r, g, b, a);
}
void __wrap_glClearIndex(GLfloat c) {
  glLog.push_back("glClearIndex(" + std::to_string(c) + ")");
  __real_glClearIndex(c);
}
void __wrap_glLoadIdentity() {
  glLog.push_back("glLoadIdentity()");
  __real_glLoadIdentity();
}
void __wrap_glReadBuffer(GLenum mode) {
  // Only GL_FRONT is told apart. A call with another buffer still lands in the log as "other", so
  // it breaks the comparison instead of going unnoticed.
  glLog.push_back(mode == GL_FRONT ? "glReadBuffer(GL_FRONT)" : "glReadBuffer(other)");
  __real_glReadBuffer(mode);
}
void __wrap_glDrawBuffer(GLenum mode) {
  glLog.push_back(mode == GL_FRONT ? "glDrawBuffer(GL_FRONT)" : "glDrawBuffer(other)");
  __real_glDrawBuffer(mode);
}
}

// What the frame stores in the toolkit's eight slots, recorded the same way
// (the setters are C++ functions, so they go by their mangled names). The
// spare slot is never called, so this is the only way to see it.
using AnyHandler = void (*)();
// Entries stay in call order. The handlers are cast to one common pointer type just to compare
// addresses; they are never called through it.
std::vector<std::pair<std::string, AnyHandler>> slotLog;

// The asm labels tie two C++ functions to the linker's __real_ and __wrap_ names, which cannot be
// spelled as mangled C++ names directly. The wrapper logs the slot's name and the handler, then
// forwards the call, so the toolkit's slot is really filled and the other tests see normal
// behaviour.
#define RECORD_SLOT(slot, type, mangled)                                       \
  void real_##slot(type) __asm__("__real_" mangled);                           \
  void wrap_##slot(type handler) __asm__("__wrap_" mangled);                   \
  void wrap_##slot(type handler) {                                             \
    slotLog.push_back({#slot, reinterpret_cast<AnyHandler>(handler)});         \
    real_##slot(handler);                                                      \
  }
// The mangled string holds the length of the setter's name, the name and the parameter types: 18
// letters of tkSetResizeHandler, then PFviiE for a pointer to void(int, int). Renaming a setter or
// changing its handler type means changing the string here and the matching --wrap option.
RECORD_SLOT(resize, TkResizeHandler, "_Z18tkSetResizeHandlerPFviiE")
RECORD_SLOT(spare, TkSpareHandler, "_Z17tkSetSpareHandlerPFvvE")
RECORD_SLOT(buttonUp, TkPointerHandler, "_Z20tkSetButtonUpHandlerPFiiiiE")
RECORD_SLOT(buttonDown, TkPointerHandler, "_Z22tkSetButtonDownHandlerPFiiiiE")
RECORD_SLOT(pointerMove, TkPointerHandler, "_Z23tkSetPointerMoveHandlerPFiiiiE")
RECORD_SLOT(key, TkKeyHandler, "_Z15tkSetKeyHandlerPFiiiE")
RECORD_SLOT(idle, TkIdleHandler, "_Z16tkSetIdleHandlerPFvvE")
RECORD_SLOT(paint, TkPaintHandler, "_Z17tkSetPaintHandlerPFvvE")
#undef RECORD_SLOT

namespace {

// Adjacent literals join, so this is one string with two line ends, and the test compares it as a
// whole.
const char* const fallbackTexts =
    "Can't initialize a single buffer visual.\n"
    "Will use a double buffer visual instead,only drawing into the front buffer.\n";

// A successful opening must make exactly these calls in this order, before a fallback adds its two
// buffer calls.
const std::vector<std::string> clearValueCalls = {
    "glClearColor(0.000000, 0.000000, 0.000000, 1.000000)", "glClearIndex(0.000000)",
    "glLoadIdentity()"};

// The handlers below are plain function pointers without a context argument, so their results go
// into variables at namespace scope. FrameWindow::SetUp clears them for each test.
int keyCalls = 0;
void countKey() { ++keyCalls; }

std::vector<AppPointerEvent> events;
// Stores a copy, so the test can read the event after the dispatcher has returned.
void recordEvent(AppPointerEvent* e) { events.push_back(*e); }

std::vector<std::pair<int, int>> resizes;
void recordResize(int width, int height) { resizes.push_back({width, height}); }

int idleCalls = 0;
void countIdle() { ++idleCalls; }

int paints = 0;
// Ends the loop after five frames.
void paintFiveTimes() {
  // The comparison is >= so that a paint arriving after the fifth asks for the close again instead
  // of letting the loop run on.
  if (++paints >= 5) wstest::close(tkGetWindow());
}

// The slot log as "slot=handler", with the handlers this file knows by name.
std::vector<std::string> slotCalls() {
  // Names are found by comparing addresses. A new handler that a test expects in a slot must be
  // added here, or it shows up as "unknown" and the comparison fails.
  const std::pair<AnyHandler, const char*> names[] = {
      {nullptr, "null"},
      {reinterpret_cast<AnyHandler>(appDefaultResize), "appDefaultResize"},
      {appEmptySpareHandler, "appEmptySpareHandler"},
      {reinterpret_cast<AnyHandler>(appDispatchButtonUp), "appDispatchButtonUp"},
      {reinterpret_cast<AnyHandler>(appDispatchButtonDown), "appDispatchButtonDown"},
      {reinterpret_cast<AnyHandler>(appDispatchPointerMove), "appDispatchPointerMove"},
      {reinterpret_cast<AnyHandler>(appDispatchKey), "appDispatchKey"},
      {reinterpret_cast<AnyHandler>(recordResize), "recordResize"},
      {countIdle, "countIdle"},
      {appEmptyIdleHandler, "appEmptyIdleHandler"},
      {paintFiveTimes, "paintFiveTimes"},
  };
  std::vector<std::string> out;
  for (const auto& [slot, handler] : slotLog) {
    std::string name = "unknown";
    for (const auto& [f, n] : names)
      if (f == handler) name = n;
    out.push_back(slot + "=" + name);
  }
  return out;
}

// Opening fills six slots in this order. Idle and paint are absent because they are set when the
// event loop starts, as FrameContinuousRedraw checks.
const std::vector<std::string> openingSlots = {
    "resize=appDefaultResize",         "spare=appEmptySpareHandler",
    "buttonUp=appDispatchButtonUp",    "buttonDown=appDispatchButtonDown",
    "pointerMove=appDispatchPointerMove", "key=appDispatchKey"};

// Base of every test here: it selects the headless backend, empties the shared state and closes a
// window that a test leaves open.
class FrameWindow : public ::testing::Test {
 protected:
  // The frame's tables and the toolkit's slots live for the whole process;
  // each test starts with them empty, as a program does.
  void SetUp() override {
    wstest::useHeadless();
    wstest::reset();
    // Setting the counts to zero empties the tables. Later bindings are then written from index 0
    // again, which the checks on appKeyBindings[0] rely on.
    appKeyCount = appButtonDownCount = appButtonUpCount = appPointerMoveCount = 0;
    appSetContinuousRedraw(0);
    tkSetResizeHandler(nullptr);
    tkSetSpareHandler(nullptr);
    tkSetIdleHandler(nullptr);
    tkSetPaintHandler(nullptr);
    keyCalls = idleCalls = paints = 0;
    events.clear();
    resizes.clear();
    // The logs are cleared last because the setter calls above go through the recording wrappers
    // and would otherwise leave entries of their own.
    glLog.clear();
    slotLog.clear();
  }
  // A window left open would show as a leak in the sanitizer build.
  void TearDown() override {
    // Some tests shut the window themselves, so it is shut here only if one still exists.
    if (tkGetWindow()) appShutWindow();
  }
};

// One row describes an opening: the flags asked for, the failures forced on it, and the state
// expected afterwards in the frame, the toolkit and GL.
struct OpenCase {
  const char* name;
  // When false, appSetVisualFlags is not called, flags is ignored and the test runs in a fresh
  // process.
  bool setFlags;
  int flags;
  int registerFailures;  // forced failures of class registration
  int result;
  int frameFlags;        // appGetVisualFlags afterwards
  int toolkitFlags;      // tkGetVisualFlags afterwards
  bool texts;            // the three fallback texts on standard error
  // Texts of the message boxes in the order shown, one for each failed registration.
  std::vector<std::string> boxes;
  // Set for the rows where the fallback succeeds: reading and drawing are then directed to the
  // front buffer.
  bool frontBuffer;
};

// GoogleTest finds this by argument lookup. Without it a failing case would be listed as the raw
// bytes of the struct.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class FrameOpen : public FrameWindow, public ::testing::WithParamInterface<OpenCase> {};

const std::string registerFailed = "Failed to register window class\n";

// Flags differ after a fallback. With 0x20 asked for, success leaves 0x20 | 2 = 0x22 in both frame
// and toolkit. If the second attempt fails too, the frame keeps its 0 while the toolkit is left
// with the 2 of that attempt. Asking for tkVisualDouble at once gives no second attempt, so one
// forced failure is final.
const OpenCase openCases[] = {
    {"double_opens_first_time", true, tkVisualDouble, 0, 1, 2, 2, false, {}, false},
    {"single_falls_back", true, 0x20, 1, 1, 0x22, 0x22, true, {registerFailed}, true},
    {"both_attempts_fail", true, 0, 2, 0, 0, 2, false, {registerFailed, registerFailed}, false},
    {"double_fails_without_second_try", true, tkVisualDouble, 1, 0, 2, 2, false,
     {registerFailed}, false},
    // The toolkit's own flags ask for colour index; the fallback asks for
    // tkVisualDouble alone, an RGB double-buffered visual.
    {"no_flags_falls_back_to_rgb_double", false, 0, 1, 1, 2, 2, true, {registerFailed}, true},
    // Colour index gives no context here; the class is then registered, so
    // the second attempt fails at registration.
    {"no_flags_colour_index_then_registered", false, 0, 0, 0, 0, 2, false, {registerFailed},
     false},
};

TEST_P(FrameOpen, OpensWithFallbackAndInstallsOnlyOnSuccess) {
  // Without appSetVisualFlags the flags of a process that has just started
  // are the subject.
  if (!GetParam().setFlags) ARM_IN_FRESH_PROCESS();
  const OpenCase& c = GetParam();
  if (c.setFlags) appSetVisualFlags(c.flags);
  if (c.registerFailures) wstest::fail(wstest::Fail::RegisterClass, c.registerFailures);
  // Bound before the opening, so the checks below can show that the opening appends Escape after
  // existing bindings instead of clearing the table.
  appBindKey('a', countKey);

  testing::internal::CaptureStderr();
  glLog.clear();
  int result = appOpenWindow("frame test");
  // Both logs are copied right after the opening, before the probe window and the event loop
  // further down can add to them.
  std::vector<std::string> calls = glLog;
  std::vector<std::string> slots = slotCalls();
  std::string err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(result, c.result) << "case " << c.name;
  EXPECT_EQ(appGetVisualFlags(), c.frameFlags) << "case " << c.name;
  EXPECT_EQ(tkGetVisualFlags(), c.toolkitFlags) << "case " << c.name;
  std::vector<std::string> boxes;
  for (const auto& box : wstest::messageBoxes()) {
    boxes.push_back(box.text);
    EXPECT_EQ(box.caption, "Error") << "case " << c.name;
  }
  EXPECT_EQ(boxes, c.boxes) << "case " << c.name;

  // The texts are looked for at the end of standard error, since other output may stand before
  // them.
  std::string texts = fallbackTexts;
  if (c.texts) {
    ASSERT_GE(err.size(), texts.size()) << "case " << c.name << ": " << err;
    EXPECT_EQ(err.substr(err.size() - texts.size()), texts) << "case " << c.name;
    EXPECT_EQ(err.find("visual"), err.find(texts) + texts.find("visual"))
        << "case " << c.name << ": printed twice";
  } else {
    // Without a successful fallback the word must not appear at all, even where a second attempt
    // was made and failed.
    EXPECT_EQ(err.find("visual"), std::string::npos) << "case " << c.name << ": " << err;
  }

  std::vector<std::string> expectedCalls;
  if (c.result) expectedCalls = clearValueCalls;
  if (c.frontBuffer) {
    expectedCalls.push_back("glReadBuffer(GL_FRONT)");
    expectedCalls.push_back("glDrawBuffer(GL_FRONT)");
  }
  EXPECT_EQ(calls, expectedCalls) << "case " << c.name;
  // A failed opening touches no slot at all.
  EXPECT_EQ(slots, c.result ? openingSlots : std::vector<std::string>{}) << "case " << c.name;

  // Escape comes after the earlier binding, and only on success.
  ASSERT_EQ(appKeyCount, c.result ? 2 : 1) << "case " << c.name;
  EXPECT_EQ(appKeyBindings[0].key, 'a') << "case " << c.name;
  if (c.result) {
    EXPECT_EQ(appKeyBindings[1].key, tkKeyEscape) << "case " << c.name;
    EXPECT_EQ(appKeyBindings[1].handler, appExitNow) << "case " << c.name;
    // The start values lie outside the valid range, so a query that writes nothing cannot pass. GL
    // state is read only after a successful opening, because the queries need a current context.
    GLfloat clear[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[3], 1.0f) << "case " << c.name;
    GLint drawBuffer = 0, readBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    if (c.frontBuffer) {
      EXPECT_EQ(drawBuffer, GL_FRONT) << "case " << c.name;
      EXPECT_EQ(readBuffer, GL_FRONT) << "case " << c.name;
    }
  }

  // The key slot holds the frame's dispatcher only when the opening worked.
  HWND w = tkGetWindow();
  // If the failed opening left no window, the toolkit opens one without the frame, so that the
  // character still has somewhere to go. The forced failures are used up by then.
  if (w == nullptr) {
    ASSERT_EQ(tkOpenWindow("probe"), 1) << "case " << c.name;
    w = tkGetWindow();
  }
  HeadlessScript script({[w] { wstest::typeChar(w, 'a'); }});
  tkRunEventLoop();
  // The binding for 'a' exists in either case. A count of 0 therefore comes from the slot and not
  // from a missing binding.
  EXPECT_EQ(keyCalls, c.result ? 1 : 0) << "case " << c.name;
}

// The generator makes each case name part of the test's name, so the names may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FrameOpen, ::testing::ValuesIn(openCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameWindow, SlotsHoldTheFrameHandlers) {
  appSetVisualFlags(tkVisualDouble);
  appPlaceWindow(100, 100, 400, 400);
  ASSERT_EQ(appOpenWindow("slots"), 1);
  HWND w = tkGetWindow();
  appBindKey('q', countKey);
  // One button is bound for all three event kinds. The move is sent between press and release, so
  // it arrives while the button is held.
  appBindButton(tkButtonLeft, appEventButtonDown, recordEvent);
  appBindButton(tkButtonLeft, appEventButtonUp, recordEvent);
  appBindButton(tkButtonLeft, appEventPointerMove, recordEvent);

  GLint startViewport[4] = {};
  GLint viewport[4] = {};
  HeadlessScript script({
      [&] {
        // Read inside the first step, when the loop is already running, so it shows the viewport
        // left by the loop's own resize call and not the one from the opening.
        glGetIntegerv(GL_VIEWPORT, startViewport);
        wstest::buttonDown(w, 0, 10, 20);
        wstest::pointerMove(w, 30, 40);
        wstest::buttonUp(w, 0, 50, 60);
        wstest::typeChar(w, 'q');
        wstest::resize(w, 200, 100);
      },
      [&] { glGetIntegerv(GL_VIEWPORT, viewport); },
  });
  EXPECT_EQ(appRunEventLoop(nullptr), 0);

  // The loop's first resize call reached appDefaultResize with the client size.
  EXPECT_EQ(std::vector<GLint>(startViewport, startViewport + 4),
            (std::vector<GLint>{0, 0, 400, 400}));
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 200, 100}));
  EXPECT_EQ(keyCalls, 1);
  ASSERT_EQ(events.size(), 3u);
  // Each row is kind, x, y, button. The first, {16, 10, 20, 1}, is the press at 10,20; then come
  // the move (64) and the release (32), in the order sent.
  const int expected[3][4] = {{16, 10, 20, 1}, {64, 30, 40, 1}, {32, 50, 60, 1}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].kind, expected[i][0]) << "event " << i;
    EXPECT_EQ(events[i].x, expected[i][1]) << "event " << i;
    EXPECT_EQ(events[i].y, expected[i][2]) << "event " << i;
    EXPECT_EQ(events[i].button, expected[i][3]) << "event " << i;
  }
}

TEST_F(FrameWindow, HandlerSettersFillTheirSlots) {
  struct Case {
    const char* name;
    void (*set)();
    std::vector<std::string> slots;
  };
  // The order inside a row matters: setting a resize handler writes the spare slot first and the
  // resize slot second. The null row shows that null is stored as it is and not replaced by
  // appEmptySpareHandler.
  const Case cases[] = {
      {"resize handler goes into the spare slot too", [] { appSetResizeHandler(recordResize); },
       {"spare=recordResize", "resize=recordResize"}},
      {"spare handler", [] { appSetSpareHandler(countIdle); }, {"spare=countIdle"}},
      {"empty spare slot", [] { appSetSpareHandler(nullptr); }, {"spare=null"}},
  };
  for (const Case& c : cases) {
    slotLog.clear();
    c.set();
    EXPECT_EQ(slotCalls(), c.slots) << "case " << c.name;
  }
  EXPECT_TRUE(resizes.empty()) << "storing a resize handler does not call it";
  EXPECT_EQ(idleCalls, 0) << "the spare slot is never called";
}

TEST_F(FrameWindow, PlacementAndPointerPosition) {
  appSetVisualFlags(tkVisualDouble);
  appPlaceWindow(30, 40, 300, 200);
  ASSERT_EQ(appOpenWindow("pointer"), 1);
  HWND w = tkGetWindow();
  RECT outer = {}, client = {};
  GetWindowRect(w, &outer);
  GetClientRect(w, &client);
  // The position given is that of the outer window, while the size is that of the client area,
  // without borders.
  EXPECT_EQ(outer.left, 30);
  EXPECT_EQ(outer.top, 40);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);

  // The last two points are opposite corners of the 300 by 200 client area, whose largest
  // coordinates are 299 and 199. The y value is expected unflipped, counted from the top.
  const POINT points[] = {{17, 150}, {299, 0}, {0, 199}};
  for (POINT p : points) {
    wstest::pointerMove(w, p.x, p.y);
    int x = -1, y = -1;
    appGetPointerPosition(&x, &y);
    EXPECT_EQ(x, p.x) << "pointer at " << p.x << "," << p.y;
    EXPECT_EQ(y, p.y) << "pointer at " << p.x << "," << p.y;
  }
}

TEST_F(FrameWindow, PresentFrameShowsTheBackBuffer) {
  appSetVisualFlags(tkVisualDouble);
  appPlaceWindow(0, 0, 40, 30);
  ASSERT_EQ(appOpenWindow("present"), 1);
  HWND w = tkGetWindow();
  // Red replaces the black clear colour set by the opening, so the new frame can be told from an
  // empty window.
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The count is compared with this start value, so frames shown during the opening do not matter.
  int before = wstest::framesShown(w);
  EXPECT_EQ(wstest::windowPixels(w).at(20, 15) & 0xFFFFFF, 0u) << "drawn but not yet shown";
  appPresentFrame();
  EXPECT_EQ(wstest::framesShown(w), before + 1);
  EXPECT_EQ(wstest::windowPixels(w).at(20, 15) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(FrameWindow, DefaultResizeGivesOnePixelPerUnit) {
  appSetVisualFlags(tkVisualDouble);
  ASSERT_EQ(appOpenWindow("resize"), 1);
  // Both matrices are spoilt and the texture matrix is made current, so the test passes only if
  // appDefaultResize selects each mode, resets each matrix and ends on GL_MODELVIEW.
  glMatrixMode(GL_PROJECTION);
  glTranslatef(5, 6, 7);
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(1, 2, 3);
  glMatrixMode(GL_TEXTURE);

  appDefaultResize(400, 300);

  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{0, 0, 400, 300}));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  GLdouble projection[16], modelview[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  // glOrtho(0, 400, 0, 300, -1, 1), column-major.
  const double ortho[16] = {2.0 / 400, 0, 0, 0, 0, 2.0 / 300, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
  // With this matrix x = 200 maps to 200 * 2/400 - 1 = 0, the middle of the viewport, so one unit
  // is one pixel.
  for (int i = 0; i < 16; ++i) {
    // GL keeps its matrices in single precision.
    EXPECT_NEAR(projection[i], ortho[i], 1e-7) << "projection " << i;
    // In a 4 by 4 matrix stored flat, the indices 0, 5, 10 and 15 are the diagonal, so this is the
    // identity. It is compared exactly because no arithmetic is involved.
    EXPECT_EQ(modelview[i], (i % 5 == 0) ? 1.0 : 0.0) << "modelview " << i;
  }
}

TEST_F(FrameWindow, EscapeExitsWithStatusZero) {
  // The statement runs in a child process. Status 3 means that the window did not open and 4 that
  // the loop returned, so neither can pass for the exit that Escape asks for.
  EXPECT_EXIT(
      {
        appSetVisualFlags(tkVisualDouble);
        if (appOpenWindow("escape") != 1) std::_Exit(3);
        HWND w = tkGetWindow();
        HeadlessScript script({[w] { wstest::keyDown(w, VK_ESCAPE); }});
        appRunEventLoop(nullptr);
        std::_Exit(4);  // the loop ended instead of the process
      },
      ::testing::ExitedWithCode(0), "");
}

class FrameResizeHandler : public FrameWindow, public ::testing::WithParamInterface<bool> {};

// Opening installs appDefaultResize over whatever was set. A handler set before it therefore hears
// nothing from the loop, while one set afterwards gets the loop's first resize call with the
// client size, 300 by 200.
TEST_P(FrameResizeHandler, OpeningReplacesAnEarlierOne) {
  bool before = GetParam();
  appSetVisualFlags(tkVisualDouble);
  appPlaceWindow(100, 100, 300, 200);
  if (before) appSetResizeHandler(recordResize);
  ASSERT_EQ(appOpenWindow("resize handler"), 1);
  // A handler stored before the opening also sees the creation's size message.
  resizes.clear();
  if (!before) appSetResizeHandler(recordResize);
  EXPECT_TRUE(resizes.empty()) << "storing a resize handler does not call it";
  HeadlessScript script({[] {}});
  appRunEventLoop(nullptr);
  std::vector<std::pair<int, int>> expected;
  if (!before) expected.push_back({300, 200});
  EXPECT_EQ(resizes, expected) << (before ? "set before opening" : "set after opening");
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameResizeHandler, ::testing::Values(true, false),
                         [](const auto& info) {
                           return std::string(info.param ? "set_before" : "set_after");
                         });

class FrameContinuousRedraw : public FrameWindow, public ::testing::WithParamInterface<int> {};

TEST_P(FrameContinuousRedraw, IdleHandlerAndRepaints) {
  int on = GetParam();
  appSetVisualFlags(tkVisualDouble);
  ASSERT_EQ(appOpenWindow("redraw"), 1);
  // Set before the redraw mode, so the test can show that the loop overwrites this handler when
  // the mode is on and leaves it alone when off.
  appSetIdleHandler(countIdle);
  appSetContinuousRedraw(on);
  slotLog.clear();
  EXPECT_EQ(appRunEventLoop(paintFiveTimes), 0);
  std::vector<std::string> loopSlots = {"paint=paintFiveTimes"};
  // With the mode on, the idle slot is filled before the paint slot, hence the insertion at the
  // front.
  if (on) loopSlots.insert(loopSlots.begin(), "idle=appEmptyIdleHandler");
  EXPECT_EQ(slotCalls(), loopSlots) << "on " << on;
  EXPECT_FALSE(wstest::ranOutOfInput()) << "on " << on << ": the loop waited";
  EXPECT_EQ(paints, 5) << "on " << on;
  if (on) {
    EXPECT_EQ(idleCalls, 0) << "the empty idle handler replaces the earlier one";
  } else {
    // The first of the five paints may come without an idle call; the other four each need one, so
    // 5 - 1 = 4 is the least.
    EXPECT_GE(idleCalls, 4) << "a repaint follows every idle call";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameContinuousRedraw, ::testing::Values(1, 0));

TEST_F(FrameWindow, ShutWindowEmptiesTheTables) {
  appSetVisualFlags(tkVisualDouble);
  ASSERT_EQ(appOpenWindow("shut"), 1);
  appBindKey('q', countKey);
  appBindButton(0, appEventButtonDown, recordEvent);
  appBindButton(0, appEventButtonUp, recordEvent);
  appBindButton(0, appEventPointerMove, recordEvent);

  appShutWindow();

  EXPECT_EQ(tkGetWindow(), nullptr);
  EXPECT_TRUE(wstest::quitPosted());
  EXPECT_EQ(appKeyCount, 0);
  EXPECT_EQ(appButtonDownCount, 0);
  EXPECT_EQ(appButtonUpCount, 0);
  EXPECT_EQ(appPointerMoveCount, 0);
  // The dispatchers are called directly, as no window is left to send messages. They return 0 when
  // no binding matches; the last line of the test shows 1 for a match.
  EXPECT_EQ(appDispatchKey('q', 0), 0);
  EXPECT_EQ(appDispatchKey(tkKeyEscape, 0), 0);
  EXPECT_EQ(appDispatchButtonDown(1, 1, 1), 0);
  EXPECT_EQ(appDispatchButtonUp(1, 1, 1), 0);
  EXPECT_EQ(appDispatchPointerMove(1, 1, 0), 0);
  EXPECT_EQ(keyCalls, 0);
  EXPECT_TRUE(events.empty());
  // Shutting the window empties the tables but keeps the visual flags for a later opening.
  EXPECT_EQ(appGetVisualFlags(), tkVisualDouble);
  // The quit message is queued: a loop run now returns at once.
  EXPECT_EQ(appRunEventLoop(nullptr), 0);
  EXPECT_FALSE(wstest::ranOutOfInput());
  // New bindings work again.
  appBindKey('q', countKey);
  EXPECT_EQ(appDispatchKey('q', 0), 1);
}

TEST_F(FrameWindow, SpareValuesAndFixedSize) {
  // The values a process starts with are the subject.
  ARM_IN_FRESH_PROCESS();
  EXPECT_EQ(appGetSpareWord(), 3);
  EXPECT_EQ(appGetSpareNumber(), 0);
  appSetSpareWord(-7);
  appSetSpareNumber(12345);
  EXPECT_EQ(appGetSpareWord(), -7);
  EXPECT_EQ(appGetSpareNumber(), 12345);
  EXPECT_EQ(appGetVisualFlags(), 0);
  // The frame's word was just set to -7, so the 3 read here shows that the two are separate
  // variables.
  EXPECT_EQ(tkGetSpareWord(), 3) << "the toolkit keeps its own";
  int width = -1, height = -1;
  appGetFixedSize(&width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);
  appSetVisualFlags(tkVisualDouble);
  appPlaceWindow(0, 0, 640, 480);
  ASSERT_EQ(appOpenWindow("fixed"), 1);
  // Reset so that values left from the first query cannot pass. The window is 640 by 480, yet the
  // answer stays 320 by 200.
  width = height = -1;
  appGetFixedSize(&width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 200);
}

}  // namespace
