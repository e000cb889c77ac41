// The x11 backend's windows: making, showing and destroying the native
// window, its title, and the registry that finds a window by its X id.
#include <X11/Xatom.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "platform/winsys/x11_backend.h"

namespace x11 {
namespace {

// Makes, shows and destroys the native windows and keeps a registry of them by X id. createWindow
// hangs an X11Window on the WsWindow and enters it here; the event code gets from an event's
// window id back to that record through find. A new window is unmapped and has an empty surface
// until showWindow and allocSurface run. destroyWindow undoes it all, after which the id no longer
// resolves.
std::unordered_map<Window, X11Window*> windows;

int clampCoordinate(int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); }
// The lower bound is 1 because X refuses a window of zero width or height.
int clampSize(int v) { return std::clamp(v, 1, kMaxSize); }

}  // namespace

// Null for a message box's window or one already destroyed. Event handlers look the id up again
// after a callback that may have destroyed the window.
X11Window* find(Window xid) {
  auto it = windows.find(xid);
  return it == windows.end() ? nullptr : it->second;
}

void setTitle(Window xid, const std::string& utf8) {
  // WM_NAME is Latin-1; characters beyond it become '?'.
  std::string latin1;
  for (std::size_t i = 0; i < utf8.size();) {
    unsigned char c = utf8[i];
    unsigned code = c;
    // The lead byte gives the number of continuation bytes, and the mask below keeps its payload
    // bits. For C3 A9, extra is 1, C3 & 1F is 3, and (3 << 6) | 29 gives E9, which fits Latin-1.
    // E2 82 AC gives 20AC and becomes '?'.
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    if (c >= 0x80) code = c & (0x3F >> extra);
    ++i;
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    latin1 += code <= 0xFF ? static_cast<char>(code) : '?';
  }
  XChangeProperty(display, xid, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()),
                  static_cast<int>(latin1.size()));
  XChangeProperty(display, xid, atomNetWmName, atomUtf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()),
                  static_cast<int>(utf8.size()));
}

bool createWindow(WsWindow* w) {
  int x = clampCoordinate(w->clientX), y = clampCoordinate(w->clientY);
  int width = clampSize(w->width), height = clampSize(w->height);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.border_pixel = 0;
  attributes.colormap = colormap;
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                          ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          FocusChangeMask | PropertyChangeMask;
  // XCreateWindow returns an id even when the server refuses the request, so only the trap can
  // tell.
  trapBegin();
  Window xid = XCreateWindow(display, root, x, y, width, height, 0, depth, InputOutput, visual,
                             CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  if (trapEnd()) {
    std::fprintf(stderr, "arm: the X server could not create a window of %d by %d\n", width,
                 height);
    return false;
  }

  // StaticGravity: the position given is that of the client area, not of the
  // frame a window manager puts around it.
  XSizeHints* size = XAllocSizeHints();
  if (size) {
    size->flags = USPosition | PPosition | PSize | PWinGravity;
    size->x = x;
    size->y = y;
    size->width = width;
    size->height = height;
    size->win_gravity = StaticGravity;
    XSetWMNormalHints(display, xid, size);
    XFree(size);
  }
  XWMHints* hints = XAllocWMHints();
  if (hints) {
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    XSetWMHints(display, xid, hints);
    XFree(hints);
  }
  char className[] = "tkLibWClass";
  XClassHint classHint{className, className};
  XSetClassHint(display, xid, &classHint);
  setTitle(xid, w->title);
  XSetWMProtocols(display, xid, &atomDeleteWindow, 1);

  X11Window* n = new X11Window{};
  n->owner = w;
  n->xid = xid;
  n->gc = XCreateGC(display, xid, 0, nullptr);
  n->x = x;
  n->y = y;
  n->width = width;
  n->height = height;
  // Zero would name a buffer, and reshow would put it before any image exists.
  n->shown = -1;
  w->native = n;
  w->surface = WsSurface{nullptr, 0, 0, 0};
  windows[xid] = n;
  XFlush(display);
  return true;
}

void showWindow(WsWindow* w) {
  X11Window* n = nativeOf(w);
  // Focus has to wait for MapNotify, since X rejects focusing a window that is not viewable.
  n->focusOnMap = true;
  XMapRaised(display, n->xid);
  XFlush(display);
}

void destroyWindow(WsWindow* w) {
  X11Window* n = nativeOf(w);
  if (!n) return;
  // Goes first, as it may wait for pending puts on this xid.
  freeBuffers(n);
  XFreeGC(display, n->gc);
  XDestroyWindow(display, n->xid);
  XFlush(display);
  windows.erase(n->xid);
  delete n;
  w->native = nullptr;
  w->surface = WsSurface{nullptr, 0, 0, 0};
}

}  // namespace x11
