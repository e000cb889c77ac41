// Classes, creation, showing, destruction, rectangles, metrics, message
// boxes and process exit on the headless backend.
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "tests/platform/winsys_fixture.h"
#include "tests/support/fresh_process.h"

// Exercises the window calls directly and checks three kinds of evidence: return values, backend
// state read through wstest, and the messages that recordingProc logs in received(). Fixture tests
// begin with "testClass" already registered, open windows with open() or openShown(), and clear
// the log before a step whose exact messages matter. Two tests stand outside the fixture: one
// forks to watch a real process exit, the other needs a process in which no backend has been
// chosen yet. Handle values and log lines are compared exactly, so each such test relies on
// starting from fresh counters.
TEST_F(WinsysTest, ClassNamesAreOneNameSpaceForBothPaths) {
  WNDCLASSA a{};
  a.lpfnWndProc = recordingProc;
  a.lpszClassName = "testClass";
  EXPECT_EQ(RegisterClassA(&a), 0) << "the same name again";
  WNDCLASSW w{};
  w.lpfnWndProc = recordingProc;
  w.lpszClassName = u"testClass";
  EXPECT_EQ(RegisterClassW(&w), 0) << "the same name on the UTF-16 path";
  w.lpszClassName = u"wideClass";
  EXPECT_NE(RegisterClassW(&w), 0);
  a.lpszClassName = "wideClass";
  EXPECT_EQ(RegisterClassA(&a), 0) << "a UTF-16 name seen from the 8-bit path";
  HWND h = CreateWindowExA(0, "wideClass", "t", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                           nullptr, nullptr, nullptr);
  EXPECT_NE(h, nullptr) << "a class registered on one path creates on the other";
}

TEST_F(WinsysTest, UnknownClassCreatesNothingAndSendsNothing) {
  HWND h = CreateWindowExA(0, "noSuchClass", "t", 0, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                           nullptr);
  EXPECT_EQ(h, nullptr);
  // The log must stay empty: a failed creation may not send even WM_CREATE, since no window exists
  // to receive it.
  EXPECT_TRUE(received().empty());
}

TEST_F(WinsysTest, CreationSendsCreateSizeMoveBeforeReturning) {
  HWND h = open(200, 150);
  ASSERT_NE(h, nullptr);
  // The low half counts up from 1: the second window in CallLogFormat is 0x00010002. Opening
  // another window before this check would change the value.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h), 0x00010001u) << "first handle token";
  ASSERT_EQ(received().size(), 3u);
  EXPECT_EQ(received()[0].message, UINT(WM_CREATE));
  EXPECT_EQ(received()[1].message, UINT(WM_SIZE));
  // Width is in the low word and height in the high word, here 150 * 65536 + 200. These are client
  // sizes, not outer ones.
  EXPECT_EQ(received()[1].lParam, MAKELPARAM(200, 150));
  EXPECT_EQ(received()[2].message, UINT(WM_MOVE));
  EXPECT_EQ(received()[2].lParam, MAKELPARAM(100, 100)) << "client origin";
  // The procedure already sees the final handle in messages that arrive before CreateWindowExA has
  // returned it to the caller.
  for (const Received& r : received()) EXPECT_EQ(r.hwnd, h);
  EXPECT_FALSE(wstest::isVisible(h));
  EXPECT_EQ(wstest::windowTitle(h), "title");
  // Creation messages go straight to the procedure, so none of them may be left in the queue.
  EXPECT_EQ(wstest::queuedMessages(), 0);
}

// The client origin is the outer corner grown by the metrics, both ways.
TEST_F(WinsysTest, RectanglesAgreeWithMetricsAndAdjustWindowRect) {
  const int cx = GetSystemMetrics(SM_CXFRAME), cy = GetSystemMetrics(SM_CYFRAME);
  // The caption metric includes one border line, which is taken off before the frame height is
  // added. Only the top edge carries the caption; the bottom grows by cy alone.
  const int top = GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER) + cy;
  RECT r{10, 20, 410, 320};
  ASSERT_TRUE(AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE));
  EXPECT_EQ(r.left, 10 - cx);
  EXPECT_EQ(r.top, 20 - top);
  EXPECT_EQ(r.right, 410 + cx);
  EXPECT_EQ(r.bottom, 320 + cy);

  // After the adjustment, r is the outer rectangle for a 400 by 300 client area, so its width and
  // height serve all three cases. CW_USEDEFAULT in x leaves the whole position to the backend,
  // while in y alone it must still leave x at 30.
  struct Case {
    const char* name;
    int x, y;
  } cases[] = {{"placed", 10 - cx, 20 - top}, {"chosen", CW_USEDEFAULT, 0}, {"chosen y", 30, CW_USEDEFAULT}};
  for (const Case& c : cases) {
    HWND h = CreateWindowExA(0, "testClass", "t", WS_OVERLAPPEDWINDOW, c.x, c.y, r.right - r.left,
                             r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr) << "case " << c.name;
    RECT outer, client;
    ASSERT_TRUE(GetWindowRect(h, &outer));
    ASSERT_TRUE(GetClientRect(h, &client));
    EXPECT_EQ(client.left, 0) << "case " << c.name;
    EXPECT_EQ(client.right, 400) << "case " << c.name;
    EXPECT_EQ(client.bottom, 300) << "case " << c.name;
    if (c.x != CW_USEDEFAULT) {
      EXPECT_EQ(outer.left, c.x) << "case " << c.name;
    }
    // The top is compared only when both coordinates were given. In "chosen" the y of 0 is just a
    // filler that the backend need not honour.
    if (c.x != CW_USEDEFAULT && c.y != CW_USEDEFAULT) {
      EXPECT_EQ(outer.top, c.y) << "case " << c.name;
    }
    EXPECT_EQ(outer.right - outer.left, r.right - r.left) << "case " << c.name;
    EXPECT_EQ(outer.bottom - outer.top, r.bottom - r.top) << "case " << c.name;
    // WM_MOVE is the last message of a creation, so back() finds it whatever earlier cases have
    // logged. It reports the client origin, hence the frame and caption added to the outer corner.
    const Received& move = received().back();
    EXPECT_EQ(move.message, UINT(WM_MOVE)) << "case " << c.name;
    EXPECT_EQ(GET_X_LPARAM(move.lParam), outer.left + cx) << "case " << c.name;
    EXPECT_EQ(GET_Y_LPARAM(move.lParam), outer.top + top) << "case " << c.name;
  }
}

TEST_F(WinsysTest, ShowWindowActivatesFocusesAndInvalidatesWithErase) {
  HWND h = open();
  received().clear();
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(ShowWindow(h, SW_SHOWDEFAULT), FALSE) << "was not visible";
  EXPECT_TRUE(wstest::isVisible(h));
  EXPECT_EQ(GetFocus(), h);
  // The order is part of the check: the window is told it is shown before it is activated, and
  // activated before it gets the focus. Index 2 below is WM_ACTIVATE in this list.
  std::vector<UINT> expected = {WM_SHOWWINDOW, WM_QUERYNEWPALETTE, WM_ACTIVATE, WM_SETFOCUS};
  EXPECT_EQ(messagesReceived(), expected);
  EXPECT_EQ(received()[2].wParam, WPARAM(WA_ACTIVE));
  EXPECT_TRUE(wstest::paintPending(h));
  received().clear();
  PAINTSTRUCT ps;
  BeginPaint(h, &ps);
  // The erase request waits for BeginPaint. ShowWindow only marks the area, which is why
  // WM_ERASEBKGND is missing from the list above.
  EXPECT_EQ(messagesReceived(), std::vector<UINT>{WM_ERASEBKGND});
  EXPECT_EQ(ShowWindow(h, SW_SHOWDEFAULT), TRUE) << "was visible";

  received().clear();
  wstest::deactivate(h);
  ASSERT_GE(received().size(), 1u);
  EXPECT_EQ(received()[0].message, UINT(WM_ACTIVATE));
  EXPECT_EQ(received()[0].wParam, WPARAM(WA_INACTIVE));
  EXPECT_EQ(GetFocus(), nullptr);
}

namespace {
// A window procedure is a plain function pointer and cannot capture, so the result travels through
// this variable. It stays false if WM_DESTROY never arrives.
bool existedDuringDestroy = false;
LRESULT destroyProbe(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DESTROY) existedDuringDestroy = wstest::isWindow(h);
  // Passing the message on keeps received() complete, so the test can still compare the exact
  // message list.
  return recordingProc(h, m, w, l);
}
}  // namespace

TEST_F(WinsysTest, DestroyWindowSendsDestroyBeforeReturningAndDropsItsMessages) {
  ASSERT_NE(registerClass("probe", destroyProbe), 0);
  HWND h = openShown(72, 54, "probe");
  // Capture, focus and a posted message give the destruction something to release in each place
  // checked below.
  SetCapture(h);
  PostMessageA(h, WM_USER, 0, 0);
  received().clear();
  EXPECT_TRUE(DestroyWindow(h));
  EXPECT_EQ(messagesReceived(), std::vector<UINT>{WM_DESTROY});
  EXPECT_TRUE(existedDuringDestroy);
  EXPECT_FALSE(wstest::isWindow(h));
  EXPECT_EQ(wstest::captureWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(wstest::queuedMessages(), 0);
  // The handle is stale by now: destroying it again or asking for its device context must fail
  // instead of reaching another window.
  EXPECT_FALSE(DestroyWindow(h)) << "a second time";
  EXPECT_EQ(GetDC(h), nullptr);
}

TEST_F(WinsysTest, DefaultProcedureClosesAndErases) {
  HWND h = openShown(4, 3);
  settle(h);
  EXPECT_EQ(DefWindowProcA(h, WM_SYSKEYDOWN, VK_F1, 0), 0);
  EXPECT_EQ(DefWindowProcA(h, WM_ERASEBKGND, 0, 0), 1) << "black brush painted";
  // Pixel (3, 2) is the last one of a 4 by 3 client area, so the fill must reach the far corner.
  // The top byte is set, so a pixel left at zero would not pass for painted black.
  EXPECT_EQ(wstest::windowPixels(h).at(3, 2), 0xFF000000u);
  EXPECT_EQ(DefWindowProcA(h, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(wstest::isWindow(h));
  // The direct DefWindowProcA calls bypass recordingProc and leave no entry. WM_DESTROY appears
  // because closing destroys the window, which sends it to the window's own procedure.
  EXPECT_EQ(messagesReceived(), std::vector<UINT>{WM_DESTROY});
}

TEST_F(WinsysTest, ResizeAndMoveSendTheirMessagesWithSignedOrigin) {
  HWND h = openShown(200, 150);
  settle(h);
  wstest::resize(h, 320, 0);
  ASSERT_EQ(messagesReceived(), std::vector<UINT>{WM_SIZE});
  EXPECT_EQ(received()[0].lParam, MAKELPARAM(320, 0));
  RECT c;
  GetClientRect(h, &c);
  EXPECT_EQ(c.right, 320);
  EXPECT_EQ(c.bottom, 0);
  EXPECT_FALSE(wstest::paintPending(h)) << "nothing to paint in an empty client area";
  wstest::resize(h, 50, 60);
  EXPECT_TRUE(wstest::paintPending(h));
  received().clear();
  wstest::moveWindow(h, -3, 7);
  ASSERT_EQ(messagesReceived(), std::vector<UINT>{WM_MOVE});
  // Coordinates travel as 16-bit halves: -3 is stored as 0xFFFD, and GET_X_LPARAM extends the
  // sign. Read as unsigned, it would be 65533.
  EXPECT_EQ(GET_X_LPARAM(received()[0].lParam), -3);
  EXPECT_EQ(GET_Y_LPARAM(received()[0].lParam), 7);
  RECT outer;
  GetWindowRect(h, &outer);
  // moveWindow takes the client origin, so the outer edge lies one frame width further left.
  EXPECT_EQ(outer.left, -3 - GetSystemMetrics(SM_CXFRAME));
}

TEST_F(WinsysTest, DeviceContextBelongsToItsWindow) {
  HWND h = open();
  HDC dc = GetDC(h);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(dc), 0x00020001u);
  EXPECT_EQ(GetDC(h), dc) << "one device context per window";
  EXPECT_EQ(ReleaseDC(h, dc), 1);
  // Win32 itself gives the screen's device context for a null window; this backend gives none.
  EXPECT_EQ(GetDC(nullptr), nullptr);
}

TEST_F(WinsysTest, MessageBoxGoesToStandardErrorAndIsRecorded) {
  HWND h = open();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(h, "create window failed\n", "Error", MB_OK), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "no newline", "Error", MB_OK), IDOK);
  // A newline is added only where the text lacks one, and the caption is not printed. The record
  // below keeps the text as it was passed.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "create window failed\nno newline\n");
  auto boxes = wstest::messageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].owner, h);
  EXPECT_EQ(boxes[0].text, "create window failed\n");
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_EQ(boxes[0].type, UINT(MB_OK));
}

TEST_F(WinsysTest, ResourcesAndStockObjects) {
  EXPECT_NE(GetModuleHandleA(nullptr), nullptr);
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
  EXPECT_NE(GetStockObject(DEFAULT_PALETTE), nullptr);
  EXPECT_EQ(GetStockObject(12345), nullptr);
}

TEST_F(WinsysTest, CursorPositionIsOnTheScreen) {
  HWND h = openShown();
  wstest::pointerMove(h, 5, 6);
  POINT p{-1, -1};
  ASSERT_TRUE(GetCursorPos(&p));
  // Pointer positions go in relative to the client area and come out relative to the screen: the
  // client origin (100, 100) plus (5, 6) gives (105, 106).
  EXPECT_EQ(p.x, 105);
  EXPECT_EQ(p.y, 106);
  EXPECT_FALSE(GetCursorPos(nullptr));
}

// ExitProcess ends the process at once: buffered output is lost and exit
// handlers do not run.
TEST(WinsysExit, ExitProcessEndsAtOnceWithItsCode) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 1);
    // Full buffering holds the few bytes below in memory. Any flush on the way out, or a run of
    // the exit handler, would send them down the pipe to the parent.
    std::setvbuf(stdout, nullptr, _IOFBF, 4096);
    std::atexit([] { std::fputs("atexit", stdout); });
    std::fputs("buffered", stdout);
    ExitProcess(3);
  }
  // The parent has to drop its own write end first. While it stays open, read() would wait for
  // more data instead of reporting the end of the pipe after the child is gone.
  close(fds[1]);
  char buf[64];
  ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(n, 0) << "nothing written";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST_F(WinsysTest, CallLogFormat) {
  HWND h = open();
  ::testing::internal::CaptureStderr();
  wstest::startCallLog();
  GetSystemMetrics(SM_CXFRAME);
  InvalidateRect(h, nullptr, FALSE);
  MSG m;
  PeekMessageA(&m, h, WM_PAINT, WM_PAINT, PM_NOREMOVE);
  LoadIconA(nullptr, IDI_APPLICATION);
  CreateWindowExA(0, "testClass", "a \"b\"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 10, 20,
                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  MessageBoxA(nullptr, "x", "Error", MB_OK);
  PostMessageA(h, WM_USER, 0, -1);
  wstest::stopCallLog();
  GetSystemMetrics(SM_CYFRAME);
  // Entries are written as a call begins: CreateWindowExA comes before the procedure calls made
  // inside it, but after GetModuleHandleA, which is evaluated as its argument. Pointers to output
  // appear as &, inner quotes are not escaped, and CW_USEDEFAULT prints as a signed int. The
  // SM_CYFRAME query is absent because logging had stopped.
  std::vector<std::string> expected = {
      "GetSystemMetrics(32)",
      "InvalidateRect(0x00010001, 0, 0)",
      "PeekMessageA(&, 0x00010001, 15, 15, 0)",
      "LoadIconA(0, 32512)",
      "GetModuleHandleA(0)",
      "CreateWindowExA(0, \"testClass\", \"a \"b\"\", 13565952, -2147483648, 0, 10, 20, 0, 0, "
      "0x00400000, 0)",
      // The window procedure's own calls, made while the window is created.
      "DefWindowProcA(0x00010002, 1, 0, 0)",
      "DefWindowProcA(0x00010002, 5, 0, 2)",
      "DefWindowProcA(0x00010002, 3, 0, 5636164)",
      "MessageBoxA(0, \"x\", \"Error\", 0)",
      "PostMessageA(0x00010001, 1024, 0, -1)",
  };
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(wstest::callLog(), expected);
  wstest::reset();
  EXPECT_TRUE(wstest::callLog().empty());
}

// Each switch fails the next `count` calls of its kind, -1 until cleared.
TEST_F(WinsysTest, FailSwitches) {
  HWND h = openShown();
  HDC dc = GetDC(h);
  HPALETTE stock = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
  LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
  WNDCLASSA wc{};
  wc.lpfnWndProc = recordingProc;
  // Each attempt registers a new name, since a repeated one would be refused anyway and hide what
  // the switch does. A case makes seven calls, well within the 16 slots.
  int name = 0;
  struct Case {
    const char* name;
    wstest::Fail what;
    std::function<bool()> call;  // true when the call succeeded
  } cases[] = {
      {"RegisterClass", wstest::Fail::RegisterClass,
       [&] {
         static char names[16][8];
         std::snprintf(names[name], 8, "c%d", name);
         wc.lpszClassName = names[name++];
         return RegisterClassA(&wc) != 0;
       }},
      {"CreateWindow", wstest::Fail::CreateWindow, [&] { return open() != nullptr; }},
      {"GetDC", wstest::Fail::GetDC, [&] { return GetDC(h) != nullptr; }},
      {"LocalAlloc", wstest::Fail::LocalAlloc,
       [&] {
         HLOCAL b = LocalAlloc(LMEM_FIXED, 8);
         LocalFree(b);
         return b != nullptr;
       }},
      {"CreatePalette", wstest::Fail::CreatePalette, [&] { return CreatePalette(&lp) != nullptr; }},
      {"SelectPalette", wstest::Fail::SelectPalette,
       [&] { return SelectPalette(dc, stock, FALSE) != nullptr; }},
      {"PostMessage", wstest::Fail::PostMessage,
       [&] { return PostMessageA(h, WM_USER, 0, 0) != 0; }},
  };
  for (auto& c : cases) {
    wstest::fail(c.what, 2);
    size_t before = received().size();
    int queued = wstest::queuedMessages();
    EXPECT_FALSE(c.call()) << "case " << c.name << " first";
    EXPECT_FALSE(c.call()) << "case " << c.name << " second";
    EXPECT_TRUE(c.call()) << "case " << c.name << " third";
    wstest::fail(c.what, -1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(c.call()) << "case " << c.name << " always " << i;
    wstest::fail(c.what, 0);
    EXPECT_TRUE(c.call()) << "case " << c.name << " cleared";
    if (c.what == wstest::Fail::CreateWindow) {
      // Of seven attempts only the third and the cleared one succeed, and each sends WM_CREATE,
      // WM_SIZE and WM_MOVE: 2 * 3 = 6.
      EXPECT_EQ(received().size(), before + 6) << "case " << c.name << ": only the two creations sent";
    }
    if (c.what == wstest::Fail::PostMessage) {
      EXPECT_EQ(wstest::queuedMessages(), queued + 2) << "case " << c.name << ": failed posts queue nothing";
    }
  }
}

// Without the test interface's choice the stand-in uses x11; without a
// display the connection fails once, with a line on standard error, and no
// window can be created (no falling back to headless).
TEST(WinsysDefaultBackend, NoDisplayMeansNoWindowAndOneExplanation) {
  // The backend is chosen once per process, and the others chose headless.
  ARM_IN_FRESH_PROCESS();
  unsetenv("DISPLAY");
  WNDCLASSA wc{};
  wc.lpfnWndProc = recordingProc;
  wc.lpszClassName = "x11Class";
  // Registering a class needs no display; the connection is first missed when a window is created.
  ASSERT_NE(RegisterClassA(&wc), 0);
  ::testing::internal::CaptureStderr();
  HWND first = CreateWindowExA(0, "x11Class", "t", 0, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  std::string said = ::testing::internal::GetCapturedStderr();
  ::testing::internal::CaptureStderr();
  HWND second = CreateWindowExA(0, "x11Class", "t", 0, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  std::string saidAgain = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_FALSE(said.empty()) << "the reason is given";
  EXPECT_EQ(saidAgain, "") << "only once";
  EXPECT_TRUE(received().empty());
}

// Any placement and size: sums wrap instead of overflowing, and a size
// without a buffer is a window that shows nothing.
TEST_F(WinsysTest, ExtremePlacementsAndSizesWrapAndNeverCrash) {
  // The minimum corner is INT_MIN + 1 because INT_MIN itself equals CW_USEDEFAULT and would ask
  // the backend to choose a position.
  struct Case {
    const char* name;
    int x, y, width, height;
  } cases[] = {
      {"max corner", INT_MAX, INT_MAX, 200, 100},
      {"min corner", INT_MIN + 1, INT_MIN + 1, 200, 100},
      {"max size", 0, 0, INT_MAX, INT_MAX},
      {"min size", 0, 0, INT_MIN, INT_MIN},
      {"beyond 16 bits", 0, 0, 60000, 60000},
  };
  for (const Case& c : cases) {
    RECT r{c.x, c.y, c.x, c.y};
    EXPECT_TRUE(AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE)) << "case " << c.name;
    HWND h = CreateWindowExA(0, "testClass", "t", WS_OVERLAPPEDWINDOW, c.x, c.y, c.width,
                             c.height, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr) << "case " << c.name;
    ShowWindow(h, SW_SHOW);
    RECT outer;
    EXPECT_TRUE(GetWindowRect(h, &outer)) << "case " << c.name;
    EXPECT_EQ(outer.left, c.x) << "case " << c.name;
    wstest::pointerMove(h, 1, 1);
    // The null window filter drains everything, including the pointer move. The loop can end only
    // once the pending paint has been validated by the window's handling of it.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    WsSurface surface;
    RECT client;
    GetClientRect(h, &client);
    // Both large sizes take this branch. The minimum size does not, as its client area is not
    // above the limit.
    if (client.right > 32767 || client.bottom > 32767) {
      EXPECT_FALSE(wsGetSurface(h, &surface)) << "case " << c.name << ": no buffer";
      EXPECT_TRUE(wstest::windowPixels(h).bgra.empty()) << "case " << c.name;
    }
    DestroyWindow(h);
  }
}

TEST_F(WinsysTest, CursorPositionCanFailAndGivesZero) {
  HWND h = openShown();
  wstest::pointerMove(h, 5, 6);
  wstest::fail(wstest::Fail::CursorPos);
  // Starting at -1 shows that the failing call writes zeros itself and does not leave the point
  // untouched.
  POINT p{-1, -1};
  EXPECT_FALSE(GetCursorPos(&p));
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_TRUE(GetCursorPos(&p)) << "only the next call";
}

TEST_F(WinsysTest, ClassRecordKeepsWhatWasRegistered) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  WNDCLASSW wc{CS_VREDRAW, recordingProc, 0, 0, instance, icon, cursor, nullptr, nullptr,
               u"recorded"};
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND h = CreateWindowExA(0, "recorded", "t", 0, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  wstest::ClassRecord r;
  ASSERT_TRUE(wstest::windowClass(h, &r));
  // The class was registered through the UTF-16 call, yet its record holds the name in 8-bit form.
  EXPECT_EQ(r.name, "recorded");
  EXPECT_EQ(r.style, UINT(CS_VREDRAW));
  EXPECT_EQ(r.proc, &recordingProc);
  EXPECT_EQ(r.instance, instance);
  EXPECT_EQ(r.icon, icon);
  EXPECT_EQ(r.cursor, cursor);
  EXPECT_EQ(r.background, nullptr);
  EXPECT_FALSE(wstest::windowClass(nullptr, &r));
}

namespace {
HWND exitWindow = nullptr;
// The exit code carries the answer out of the dying process: with code 4 it is 14 if the window
// still exists and 24 if it is gone. Without the hook it would be plain 4. _exit means control
// never returns to ExitProcess.
void exitHook(UINT code) { _exit(wstest::isWindow(exitWindow) ? 10 + int(code) : 20 + int(code)); }
}  // namespace

TEST_F(WinsysTest, ExitProcessRunsTheTestHookFirst) {
  // The statement runs in a child process, so the hook and exitWindow set inside it do not reach
  // the tests that follow.
  EXPECT_EXIT(
      {
        exitWindow = open();
        wstest::onExitProcess(exitHook);
        ExitProcess(4);
      },
      ::testing::ExitedWithCode(14), "");
}
