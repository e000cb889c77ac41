// The queue's order and filters, paint synthesis, key state, characters,
// capture and the wait at an empty queue.
#include <algorithm>

#include "tests/platform/winsys_fixture.h"

namespace {

// Takes every message the filter lets through and returns their numbers in order. Apart from
// paints nothing is dispatched, so keys and pointer messages do not reach the window procedure.
std::vector<UINT> drain(HWND filter = nullptr) {
  std::vector<UINT> out;
  MSG m;
  while (PeekMessageA(&m, filter, 0, 0, PM_REMOVE)) {
    out.push_back(m.message);
    // Taking WM_PAINT does not validate the window; the BeginPaint in its procedure does. Without
    // this dispatch the same paint would come back for ever.
    if (m.message == WM_PAINT) DispatchMessageA(&m);
  }
  return out;
}

}  // namespace

// Posted messages first, then the quit once none is left, then input, then
// the paint; each kind in arrival order.
TEST_F(WinsysTest, PostedThenQuitThenInputThenPaint) {
  HWND h = openShown();
  settle(h);
  // The sources are filled in an order unlike the expected one, paint first and a posted message
  // last, so arrival order alone cannot pass the test.
  InvalidateRect(h, nullptr, FALSE);
  wstest::keyDown(h, VK_LEFT);
  PostMessageA(h, WM_USER, 1, 2);
  PostQuitMessage(7);
  wstest::pointerMove(h, 1, 1);
  PostMessageA(h, WM_USER, 3, 4);
  MSG m;
  std::vector<WPARAM> posted;
  while (GetMessageA(&m, nullptr, 0, 0) != 0) posted.push_back(m.wParam);
  // The loop ended at WM_QUIT, for which GetMessageA returns 0. The message with wParam 3 was
  // posted after the quit and still came before it.
  EXPECT_EQ(posted, (std::vector<WPARAM>{1, 3}));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  EXPECT_EQ(m.wParam, WPARAM(7));
  EXPECT_FALSE(wstest::quitPosted()) << "taken";
  // The key and the pointer move were queued before the loop ran, yet the quit overtook them; they
  // are still there to be read.
  EXPECT_EQ(drain(), (std::vector<UINT>{WM_KEYDOWN, WM_MOUSEMOVE, WM_PAINT}));
}

// The quit comes whatever the range asked for, but never to a window filter:
// it belongs to no window.
TEST_F(WinsysTest, QuitIgnoresTheRangeButNotTheWindow) {
  HWND h = openShown();
  settle(h);
  InvalidateRect(h, nullptr, FALSE);
  PostQuitMessage(2);
  MSG m;
  // PM_NOREMOVE leaves the quit in place, so the next call, with a window filter, really has to
  // pass over it.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  ASSERT_TRUE(PeekMessageA(&m, h, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_PAINT));
  PostMessageA(h, WM_USER, 0, 0);
  ASSERT_TRUE(PeekMessageA(&m, h, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_USER)) << "a posted message goes before the quit";
}

TEST_F(WinsysTest, PaintIsNeverQueuedAndIsCoalesced) {
  HWND h = openShown();
  settle(h);
  MSG m;
  EXPECT_FALSE(PeekMessageA(&m, h, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "validated";
  InvalidateRect(h, nullptr, FALSE);
  RECT part{1, 1, 5, 5};
  InvalidateRect(h, &part, FALSE);
  // The pending paint is state of the window and not an entry in the queue, so it is not counted
  // here.
  EXPECT_EQ(wstest::queuedMessages(), 0);
  EXPECT_TRUE(PeekMessageA(&m, h, WM_PAINT, WM_PAINT, PM_REMOVE));
  EXPECT_TRUE(PeekMessageA(&m, h, WM_PAINT, WM_PAINT, PM_NOREMOVE)) << "removing does not validate";
  // The drain dispatches the paint, which validates the window, and so it sees just one.
  EXPECT_EQ(drain(), std::vector<UINT>{WM_PAINT}) << "one paint for two invalidations";
  EXPECT_FALSE(wstest::paintPending(h));

  HWND hidden = open();
  InvalidateRect(hidden, nullptr, TRUE);
  // Invalidating a hidden window is remembered even though no paint is delivered for it.
  EXPECT_TRUE(wstest::paintPending(hidden));
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) << "a hidden window gets no paint";
}

TEST_F(WinsysTest, PeekFiltersAndNoRemove) {
  HWND a = openShown();
  HWND b = openShown();
  settle(a);
  settle(b);
  // The wParam values 1, 2 and 3 identify the messages in the cases below.
  PostMessageA(a, WM_USER, 1, 0);
  PostMessageA(b, WM_USER, 2, 0);
  PostMessageA(a, WM_CLOSE, 3, 0);
  MSG m;
  struct Case {
    const char* name;
    HWND hwnd;
    UINT min, max;
    bool found;
    WPARAM wParam;
  } cases[] = {
      {"any", nullptr, 0, 0, true, 1},
      {"window b", b, 0, 0, true, 2},
      {"range", nullptr, WM_CLOSE, WM_CLOSE, true, 3},
      {"range and window", b, WM_CLOSE, WM_CLOSE, false, 0},
      {"paint range", nullptr, WM_PAINT, WM_PAINT, false, 0},
  };
  // A minimum and maximum of 0 mean no range. "Range and window" finds nothing because the only
  // WM_CLOSE belongs to the other window.
  for (const Case& c : cases) {
    BOOL r = PeekMessageA(&m, c.hwnd, c.min, c.max, PM_NOREMOVE);
    EXPECT_EQ(r != 0, c.found) << "case " << c.name;
    if (c.found) {
      EXPECT_EQ(m.wParam, c.wParam) << "case " << c.name;
    }
  }
  EXPECT_EQ(wstest::queuedMessages(), 3) << "PM_NOREMOVE leaves them";
  // Takes the middle one of the three, so removal through a filter must leave the entries around
  // it alone.
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, WPARAM(2));
  EXPECT_EQ(wstest::queuedMessages(), 2);
  EXPECT_EQ(PostMessageA(reinterpret_cast<HWND>(std::uintptr_t(0x00019999)), WM_USER, 0, 0), FALSE)
      << "no such window";
}

TEST_F(WinsysTest, BeginPaintErasesOnlyWhenAsked) {
  HWND h = openShown(2, 2);
  settle(h);
  struct Case {
    const char* name;
    BOOL first, second;
    bool erased;
  } cases[] = {{"no erase", FALSE, FALSE, false},
               {"erase", TRUE, TRUE, true},
               {"erase once among two", FALSE, TRUE, true}};
  // The erase requests of several invalidations add up until the next BeginPaint: FALSE followed
  // by TRUE still erases once.
  for (const Case& c : cases) {
    received().clear();
    InvalidateRect(h, nullptr, c.first);
    InvalidateRect(h, nullptr, c.second);
    PAINTSTRUCT ps;
    EXPECT_EQ(BeginPaint(h, &ps), GetDC(h)) << "case " << c.name;
    EXPECT_EQ(ps.rcPaint.right, 2) << "case " << c.name;
    // WM_ERASEBKGND is sent from inside BeginPaint, so it is recorded by now. The empty check
    // comes first because without an erase there may be no element 0.
    EXPECT_EQ(!received().empty() && received()[0].message == WM_ERASEBKGND, c.erased)
        << "case " << c.name;
    EXPECT_FALSE(wstest::paintPending(h)) << "case " << c.name;
    EndPaint(h, &ps);
  }
}

TEST_F(WinsysTest, CaptureDeliversOutsideWithSignedCoordinates) {
  HWND h = openShown(100, 100);
  settle(h);
  // The client area is 100 by 100, so x = -3 and x = 150 both lie outside it.
  wstest::pointerMove(h, -3, 10);
  wstest::buttonUp(h, 0, 150, 10);
  EXPECT_EQ(drain(), std::vector<UINT>{}) << "outside and not captured";
  wstest::buttonDown(h, 0, 10, 20);
  EXPECT_EQ(SetCapture(h), nullptr);
  EXPECT_EQ(wstest::captureWindow(), h);
  // Button 0 is the left one and 2 the middle one, as the expected messages show.
  wstest::buttonDown(h, 2, 10, 20);
  wstest::pointerMove(h, -3, -4);
  wstest::buttonUp(h, 0, -3, 200);
  MSG m;
  // The flags give the buttons held after the event: the left button's release carries MK_MBUTTON
  // alone.
  struct Want {
    UINT message;
    WPARAM flags;
    int x, y;
  } want[] = {{WM_LBUTTONDOWN, MK_LBUTTON, 10, 20},
              {WM_MBUTTONDOWN, MK_LBUTTON | MK_MBUTTON, 10, 20},
              {WM_MOUSEMOVE, MK_LBUTTON | MK_MBUTTON, -3, -4},
              {WM_LBUTTONUP, MK_MBUTTON, -3, 200}};
  for (const Want& w : want) {
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, w.message);
    EXPECT_EQ(m.wParam, w.flags) << "message " << w.message;
    // GET_X_LPARAM extends the sign of the low word. An x of -3 travels as 0xFFFD, which a plain
    // LOWORD would read as 65533.
    EXPECT_EQ(GET_X_LPARAM(m.lParam), w.x) << "message " << w.message;
    EXPECT_EQ(GET_Y_LPARAM(m.lParam), w.y) << "message " << w.message;
    EXPECT_EQ(LOWORD(m.lParam), WORD(w.x)) << "message " << w.message;
  }
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(wstest::captureWindow(), nullptr);
  // This release lies inside the window and arrives without capture; the move after it lies
  // outside and is dropped.
  wstest::buttonUp(h, 2, 10, 20);
  wstest::pointerMove(h, -3, -4);
  EXPECT_EQ(drain(), std::vector<UINT>{WM_MBUTTONUP}) << "released: outside reaches nothing";
}

// The target is chosen when the message is taken: a capture taken when the
// press is handled covers the moves and the release of a fast drag that were
// queued before it; without it they reach nothing. A capture let go before
// they are taken no longer covers them, a button held or not.
TEST_F(WinsysTest, RoutingFollowsTheCaptureWhenTaken) {
  struct Case {
    const char* name;
    bool captureAtPress;
    bool releaseAfterPress;
    std::vector<UINT> delivered;
  } cases[] = {
      {"captured at the press", true, false, {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP}},
      {"never captured", false, false, {WM_LBUTTONDOWN}},
      {"captured then let go", true, true, {WM_LBUTTONDOWN}},
  };
  HWND h = openShown(100, 100);
  settle(h);
  for (const Case& c : cases) {
    // All three events are queued before the first is read, so whether the last two arrive depends
    // only on what the loop does with the press.
    wstest::buttonDown(h, 0, 10, 20);
    wstest::pointerMove(h, -30, 40);
    wstest::buttonUp(h, 0, -30, 40);
    std::vector<UINT> got;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      got.push_back(m.message);
      // The capture has to change before the next PeekMessageA, which is when the target of the
      // following event is chosen.
      if (m.message == WM_LBUTTONDOWN && c.captureAtPress) SetCapture(h);
      if (m.message == WM_LBUTTONDOWN && c.releaseAfterPress) ReleaseCapture();
      if (m.message == WM_MOUSEMOVE) {
        EXPECT_EQ(GET_X_LPARAM(m.lParam), -30) << "case " << c.name;
        RECT outer;
        GetWindowRect(h, &outer);
        // The client area starts one frame width to the right of the outer edge, so client x = -30
        // lies 30 to the left of that point on the screen.
        EXPECT_EQ(m.pt.x, outer.left + GetSystemMetrics(SM_CXFRAME) - 30) << "pt is on the screen";
      }
    }
    // The first case ends with the capture still held; letting go here keeps it out of the next
    // case.
    ReleaseCapture();
    EXPECT_EQ(got, c.delivered) << "case " << c.name;
  }
}

TEST_F(WinsysTest, KeyStateFollowsTheQueueReaderAndToggles) {
  HWND h = openShown();
  settle(h);
  MSG m;
  wstest::keyDown(h, VK_SHIFT);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0) << "not yet taken from the queue";
  PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0) << "peeking without removing changes nothing";
  PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
  // The high bit says the key is down and the low bit is its toggle. The cast is needed because
  // GetKeyState returns a signed short, in which 0x8001 is negative.
  EXPECT_EQ(GetKeyState(VK_SHIFT), short(0x8001)) << "down and toggled";
  // The third argument marks the key-down as a repeat of a key already held.
  wstest::keyDown(h, VK_SHIFT, true);
  PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(m.lParam & (LPARAM(1) << 30), LPARAM(1) << 30) << "repeat has its previous-state bit";
  EXPECT_EQ(GetKeyState(VK_SHIFT), short(0x8001)) << "a repeat does not toggle";
  wstest::keyUp(h, VK_SHIFT);
  PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
  EXPECT_EQ(m.message, UINT(WM_KEYUP));
  EXPECT_EQ(GetKeyState(VK_SHIFT), 1) << "up, toggled bit alone";
  // The second real press clears the toggle and its release clears the down bit, which leaves 0.
  wstest::tapKey(h, VK_SHIFT);
  drain();
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0) << "second press toggles back";
  // Key codes run from 0 to 255; one just outside either end answers 0.
  EXPECT_EQ(GetKeyState(-1), 0);
  EXPECT_EQ(GetKeyState(256), 0);
}

TEST_F(WinsysTest, TranslateMessageMakesCharactersOfTheUsLayout) {
  HWND h = openShown();
  settle(h);
  struct Case {
    const char* name;
    UINT vk;
    bool shift, caps;
    unsigned chr;  // 0: no WM_CHAR
  } cases[] = {
      {"z", 'Z', false, false, 'z'},       {"Shift z", 'Z', true, false, 'Z'},
      {"Caps z", 'Z', false, true, 'Z'},   {"Shift Caps z", 'Z', true, true, 'z'},
      {"digit", '5', false, false, '5'},   {"Shift 1", '1', true, false, '!'},
      {"space", VK_SPACE, false, false, 32}, {"return", VK_RETURN, false, false, 13},
      {"escape", VK_ESCAPE, false, false, 27}, {"tab", VK_TAB, false, false, 9},
      {"backspace", VK_BACK, false, false, 8}, {"F1", VK_F1, false, false, 0},
      {"left", VK_LEFT, false, false, 0},
  };
  for (const Case& c : cases) {
    // Caps Lock acts through its toggle, so it is tapped once before the key and once after it,
    // which leaves it off for the next case.
    if (c.caps) wstest::tapKey(h, VK_CAPITAL);
    if (c.shift) wstest::keyDown(h, VK_SHIFT);
    wstest::tapKey(h, c.vk);
    if (c.shift) wstest::keyUp(h, VK_SHIFT);
    if (c.caps) wstest::tapKey(h, VK_CAPITAL);
    // The character follows its key-down at once, before the key-up and
    // before Shift is released, so the key state it is read with holds Shift.
    std::vector<UINT> order;
    std::vector<WPARAM> chars;
    bool shiftAtChar = false;
    MSG m;
    // The whole sequence is already queued when reading starts. TranslateMessage adds the
    // character during the loop, and as a posted message it goes ahead of the input still waiting.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      // Keeps the messages of the key under test and its character, leaving out those of Shift and
      // Caps Lock.
      if (m.wParam == c.vk || m.message == WM_CHAR) order.push_back(m.message);
      if (m.message == WM_CHAR) {
        chars.push_back(m.wParam);
        // Read when the character is taken: Shift's key-up is still in the queue, so the key state
        // must show it down.
        shiftAtChar = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      }
    }
    if (c.chr) {
      // Must be fatal, since the next line reads chars[0].
      ASSERT_EQ(chars.size(), 1u) << "case " << c.name;
      EXPECT_EQ(chars[0], WPARAM(c.chr)) << "case " << c.name;
      EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP})) << "case " << c.name;
      EXPECT_EQ(shiftAtChar, c.shift) << "case " << c.name;
    } else {
      EXPECT_TRUE(chars.empty()) << "case " << c.name;
    }
  }
  // A hand-made message with 'a' in its last member. TranslateMessage answers TRUE because it is a
  // key message, yet it queues nothing.
  MSG up{h, WM_KEYUP, 'A', 0, 0, {0, 0}, 'a'};
  EXPECT_TRUE(TranslateMessage(&up));
  EXPECT_EQ(wstest::queuedMessages(), 0) << "a key-up makes no character";
  MSG other{h, WM_USER, 0, 0, 0, {0, 0}, 'a'};
  EXPECT_FALSE(TranslateMessage(&other));
}

TEST_F(WinsysTest, TypeCharPostsTheCharacterAlone) {
  HWND h = openShown();
  settle(h);
  // Character 47 is a slash. It arrives as WM_CHAR with no key-down or key-up around it.
  wstest::typeChar(h, 47);
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, UINT(WM_CHAR));
  EXPECT_EQ(m.wParam, WPARAM(47));
  EXPECT_EQ(wstest::queuedMessages(), 0);
}

namespace {
// Counts the calls of whichever wait script is set. Both scripts act only while it is 0, so each
// test sets it back before registering one.
int scriptCalls = 0;
void injectKeyOnce(void* user) {
  // The user pointer is the address of the test's HWND variable, which must stay alive as long as
  // the script can be called. Later calls add no input.
  if (scriptCalls++ == 0) wstest::keyDown(*static_cast<HWND*>(user), VK_UP);
}
}  // namespace

TEST_F(WinsysTest, WaitAtEmptyQueueRunsTheScriptThenClosesEveryWindow) {
  HWND a = openShown();
  HWND b = openShown();
  settle(a);
  settle(b);
  scriptCalls = 0;
  wstest::onWait(injectKeyOnce, &a);
  MSG m;
  // The queue is empty, so the wait calls the script, whose key-down ends the wait.
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(m.message, UINT(WM_KEYDOWN));
  EXPECT_EQ(scriptCalls, 1);
  EXPECT_FALSE(wstest::ranOutOfInput());
  // This time the script adds nothing. The wait takes that as the end of input and has every
  // window sent WM_CLOSE.
  EXPECT_TRUE(WaitMessage());
  EXPECT_EQ(scriptCalls, 2);
  EXPECT_TRUE(wstest::ranOutOfInput());
  std::vector<HWND> closed;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    EXPECT_EQ(m.message, UINT(WM_CLOSE));
    closed.push_back(m.hwnd);
    // Default processing of WM_CLOSE destroys the window, so the close has to be dispatched for
    // the windows to go.
    DispatchMessageA(&m);
  }
  EXPECT_EQ(closed, (std::vector<HWND>{a, b}));
  EXPECT_FALSE(wstest::isWindow(a));
  EXPECT_FALSE(wstest::isWindow(b));
  // The answer is -1 and not 0, so a loop that tests only for nonzero would not stop here.
  EXPECT_EQ(GetMessageA(&m, nullptr, 0, 0), -1) << "nothing can come any more: no hang";
}

TEST_F(WinsysTest, WaitReturnsAtOnceWhenSomethingIsThere) {
  // Not settled on purpose: the paint left by showing the window is what the wait finds, so the
  // script is not called.
  HWND h = openShown();
  scriptCalls = 0;
  wstest::onWait(injectKeyOnce, &h);
  EXPECT_TRUE(WaitMessage()) << "the pending paint";
  EXPECT_EQ(scriptCalls, 0);
}

namespace {
void shrinkToNothingOnce(void* user) {
  // The first call resizes the client area to nothing; later calls do nothing at all.
  if (scriptCalls++ == 0) wstest::resize(*static_cast<HWND*>(user), 0, 0);
}
}  // namespace

// A resize to an empty client area queues nothing, yet it is input: the wait
// runs the script again instead of closing the windows.
TEST_F(WinsysTest, InputThatQueuesNothingStillKeepsTheWindowsOpen) {
  HWND h = openShown();
  settle(h);
  scriptCalls = 0;
  wstest::onWait(shrinkToNothingOnce, &h);
  MSG m;
  // One call covers two waits: the first runs the resize, which leaves the queue empty, and the
  // second gets nothing from the script and closes the window.
  ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
  EXPECT_EQ(scriptCalls, 2);
  EXPECT_EQ(m.message, UINT(WM_CLOSE)) << "closed at the second, empty, wait";
  // WM_SIZE was sent straight to the procedure. Nothing is dispatched in this test, so it could
  // not have come through the queue.
  EXPECT_EQ(received().front().message, UINT(WM_SIZE)) << "the resize came first";
}

namespace {
// Records WM_ACTIVATE but keeps it from default processing, so the window becomes active without
// getting the focus. Everything else behaves as in the recording procedure.
LRESULT swallowActivate(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ACTIVATE) {
    received().push_back({h, m, w, l});
    return 0;
  }
  return recordingProc(h, m, w, l);
}
}  // namespace

// The focus comes from the default processing of WM_ACTIVATE. An active
// window without it gets its keys as system keys, and their characters as
// WM_SYSCHAR; Alt makes system keys of the focus window's keys too.
TEST_F(WinsysTest, FocusComesFromDefaultActivationAndDecidesKeyMessages) {
  struct Case {
    const char* name;
    const char* className;
    WNDPROC proc;
    bool alt;
    bool focused;
    std::vector<UINT> messages;
  } cases[] = {
      {"default", "testClass", recordingProc, false, true, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}},
      {"alt held", "testClass", recordingProc, true, true,
       {WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}},
      {"swallowed", "swallow", swallowActivate, false, false,
       {WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}},
  };
  for (const Case& c : cases) {
    // Forgets the windows and classes of the previous case and of SetUp, so that testClass can be
    // registered again.
    wstest::reset();
    ASSERT_NE(registerClass(c.className, c.proc), 0);
    HWND h = openShown(72, 54, c.className);
    EXPECT_EQ(GetFocus(), c.focused ? h : nullptr) << "case " << c.name;
    // Alt is held around the whole tap, so the key-down and the key-up both become system
    // messages.
    if (c.alt) wstest::keyDown(h, VK_MENU);
    wstest::tapKey(h, 'Q');
    if (c.alt) wstest::keyUp(h, VK_MENU);
    std::vector<UINT> got;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      // The keys carry 'Q' and the character, typed without Shift, carries 'q'; Alt's own messages
      // match neither.
      if (m.wParam == 'Q' || m.wParam == 'q') got.push_back(m.message);
      if (m.message == WM_PAINT) DispatchMessageA(&m);
      // Holds for the swallowed case too: without a focus window the keys go to the active one.
      EXPECT_EQ(m.hwnd, h) << "case " << c.name;
    }
    EXPECT_EQ(got, c.messages) << "case " << c.name;
  }
}

// Keys go to the focus as they are typed: those typed before it left still
// reach the window. Without an active window, as when another program has the
// keyboard, keys reach no window; the key state still follows them.
TEST_F(WinsysTest, KeysReachNoWindowWhileInactive) {
  HWND h = openShown();
  settle(h);
  // Typed while the window has the focus, so this key-down keeps its target although it is read
  // only after the window was deactivated.
  wstest::keyDown(h, 'B');
  wstest::deactivate(h);
  EXPECT_EQ(GetFocus(), nullptr);
  wstest::keyUp(h, 'B');
  wstest::tapKey(h, 'A');
  wstest::keyDown(h, VK_SHIFT);
  // Only the first press of B arrives. Its release, the A and the Shift were typed with no active
  // window.
  EXPECT_EQ(drain(), std::vector<UINT>{WM_KEYDOWN});
  // Shift reached no window, but reading past it in the drain still updated the key state.
  EXPECT_EQ(GetKeyState(VK_SHIFT), short(0x8001));
  received().clear();
  wstest::activate(h);
  // Nothing has been read from the queue since the clear, so these three were sent directly, in
  // this order, by the activation.
  EXPECT_EQ(messagesReceived(), (std::vector<UINT>{WM_QUERYNEWPALETTE, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetFocus(), h);
  wstest::tapKey(h, 'A');
  // The drain does not call TranslateMessage, so no character appears between the two.
  EXPECT_EQ(drain(), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
}

TEST_F(WinsysTest, AltF4LeadsToCloseThroughDefaultProcessing) {
  HWND h = openShown();
  settle(h);
  // F4 without Alt comes first, to show that on its own it closes nothing.
  wstest::keyDown(h, VK_F4);
  wstest::keyDown(h, VK_MENU);
  wstest::keyDown(h, VK_F4);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_FALSE(wstest::isWindow(h));
  std::vector<UINT> got = messagesReceived();
  // Looks at the last four messages only, because Alt's own WM_SYSKEYDOWN and the plain F4 come
  // before them. At least four must have been received.
  std::vector<UINT> tail(got.end() - 4, got.end());
  EXPECT_EQ(tail, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}))
      << "F4 alone closes nothing; with Alt it does";
  // The one plain key-down is the first F4; Alt, and F4 with Alt held, arrive as WM_SYSKEYDOWN.
  EXPECT_EQ(std::count(got.begin(), got.end(), UINT(WM_KEYDOWN)), 1);
}

TEST_F(WinsysTest, ControlWithALetterTypesAControlCharacter) {
  HWND h = openShown();
  settle(h);
  struct Case {
    UINT vk;
    bool shift;
    unsigned chr;
  } cases[] = {{'A', false, 0x01}, {'Z', false, 0x1A}, {'Z', true, 0x1A}, {'5', false, '5'},
               {VK_SPACE, false, ' '}};
  // With Control a letter gives its place in the alphabet, so Z gives 26 or 0x1A, with Shift or
  // without. The digit and the space keep their usual characters.
  for (const Case& c : cases) {
    wstest::keyDown(h, VK_CONTROL);
    if (c.shift) wstest::keyDown(h, VK_SHIFT);
    wstest::tapKey(h, c.vk);
    if (c.shift) wstest::keyUp(h, VK_SHIFT);
    wstest::keyUp(h, VK_CONTROL);
    std::vector<WPARAM> chars;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      if (m.message == WM_CHAR) chars.push_back(m.wParam);
    }
    EXPECT_EQ(chars, std::vector<WPARAM>{c.chr}) << "key " << c.vk << " shift " << c.shift;
  }
}

// Classes with CS_HREDRAW/CS_VREDRAW are drawn again whole when that side
// changes; without them only the part a resize exposes is invalid.
TEST_F(WinsysTest, ClassStyleDecidesWhatAResizeInvalidates) {
  struct Case {
    const char* name;
    UINT style;
    int width, height;
    bool invalid;
    RECT update;
  } cases[] = {
      {"both, shrink", CS_HREDRAW | CS_VREDRAW, 50, 40, true, {0, 0, 50, 40}},
      {"horizontal, taller", CS_HREDRAW, 100, 90, true, {0, 80, 100, 90}},
      {"horizontal, narrower", CS_HREDRAW, 60, 80, true, {0, 0, 60, 80}},
      {"none, shrink", 0, 50, 40, false, {0, 0, 0, 0}},
      {"none, wider", 0, 130, 80, true, {100, 0, 130, 80}},
      {"none, taller", 0, 100, 95, true, {0, 80, 100, 95}},
  };
  for (const Case& c : cases) {
    // Every case registers the name "styled" with another style, so the class of the previous case
    // has to be gone first.
    wstest::reset();
    ASSERT_NE(registerClass("styled", recordingProc, c.style), 0);
    HWND h = openShown(100, 80, "styled");
    settle(h);
    // Starts from a validated 100 by 80. With CS_HREDRAW alone, growing to 100 by 90 leaves the
    // width as it was, so only the new rows 80 to 90 are invalid; narrowing to 60 by 80
    // invalidates the whole area.
    wstest::resize(h, c.width, c.height);
    EXPECT_EQ(wstest::paintPending(h), c.invalid) << "case " << c.name;
    PAINTSTRUCT ps;
    // Called even when nothing is pending: the "none, shrink" case must then report an empty
    // rectangle.
    BeginPaint(h, &ps);
    EXPECT_EQ(ps.rcPaint.left, c.update.left) << "case " << c.name;
    EXPECT_EQ(ps.rcPaint.top, c.update.top) << "case " << c.name;
    EXPECT_EQ(ps.rcPaint.right, c.update.right) << "case " << c.name;
    EXPECT_EQ(ps.rcPaint.bottom, c.update.bottom) << "case " << c.name;
    EndPaint(h, &ps);
  }
}

TEST_F(WinsysTest, InvalidateNullInvalidatesEveryWindowWithErase) {
  HWND a = openShown();
  HWND b = openShown();
  settle(a);
  settle(b);
  // A null window stands for all of them, and the erase happens although FALSE was passed.
  EXPECT_TRUE(InvalidateRect(nullptr, nullptr, FALSE));
  EXPECT_TRUE(wstest::paintPending(a));
  EXPECT_TRUE(wstest::paintPending(b));
  PAINTSTRUCT ps;
  // Only b is painted, so the single WM_ERASEBKGND recorded is its own; a stays pending.
  BeginPaint(b, &ps);
  EndPaint(b, &ps);
  EXPECT_EQ(messagesReceived(), std::vector<UINT>{WM_ERASEBKGND});
}

namespace {
// How many message boxes were open at the last WM_PAINT; -1 means no paint has run yet.
int boxesOpenWhenPainted = -1;
LRESULT paintDuringBox(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Counted before the recording procedure handles the paint, so the value is the one at the time
  // the message arrives.
  if (m == WM_PAINT) boxesOpenWhenPainted = int(wstest::messageBoxes().size());
  return recordingProc(h, m, w, l);
}
}  // namespace

// The box's modal loop dispatches what waits for the windows, so their
// procedures run while it is open; the owner takes no pointer input then,
// keys go to the box, and a quit ends the box and stays for the caller.
TEST_F(WinsysTest, MessageBoxRunsAModalLoop) {
  ASSERT_NE(registerClass("boxed", paintDuringBox), 0);
  // Left unsettled, so the box finds a paint waiting besides the posted message and the input.
  HWND h = openShown(72, 54, "boxed");
  PostMessageA(h, WM_USER, 5, 0);
  wstest::buttonDown(h, 0, 1, 1);
  wstest::tapKey(h, 'A');
  // Drops what opening the window recorded; from here on only messages dispatched or sent while
  // the box is open are seen.
  received().clear();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(h, "text", "Error", MB_OK), IDOK);
  ::testing::internal::GetCapturedStderr();
  // The posted message goes before the paint. The erase comes last because BeginPaint sends it
  // while WM_PAINT is being handled.
  EXPECT_EQ(messagesReceived(), (std::vector<UINT>{WM_USER, WM_PAINT, WM_ERASEBKGND}));
  EXPECT_EQ(boxesOpenWhenPainted, 1);
  EXPECT_EQ(wstest::queuedMessages(), 0) << "the input went to the box";

  // The owner takes pointer input again once the box has closed.
  wstest::buttonDown(h, 0, 1, 1);
  EXPECT_EQ(drain(), std::vector<UINT>{WM_LBUTTONDOWN}) << "enabled again";

  // The quit is posted first, but posted messages go before it, so the box still dispatches
  // WM_USER before the quit ends it.
  PostQuitMessage(3);
  PostMessageA(h, WM_USER, 6, 0);
  received().clear();
  ::testing::internal::CaptureStderr();
  MessageBoxA(nullptr, "again", "Error", MB_OK);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(messagesReceived(), std::vector<UINT>{WM_USER});
  // The box leaves the quit pending, so the caller's own message loop can still receive it and
  // end.
  EXPECT_TRUE(wstest::quitPosted());
}
