// Placement, opening and its failures, closing, the error box and the spare
// accessors.
#include <GL/osmesa.h>

#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "tests/toolkit/tk_test_support.h"
#include "toolkit/tk_state.h"

using namespace tktest;

namespace {

// The brace list in readMetrics fills these fields by position, so their order must stay that of
// its four calls.
struct Metrics {
  int frameX, caption, border, frameY;
};

// Asks for SM_CXFRAME, SM_CYCAPTION, SM_CYBORDER and SM_CYFRAME in that order, the same order that
// kMetricCalls expects of the toolkit.
Metrics readMetrics() {
  return {GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYCAPTION),
          GetSystemMetrics(SM_CYBORDER), GetSystemMetrics(SM_CYFRAME)};
}

// The log text of the same four reads: SM_CXFRAME is 32, SM_CYCAPTION 4, SM_CYBORDER 6 and
// SM_CYFRAME 33. It is compared as a whole list, so an extra read or a changed order fails.
const std::vector<std::string> kMetricCalls = {"GetSystemMetrics(32)", "GetSystemMetrics(4)",
                                               "GetSystemMetrics(6)", "GetSystemMetrics(33)"};

// Gives an empty list when the start is negative or the range runs past the end of the log. A
// comparison with a list of calls then fails instead of reading outside the log.
std::vector<std::string> slice(const std::vector<std::string>& log, int from, int count) {
  if (from < 0 || from + count > static_cast<int>(log.size())) return {};
  return std::vector<std::string>(log.begin() + from, log.begin() + from + count);
}

class Window : public HeadlessTest {};

struct PlaceCase {
  const char* name;
  // The width and height are those of the client area; the frame and caption are added when the
  // window is created.
  int x, y, width, height;
  // True when x is CW_USEDEFAULT; y is then ignored. CW_USEDEFAULT in y alone is an ordinary
  // coordinate.
  bool systemChooses;
};

// Test names in listings show the case, not its bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class Placement : public HeadlessTest, public ::testing::WithParamInterface<PlaceCase> {};

// Follows one placement through three stages: the origin estimated by tkPlaceWindow, the arguments
// that reach CreateWindowExA, and the origin recorded once the window exists. The pointer position
// shows the recorded origin, since it is the cursor minus that origin.
TEST_P(Placement, MetricsEstimateAndCreatedWindow) {
  const PlaceCase& c = GetParam();
  // Read before the log starts, so that these four calls do not mix with those of tkPlaceWindow.
  Metrics m = readMetrics();

  startLog();
  tkPlaceWindow(c.x, c.y, c.width, c.height);
  // Equality, not a search: placing a window reads the metrics and makes no other logged call.
  EXPECT_EQ(takeLog(), kMetricCalls) << "case " << c.name;

  // Before the opening the pointer is measured from the estimated origin.
  int baseX = c.systemChooses ? 0 : c.x;
  int baseY = c.systemChooses ? 0 : c.y;
  // The client area starts inside the frame. With a frame of 4, a caption of 19 and a border of 1,
  // a window placed at (100, 100) has its client origin at (104, 122): 100 + 4 across, and 100 +
  // 19 - 1 + 4 down.
  long estimateX = static_cast<long>(baseX) + m.frameX;
  long estimateY = static_cast<long>(baseY) + m.caption - m.border + m.frameY;
  POINT cursor;
  ASSERT_TRUE(GetCursorPos(&cursor));
  int px = -1, py = -1;
  tkGetPointerPosition(&px, &py);
  EXPECT_EQ(px, static_cast<int>(cursor.x - estimateX)) << "case " << c.name;
  // When y is CW_USEDEFAULT, the lowest int, the difference can pass the largest int. It is taken
  // in long and then cut to int, which gives the wrapped value expected of the toolkit.
  EXPECT_EQ(py, static_cast<int>(static_cast<long>(cursor.y) - estimateY)) << "case " << c.name;

  tkSetVisualFlags(tkVisualDouble);
  startLog();
  ASSERT_EQ(tkOpenWindow("placed"), 1) << "case " << c.name;
    std::vector<std::string> log = takeLog();
  HWND w = tkGetWindow();

  // The expected outer rectangle, built as the toolkit is expected to build it: the client
  // rectangle at the estimated origin, widened by AdjustWindowRect for a window without a menu.
  RECT outer = {static_cast<LONG>(estimateX), static_cast<LONG>(estimateY),
                static_cast<LONG>(estimateX + c.width), static_cast<LONG>(estimateY + c.height)};
  AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
  int create = findCall(log, "CreateWindowExA(");
  ASSERT_GE(create, 0) << "case " << c.name;
  std::vector<std::string> args = callArgs(log[create]);
  // CreateWindowExA takes twelve arguments. The indexes below follow its parameter list: 1 class,
  // 2 title, 3 style, 4 and 5 position, 6 and 7 size. The assertion also keeps those indexes
  // within the vector.
  ASSERT_EQ(args.size(), 12u) << log[create];
  EXPECT_EQ(args[1], "\"tkLibWClass\"") << "case " << c.name;
  EXPECT_EQ(args[2], "\"placed\"") << "case " << c.name;
  EXPECT_EQ(args[3], std::to_string(WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN))
      << "case " << c.name;
  // When the platform chooses, both coordinates go out as CW_USEDEFAULT: the case systemX asks for
  // y = 50, but that 50 must not reach the call.
  std::string wantX = c.systemChooses ? std::to_string(CW_USEDEFAULT) : std::to_string(outer.left);
  std::string wantY = c.systemChooses ? std::to_string(CW_USEDEFAULT) : std::to_string(outer.top);
  EXPECT_EQ(args[4], wantX) << "case " << c.name;
  EXPECT_EQ(args[5], wantY) << "case " << c.name;
  // The size is checked in every case, because the widths that the frame adds do not depend on
  // where the window lands.
  EXPECT_EQ(args[6], std::to_string(outer.right - outer.left)) << "case " << c.name;
  EXPECT_EQ(args[7], std::to_string(outer.bottom - outer.top)) << "case " << c.name;

  RECT client;
  ASSERT_TRUE(GetClientRect(w, &client));
  EXPECT_EQ(client.right, c.width) << "case " << c.name;
  EXPECT_EQ(client.bottom, c.height) << "case " << c.name;

  // A platform-chosen position is read back, with the metrics in order.
  int rectRead = findCall(log, "GetWindowRect(", create);
  if (c.systemChooses) {
    ASSERT_GE(rectRead, 0) << "case " << c.name;
    EXPECT_EQ(slice(log, rectRead + 1, 4), kMetricCalls) << "case " << c.name;
  } else {
    // A position given by the caller is kept as estimated, so no GetWindowRect may follow the
    // creation.
    EXPECT_EQ(rectRead, -1) << "case " << c.name;
  }

  // Either way the recorded origin is the window's real client origin now.
  RECT real;
  ASSERT_TRUE(GetWindowRect(w, &real));
  // The case with CW_USEDEFAULT as y is left out here, its corner being at the very end of the int
  // range. The pointer check below still covers it, as it starts from the rectangle the window
  // really has.
  if (!c.systemChooses && c.y != CW_USEDEFAULT) {
    EXPECT_EQ(real.left, outer.left) << "case " << c.name;
    EXPECT_EQ(real.top, outer.top) << "case " << c.name;
  }
  ASSERT_TRUE(GetCursorPos(&cursor));
  tkGetPointerPosition(&px, &py);
  EXPECT_EQ(px, cursor.x - (real.left + m.frameX)) << "case " << c.name;
  EXPECT_EQ(py, cursor.y - (real.top + m.caption - m.border + m.frameY)) << "case " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(PlaceCase{"at100", 100, 100, 400, 400, false},
                      PlaceCase{"systemX", CW_USEDEFAULT, 50, 200, 150, true},
                      PlaceCase{"defaultYIsCoordinate", 10, CW_USEDEFAULT, 200, 150, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Nothing set: the platform places a 100 by 100 client area, and the visual is
// colour index, which the binding here refuses without a message box.
TEST_F(Window, DefaultsGivePlatformPlacementAndColourIndex) {
  // The defaults are those of a process that has set nothing.
  ARM_IN_FRESH_PROCESS();
  // The flags outlive a closed window, so an earlier test in the same process would show through
  // here.
  EXPECT_EQ(tkGetVisualFlags(), tkVisualIndexed);
  Metrics m = readMetrics();
  startLog();
  // A result of 0 does not mean that nothing was created: the window exists, is visible and holds
  // a device context, as checked below. TearDown closes it.
  EXPECT_EQ(tkOpenWindow("defaults"), 0);
    std::vector<std::string> log = takeLog();
  int create = findCall(log, "CreateWindowExA(");
  ASSERT_GE(create, 0);
  std::vector<std::string> args = callArgs(log[create]);
  ASSERT_EQ(args.size(), 12u);
  EXPECT_EQ(args[4], std::to_string(CW_USEDEFAULT));
  EXPECT_EQ(args[5], std::to_string(CW_USEDEFAULT));
  // The frame counts on both sides, the caption once. With a frame of 4, a caption of 19 and a
  // border of 1, a 100 by 100 client area needs 108 by 126.
  EXPECT_EQ(args[6], std::to_string(100 + 2 * m.frameX));
  EXPECT_EQ(args[7], std::to_string(100 + m.caption - m.border + 2 * m.frameY));

  HWND w = tkGetWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(wstest::isVisible(w));
  EXPECT_NE(tkGetDeviceContext(), nullptr);
  RECT client;
  ASSERT_TRUE(GetClientRect(w, &client));
  EXPECT_EQ(client.right, 100);
  EXPECT_EQ(client.bottom, 100);
  EXPECT_TRUE(wstest::messageBoxes().empty());
  EXPECT_EQ(OSMesaGetCurrentContext(), nullptr);
}

// The class as registered; its style, brush and procedure show their effects
// in the loop's tests.
TEST_F(Window, ClassRecordHoldsStyleProcedureInstanceIconCursorAndBrush) {
  ASSERT_NE(openRgbWindow(), nullptr);
  wstest::ClassRecord c;
  ASSERT_TRUE(wstest::windowClass(tkGetWindow(), &c));
  EXPECT_EQ(c.name, "tkLibWClass");
  EXPECT_EQ(c.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
  // The class uses tkHandleMessage itself as its procedure, so a test that calls it directly takes
  // the same path as a dispatched message.
  EXPECT_EQ(c.proc, &tkHandleMessage);
  EXPECT_EQ(c.instance, GetModuleHandleA(nullptr));
  EXPECT_NE(c.instance, nullptr);
  // Loading a stock icon or cursor again gives the same shared handle, so handles can be compared.
  // The null checks rule out a match between two failed loads.
  EXPECT_EQ(c.icon, LoadIconA(nullptr, IDI_APPLICATION));
  EXPECT_NE(c.icon, nullptr);
  EXPECT_EQ(c.cursor, LoadCursorA(nullptr, IDC_ARROW));
  EXPECT_NE(c.cursor, nullptr);
  EXPECT_EQ(c.background, GetStockObject(BLACK_BRUSH));
}

TEST_F(Window, ClassRecordAndOrderOfOpening) {
  tkSetVisualFlags(tkVisualDouble);
  tkPlaceWindow(20, 30, 64, 48);
  startLog();
  ASSERT_EQ(tkOpenWindow("order"), 1);
    std::vector<std::string> log = takeLog();
  HWND w = tkGetWindow();
  // The texts hold the numeric values: 32512 is both IDI_APPLICATION and IDC_ARROW, 4 is
  // BLACK_BRUSH and 10 is SW_SHOWDEFAULT. The list is built after the opening because two entries
  // need the window's handle.
  std::vector<std::string> order = {"GetModuleHandleA(", "LoadIconA(0, 32512)", "LoadCursorA(0, 32512)",
                                    "GetStockObject(4)", "RegisterClassA(",
                                    "AdjustWindowRect(", "CreateWindowExA(",
                                    "GetDC(" + hex(w) + ")", "ShowWindow(" + hex(w) + ", 10)"};
  int at = 0;
  for (const std::string& step : order) {
    // Each search starts just after the previous match, so a step that ran too early is not found
    // and gives -1. The position then stays where it was, and the later steps are still checked.
    int found = findCall(log, step, at);
    EXPECT_GE(found, at) << "step " << step;
    if (found >= 0) at = found + 1;
  }
  // The first AdjustWindowRect call must be the one with these arguments. Two misses would also
  // compare equal, but the loop above has already required such a call.
  EXPECT_EQ(findCall(log, "AdjustWindowRect(&, " + std::to_string(WS_OVERLAPPEDWINDOW) + ", 0)"),
            findCall(log, "AdjustWindowRect("));
  EXPECT_EQ(countCalls(log, "RegisterClassW("), 0);
  EXPECT_EQ(wstest::windowTitle(w), "order");
  EXPECT_NE(OSMesaGetCurrentContext(), nullptr);
}

TEST_F(Window, WideTitleTakesTheUtf16Path) {
  tkSetVisualFlags(tkVisualDouble);
  startLog();
  ASSERT_EQ(tkOpenWindowEx(u"wide title", 1), 1);
    std::vector<std::string> log = takeLog();
  // Class and window must both go through the wide functions; the two zero counts below show that
  // the opening does not mix the two families.
  EXPECT_EQ(countCalls(log, "RegisterClassW("), 1);
  EXPECT_EQ(countCalls(log, "CreateWindowExW("), 1);
  EXPECT_EQ(countCalls(log, "RegisterClassA("), 0);
  EXPECT_EQ(countCalls(log, "CreateWindowExA("), 0);
  EXPECT_EQ(wstest::windowTitle(tkGetWindow()), "wide title");
}

// One step of the opening that is made to fail, and what must remain afterwards. The later the
// step, the more is left: nothing after a failed registration or creation, a hidden window without
// a device context, and finally a visible window that holds one.
struct FailCase {
  const char* name;
  wstest::Fail what;
  // Used as a printf format with the window's handle as its one argument.
  const char* text;  // null: no message box
  bool windowKept;
  bool shown;
  bool dcHeld;
};

// Test names in listings show the case, not its bytes.
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class OpeningFailure : public HeadlessTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(OpeningFailure, MessageAndStateAfterwards) {
  const FailCase& c = GetParam();
  tkSetVisualFlags(tkVisualDouble);
  tkPlaceWindow(10, 10, 64, 48);
  // Armed just before the opening, so that the failure falls on the chosen step of tkOpenWindow.
  wstest::fail(c.what);
  startLog();
  EXPECT_EQ(tkOpenWindow("failing"), 0) << "case " << c.name;
    std::vector<std::string> log = takeLog();

  HWND w = tkGetWindow();
  EXPECT_EQ(w != nullptr, c.windowKept) << "case " << c.name;
  if (w) {
    EXPECT_EQ(wstest::isVisible(w), c.shown) << "case " << c.name;
  }
  EXPECT_EQ(tkGetDeviceContext() != nullptr, c.dcHeld) << "case " << c.name;
  // No failure may leave a rendering context current, whichever step it came from.
  EXPECT_EQ(OSMesaGetCurrentContext(), nullptr) << "case " << c.name;

  std::vector<wstest::MessageBoxRecord> boxes = wstest::messageBoxes();
  if (c.text == nullptr) {
    EXPECT_TRUE(boxes.empty()) << "case " << c.name;
    return;
  }
  ASSERT_EQ(boxes.size(), 1u) << "case " << c.name;
  char want[128];
  // Texts without a conversion ignore the extra argument, as printf formats do, so one call serves
  // all cases.
  std::snprintf(want, sizeof want, c.text,
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(w)));
  EXPECT_EQ(boxes[0].text, want) << "case " << c.name;
  EXPECT_EQ(boxes[0].caption, "Error") << "case " << c.name;
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK)) << "case " << c.name;
  EXPECT_EQ(boxes[0].owner, nullptr) << "case " << c.name;  // nothing has the focus
  // A failed registration ends the opening before any attempt to create the window.
  if (c.what == wstest::Fail::RegisterClass) {
    EXPECT_EQ(countCalls(log, "CreateWindowExA("), 0) << "case " << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningFailure,
    ::testing::Values(
        FailCase{"register", wstest::Fail::RegisterClass, "Failed to register window class\n",
                 false, false, false},
        FailCase{"create", wstest::Fail::CreateWindow, "create window failed\n", false, false,
                 false},
        FailCase{"deviceContext", wstest::Fail::GetDC,
                 "Could not get an HDC for window 0x%08lX\n", true, false, false},
        FailCase{"context", wstest::Fail::CreateContext, nullptr, true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Window, WindowWithoutDeviceContextCanStillBeDropped) {
  wstest::fail(wstest::Fail::GetDC);
  ASSERT_EQ(tkOpenWindow("no dc"), 0);
  HWND w = tkGetWindow();
  ASSERT_NE(w, nullptr);
  // Dropping must cope with a window whose device context was never obtained, and must also clear
  // the recorded handle.
  tkDropWindow(w);
  EXPECT_FALSE(wstest::isWindow(w));
  EXPECT_EQ(tkGetWindow(), nullptr);
}

// The class name can be registered once. A further opening fails at that first step, before it
// touches the window already open, whose handle, device context and visibility stay as they were.
TEST_F(Window, SecondOpeningFailsAtRegistration) {
  HWND first = openRgbWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(tkOpenWindow("second"), 0);
  std::vector<wstest::MessageBoxRecord> boxes = wstest::messageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Failed to register window class\n");
  EXPECT_EQ(boxes[0].owner, first);  // the open window has the focus
  EXPECT_EQ(tkGetWindow(), first);
  EXPECT_TRUE(wstest::isVisible(first));
  EXPECT_NE(tkGetDeviceContext(), nullptr);

  tkShutWindow();
  // Closing the window does not unregister the class, so even with no window open the next opening
  // fails in the same way.
  EXPECT_EQ(tkOpenWindow("third"), 0);
  boxes = wstest::messageBoxes();
  // The records pile up: the first box is still at index 0 and the new one is at index 1.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Failed to register window class\n");
  EXPECT_EQ(tkGetWindow(), nullptr);
}

// Shared by all the counting handlers. The test expects it to stay 0, so a single call through any
// slot shows.
int handlerCalls = 0;
void countResize(int, int) { ++handlerCalls; }
void countVoid() { ++handlerCalls; }
int countKey(int, int) { return ++handlerCalls; }
int countPointer(int, int, int) { return ++handlerCalls; }

TEST_F(Window, ShutWindowClearsStateQueuesQuitAndDropsContext) {
  handlerCalls = 0;
  HWND w = openRgbWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(OSMesaGetCurrentContext(), nullptr);
  // The handlers are set after openRgbWindow, whose own WM_PAINT would otherwise be counted.
  tkSetSpareHandler(countVoid);
  tkSetResizeHandler(countResize);
  tkSetPaintHandler(countVoid);
  tkSetKeyHandler(countKey);
  tkSetButtonDownHandler(countPointer);
  tkSetButtonUpHandler(countPointer);
  tkSetPointerMoveHandler(countPointer);
  // Left in its slot, it would end the loop of the idle check below.
  tkSetIdleHandler([] {
    ++handlerCalls;
    PostQuitMessage(0);
  });
  tkSetSpareWord(77);

  tkShutWindow();
  EXPECT_EQ(tkGetWindow(), nullptr);
  EXPECT_EQ(tkGetDeviceContext(), nullptr);
  EXPECT_FALSE(wstest::isWindow(w));
  EXPECT_TRUE(wstest::quitPosted());
  EXPECT_EQ(OSMesaGetCurrentContext(), nullptr);
  // Closing empties the handlers but keeps the spare word and the visual flags.
  EXPECT_EQ(tkGetSpareWord(), 77);
  EXPECT_EQ(tkGetVisualFlags(), tkVisualDouble);
  // Nothing ever calls the spare slot, so only its content shows it emptied.
  EXPECT_EQ(tkState.spareHandler, nullptr);

  // Every other slot is empty: late messages call nothing, and the loop makes no
  // first resize call and ends at the queued quit.
  tkHandleMessage(w, WM_SIZE, 0, MAKELPARAM(10, 10));
  tkHandleMessage(w, WM_PAINT, 0, 0);
  tkHandleMessage(w, WM_KEYDOWN, VK_RETURN, 0);
  tkHandleMessage(w, WM_CHAR, 'a', 0);
  tkHandleMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  tkHandleMessage(w, WM_LBUTTONUP, 0, 0);
  tkHandleMessage(w, WM_MOUSEMOVE, 0, 0);
  // The loop must end at the quit that tkShutWindow queued; ending because the input ran dry would
  // show in ranOutOfInput below.
  EXPECT_EQ(tkRunEventLoop(), 0);
  EXPECT_EQ(handlerCalls, 0);
  EXPECT_FALSE(wstest::ranOutOfInput());

  // With the quit taken, the loop reaches its idle branch: an idle handler
  // left in its slot would be called there. The wait ends the loop.
  tkSetPaintHandler(nullptr);
  // Posts the quit once the loop has nothing left to do and waits. The hook is taken out again
  // right after the loop returns.
  wstest::onWait([](void*) { PostQuitMessage(0); }, nullptr);
  EXPECT_EQ(tkRunEventLoop(), 0);
  wstest::onWait(nullptr, nullptr);
  EXPECT_EQ(handlerCalls, 0);
}

struct ExtremeCase {
  const char* name;
  int x, y, width, height;
};

void PrintTo(const ExtremeCase& c, std::ostream* os) { *os << c.name; }

class ExtremePlacement : public HeadlessTest, public ::testing::WithParamInterface<ExtremeCase> {};

// Any placement and size opens a window (with no buffer where it is too
// large); the sums on the way wrap, which the sanitizer build checks.
TEST_P(ExtremePlacement, OpensWithoutOverflow) {
  const ExtremeCase& c = GetParam();
  tkSetVisualFlags(tkVisualDouble);
  tkPlaceWindow(c.x, c.y, c.width, c.height);
  // Must succeed even where no buffer can be made: a missing buffer does not count as a failed
  // opening.
  ASSERT_EQ(tkOpenWindow("extreme"), 1) << "case " << c.name;
  HWND w = tkGetWindow();
  EXPECT_TRUE(wstest::isVisible(w)) << "case " << c.name;
  EXPECT_TRUE(wstest::messageBoxes().empty()) << "case " << c.name;
  tkHandleMessage(w, WM_PAINT, 0, 0);
  wstest::pointerMove(w, 1, 1);
  // An empty handler, so that the resize below also takes the path that calls one.
  tkSetResizeHandler([](int, int) {});
  wstest::resize(w, 64, 32);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // The recorded origin is the 16-bit one of WM_MOVE; only the sums matter.
  int x = 0, y = 0;
  tkGetPointerPosition(&x, &y);
  tkPresentFrame();
}

// The low corner is INT_MIN + 1 because INT_MIN is CW_USEDEFAULT, which would hand the placement
// to the platform. At the other end, INT_MAX plus any frame width already wraps.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtremePlacement,
    ::testing::Values(ExtremeCase{"maxCorner", INT_MAX, INT_MAX, 200, 100},
                      ExtremeCase{"maxSize", 0, 0, INT_MAX, INT_MAX},
                      ExtremeCase{"minCorner", INT_MIN + 1, INT_MIN + 1, 200, 100},
                      ExtremeCase{"minSize", 0, 0, INT_MIN, INT_MIN},
                      ExtremeCase{"systemMaxSize", CW_USEDEFAULT, 0, INT_MAX, INT_MAX},
                      ExtremeCase{"large", 10, 10, 60000, 60000}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes are passed on untested; extreme corners wrap instead of overflowing.
TEST_F(Window, PlacementAcceptsAnyValue) {
  Metrics m = readMetrics();
  struct {
    const char* name;
    int width, height;
  } sizes[] = {{"zero", 0, 0}, {"negative", -5, -7}};
  for (const auto& c : sizes) {
    // Each size is opened in a process of its own, since the class can be registered only once.
    // The child exits with 0 for the expected size, 1 for another and 2 when no window was asked
    // for. With a frame of 4, a caption of 19 and a border of 1, -5 by -7 must go out as 3 by 19:
    // -5 + 8 and -7 + 19 - 1 + 8.
    EXPECT_EXIT(
        {
          wstest::useHeadless();
          tkSetVisualFlags(tkVisualDouble);
          tkPlaceWindow(10, 10, c.width, c.height);
          startLog();
          tkOpenWindow("sized");
          std::vector<std::string> log = takeLog();
          int create = findCall(log, "CreateWindowExA(");
          if (create < 0) _exit(2);
          std::vector<std::string> args = callArgs(log[create]);
          bool ok = args.size() == 12 && args[6] == std::to_string(c.width + 2 * m.frameX) &&
                    args[7] == std::to_string(c.height + m.caption - m.border + 2 * m.frameY);
          _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "case " << c.name;
  }
  // Nothing is opened in this process; only the sums of the estimate and of the pointer position
  // run.
  tkPlaceWindow(INT_MAX, INT_MAX, INT_MAX, INT_MAX);
  int x = 0, y = 0;
  tkGetPointerPosition(&x, &y);
  // Either output pointer may be null when the caller wants one coordinate.
  tkGetPointerPosition(nullptr, &y);
  tkGetPointerPosition(&x, nullptr);
}

TEST_F(Window, DropWindowOfNullDoesNothing) {
  // An empty log shows that a null handle is turned away before any logged platform call.
  startLog();
  tkDropWindow(nullptr);
  EXPECT_TRUE(takeLog().empty());
}

// Registered with atexit, so it runs only in a normal exit. Status 3 would then replace the
// expected 0, which shows that tkExitNow skips such handlers.
void exitHandlerMustNotRun() { _exit(3); }

// A global because checkWindowGone receives only the exit code.
HWND windowAtExit = nullptr;
// Status 5 when the window is still there as the process ends, 6 for a code
// other than 0.
void checkWindowGone(UINT code) {
  if (wstest::isWindow(windowAtExit) || tkGetWindow() != nullptr) _exit(5);
  if (code != 0) _exit(6);
}

// The first child has a window open, and its hook checks that the window is destroyed before the
// process ends; status 4 means that it could not be opened. The second child has no window, and
// tkExitNow must end it in the same way.
TEST_F(Window, ExitNowEndsAtOnceWithStatusZero) {
  EXPECT_EXIT(
      {
        std::atexit(exitHandlerMustNotRun);
        windowAtExit = openRgbWindow();
        if (windowAtExit == nullptr) _exit(4);
        wstest::onExitProcess(checkWindowGone);
        tkExitNow();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        std::atexit(exitHandlerMustNotRun);
        tkExitNow();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Window, ShowErrorFormatsAndCutsAt255Characters) {
  tkShowError("%d|%s|0x%08lX\n", -7, "text", 0xABCUL);
  // Longer than the limit, so the box must hold the first 255 characters and drop the other 45.
  std::string longText(300, 'x');
  tkShowError("%s", longText.c_str());
  std::vector<wstest::MessageBoxRecord> boxes = wstest::messageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "-7|text|0x00000ABC\n");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK));
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[1].text, std::string(255, 'x'));

  HWND w = openRgbWindow();
  ASSERT_NE(w, nullptr);
  tkShowError("owned");
  boxes = wstest::messageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  // The caller names no owner: the box takes the window that has the focus, which is why the
  // earlier boxes had none.
  EXPECT_EQ(boxes[2].owner, w);
}

TEST_F(Window, SpareValuesAndVisualFlagsAreStoredAndReturned) {
  // The initial values are those of a fresh process.
  ARM_IN_FRESH_PROCESS();
  EXPECT_EQ(tkState.spareFlag, 1);
  EXPECT_EQ(tkGetSpareWord(), 3);
  EXPECT_EQ(tkGetSpareNumber(), 0);
  // The setter returns 1, not the value stored; INT_MIN below shows that negative numbers pass
  // unchanged.
  EXPECT_EQ(tkSetSpareNumber(42), 1);
  EXPECT_EQ(tkGetSpareNumber(), 42);
  EXPECT_EQ(tkSetSpareNumber(INT_MIN), 1);
  EXPECT_EQ(tkGetSpareNumber(), INT_MIN);
  tkSetSpareWord(-9);
  EXPECT_EQ(tkGetSpareWord(), -9);
  // No operation reads the spare flag back, so its field is looked at.
  struct {
    // The flag keeps the low eight bits of the value: 0x1FF becomes 0xFF, 0x100 becomes 0, and
    // INT_MIN, with only its top bit set, also becomes 0.
    int value;
    unsigned char stored;
  } flags[] = {{0x1FF, 0xFF}, {0x100, 0}, {-1, 0xFF}, {0x80, 0x80}, {INT_MIN, 0}};
  for (const auto& f : flags) {
    tkSetSpareFlag(f.value);
    EXPECT_EQ(tkState.spareFlag, f.stored) << "value " << f.value;
  }
  // Stored whole, without a check or a mask. Storing opens nothing, as the two null handles below
  // confirm.
  tkSetVisualFlags(0x7FFFFFF0);
  EXPECT_EQ(tkGetVisualFlags(), 0x7FFFFFF0);
  EXPECT_EQ(tkGetWindow(), nullptr);
  EXPECT_EQ(tkGetDeviceContext(), nullptr);
}

// 0x22 is RGB double-buffered: the frame shows at present; without the double
// bit presenting shows nothing.
TEST_F(Window, VisualFlagsChooseBuffering) {
  HWND w = openRgbWindow(0x22, 32, 16);
  ASSERT_NE(w, nullptr);
  // Opening has already painted once, so the test compares with the count taken here rather than
  // with 0.
  int before = wstest::framesShown(w);
  tkPresentFrame();
  EXPECT_EQ(wstest::framesShown(w), before + 1);
  tkShutWindow();
}

TEST_F(Window, SingleBufferedPresentShowsNothing) {
  // Flags of 0 ask for RGB with a single buffer.
  HWND w = openRgbWindow(0, 32, 16);
  ASSERT_NE(w, nullptr);
  int before = wstest::framesShown(w);
  tkPresentFrame();
  EXPECT_EQ(wstest::framesShown(w), before);
}

TEST_F(Window, ColourIndexFlagsAreRefusedByTheBinding) {
  // Colour index without and with the double bit, which makes no difference to the refusal. Each
  // runs in its own process; in a shared one the second opening would fail at the class
  // registration, with a message box, and never reach the binding.
  for (int flags : {1, 3}) {
    EXPECT_EXIT(
        {
          wstest::useHeadless();
          tkSetVisualFlags(flags);
          int opened = tkOpenWindow("index");
          bool ok = opened == 0 && tkGetWindow() != nullptr && wstest::messageBoxes().empty() &&
                    OSMesaGetCurrentContext() == nullptr;
          _exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "flags " << flags;
  }
}

}  // namespace
