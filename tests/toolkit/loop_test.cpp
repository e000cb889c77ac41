// The event loop and the window procedure: keys, modifiers, buttons, capture,
// sizes, moves, paints, repaint requests, closing and the idle loop.
#include "tests/toolkit/tk_test_support.h"

using namespace tktest;

namespace {

struct Event {
  std::string kind;
  int a, b, c;
  bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << e.kind << "(" << e.a << ", " << e.b << ", " << e.c << ")";
}

std::vector<Event> events;
int handlerResult = 0;
HWND captureSeen = nullptr;

void onResize(int w, int h) { events.push_back({"resize", w, h, 0}); }
void onPaint() { events.push_back({"paint", 0, 0, 0}); }
int onKey(int key, int mods) {
  // The toggled bit of Shift, to show that it alone does not count.
  events.push_back({"key", key, mods, GetKeyState(VK_SHIFT) & 1});
  return handlerResult;
}
int onDown(int x, int y, int b) {
  captureSeen = wstest::captureWindow();
  events.push_back({"down", x, y, b});
  return handlerResult;
}
int onUp(int x, int y, int b) {
  captureSeen = wstest::captureWindow();
  events.push_back({"up", x, y, b});
  return handlerResult;
}
int onMove(int x, int y, int b) {
  events.push_back({"move", x, y, b});
  return handlerResult;
}

class Loop : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    handlerResult = 0;
    captureSeen = nullptr;
    w = openRgbWindow();
    ASSERT_NE(w, nullptr);
    tkSetKeyHandler(onKey);
    tkSetButtonDownHandler(onDown);
    tkSetButtonUpHandler(onUp);
    tkSetPointerMoveHandler(onMove);
    pump();
    events.clear();
  }
  std::vector<std::string> logOf(void (*action)(HWND)) {
    startLog();
    action(w);
    return takeLog();
  }
  HWND w = nullptr;
};

struct KeyCase {
  const char* name;
  UINT virtualKey;
  std::vector<int> delivered;
};

// Test names in listings show the case, not its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KeyFilter : public Loop, public ::testing::WithParamInterface<KeyCase> {};

// A key press, translated as the loop does, delivers each key exactly once.
TEST_P(KeyFilter, TapDeliversOnceOrNothing) {
  const KeyCase& c = GetParam();
  wstest::tapKey(w, c.virtualKey);
  pump();
  std::vector<int> got;
  for (const Event& e : events) got.push_back(e.b == 0 ? e.a : -e.a);
  EXPECT_EQ(got, c.delivered) << "case " << c.name;
  EXPECT_EQ(tkHandleMessage(w, WM_KEYDOWN, c.virtualKey, 0), 0) << "case " << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFilter,
    ::testing::Values(KeyCase{"Return", VK_RETURN, {13}}, KeyCase{"Escape", VK_ESCAPE, {27}},
                      KeyCase{"Space", VK_SPACE, {32}}, KeyCase{"Left", VK_LEFT, {37}},
                      KeyCase{"Up", VK_UP, {38}}, KeyCase{"Right", VK_RIGHT, {39}},
                      KeyCase{"Down", VK_DOWN, {40}}, KeyCase{"z", 'Z', {122}},
                      KeyCase{"a", 'A', {97}}, KeyCase{"digit0", '0', {48}},
                      KeyCase{"digit9", '9', {57}}, KeyCase{"F1", VK_F1, {}},
                      KeyCase{"Tab", VK_TAB, {}}, KeyCase{"Delete", VK_DELETE, {}},
                      KeyCase{"Home", VK_HOME, {}}, KeyCase{"PageUp", VK_PRIOR, {}},
                      KeyCase{"PageDown", VK_NEXT, {}}, KeyCase{"End", VK_END, {}},
                      KeyCase{"Backspace", VK_BACK, {}}, KeyCase{"Shift", VK_SHIFT, {}},
                      KeyCase{"Minus", VK_OEM_MINUS, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Loop, CharacterFilterPassesDigitsAndLettersOnly) {
  struct {
    unsigned code;
    bool passes;
  } cases[] = {{47, false}, {48, true},  {57, true},  {58, false}, {64, false},
               {65, true},  {90, true},  {91, false}, {96, false}, {97, true},
               {122, true}, {123, false}, {13, false}, {27, false}, {32, false},
               {0, false},  {0x100 + 'a', false}};
  for (const auto& c : cases) {
    events.clear();
    EXPECT_EQ(tkHandleMessage(w, WM_CHAR, c.code, 0), 0) << "case " << c.code;
    if (c.passes) {
      EXPECT_EQ(events, (std::vector<Event>{{"key", static_cast<int>(c.code), 0, 0}}))
          << "case " << c.code;
    } else {
      EXPECT_TRUE(events.empty()) << "case " << c.code;
    }
  }
}

TEST_F(Loop, ModifiersCountOnlyWhileHeld) {
  struct Step {
    const char* name;
    void (*press)(HWND);
    Event want;
  } steps[] = {
      {"shift held", [](HWND h) { wstest::keyDown(h, VK_SHIFT); wstest::tapKey(h, 'Z');
                                  wstest::keyUp(h, VK_SHIFT); },
       {"key", 90, tkModShift, 1}},
      {"control held", [](HWND h) { wstest::keyDown(h, VK_CONTROL); wstest::tapKey(h, VK_LEFT);
                                    wstest::keyUp(h, VK_CONTROL); },
       {"key", 37, tkModControl, 1}},
      {"both held", [](HWND h) { wstest::keyDown(h, VK_CONTROL); wstest::keyDown(h, VK_SHIFT);
                                 wstest::tapKey(h, VK_RETURN); wstest::keyUp(h, VK_SHIFT);
                                 wstest::keyUp(h, VK_CONTROL); },
       {"key", 13, tkModShift | tkModControl, 0}},
      // Shift was pressed an odd number of times: up, but toggled.
      {"shift up but toggled", [](HWND h) { wstest::tapKey(h, VK_SHIFT); wstest::tapKey(h, 'Z'); },
       {"key", 122, 0, 1}},
      {"caps lock", [](HWND h) { wstest::tapKey(h, VK_CAPITAL); wstest::tapKey(h, 'Z');
                                 wstest::tapKey(h, VK_CAPITAL); },
       {"key", 90, 0, 1}},
  };
  for (const Step& s : steps) {
    events.clear();
    s.press(w);
    pump();
    EXPECT_EQ(events, std::vector<Event>{s.want}) << "case " << s.name;
  }
}

TEST_F(Loop, HeldKeyIsDeliveredPerRepeat) {
  wstest::keyDown(w, VK_LEFT);
  wstest::keyDown(w, VK_LEFT, true);
  wstest::keyDown(w, 'X', false);
  wstest::keyDown(w, 'X', true);
  wstest::keyUp(w, 'X');
  wstest::keyUp(w, VK_LEFT);
  pump();
  std::vector<int> got;
  for (const Event& e : events) got.push_back(e.a);
  EXPECT_EQ(got, (std::vector<int>{37, 37, 'x', 'x'}));
}

TEST_F(Loop, WithoutKeyHandlerTheKeyStateIsNotRead) {
  tkSetKeyHandler(nullptr);
  std::vector<std::string> log = logOf([](HWND h) {
    EXPECT_EQ(tkHandleMessage(h, WM_KEYDOWN, VK_RETURN, 0), 0);
    EXPECT_EQ(tkHandleMessage(h, WM_CHAR, 'q', 0), 0);
  });
  EXPECT_EQ(countCalls(log, "GetKeyState("), 0);
  EXPECT_TRUE(events.empty());
}

int quietKey(int, int) { return 0; }

TEST_F(Loop, ControlIsReadBeforeShift) {
  tkSetKeyHandler(quietKey);
  std::vector<std::string> log =
      logOf([](HWND h) { tkHandleMessage(h, WM_KEYDOWN, VK_SPACE, 0); });
  std::vector<std::string> reads;
  for (const std::string& entry : log) {
    if (startsWith(entry, "GetKeyState(")) reads.push_back(entry);
  }
  EXPECT_EQ(reads, (std::vector<std::string>{"GetKeyState(17)", "GetKeyState(16)"}));
}

TEST_F(Loop, NonzeroResultAsksOneRepaintWhileOneIsPending) {
  struct {
    const char* name;
    UINT message;
    WPARAM wParam;
  } sources[] = {{"key", WM_KEYDOWN, VK_RETURN}, {"char", WM_CHAR, 'a'},
                 {"down", WM_LBUTTONDOWN, MK_LBUTTON}, {"up", WM_LBUTTONUP, 0},
                 {"move", WM_MOUSEMOVE, 0}};
  for (const auto& s : sources) {
    ASSERT_FALSE(wstest::paintPending(w)) << "case " << s.name;
    handlerResult = 0;
    startLog();
    tkHandleMessage(w, s.message, s.wParam, MAKELPARAM(1, 2));
    handlerResult = 1;
    tkHandleMessage(w, s.message, s.wParam, MAKELPARAM(1, 2));
    tkHandleMessage(w, s.message, s.wParam, MAKELPARAM(1, 2));
        std::vector<std::string> log = takeLog();
    EXPECT_EQ(countCalls(log, "InvalidateRect("), 1) << "case " << s.name;
    int at = findCall(log, "InvalidateRect(");
    ASSERT_GE(at, 1) << "case " << s.name;
    EXPECT_EQ(log[at], "InvalidateRect(" + hex(w) + ", 0, 0)") << "case " << s.name;
    EXPECT_EQ(log[at - 1], "PeekMessageA(&, " + hex(w) + ", 15, 15, 0)") << "case " << s.name;
    EXPECT_TRUE(wstest::paintPending(w)) << "case " << s.name;
    tkHandleMessage(w, WM_PAINT, 0, 0);
  }
}

TEST_F(Loop, PressTakesCaptureAndPassesOneButton) {
  wstest::buttonDown(w, 0, 10, 20);
  pump();
  EXPECT_EQ(events, (std::vector<Event>{{"down", 10, 20, tkButtonLeft}}));
  EXPECT_EQ(captureSeen, w);  // taken before the handler runs
  wstest::buttonUp(w, 0, 11, 21);
  pump();
  EXPECT_EQ(events.back(), (Event{"up", 11, 21, tkButtonLeft}));
  EXPECT_EQ(captureSeen, nullptr);  // given up before the handler runs
  EXPECT_FALSE(wstest::paintPending(w));

  struct {
    int button, bit;
  } buttons[] = {{1, tkButtonRight}, {2, tkButtonMiddle}};
  for (const auto& b : buttons) {
    events.clear();
    wstest::buttonDown(w, b.button, 3, 4);
    wstest::buttonUp(w, b.button, 5, 6);
    pump();
    EXPECT_EQ(events, (std::vector<Event>{{"down", 3, 4, b.bit}, {"up", 5, 6, b.bit}}))
        << "button " << b.button;
  }
}

TEST_F(Loop, PressWithoutHandlerStillTakesCapture) {
  tkSetButtonDownHandler(nullptr);
  wstest::buttonDown(w, 2, 10, 20);
  pump();
  EXPECT_EQ(wstest::captureWindow(), w);
  EXPECT_TRUE(events.empty());
}

// Right press, left press, right release: the capture ends at the release
// although left is still held, so a move outside the client area afterwards
// reaches no window, and the left release outside is lost too.
TEST_F(Loop, AnyReleaseEndsCapture) {
  wstest::buttonDown(w, 1, 1, 1);
  wstest::buttonDown(w, 0, 2, 2);
  wstest::buttonUp(w, 1, 3, 3);
  wstest::pointerMove(w, -5, 6);
  wstest::pointerMove(w, 7, 8);
  wstest::buttonUp(w, 0, 500, 8);
  pump();
  EXPECT_EQ(wstest::captureWindow(), nullptr);
  EXPECT_EQ(events, (std::vector<Event>{{"down", 1, 1, tkButtonRight},
                                        {"down", 2, 2, tkButtonLeft},
                                        {"up", 3, 3, tkButtonRight},
                                        {"move", 7, 8, tkButtonLeft}}));
}

TEST_F(Loop, MovePassesHeldButtonsOnly) {
  wstest::buttonDown(w, 0, 1, 1);
  wstest::buttonDown(w, 2, 1, 1);
  wstest::pointerMove(w, 30, 40);
  wstest::buttonUp(w, 0, 30, 40);
  wstest::buttonUp(w, 2, 30, 40);
  wstest::keyDown(w, VK_SHIFT);
  wstest::keyDown(w, VK_CONTROL);
  wstest::pointerMove(w, 31, 41);
  pump();
  std::vector<Event> moves;
  for (const Event& e : events) {
    if (e.kind == "move") moves.push_back(e);
  }
  EXPECT_EQ(moves, (std::vector<Event>{{"move", 30, 40, tkButtonLeft | tkButtonMiddle},
                                       {"move", 31, 41, 0}}));
  events.clear();
  tkHandleMessage(w, WM_MOUSEMOVE, MK_SHIFT | MK_CONTROL | MK_RBUTTON, MAKELPARAM(7, 8));
  EXPECT_EQ(events, (std::vector<Event>{{"move", 7, 8, tkButtonRight}}));
}

// The coordinates are signed halves: a captured pointer left of or above the
// client area arrives negative, not as 65536 minus the distance. A fast drag,
// all queued before the press is handled: the capture the press arm takes
// covers the rest of it.
TEST_F(Loop, CapturedPointerOutsideArrivesNegative) {
  wstest::buttonDown(w, 0, 5, 5);
  wstest::pointerMove(w, -3, -4);
  wstest::buttonUp(w, 0, -3, 500);
  pump();
  EXPECT_EQ(events, (std::vector<Event>{{"down", 5, 5, tkButtonLeft},
                                        {"move", -3, -4, tkButtonLeft},
                                        {"up", -3, 500, tkButtonLeft}}));
  events.clear();
  tkHandleMessage(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-32768, 32767));
  EXPECT_EQ(events, (std::vector<Event>{{"down", -32768, 32767, tkButtonLeft}}));
}

TEST_F(Loop, SizeStoresCallsHandlerAndRepaints) {
  tkSetResizeHandler(onResize);
  std::vector<std::string> log = logOf([](HWND h) { wstest::resize(h, 0, 0); });
  EXPECT_EQ(events, (std::vector<Event>{{"resize", 0, 0, 0}}));
  EXPECT_EQ(countCalls(log, "InvalidateRect(" + hex(w) + ", 0, 0)"), 1);
  pump();

  // Sizes are zero-extended halves.
  events.clear();
  EXPECT_EQ(tkHandleMessage(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(40000, 65535)), 0);
  EXPECT_EQ(events, (std::vector<Event>{{"resize", 40000, 65535, 0}}));
  tkHandleMessage(w, WM_PAINT, 0, 0);

  tkSetResizeHandler(nullptr);
  log = logOf([](HWND h) { wstest::resize(h, 50, 60); });
  EXPECT_EQ(countCalls(log, "InvalidateRect("), 0);
}

TEST_F(Loop, MoveRecordsSignedClientOrigin) {
  struct {
    int x, y;
  } origins[] = {{-20, 30}, {200, -5}, {0, 0}};
  for (const auto& o : origins) {
    wstest::moveWindow(w, o.x, o.y);
    pump();
    POINT cursor;
    ASSERT_TRUE(GetCursorPos(&cursor));
    int x = 0, y = 0;
    tkGetPointerPosition(&x, &y);
    EXPECT_EQ(x, cursor.x - o.x) << "origin " << o.x << "," << o.y;
    EXPECT_EQ(y, cursor.y - o.y) << "origin " << o.x << "," << o.y;
  }
  EXPECT_EQ(tkHandleMessage(w, WM_MOVE, 0, MAKELPARAM(-7, -9)), 0);
  POINT cursor;
  ASSERT_TRUE(GetCursorPos(&cursor));
  int x = 0, y = 0;
  tkGetPointerPosition(&x, &y);
  EXPECT_EQ(x, cursor.x + 7);
  EXPECT_EQ(y, cursor.y + 9);
  EXPECT_TRUE(events.empty());  // the move arm calls no handler
}

TEST_F(Loop, PaintRunsBeginAndEndWithOrWithoutHandler) {
  for (bool withHandler : {false, true}) {
    events.clear();
    tkSetPaintHandler(withHandler ? onPaint : nullptr);
    InvalidateRect(w, nullptr, FALSE);
    std::vector<std::string> log = logOf([](HWND) { pump(); });
    int begin = findCall(log, "BeginPaint(" + hex(w) + ", &)");
    int end = findCall(log, "EndPaint(" + hex(w) + ", &)");
    EXPECT_GE(begin, 0) << "handler " << withHandler;
    EXPECT_GT(end, begin) << "handler " << withHandler;
    EXPECT_FALSE(wstest::paintPending(w)) << "handler " << withHandler;
    EXPECT_EQ(events.size(), withHandler ? 1u : 0u) << "handler " << withHandler;
  }
}

TEST_F(Loop, MessagesWithoutArmGetDefaultProcessing) {
  HDC dc = tkGetDeviceContext();
  struct {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } cases[] = {{"erase", WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0},
               {"syskey", WM_SYSKEYDOWN, VK_MENU, 0},
               {"keyup", WM_KEYUP, VK_RETURN, 0},
               {"activate", WM_ACTIVATE, WA_ACTIVE, 0},
               {"deactivate", WM_ACTIVATE, WA_INACTIVE, 0},
               {"setfocus", WM_SETFOCUS, 0, 0}};
  for (const auto& c : cases) {
    LRESULT want = DefWindowProcA(w, c.message, c.wParam, c.lParam);
    EXPECT_EQ(tkHandleMessage(w, c.message, c.wParam, c.lParam), want) << "case " << c.name;
  }
  EXPECT_EQ(tkHandleMessage(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  EXPECT_TRUE(events.empty());
}

// Closed at the first wait: posted before the key, the close would end the
// loop first, as the quit comes before input.
void closeAtWait(void* window) { wstest::close(static_cast<HWND>(window)); }

TEST_F(Loop, CloseEndsTheLoopAfterFirstResize) {
  tkSetResizeHandler(onResize);
  tkSetPaintHandler(onPaint);
  wstest::tapKey(w, VK_RETURN);
  wstest::onWait(closeAtWait, w);
  startLog();
  EXPECT_EQ(tkRunEventLoop(), 0);
    std::vector<std::string> log = takeLog();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), (Event{"resize", 400, 400, 0}));
  EXPECT_EQ(events[1], (Event{"key", 13, 0, 0}));
  // No repaint follows the first resize call.
  int firstPeek = findCall(log, "PeekMessageA(");
  EXPECT_EQ(findCall(log, "InvalidateRect("), -1);
  EXPECT_EQ(findCall(log, "GetClientRect(" + hex(w) + ", &)"), 0);
  EXPECT_GT(firstPeek, 0);
  EXPECT_FALSE(wstest::isWindow(w));
  EXPECT_EQ(tkGetWindow(), nullptr);
  EXPECT_EQ(tkGetDeviceContext(), nullptr);
  EXPECT_FALSE(wstest::ranOutOfInput());
  EXPECT_EQ(countCalls(log, "PostQuitMessage(1)"), 1);
}

TEST_F(Loop, WithoutResizeHandlerNoFirstCall) {
  wstest::close(w);
  std::vector<std::string> log = logOf([](HWND) { EXPECT_EQ(tkRunEventLoop(), 0); });
  EXPECT_EQ(countCalls(log, "GetClientRect("), 0);
  EXPECT_TRUE(events.empty());
}

// Without an idle handler the loop waits for input instead of polling.
TEST_F(Loop, WithoutIdleHandlerTheLoopWaits) {
  std::vector<std::string> log = logOf([](HWND) { EXPECT_EQ(tkRunEventLoop(), 0); });
  EXPECT_TRUE(wstest::ranOutOfInput());
  EXPECT_GE(countCalls(log, "WaitMessage()"), 1);
  const std::string anyPeek = "PeekMessageA(&, 0, 0, 0, 0)";
  for (std::size_t i = 1; i < log.size(); ++i) {
    EXPECT_FALSE(log[i - 1] == anyPeek && log[i] == anyPeek) << "polling at " << i;
  }
}

// Opened by the toolkit, the window is active and has the focus, which it
// takes through the default processing of WM_ACTIVATE: its keys arrive as
// key and character messages and reach the handler. Keys with Alt held are
// system keys and reach none; Control with a letter types a control
// character, which the character filter drops.
TEST_F(Loop, OpenedWindowHasTheFocusAndItsKeysArrive) {
  EXPECT_EQ(GetFocus(), w);
  wstest::tapKey(w, VK_RETURN);
  wstest::tapKey(w, 'A');
  wstest::keyDown(w, VK_MENU);
  wstest::tapKey(w, 'B');
  wstest::tapKey(w, VK_LEFT);
  wstest::keyUp(w, VK_MENU);
  wstest::keyDown(w, VK_CONTROL);
  wstest::tapKey(w, 'C');
  wstest::keyUp(w, VK_CONTROL);
  pump();
  EXPECT_EQ(events, (std::vector<Event>{{"key", 13, 0, 0}, {"key", 'a', 0, 0}}));
}

// Alt+F4 is a system key the toolkit has no arm for: its default processing
// closes the window, and the loop ends.
TEST_F(Loop, AltF4ClosesThroughDefaultProcessing) {
  wstest::keyDown(w, VK_MENU);
  wstest::keyDown(w, VK_F4);
  EXPECT_EQ(tkRunEventLoop(), 0);
  EXPECT_FALSE(wstest::isWindow(w));
  EXPECT_FALSE(wstest::ranOutOfInput());
  EXPECT_TRUE(events.empty());
}

// Without a resize handler the size arm asks for no repaint; the class style
// alone makes a shrink draw the whole client area again, erased with the
// class brush first.
TEST_F(Loop, ShrinkRepaintsWholeAndErasesBlackByClassStyle) {
  tkSetPaintHandler(onPaint);
  wstest::resize(w, 300, 200);
  ASSERT_TRUE(wstest::paintPending(w));
  pump();
  EXPECT_EQ(events, (std::vector<Event>{{"paint", 0, 0, 0}}));
  wstest::Pixels px = wstest::windowPixels(w);
  EXPECT_EQ(px.at(0, 0), 0xFF000000u);
  EXPECT_EQ(px.at(299, 199), 0xFF000000u);
}

// The message box of the error report runs a modal loop: a paint that waits
// is handled while the box is open.
TEST_F(Loop, WindowProcedureRunsWhileTheErrorBoxIsOpen) {
  static std::size_t boxesAtPaint = 0;
  tkSetPaintHandler([] { boxesAtPaint = wstest::messageBoxes().size(); });
  InvalidateRect(w, nullptr, FALSE);
  tkShowError("busy");
  EXPECT_EQ(boxesAtPaint, 1u);
  EXPECT_FALSE(wstest::paintPending(w));
  EXPECT_EQ(wstest::messageBoxes()[0].owner, w);
}

// Where the cursor cannot be read both outputs are 0, not left as they were
// or measured from the origin.
TEST_F(Loop, PointerPositionIsZeroWhenTheCursorCannotBeRead) {
  wstest::pointerMove(w, 30, 40);
  int x = -7, y = -7;
  tkGetPointerPosition(&x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  wstest::fail(wstest::Fail::CursorPos);
  x = -7;
  y = -7;
  tkGetPointerPosition(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

int idleCalls = 0;
HWND idleWindow = nullptr;
void onIdle() {
  events.push_back({"idle", 0, 0, 0});
  if (++idleCalls == 3) wstest::close(idleWindow);
}

TEST_F(Loop, IdleHandlerAnimatesAndNeverWaits) {
  idleWindow = w;
  idleCalls = 0;
  tkSetIdleHandler(onIdle);
  tkSetPaintHandler(onPaint);
  std::vector<std::string> log = logOf([](HWND) { EXPECT_EQ(tkRunEventLoop(), 0); });
  EXPECT_EQ(countCalls(log, "WaitMessage()"), 0);
  EXPECT_FALSE(wstest::ranOutOfInput());
  std::vector<std::string> kinds;
  for (const Event& e : events) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"idle", "paint", "idle", "paint", "idle"}));
  EXPECT_EQ(countCalls(log, "InvalidateRect(" + hex(w) + ", 0, 0)"), 3);
}

}  // namespace
