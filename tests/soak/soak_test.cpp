// A seeded soak: a hundred thousand random messages through a window opened
// by the frame, with bindings of every kind, on the headless backend with
// real rendering. Each time the loop runs out of messages the next batch is
// injected; the test predicts from what it injected which handlers must run,
// in which order and with what, and checks that at every idle moment all of
// it has happened. ARM_SOAK_SEED=<n> repeats a run.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <utility>

#include "frame/app.h"
#include "platform/winsys/winsys_testing.h"

namespace {

constexpr int messageCount = 100000;
constexpr int side = 48;

// One key delivery still to come: the code, and how many bindings it calls.
struct KeyCall {
  int code;
  int callsLeft;
};

// One pointer message still to come. Every delivered message calls three
// bindings of its table: the binding of each bit it carries and the
// button-0 binding once for each bit it does not.
struct PointerCall {
  int x;
  int y;
  int bits;
  int callsLeft;
};

struct Soak {
  std::mt19937_64 rng;
  HWND window = nullptr;
  int injected = 0;
  bool closed = false;

  // What the stand-in knows, as the test predicts it.
  int width = side;
  int height = side;
  bool keyHeld[256] = {};
  bool keyToggled[256] = {};
  unsigned buttonsHeld = 0;  // MK_ flags
  bool captured = false;     // after the queue has drained
  bool active = true;        // the window is active (and has the focus)
  bool hugeDone = false;  // the one window of 8192 by 8192
  int framesBeforeHuge = 0;

  std::deque<KeyCall> keys;
  std::deque<PointerCall> pointers[3];  // down, up, move
  // Input of the batch being injected. It is taken after the batch's posted
  // messages, and where it goes is decided then: by the size, capture and
  // activation the window has when it is taken.
  std::deque<KeyCall> inputKeys;
  struct PendingPointer {
    int kind;  // 0 down, 1 up, 2 move
    int x, y, bits;
  };
  std::deque<PendingPointer> inputPointers;
  long keyCalls[256] = {};
  long keysDelivered = 0;
  long pointersDelivered = 0;
  long paints = 0;
  int paintsThisBatch = 0;
  long resizes = 0;
  long expectedResizes = 0;
  long handlerCalls = 0;  // every handler of the test, for the after-close check

  long faults = 0;
  std::string firstFault;

  // The last messages injected, named, for the report of the first fault.
  std::string recent[8];
  void note(std::string what) { recent[injected % 8] = std::move(what); }

  void fault(const std::string& what) {
    if (faults++ != 0) return;
    firstFault = what + " (after " + std::to_string(injected) + " messages; the last ones:";
    for (int i = injected - 8; i < injected; ++i) {
      if (i >= 0) firstFault += " " + recent[i % 8] + ";";
    }
    firstFault += ")";
  }

  int pick(int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); }
};

Soak* soak = nullptr;

int bindingsOf(int code) {
  int n = 0;
  for (int i = 0; i < appKeyCount; ++i) n += appKeyBindings[i].key == code ? 1 : 0;
  return n;
}

void keyCalled(int code) {
  Soak& s = *soak;
  ++s.handlerCalls;
  if (code >= 0 && code < 256) ++s.keyCalls[code];
  if (s.keys.empty() || s.keys.front().code != code) {
    s.fault("key " + std::to_string(code) + " handler called, expected " +
            (s.keys.empty() ? std::string("none") : std::to_string(s.keys.front().code)));
    return;
  }
  if (--s.keys.front().callsLeft == 0) s.keys.pop_front();
}

template <int Code>
void onKey() {
  keyCalled(Code);
}

template <int Code>
void onKeyAgain() {
  keyCalled(Code);
}

constexpr int kindIndex(int kind) {
  return kind == appEventButtonDown ? 0 : kind == appEventButtonUp ? 1 : 2;
}

void pointerCalled(int kind, int button, const AppPointerEvent* e) {
  Soak& s = *soak;
  ++s.handlerCalls;
  std::deque<PointerCall>& q = s.pointers[kindIndex(kind)];
  std::string name = "kind " + std::to_string(kind) + " binding " + std::to_string(button);
  if (q.empty()) {
    s.fault(name + " called with nothing delivered");
    return;
  }
  PointerCall& c = q.front();
  if (e->kind != kind || e->x != c.x || e->y != c.y) {
    s.fault(name + " got kind " + std::to_string(e->kind) + " at (" + std::to_string(e->x) + ", " +
            std::to_string(e->y) + "), expected (" + std::to_string(c.x) + ", " +
            std::to_string(c.y) + ")");
  }
  bool bitOk = button == 0 ? (e->button == 1 || e->button == 2 || e->button == 4) &&
                                 (c.bits & e->button) == 0
                           : e->button == button && (c.bits & button) != 0;
  if (!bitOk || button == 3 || button == 8) {
    s.fault(name + " called for button " + std::to_string(e->button) + " with bits " +
            std::to_string(c.bits));
  }
  if (--c.callsLeft == 0) q.pop_front();
}

template <int Kind, int Button>
void onPointer(AppPointerEvent* e) {
  pointerCalled(Kind, Button, e);
}

void onResize(int width, int height) {
  Soak& s = *soak;
  ++s.handlerCalls;
  ++s.resizes;
  if (width != s.width || height != s.height) {
    s.fault("resize handler got " + std::to_string(width) + "x" + std::to_string(height) +
            ", window is " + std::to_string(s.width) + "x" + std::to_string(s.height));
  }
  appDefaultResize(width, height);
}

// Cheap on purpose: a clear and one small triangle in the lower left.
void onPaint() {
  Soak& s = *soak;
  ++s.handlerCalls;
  ++s.paints;
  if (++s.paintsThisBatch > 1) s.fault("a second paint before the loop went idle");
  glClearColor(0.0f, 0.0f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(1.0f, 0.0f, 0.0f);
  glBegin(GL_TRIANGLES);
  glVertex2i(0, 0);
  glVertex2i(16, 0);
  glVertex2i(0, 16);
  glEnd();
  appPresentFrame();
}

// Every deliverable key once, two of them twice, Escape in place of the
// frame's exit, and codes that can never arrive.
void bindEverything() {
  for (int i = 0; i < appKeyCount; ++i) {
    if (appKeyBindings[i].key == tkKeyEscape) appKeyBindings[i].handler = onKey<tkKeyEscape>;
  }
  appBindKey(tkKeyReturn, onKey<tkKeyReturn>);
  appBindKey(tkKeySpace, onKey<tkKeySpace>);
  appBindKey(tkKeyArrowLeft, onKey<tkKeyArrowLeft>);
  appBindKey(tkKeyArrowUp, onKey<tkKeyArrowUp>);
  appBindKey(tkKeyArrowRight, onKey<tkKeyArrowRight>);
  appBindKey(tkKeyArrowDown, onKey<tkKeyArrowDown>);
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (appBindKey('0' + int(I), onKey<'0' + int(I)>), ...);
  }(std::make_index_sequence<10>());
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (appBindKey('a' + int(I), onKey<'a' + int(I)>), ...);
    (appBindKey('A' + int(I), onKey<'A' + int(I)>), ...);
  }(std::make_index_sequence<26>());
  appBindKey('z', onKeyAgain<'z'>);
  appBindKey(tkKeyReturn, onKeyAgain<tkKeyReturn>);
  appBindKey(0, onKey<0>);
  appBindKey(8, onKey<8>);
  appBindKey(9, onKey<9>);
  appBindKey(47, onKey<47>);
  appBindKey(58, onKey<58>);
  appBindKey(64, onKey<64>);
  appBindKey(91, onKey<91>);
  appBindKey(96, onKey<96>);
  appBindKey(123, onKey<123>);
  appBindKey(127, onKey<127>);
  appBindKey(255, onKey<255>);

  // Table order: button 0 first, then the three bits, then two buttons that
  // match nothing.
  appBindButton(0, appEventButtonDown, onPointer<appEventButtonDown, 0>);
  appBindButton(1, appEventButtonDown, onPointer<appEventButtonDown, 1>);
  appBindButton(2, appEventButtonDown, onPointer<appEventButtonDown, 2>);
  appBindButton(4, appEventButtonDown, onPointer<appEventButtonDown, 4>);
  appBindButton(3, appEventButtonDown, onPointer<appEventButtonDown, 3>);
  appBindButton(8, appEventButtonDown, onPointer<appEventButtonDown, 8>);
  appBindButton(4, appEventButtonUp, onPointer<appEventButtonUp, 4>);
  appBindButton(0, appEventButtonUp, onPointer<appEventButtonUp, 0>);
  appBindButton(2, appEventButtonUp, onPointer<appEventButtonUp, 2>);
  appBindButton(1, appEventButtonUp, onPointer<appEventButtonUp, 1>);
  appBindButton(3, appEventButtonUp, onPointer<appEventButtonUp, 3>);
  appBindButton(1, appEventPointerMove, onPointer<appEventPointerMove, 1>);
  appBindButton(2, appEventPointerMove, onPointer<appEventPointerMove, 2>);
  appBindButton(0, appEventPointerMove, onPointer<appEventPointerMove, 0>);
  appBindButton(4, appEventPointerMove, onPointer<appEventPointerMove, 4>);
  appBindButton(8, appEventPointerMove, onPointer<appEventPointerMove, 8>);
}

bool deliverable(int code) {
  return code == tkKeyReturn || code == tkKeyEscape || code == tkKeySpace ||
         (code >= tkKeyArrowLeft && code <= tkKeyArrowDown) || (code >= '0' && code <= '9') ||
         (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z');
}

// A posted key goes to its window; a key typed only while the window is
// active, and after the batch's posted messages.
void expectKey(int code, bool posted) {
  Soak& s = *soak;
  if (!deliverable(code)) return;
  if (!posted) {
    if (s.active) s.inputKeys.push_back(KeyCall{code, bindingsOf(code)});
    return;
  }
  ++s.keysDelivered;
  s.keys.push_back(KeyCall{code, bindingsOf(code)});
}

// The key code a key-down leads to, under the headless US layout: the seven
// named keys by themselves, letters and digits through their character.
// Alt makes it a system key, which yields neither; Control with a letter
// types a control character, which passes no filter.
int keyDownCode(const Soak& s, int vk) {
  if (vk == VK_MENU || vk == VK_F1 + 9 || s.keyHeld[VK_MENU]) return 0;
  switch (vk) {
    case VK_RETURN: return tkKeyReturn;
    case VK_ESCAPE: return tkKeyEscape;
    case VK_SPACE: return tkKeySpace;
    case VK_LEFT: return tkKeyArrowLeft;
    case VK_UP: return tkKeyArrowUp;
    case VK_RIGHT: return tkKeyArrowRight;
    case VK_DOWN: return tkKeyArrowDown;
    default: break;
  }
  bool shift = s.keyHeld[VK_SHIFT];
  if (vk >= 'A' && vk <= 'Z' && s.keyHeld[VK_CONTROL]) return 0;
  if (vk >= 'A' && vk <= 'Z') return shift != s.keyToggled[VK_CAPITAL] ? vk : vk - 'A' + 'a';
  if (vk >= '0' && vk <= '9') return shift ? 0 : vk;
  return 0;
}

void injectKeyDown(Soak& s) {
  // Modifiers and the named keys come up more often than chance would have it.
  static const int favourites[] = {VK_SHIFT, VK_CAPITAL, VK_MENU, VK_CONTROL, VK_RETURN,
                                   VK_ESCAPE, VK_SPACE, VK_LEFT, VK_DOWN, 'Z', '5'};
  int vk = s.pick(4) == 0 ? favourites[s.pick(std::size(favourites))] : s.pick(256);
  // Alt+F4 would close the window.
  if (vk == VK_F4) vk = VK_F4 + 1;
  bool repeat = s.pick(8) == 0;
  if (!s.keyHeld[vk]) s.keyToggled[vk] = !s.keyToggled[vk];
  s.keyHeld[vk] = true;
  s.note("key-down " + std::to_string(vk) + (repeat ? " repeat" : ""));
  wstest::keyDown(s.window, static_cast<UINT>(vk), repeat);
  expectKey(keyDownCode(s, vk), false);
}

void injectKeyUp(Soak& s) {
  int vk = s.pick(256);
  // Mostly a key that is down, so that Shift and Alt do not stick.
  for (int tries = 0; tries < 4 && !s.keyHeld[vk] && s.pick(4) != 0; ++tries) {
    for (int k = 0; k < 256; ++k) {
      if (s.keyHeld[(vk + k) % 256]) {
        vk = (vk + k) % 256;
        break;
      }
    }
  }
  s.keyHeld[vk] = false;
  s.note("key-up " + std::to_string(vk));
  wstest::keyUp(s.window, static_cast<UINT>(vk));
}

// Mostly inside the client area, sometimes beyond any edge.
std::pair<int, int> somePoint(Soak& s) {
  if (s.pick(5) == 0 || s.width == 0 || s.height == 0) {
    return {s.pick(3 * s.width + 41) - s.width - 20, s.pick(3 * s.height + 41) - s.height - 20};
  }
  return {s.pick(s.width), s.pick(s.height)};
}

bool inside(const Soak& s, int x, int y) { return x >= 0 && y >= 0 && x < s.width && y < s.height; }

int tkBits(unsigned mk) {
  return ((mk & MK_LBUTTON) ? tkButtonLeft : 0) | ((mk & MK_RBUTTON) ? tkButtonRight : 0) |
         ((mk & MK_MBUTTON) ? tkButtonMiddle : 0);
}

void injectButton(Soak& s, bool down) {
  static const unsigned flag[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
  int button = s.pick(3);
  auto [x, y] = somePoint(s);
  if (down) s.buttonsHeld |= flag[button];
  else s.buttonsHeld &= ~flag[button];
  s.note(std::string(down ? "press " : "release ") + std::to_string(button) + " at " +
         std::to_string(x) + "," + std::to_string(y));
  if (down) wstest::buttonDown(s.window, button, x, y);
  else wstest::buttonUp(s.window, button, x, y);
  s.inputPointers.push_back({down ? 0 : 1, x, y, 1 << button});
}

void injectMove(Soak& s) {
  auto [x, y] = somePoint(s);
  if (s.pick(2) == 0) {
    s.note("move to " + std::to_string(x) + "," + std::to_string(y));
    wstest::pointerMove(s.window, x, y);
    s.inputPointers.push_back({2, x, y, tkBits(s.buttonsHeld)});
    return;
  }
  // Any flags at all, Shift and Control among them, straight into the queue.
  unsigned flags = static_cast<unsigned>(s.pick(0x80));
  s.note("posted move " + std::to_string(flags) + " to " + std::to_string(x) + "," +
         std::to_string(y));
  if (!PostMessageA(s.window, WM_MOUSEMOVE, flags, MAKELPARAM(x, y))) s.fault("move not posted");
  ++s.pointersDelivered;
  s.pointers[2].push_back(PointerCall{x, y, tkBits(flags), 3});
}

void resizeTo(Soak& s, int w, int h) {
  if (w != s.width || h != s.height) ++s.expectedResizes;
  s.width = w;
  s.height = h;
  s.note("size " + std::to_string(w) + "x" + std::to_string(h));
  wstest::resize(s.window, w, h);
}

void injectResize(Soak& s) {
  int kind = s.pick(16);
  if (kind == 0) {
    resizeTo(s, 0, 0);
  } else if (kind == 1) {
    int w = s.pick(2) ? 0 : 1 + s.pick(64);
    resizeTo(s, w, w ? 0 : 1 + s.pick(64));
  } else {
    resizeTo(s, 1 + s.pick(160), 1 + s.pick(160));
  }
}

void injectPaint(Soak& s) {
  s.note("paint");
  switch (s.pick(3)) {
    case 0: InvalidateRect(s.window, nullptr, s.pick(2)); break;
    case 1: {
      RECT r = {s.pick(side), s.pick(side), s.pick(2 * side), s.pick(2 * side)};
      InvalidateRect(s.window, &r, s.pick(2));
      break;
    }
    default: tkAskRepaint(s.window); break;
  }
}

void injectPaletteMessage(Soak& s) {
  s.note("palette or activation");
  switch (s.pick(7)) {
    case 0: PostMessageA(s.window, WM_ACTIVATE, s.pick(3), 0); break;
    case 1: PostMessageA(s.window, WM_QUERYNEWPALETTE, 0, 0); break;
    case 2: {
      WPARAM from = s.pick(2) ? reinterpret_cast<WPARAM>(s.window) : WPARAM(s.pick(1 << 16));
      PostMessageA(s.window, WM_PALETTECHANGED, from, 0);
      break;
    }
    case 3: PostMessageA(s.window, WM_USER, 0, 0); break;
    case 4:
      wstest::deactivate(s.window);
      s.active = false;
      break;
    case 5:
      wstest::activate(s.window);
      s.active = true;
      break;
    default: wstest::moveWindow(s.window, s.pick(400) - 100, s.pick(400) - 100); break;
  }
}

void injectChar(Soak& s) {
  int code = s.pick(256);
  s.note("char " + std::to_string(code));
  wstest::typeChar(s.window, static_cast<unsigned>(code));
  // Only digits and letters pass as characters; Return, Escape and the space
  // bar arrive through their key-downs alone.
  bool passes = (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') ||
                (code >= 'A' && code <= 'Z');
  if (passes) expectKey(code, true);
}

void injectOne(Soak& s) {
  int what = s.pick(20);
  if (what < 6) {
    injectKeyDown(s);
  } else if (what < 8) {
    injectKeyUp(s);
  } else if (what < 10) {
    injectChar(s);
  } else if (what < 12) {
    injectButton(s, true);
  } else if (what < 14) {
    injectButton(s, false);
  } else if (what < 16) {
    injectMove(s);
  } else if (what < 17) {
    injectResize(s);
  } else if (what < 18) {
    injectPaint(s);
  } else {
    injectPaletteMessage(s);
  }
  ++s.injected;
}

// The batch's input as the window will take it, after its posted messages:
// a pointer message reaches it while it holds the capture, which a delivered
// press takes and a delivered release gives up, or over its client area.
void takeInput(Soak& s) {
  bool captured = s.captured;
  for (const Soak::PendingPointer& p : s.inputPointers) {
    if (!captured && !inside(s, p.x, p.y)) continue;
    ++s.pointersDelivered;
    s.pointers[p.kind].push_back(PointerCall{p.x, p.y, p.bits, 3});
    if (p.kind == 0) captured = true;
    if (p.kind == 1) captured = false;
  }
  s.inputPointers.clear();
  s.captured = captured;
  for (const KeyCall& k : s.inputKeys) {
    ++s.keysDelivered;
    s.keys.push_back(k);
  }
  s.inputKeys.clear();
}

// Runs whenever the loop has nothing left to do: everything predicted has
// happened by now, and the next batch goes in.
void whenIdle(void*) {
  Soak& s = *soak;
  if (s.closed) return;
  if (wstest::queuedMessages() != 0) s.fault("the loop waits with messages queued");
  if (wstest::paintPending(s.window) && s.width > 0 && s.height > 0) {
    s.fault("the loop waits with a paint pending");
  }
  if (!s.keys.empty()) s.fault("key " + std::to_string(s.keys.front().code) + " not delivered");
  for (const auto& q : s.pointers) {
    if (!q.empty()) {
      s.fault("a pointer message was not delivered: table " + std::to_string(&q - s.pointers) +
              " at " + std::to_string(q.front().x) + "," + std::to_string(q.front().y) +
              ", window " + std::to_string(s.width) + "x" + std::to_string(s.height));
    }
  }
  if ((wstest::captureWindow() == s.window) != s.captured) s.fault("capture differs");
  s.paintsThisBatch = 0;
  if (s.injected >= messageCount) {
    s.closed = true;
    wstest::close(s.window);
    return;
  }
  // Halfway through, a buffer of 256 MB, alone in its batch so that it is
  // painted once; the next batch starts by bringing the window back.
  if (!s.hugeDone && s.injected >= messageCount / 2) {
    s.hugeDone = true;
    s.framesBeforeHuge = wstest::framesShown(s.window);
    resizeTo(s, 8192, 8192);
    ++s.injected;
    return;
  }
  if (s.width == 8192) {
    if (wstest::framesShown(s.window) != s.framesBeforeHuge + 1) s.fault("no frame at 8192x8192");
    resizeTo(s, side, side);
  }
  int batch = 1 + s.pick(12);
  for (int i = 0; i < batch; ++i) injectOne(s);
  takeInput(s);
  // A batch that leaves nothing to do (a paint of an empty window) would end
  // the loop: the headless backend closes a window that gets no input.
  if (wstest::queuedMessages() == 0 && !wstest::paintPending(s.window)) {
    PostMessageA(s.window, WM_NULL, 0, 0);
  }
}

std::uint64_t chooseSeed() {
  if (const char* given = std::getenv("ARM_SOAK_SEED")) return std::strtoull(given, nullptr, 10);
  return std::random_device{}() ^ (std::uint64_t(std::random_device{}()) << 32);
}

TEST(Soak, RandomMessagesKeepEveryPromise) {
  std::uint64_t seed = chooseSeed();
  // Also printed before the run, for a crash that leaves no failure message.
  std::printf("soak seed %llu (ARM_SOAK_SEED=%llu repeats it)\n",
              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
  std::fflush(stdout);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (ARM_SOAK_SEED repeats it)");

  Soak s;
  s.rng.seed(seed);
  soak = &s;
  wstest::useHeadless();
  appSetVisualFlags(tkVisualDouble);
  appPlaceWindow(40, 40, side, side);
  ASSERT_EQ(appOpenWindow("soak"), 1);
  s.window = tkGetWindow();
  ASSERT_NE(s.window, nullptr);
  bindEverything();
  appSetResizeHandler(onResize);
  s.expectedResizes = 1;  // the loop's first call
  wstest::onWait(whenIdle, nullptr);

  EXPECT_EQ(appRunEventLoop(onPaint), 0);
  wstest::onWait(nullptr, nullptr);

  std::printf("%d messages: %ld keys and %ld pointer messages delivered, %ld paints, %ld resizes\n",
              s.injected, s.keysDelivered, s.pointersDelivered, s.paints, s.resizes);
  EXPECT_EQ(s.faults, 0) << "first: " << s.firstFault;
  EXPECT_TRUE(s.closed);
  EXPECT_GE(s.injected, messageCount);
  EXPECT_TRUE(s.keys.empty());
  EXPECT_EQ(s.resizes, s.expectedResizes);
  EXPECT_GT(s.paints, 0);
  long delivered = 0;
  for (int code = 0; code < 256; ++code) {
    if (!deliverable(code)) {
      EXPECT_EQ(s.keyCalls[code], 0) << "case key " << code;
    }
    delivered += s.keyCalls[code];
  }
  EXPECT_GT(s.keysDelivered, 1000);
  EXPECT_GT(s.pointersDelivered, 1000);
  EXPECT_EQ(delivered, s.keysDelivered + s.keyCalls['z'] / 2 + s.keyCalls[tkKeyReturn] / 2);

  // After the close every slot is empty: nothing that still arrives calls a
  // handler, and nothing is left of the window.
  HWND gone = s.window;
  EXPECT_FALSE(wstest::isWindow(gone));
  EXPECT_EQ(tkGetWindow(), nullptr);
  EXPECT_EQ(tkGetDeviceContext(), nullptr);
  long before = s.handlerCalls;
  const struct {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  } late[] = {
      {WM_KEYDOWN, VK_LEFT, 1},          {WM_CHAR, 'a', 1},
      {WM_KEYDOWN, VK_ESCAPE, 1},        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4)},
      {WM_MOUSEMOVE, MK_RBUTTON, MAKELPARAM(3, 4)}, {WM_RBUTTONUP, 0, MAKELPARAM(3, 4)},
      {WM_SIZE, 0, MAKELPARAM(20, 20)},  {WM_PAINT, 0, 0},
      {WM_USER, 0, 0},                   {WM_QUERYNEWPALETTE, 0, 0},
      {WM_ACTIVATE, WA_INACTIVE, 0},     {WM_CLOSE, 0, 0},
  };
  for (const auto& m : late) {
    tkHandleMessage(gone, m.message, m.wParam, m.lParam);
    EXPECT_EQ(s.handlerCalls, before) << "case message " << m.message;
  }
  wstest::keyDown(gone, VK_LEFT);
  wstest::typeChar(gone, 'a');
  wstest::buttonDown(gone, 0, 1, 1);
  EXPECT_EQ(wstest::queuedMessages(), 0);
  EXPECT_EQ(s.handlerCalls, before);

  appShutWindow();
  soak = nullptr;
}

}  // namespace
