// The thread's message queue: posted and input messages in arrival order,
// then WM_QUIT, then WM_PAINT made from update regions; key state as the
// reader of the queue sees it; character translation; the default window
// procedure; input from the backends.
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

// GetKeyState follows the key messages as they leave the queue. Bit 30 of a
// key-down's lParam says whether the key was down already (a repeat).
void keyMessageRemoved(const MSG& m) {
  State& s = state();
  unsigned vk = unsigned(m.wParam) & 0xff;
  bool down = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
  if (down && !(m.lParam & (LPARAM(1) << 30))) s.keyToggle[vk] ^= 1;
  s.keyDown[vk] = down ? 1 : 0;
}

bool find(MSG* out, HWND hwnd, UINT min, UINT max, bool remove) {
  State& s = state();
  for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
    if (!matches(*it, hwnd, min, max)) continue;
    *out = *it;
    if (remove) {
      s.queue.erase(it);
      if (isKeyMessage(out->message)) keyMessageRemoved(*out);
    }
    return true;
  }
  if (s.quit && inRange(WM_QUIT, min, max)) {
    *out = makeMsg(nullptr, WM_QUIT, WPARAM(s.quitCode), 0);
    if (remove) s.quit = false;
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

// Where a pointer event goes: the capture window, with coordinates made
// relative to it, or the window under the pointer. While a button that was
// pressed in the window is held, the window keeps the pointer as displays do:
// the SetCapture that its press leads to runs only when the press leaves the
// queue, after moves and the release of a fast drag may have arrived.
Window* pointerTarget(Window* w, int* x, int* y, bool held) {
  State& s = state();
  if (Window* cap = findWindow(s.capture)) {
    *x += w->pub.clientX - cap->pub.clientX;
    *y += w->pub.clientY - cap->pub.clientY;
    return cap;
  }
  if (held) return w;
  if (*x < 0 || *y < 0 || *x >= w->pub.width || *y >= w->pub.height) return nullptr;
  return w;
}

WPARAM pointerFlags() {
  State& s = state();
  WPARAM f = s.buttonsHeld;
  if (s.asyncDown[VK_SHIFT]) f |= MK_SHIFT;
  if (s.asyncDown[VK_CONTROL]) f |= MK_CONTROL;
  return f;
}

void postPointer(Window* w, UINT message, int x, int y) {
  MSG m = makeMsg(w->pub.handle, message, pointerFlags(), MAKELPARAM(x, y));
  m.pt = POINT{w->pub.clientX + x, w->pub.clientY + y};
  state().queue.push_back(m);
}

}  // namespace

void post(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  state().queue.push_back(makeMsg(h, message, wParam, lParam));
}

bool somethingWaiting() {
  State& s = state();
  if (!s.queue.empty() || s.quit) return true;
  for (auto& [t, w] : s.windows) {
    if (w->visible && w->invalid) return true;
  }
  return false;
}

void resetQueue() {
  State& s = state();
  s.queue.clear();
  s.quit = false;
  s.quitCode = 0;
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
  // Alt, and keys pressed with it, and F10 are system keys.
  const unsigned f10 = VK_F1 + 9;
  bool sys = vk == VK_MENU || vk == f10 || s.asyncDown[VK_MENU];
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM lParam = 1;
  if (!down) lParam |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
  else if (repeat || wasDown) lParam |= LPARAM(1) << 30;
  MSG m = makeMsg(w->pub.handle, message, vk, lParam);
  if (down && !sys) {
    if (!chr && s.backend.charForKey)
      chr = s.backend.charForKey(vk, s.asyncDown[VK_SHIFT] != 0, s.asyncToggle[VK_CAPITAL] != 0);
    m.lPrivate = chr;
  }
  s.queue.push_back(m);
}

void ws_inputButton(WsWindow* pw, int button, bool down, int x, int y) {
  static const WPARAM flag[3] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
  static const UINT downMsg[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT upMsg[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  Window* w = fromPublic(pw);
  if (!w || button < 0 || button > 2) return;
  State& s = state();
  bool held = s.buttonsHeld != 0;
  s.lastPointer = POINT{w->pub.clientX + x, w->pub.clientY + y};
  if (down) s.buttonsHeld |= unsigned(flag[button]);
  else s.buttonsHeld &= ~unsigned(flag[button]);
  Window* target = pointerTarget(w, &x, &y, held);
  if (target) postPointer(target, down ? downMsg[button] : upMsg[button], x, y);
}

void ws_inputMove(WsWindow* pw, int x, int y) {
  Window* w = fromPublic(pw);
  if (!w) return;
  State& s = state();
  s.lastPointer = POINT{w->pub.clientX + x, w->pub.clientY + y};
  Window* target = pointerTarget(w, &x, &y, s.buttonsHeld != 0);
  if (target) postPointer(target, WM_MOUSEMOVE, x, y);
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
  if (msg->message != WM_KEYDOWN) return TRUE;
  State& s = state();
  unsigned chr = msg->lPrivate;
  if (!chr && s.connected && s.backend.charForKey) {
    unsigned vk = unsigned(msg->wParam) & 0xff;
    chr = s.backend.charForKey(vk, s.keyDown[VK_SHIFT] != 0, s.keyToggle[VK_CAPITAL] != 0);
  }
  // The character comes next, before input that arrived after its key.
  if (chr) s.queue.push_front(makeMsg(msg->hwnd, WM_CHAR, chr, msg->lParam));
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
  switch (message) {
    case WM_CLOSE:
      destroyNow(w);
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
