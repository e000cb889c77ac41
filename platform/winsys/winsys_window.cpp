// Window classes and window objects: creation, showing, destruction,
// rectangles, device contexts, paint regions, capture and focus, and the
// window pixels that the rendering binding draws into.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/winsys/ws_state.h"

namespace ws {
namespace {

// Class names match without regard to case: the key is lower case, while the class keeps the
// spelling it was registered with. The cast to unsigned char is needed because std::tolower is
// undefined for negative values, which the bytes of non-ASCII UTF-8 text are where char is signed.
std::string classKey(const std::string& name) {
  std::string k = name;
  for (char& c : k) c = char(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

// Serves both the A and W forms, whose structures share the fields read here; the name comes
// separately, already as narrow text. An empty name, a missing window procedure or a name already
// taken gives 0, so a second registration leaves the first one as it was.
template <class C>
ATOM registerClass(const std::string& name, const C* wc) {
  State& s = state();
  if (name.empty() || !wc->lpfnWndProc) return 0;
  std::string key = classKey(name);
  if (s.classes.count(key)) return 0;
  auto cls = std::make_shared<WindowClass>();
  cls->name = name;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->instance = wc->hInstance;
  cls->icon = wc->hIcon;
  cls->cursor = wc->hCursor;
  cls->background = wc->hbrBackground;
  s.classes[key] = cls;
  return s.nextAtom++;
}

// Works from the size in w->pub, so that must be set first. On failure the null pixels pointer
// marks a window without a buffer, which the drawing and present functions test for; the window
// itself stays alive.
void allocSurface(Window* w) {
  WsBackend* b = backend();
  if (!b || !b->allocSurface || !b->allocSurface(&w->pub)) w->pub.surface.pixels = nullptr;
}

// Tells the binding that the window's buffer is gone (its size changed or the
// window is going away) and hands it the new one.
void notifyResized(Window* w) {
  if (w->hasListener && w->listener.resized) {
    WsSurfaceListener l = w->listener;
    l.resized(w->pub.handle, &w->pub.surface, l.user);
  }
}

// Takes outer sizes, as the platform call does, and returns null on failure. WM_CREATE, WM_SIZE
// and WM_MOVE are sent before it returns, and the window procedure may destroy the window in any
// of them.
HWND createWindow(const std::string& className, const std::string& title, DWORD style, int x,
                  int y, int width, int height) {
  State& s = state();
  if (takeFail(wstest::Fail::CreateWindow)) return nullptr;
  auto it = s.classes.find(classKey(className));
  if (it == s.classes.end()) return nullptr;
  WsBackend* b = backend();
  if (!b) return nullptr;

  auto w = std::make_unique<Window>();
  std::uint32_t index = s.nextWindow++;
  HWND h = reinterpret_cast<HWND>(token(kindWindow, index));
  w->cls = it->second;
  w->style = style;
  w->dc = reinterpret_cast<HDC>(token(kindDc, index));
  // Chosen placement cascades from a fixed corner.
  const int defaultOuter = 40 + 24 * int((index - 1) % 8);
  // The first window lands at 40, the second at 64, the eighth at 208, and the ninth is back at
  // 40. A default x also overrides y, while a default y leaves a given x alone.
  int outerX = x == CW_USEDEFAULT ? defaultOuter : x;
  int outerY = (x == CW_USEDEFAULT || y == CW_USEDEFAULT) ? defaultOuter : y;
  w->pub.handle = h;
  w->pub.title = title;
  // Converts outer to client geometry. With topInset 22, a 648 by 506 window at (40, 40) gets its
  // client origin at (44, 62) and a client size of 640 by 480. A window smaller than its frame
  // gets a client size of 0.
  w->pub.clientX = wrapAdd(outerX, frameX);
  w->pub.clientY = wrapAdd(outerY, topInset);
  w->pub.width = std::max(0, wrapSub(width, 2 * frameX));
  w->pub.height = std::max(0, wrapSub(height, topInset + frameY));
  w->pub.surface = WsSurface{nullptr, 0, 0, 0};
  w->pub.native = nullptr;

  // The pointer stays good after the unique_ptr is moved into the map, since the Window itself
  // does not move. The backend is asked before anything is registered, so a refusal leaves only
  // the index to put back.
  Window* raw = w.get();
  if (!b->createWindow || !b->createWindow(&raw->pub)) {
    s.nextWindow = index;  // the handle was never seen
    return nullptr;
  }
  s.windows[reinterpret_cast<std::uintptr_t>(h)] = std::move(w);
  s.windowOrder.push_back(reinterpret_cast<std::uintptr_t>(h));
  // A new device context starts with the stock palette selected; destroyNow removes the entry
  // again.
  s.dcPalette[reinterpret_cast<std::uintptr_t>(raw->dc)] =
      reinterpret_cast<std::uintptr_t>(stockPalette());
  allocSurface(raw);

  // A result of -1 refuses the creation. The window was already registered, so it goes through the
  // full destruction, WM_DESTROY included, unless the procedure has destroyed it itself.
  if (send(h, WM_CREATE, 0, 0) == -1) {
    if (Window* again = findWindow(h)) destroyNow(again);
    return nullptr;
  }
  // The handle is looked up again before each message, because raw may dangle once the window
  // procedure has run.
  if (Window* again = findWindow(h)) {
    send(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(again->pub.width, again->pub.height));
  }
  if (Window* again = findWindow(h)) {
    send(h, WM_MOVE, 0, MAKELPARAM(again->pub.clientX, again->pub.clientY));
  }
  return findWindow(h) ? h : nullptr;
}

}  // namespace

// The new focus is stored before any message goes out, so GetFocus inside WM_KILLFOCUS already
// gives the new window. If that handler moves the focus elsewhere, h no longer holds it and gets
// no WM_SETFOCUS. A null h just takes the focus away.
void setFocus(HWND h) {
  State& s = state();
  if (s.focus == h) return;
  HWND old = s.focus;
  s.focus = h;
  if (findWindow(old)) send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (s.focus == h && findWindow(h)) send(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void activate(Window* w) {
  State& s = state();
  // The handle is kept because w may be gone after the first message; from there on the code works
  // with h alone.
  HWND h = w->pub.handle;
  if (s.active == h) return;
  if (Window* old = findWindow(s.active)) deactivate(old);
  s.active = h;
  send(h, WM_QUERYNEWPALETTE, 0, 0);
  // The handler, or the old window's deactivation before it, may have destroyed this window or
  // activated another, in which case WM_ACTIVATE would be false news.
  if (!findWindow(h) || s.active != h) return;
  send(h, WM_ACTIVATE, WA_ACTIVE, 0);
}

void deactivate(Window* w) {
  State& s = state();
  HWND h = w->pub.handle;
  if (s.active != h) return;
  // Cleared before the message, so a nested call for the same window returns at once. The focus is
  // dropped afterwards, and only if the handler left it here.
  s.active = nullptr;
  send(h, WM_ACTIVATE, WA_INACTIVE, 0);
  if (s.focus == h) setFocus(nullptr);
}

// Runs the window procedure before returning, so callers must look their Window pointers up again
// afterwards. An unknown window answers 0, the same as a procedure that returns 0.
LRESULT send(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = findWindow(h);
  if (!w || !w->cls->proc) return 0;
  return w->cls->proc(h, message, wParam, lParam);
}

// Clips the rectangle to the client area (null means all of it) and merges it into the pending
// region; an empty result changes nothing. The region is one bounding box: (0,0)-(10,10) followed
// by (50,50)-(60,60) leaves (0,0)-(60,60). Once asked for, erasing stays pending until beginPaint.
void invalidate(Window* w, const RECT* rect, bool erase) {
  RECT r = rect ? *rect : RECT{0, 0, w->pub.width, w->pub.height};
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, w->pub.width);
  r.bottom = std::min<LONG>(r.bottom, w->pub.height);
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (!w->invalid) {
    w->update = r;
  } else {
    w->update.left = std::min(w->update.left, r.left);
    w->update.top = std::min(w->update.top, r.top);
    w->update.right = std::max(w->update.right, r.right);
    w->update.bottom = std::max(w->update.bottom, r.bottom);
  }
  w->invalid = true;
  w->erase = w->erase || erase;
}

void fillBackground(Window* w, const RECT& r) {
  WsSurface& sf = w->pub.surface;
  if (!sf.pixels) return;
  // The backend may still be using the buffer, so the wait comes before the first byte is written.
  if (WsBackend* b = backend()) {
    if (b->waitSurface) b->waitSurface(&w->pub);
  }
  // Clipped to the surface's own size rather than the window's, as these are the bounds of the
  // memory written. Pixels are four bytes, blue first, filled with opaque black.
  int x0 = std::max<int>(0, r.left), x1 = std::min<int>(sf.width, r.right);
  int y0 = std::max<int>(0, r.top), y1 = std::min<int>(sf.height, r.bottom);
  for (int y = y0; y < y1; ++y) {
    auto* row = static_cast<std::uint8_t*>(sf.pixels) + std::size_t(y) * sf.stride;
    for (int x = x0; x < x1; ++x) {
      row[x * 4 + 0] = 0;
      row[x * 4 + 1] = 0;
      row[x * 4 + 2] = 0;
      row[x * 4 + 3] = 0xFF;
    }
  }
}

// Takes the pending region over into paint and returns the window's device context, even when
// nothing was pending; rcPaint is then empty.
HDC beginPaint(Window* w, PAINTSTRUCT* paint) {
  if (!paint) return nullptr;
  HWND window = w->pub.handle;
  HDC dc = w->dc;
  std::memset(paint, 0, sizeof *paint);
  paint->hdc = dc;
  if (w->invalid) paint->rcPaint = w->update;
  bool erase = w->invalid && w->erase;
  // The region is cleared before WM_ERASEBKGND is sent, so that an invalidation made by the
  // handler counts as a new paint and is not wiped out.
  w->invalid = false;
  w->erase = false;
  w->update = RECT{0, 0, 0, 0};
  if (erase) {
    LRESULT erased = send(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    // A zero answer means the procedure did not erase, and fErase passes that job on to the
    // painter.
    paint->fErase = erased ? FALSE : TRUE;
  }
  return dc;
}

void endPaint(Window* w) {
  if (w->hasListener && w->listener.paintEnded) {
    // Called through a copy, because the callback may replace the listener or destroy the window
    // that holds it.
    WsSurfaceListener l = w->listener;
    l.paintEnded(w->pub.handle, l.user);
  }
}

// The window can still be found by its handle while WM_DESTROY is handled; its state is taken
// apart afterwards. The destroying flag makes a nested call return without a second WM_DESTROY.
void destroyNow(Window* w) {
  State& s = state();
  HWND h = w->pub.handle;
  if (w->destroying) return;
  w->destroying = true;
  w->visible = false;
  send(h, WM_DESTROY, 0, 0);
  w = findWindow(h);
  if (!w) return;
  if (s.capture == h) s.capture = nullptr;
  if (s.focus == h) s.focus = nullptr;
  if (s.active == h) s.active = nullptr;
  // Drops messages already posted to the window, so the loop does not fetch them for a dead
  // handle.
  std::erase_if(s.posted, [h](const MSG& m) { return m.hwnd == h; });
  // The binding must stop drawing into the buffer before it is freed.
  w->pub.surface.pixels = nullptr;
  notifyResized(w);
  if (WsBackend* b = backend()) {
    if (b->destroyWindow) b->destroyWindow(&w->pub);
  }
  s.dcPalette.erase(reinterpret_cast<std::uintptr_t>(w->dc));
  std::uintptr_t t = reinterpret_cast<std::uintptr_t>(h);
  std::erase(s.windowOrder, t);
  // Frees the Window, so w must not be used past this point.
  s.windows.erase(t);
}

// Releases buffers and backend windows as destroyNow does, but sends no window messages. The loop
// runs over a copy of the order, as a listener may change the list. The counters restart, so the
// next window is 0x00010001 again.
void forgetWindows() {
  State& s = state();
  for (std::uintptr_t t : std::vector<std::uintptr_t>(s.windowOrder)) {
    Window* w = findWindow(reinterpret_cast<HWND>(t));
    if (!w) continue;
    w->pub.surface.pixels = nullptr;
    notifyResized(w);
    if (WsBackend* b = backend()) {
      if (b->destroyWindow) b->destroyWindow(&w->pub);
    }
  }
  s.windows.clear();
  s.windowOrder.clear();
  s.classes.clear();
  s.nextWindow = 1;
  s.nextAtom = 0xC000;
  s.capture = s.focus = s.active = nullptr;
}

}  // namespace ws

using namespace ws;

// Upward calls from the backends that concern windows.

void ws_inputSize(WsWindow* pw, int width, int height, bool minimised) {
  // Sizes are client sizes. An unchanged size is ignored, so a repeated report causes neither a
  // new buffer nor another WM_SIZE.
  Window* w = fromPublic(pw);
  if (!w) return;
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == w->pub.width && height == w->pub.height) return;
  HWND h = w->pub.handle;
  const int oldWidth = w->pub.width, oldHeight = w->pub.height;
  w->pub.width = width;
  w->pub.height = height;
  // The binding follows first, so the window procedure sees the new buffer.
  allocSurface(w);
  notifyResized(w);
  if (!(w = findWindow(h))) return;
  // A pending paint must not reach past a client area that shrank; a region left wholly outside it
  // is dropped.
  if (w->invalid) {
    w->update.right = std::min<LONG>(w->update.right, width);
    w->update.bottom = std::min<LONG>(w->update.bottom, height);
    if (w->update.left >= w->update.right || w->update.top >= w->update.bottom) w->invalid = false;
  }
  // The class style says whether the whole client area is drawn again;
  // otherwise only what the resize exposed is.
  UINT style = w->cls->style;
  bool whole = ((style & CS_HREDRAW) && width != oldWidth) ||
               ((style & CS_VREDRAW) && height != oldHeight);
  if (whole) {
    invalidate(w, nullptr, true);
  } else {
    // Growing from 100 by 100 to 150 by 100 invalidates (100,0)-(150,100). Growing to 150 by 120
    // adds (0,100)-(150,120), and the bounding box of the two is then the whole client area.
    RECT right{oldWidth, 0, width, height};
    RECT below{0, oldHeight, width, height};
    if (width > oldWidth) invalidate(w, &right, true);
    if (height > oldHeight) invalidate(w, &below, true);
  }
  send(h, WM_SIZE, minimised ? SIZE_MINIMIZED : SIZE_RESTORED, MAKELPARAM(width, height));
}

void ws_inputMoved(WsWindow* pw, int clientX, int clientY) {
  Window* w = fromPublic(pw);
  if (!w) return;
  if (clientX == w->pub.clientX && clientY == w->pub.clientY) return;
  // Stored before WM_MOVE is sent, so a handler that calls GetWindowRect gets the new place.
  w->pub.clientX = clientX;
  w->pub.clientY = clientY;
  send(w->pub.handle, WM_MOVE, 0, MAKELPARAM(clientX, clientY));
}

void ws_inputClose(WsWindow* pw) {
  // Posted, not sent: the window procedure sees the request when the message loop takes it, not in
  // the middle of the backend's call.
  if (Window* w = fromPublic(pw)) post(w->pub.handle, WM_CLOSE, 0, 0);
}

void ws_inputExpose(WsWindow* pw) {
  if (Window* w = fromPublic(pw)) invalidate(w, nullptr, true);
}

void ws_inputFocus(WsWindow* pw, bool focused) {
  Window* w = fromPublic(pw);
  if (!w) return;
  State& s = state();
  HWND h = w->pub.handle;
  if (focused) {
    activate(w);
    return;
  }
  // Deactivating also drops the focus; the second branch covers a window that has the focus
  // without being active.
  if (s.active == h) {
    deactivate(w);
  } else if (s.focus == h) {
    setFocus(nullptr);
  }
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
  WS_LOG("RegisterClassA", {fmtPtr(wc)});
  // The failure switch is asked before the arguments are checked, so a call with a null class
  // counts against it too.
  if (takeFail(wstest::Fail::RegisterClass) || !wc || !wc->lpszClassName) return 0;
  return registerClass(wc->lpszClassName, wc);
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  WS_LOG("RegisterClassW", {fmtPtr(wc)});
  if (takeFail(wstest::Fail::RegisterClass) || !wc || !wc->lpszClassName) return 0;
  return registerClass(toUtf8(wc->lpszClassName), wc);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param) {
  WS_LOG("CreateWindowExA",
         {num(exStyle), fmtText(className), fmtText(title), num(style), num(x), num(y),
          num(width), num(height), fmtHandle(parent), fmtHandle(menu), fmtHandle(instance),
          fmtPtr(param)});
  // The extended style, parent, menu, instance and param go no further than the call log, and
  // WM_CREATE carries 0 as its lParam. A null title becomes an empty one.
  if (!className) return nullptr;
  return createWindow(className, title ? title : "", style, x, y, width, height);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param) {
  WS_LOG("CreateWindowExW",
         {num(exStyle), fmtText16(className), fmtText16(title), num(style), num(x), num(y),
          num(width), num(height), fmtHandle(parent), fmtHandle(menu), fmtHandle(instance),
          fmtPtr(param)});
  if (!className) return nullptr;
  return createWindow(toUtf8(className), toUtf8(title), style, x, y, width, height);
}

// Returns whether the window was visible before, not whether the call worked. Every command other
// than SW_HIDE shows and activates the window, and activation is tried even if it was already
// visible.
BOOL ShowWindow(HWND window, int command) {
  WS_LOG("ShowWindow", {fmtHandle(window), num(command)});
  Window* w = findWindow(window);
  if (!w) return FALSE;
  BOOL wasVisible = w->visible ? TRUE : FALSE;
  if (command == SW_HIDE) {
    if (!w->visible) return wasVisible;
    w->visible = false;
    send(window, WM_SHOWWINDOW, FALSE, 0);
    return wasVisible;
  }
  if (!w->visible) {
    send(window, WM_SHOWWINDOW, TRUE, 0);
    // The WM_SHOWWINDOW handler may have destroyed the window.
    if (!(w = findWindow(window))) return wasVisible;
    w->visible = true;
    if (WsBackend* b = backend()) {
      if (b->showWindow) b->showWindow(&w->pub);
    }
    invalidate(w, nullptr, true);
  }
  activate(w);
  return wasVisible;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  WS_LOG("GetWindowRect", {fmtHandle(window), fmtPtr(rect)});
  Window* w = findWindow(window);
  if (!w || !rect) return FALSE;
  // Undoes the conversion made in createWindow: client origin (44, 62) and size 640 by 480 give
  // (40, 40)-(688, 546).
  rect->left = wrapSub(w->pub.clientX, frameX);
  rect->top = wrapSub(w->pub.clientY, topInset);
  rect->right = wrapAdd(wrapAdd(w->pub.clientX, w->pub.width), frameX);
  rect->bottom = wrapAdd(wrapAdd(w->pub.clientY, w->pub.height), frameY);
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  WS_LOG("GetClientRect", {fmtHandle(window), fmtPtr(rect)});
  Window* w = findWindow(window);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->pub.width, w->pub.height};
  return TRUE;
}

HDC GetDC(HWND window) {
  WS_LOG("GetDC", {fmtHandle(window)});
  if (takeFail(wstest::Fail::GetDC)) return nullptr;
  Window* w = findWindow(window);
  // A window has one device context for its whole life, so repeated calls give the same handle and
  // ReleaseDC has nothing to free; it just checks that the two belong together.
  return w ? w->dc : nullptr;
}

int ReleaseDC(HWND window, HDC dc) {
  WS_LOG("ReleaseDC", {fmtHandle(window), fmtHandle(dc)});
  Window* w = findWindow(window);
  return (w && w->dc == dc) ? 1 : 0;
}

BOOL DestroyWindow(HWND window) {
  WS_LOG("DestroyWindow", {fmtHandle(window)});
  Window* w = findWindow(window);
  if (!w || w->destroying) return FALSE;
  destroyNow(w);
  return TRUE;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  WS_LOG("InvalidateRect", {fmtHandle(window), fmtPtr(rect), num(erase)});
  if (!window) {
    // Everything is drawn again, background first.
    for (auto& [t, w] : state().windows) invalidate(w.get(), rect, true);
    return TRUE;
  }
  Window* w = findWindow(window);
  if (!w) return FALSE;
  invalidate(w, rect, erase != FALSE);
  return TRUE;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  WS_LOG("BeginPaint", {fmtHandle(window), fmtPtr(paint)});
  Window* w = findWindow(window);
  return w ? beginPaint(w, paint) : nullptr;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  WS_LOG("EndPaint", {fmtHandle(window), fmtPtr(paint)});
  Window* w = findWindow(window);
  if (!w) return FALSE;
  endPaint(w);
  return TRUE;
}

HWND SetCapture(HWND window) {
  WS_LOG("SetCapture", {fmtHandle(window)});
  State& s = state();
  HWND previous = s.capture;
  // An unknown or null window leaves the capture where it is; ReleaseCapture is the call that
  // clears it.
  if (findWindow(window)) s.capture = window;
  return previous;
}

BOOL ReleaseCapture() {
  WS_LOG("ReleaseCapture", {});
  state().capture = nullptr;
  return TRUE;
}

HWND GetFocus() {
  WS_LOG("GetFocus", {});
  return state().focus;
}

// The window pixels, for the rendering binding.

bool wsGetSurface(HWND window, WsSurface* surface) {
  Window* w = findWindow(window);
  // Emptied first, so a caller that ignores the result finds null pixels. A window without a
  // buffer also gives false; wsWindowExists tells the two cases apart.
  if (surface) *surface = WsSurface{nullptr, 0, 0, 0};
  if (!w || !surface) return false;
  *surface = w->pub.surface;
  return surface->pixels != nullptr;
}

bool wsWindowExists(HWND window) { return findWindow(window) != nullptr; }

// To be called before drawing into the buffer, for the same wait that fillBackground makes.
void wsSurfaceWillWrite(HWND window) {
  Window* w = findWindow(window);
  WsBackend* b = backend();
  if (w && b && b->waitSurface && w->pub.surface.pixels) b->waitSurface(&w->pub);
}

void wsSurfacePresent(HWND window) {
  Window* w = findWindow(window);
  WsBackend* b = backend();
  if (w && b && b->present && w->pub.surface.pixels) b->present(&w->pub);
}

void wsSetSurfaceListener(HWND window, const WsSurfaceListener* listener) {
  Window* w = findWindow(window);
  if (!w) return;
  // The structure is copied, so the caller need not keep it, but its user pointer must stay valid
  // while the listener is set. A null listener removes the current one.
  w->hasListener = listener != nullptr;
  w->listener = listener ? *listener : WsSurfaceListener{};
}

bool wsFailContextCreation() { return takeFail(wstest::Fail::CreateContext); }
