// The thread's message queue, in the order GetMessageA takes from it: posted
// messages, then the quit flag, then input, then WM_PAINT made from update
// regions. Pointer input is routed when it is taken: to the capture window or
// the window under it. Keys go to the focus as they are typed (or, as system
// keys, to an active window without focus). Also here: key state as the
// reader of the queue sees it, character translation, the default window
// procedure, and input from the backends.
#include <algorithm>

#include "platform/winsys/ws_state.h"

namespace ws {
namespace {

bool inRange(UINT message, UINT min, UINT max) {
  return (min == 0 && max == 0) || (message >= min && message <= max);
}

bool matches(const MSG& m, HWND hwnd, UINT min, UINT max) {
  return (!hwnd || m.hwnd == hwnd) && inRange(m.message, min, max);
}

bool isKeyMessage(UINT m) {
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

// Where the pointer was at the last pointer input: asking the display for
// every message would cost a round trip each.
POINT cursorNow() { return state().lastPointer; }

MSG makeMsg(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = h;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = tickCount();
  m.pt = cursorNow();
  m.lPrivate = 0;
  return m;
}

// GetKeyState follows the key input as it leaves the queue, delivered or
// not, so that a key released while no window had the focus is not left
// down. Bit 30 of a key-down's lParam says whether the key was down already.
void keyTaken(const Input& in) {
  State& s = state();
  unsigned vk = unsigned(in.wParam) & 0xff;
  bool down = in.message == WM_KEYDOWN || in.message == WM_SYSKEYDOWN;
  if (down && !(in.lParam & (LPARAM(1) << 30))) s.keyToggle[vk] ^= 1;
  s.keyDown[vk] = down ? 1 : 0;
}

// The message an input becomes now, or false when no window of the thread
// gets it.
bool route(const Input& in, MSG* out) {
  State& s = state();
  if (in.key) {
    // While a message box is open its own window has the keyboard.
    if (s.boxesOpen > 0 || !findWindow(in.from)) return false;
    *out = MSG{in.from, in.message, in.wParam, in.lParam, in.time, in.pt, in.chr};
    return true;
  }
  Window* target = nullptr;
  int x = in.x, y = in.y;
  if (Window* cap = findWindow(s.capture)) {
    target = cap;
    if (cap->pub.handle != in.from) {
      x = wrapSub(in.pt.x, cap->pub.clientX);
      y = wrapSub(in.pt.y, cap->pub.clientY);
    }
  } else {
    Window* w = findWindow(in.from);
    if (!w || !w->visible || w->disabled) return false;
    if (x < 0 || y < 0 || x >= w->pub.width || y >= w->pub.height) return false;
    target = w;
  }
  *out = MSG{target->pub.handle, in.message, in.wParam, MAKELPARAM(x, y), in.time, in.pt, 0};
  return true;
}

bool find(MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
  State& s = state();
  for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
    if (!matches(*it, hwnd, min, max)) continue;
    *out = *it;
    if (remove) s.posted.erase(it);
    return true;
  }
  // The quit belongs to no window, and comes whatever the message range.
  if (s.quit && !hwnd) {
    *out = makeMsg(nullptr, WM_QUIT, WPARAM(s.quitCode), 0);
    if (remove) s.quit = false;
    return true;
  }
  // Input that no window gets when it reaches the front is dropped there,
  // by a reader that takes whatever comes next; a filtered look (a window
  // procedure asking for its paint) passes over it.
  while (!hwnd && min == 0 && max == 0 && !s.input.empty()) {
    MSG m;
    if (route(s.input.front(), &m)) break;
    if (s.input.front().key) keyTaken(s.input.front());
    s.input.pop_front();
  }
  for (auto it = s.input.begin(); it != s.input.end(); ++it) {
    MSG m;
    if (!route(*it, &m) || !matches(m, hwnd, min, max)) continue;
    *out = m;
    if (remove) {
      if (it->key) keyTaken(*it);
      s.input.erase(it);
    }
    return true;
  }
  if (inRange(WM_PAINT, min, max)) {
    for (std::uintptr_t t : s.windowOrder) {
      Window* w = findWindow(reinterpret_cast<HWND>(t));
      if (!w || !w->visible || !w->invalid) continue;
      if (hwnd && w->pub.handle != hwnd) continue;
      *out = makeMsg(w->pub.handle, WM_PAINT, 0, 0);
      return true;
    }
  }
  return false;
}

void pumpConnected(bool block) {
  State& s = state();
  if (s.connected && s.backend.pump) s.backend.pump(block);
}

WPARAM pointerFlags() {
  State& s = state();
  WPARAM f = s.buttonsHeld;
  if (s.asyncDown[VK_SHIFT]) f |= MK_SHIFT;
  if (s.asyncDown[VK_CONTROL]) f |= MK_CONTROL;
  return f;
}

void queuePointer(Window* w, UINT message, int x, int y) {
  State& s = state();
  POINT pt{wrapAdd(w->pub.clientX, x), wrapAdd(w->pub.clientY, y)};
  s.lastPointer = pt;
  s.input.push_back(Input{false, w->pub.handle, message, pointerFlags(), 0, x, y, pt,
                          tickCount(), 0});
}

// The character a key yields under the backend's layout. Control with a
// letter gives the control character 0x01 to 0x1A, as keyboards do.
unsigned charFor(UINT vk, bool shift, bool capsLock, bool control) {
  State& s = state();
  if (!s.connected || !s.backend.charForKey) return 0;
  unsigned chr = s.backend.charForKey(vk, shift, capsLock);
  bool letter = (chr >= 'a' && chr <= 'z') || (chr >= 'A' && chr <= 'Z');
  if (control && letter) chr &= 0x1F;
  return chr;
}

}  // namespace

void post(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  state().posted.push_back(makeMsg(h, message, wParam, lParam));
}

bool somethingWaiting() {
  State& s = state();
  if (!s.posted.empty() || !s.input.empty() || s.quit) return true;
  for (auto& [t, w] : s.windows) {
    if (w->visible && w->invalid) return true;
  }
  return false;
}

bool runModalLoop() {
  MSG m;
  while (find(&m, nullptr, 0, 0, false)) {
    // A quit ends the box and stays for the caller's own loop.
    if (m.message == WM_QUIT) return true;
    find(&m, nullptr, 0, 0, true);
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return false;
}

void resetQueue() {
  State& s = state();
  s.posted.clear();
  s.input.clear();
  s.quit = false;
  s.quitCode = 0;
  s.boxesOpen = 0;
  std::fill(std::begin(s.keyDown), std::end(s.keyDown), 0);
  std::fill(std::begin(s.keyToggle), std::end(s.keyToggle), 0);
  std::fill(std::begin(s.asyncDown), std::end(s.asyncDown), 0);
  std::fill(std::begin(s.asyncToggle), std::end(s.asyncToggle), 0);
  s.buttonsHeld = 0;
  s.lastPointer = POINT{0, 0};
}

}  // namespace ws

using namespace ws;

void ws_inputKey(WsWindow* pw, UINT virtualKey, bool down, bool repeat, unsigned chr) {
  Window* w = fromPublic(pw);
  if (!w) return;
  State& s = state();
  unsigned vk = virtualKey & 0xff;
  bool wasDown = s.asyncDown[vk] != 0;
  if (down && !wasDown) s.asyncToggle[vk] ^= 1;
  s.asyncDown[vk] = down ? 1 : 0;
  // Alt, and keys pressed with it, and F10 are system keys; bit 29 says
  // that Alt is held.
  const unsigned f10 = VK_F1 + 9;
  bool alt = s.asyncDown[VK_MENU] != 0;
  bool sys = vk == VK_MENU || vk == f10 || alt;
  LPARAM lParam = 1;
  if (alt) lParam |= LPARAM(1) << 29;
  if (!down) lParam |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
  else if (repeat || wasDown) lParam |= LPARAM(1) << 30;
  if (down && !chr) {
    chr = charFor(vk, s.asyncDown[VK_SHIFT] != 0, s.asyncToggle[VK_CAPITAL] != 0,
                  s.asyncDown[VK_CONTROL] != 0);
  }
  // Keys go to the window that has the focus as they are typed; an active
  // window without it gets them all as system keys; with neither (another
  // program is in front) they reach no window.
  HWND target = nullptr;
  if (findWindow(s.focus)) {
    target = s.focus;
  } else if (findWindow(s.active)) {
    target = s.active;
    sys = true;
  }
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  s.input.push_back(Input{true, target, message, vk, lParam, 0, 0, cursorNow(), tickCount(),
                          down ? chr : 0});
}

void ws_inputButton(WsWindow* pw, int button, bool down, int x, int y) {
  static const WPARAM flag[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
  static const UINT downMsg[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT upMsg[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  Window* w = fromPublic(pw);
  if (!w || button < 0 || button > 2) return;
  State& s = state();
  if (down) s.buttonsHeld |= unsigned(flag[button]);
  else s.buttonsHeld &= ~unsigned(flag[button]);
  queuePointer(w, down ? downMsg[button] : upMsg[button], x, y);
}

void ws_inputMove(WsWindow* pw, int x, int y) {
  Window* w = fromPublic(pw);
  if (w) queuePointer(w, WM_MOUSEMOVE, x, y);
}

void PostQuitMessage(int exitCode) {
  WS_LOG("PostQuitMessage", {num(exitCode)});
  state().quit = true;
  state().quitCode = exitCode;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WS_LOG("PostMessageA", {fmtHandle(window), num(message), num(static_cast<long long>(wParam)),
                          num(lParam)});
  if (takeFail(wstest::Fail::PostMessage)) return FALSE;
  if (window && !findWindow(window)) return FALSE;
  post(window, message, wParam, lParam);
  return TRUE;
}

BOOL PeekMessageA(MSG* msg, HWND window, UINT min, UINT max, UINT remove) {
  WS_LOG("PeekMessageA", {fmtPtr(msg), fmtHandle(window), num(min), num(max), num(remove)});
  if (!msg) return FALSE;
  pumpConnected(false);
  return find(msg, window, min, max, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(MSG* msg, HWND window, UINT min, UINT max) {
  WS_LOG("GetMessageA", {fmtPtr(msg), fmtHandle(window), num(min), num(max)});
  if (!msg) return -1;
  State& s = state();
  pumpConnected(false);
  int fruitless = 0;
  while (!find(msg, window, min, max, true)) {
    // Without a backend nothing can arrive; the headless backend closes every
    // window at its first wait without input, so a few more such waits mean
    // that nothing will ever come: report an error rather than hang.
    if (!s.connected || !s.backend.pump || fruitless > 3) {
      *msg = MSG{};
      return -1;
    }
    s.backend.pump(true);
    if (s.headlessChosen && !s.injected) ++fruitless;
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
  WS_LOG("WaitMessage", {});
  State& s = state();
  pumpConnected(false);
  int fruitless = 0;
  while (!somethingWaiting() && s.connected && s.backend.pump && fruitless <= 3) {
    s.backend.pump(true);
    if (s.headlessChosen && !s.injected) ++fruitless;
  }
  return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
  WS_LOG("TranslateMessage", {fmtPtr(msg)});
  if (!msg || !isKeyMessage(msg->message)) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return TRUE;
  State& s = state();
  unsigned chr = msg->lPrivate;
  if (!chr) {
    unsigned vk = unsigned(msg->wParam) & 0xff;
    chr = charFor(vk, s.keyDown[VK_SHIFT] != 0, s.keyToggle[VK_CAPITAL] != 0,
                  s.keyDown[VK_CONTROL] != 0);
  }
  // Posted: it comes before any input that arrived after its key.
  UINT message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  if (chr) post(msg->hwnd, message, chr, msg->lParam);
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  WS_LOG("DispatchMessageA", {fmtPtr(msg)});
  if (!msg) return 0;
  return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WS_LOG("DefWindowProcA", {fmtHandle(window), num(message), num(static_cast<long long>(wParam)),
                            num(lParam)});
  Window* w = findWindow(window);
  if (!w) return 0;
  const LPARAM altHeld = LPARAM(1) << 29;
  switch (message) {
    case WM_ACTIVATE:
      // An active window that is not minimised takes the keyboard focus.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0 && state().active == window)
        setFocus(window);
      return 0;
    case WM_CLOSE:
      destroyNow(w);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & altHeld)) send(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) send(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_ERASEBKGND:
      if (w->cls->background != stockBrush()) return 0;
      fillBackground(w, RECT{0, 0, w->pub.width, w->pub.height});
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      beginPaint(w, &ps);
      if ((w = findWindow(window))) endPaint(w);
      return 0;
    }
    default:
      return 0;
  }
}

short GetKeyState(int virtualKey) {
  WS_LOG("GetKeyState", {num(virtualKey)});
  if (virtualKey < 0 || virtualKey > 255) return 0;
  State& s = state();
  unsigned v = (s.keyDown[virtualKey] ? 0x8000u : 0u) | (s.keyToggle[virtualKey] ? 1u : 0u);
  return short(v);
}
