// What the rendering binding needs of a window beyond the Win32 calls: the
// pixel buffer that the window shows, and word of size changes and paints.
// Used by platform/glbind only.
#pragma once

#include "platform/winsys/winsys.h"

// A window's pixels: BGRA bytes, top row first, `stride` bytes per row. The
// buffer belongs to the backend (shared memory on x11) and stays valid until
// the window's size changes or the window is destroyed. Presenting may hand
// out another buffer of the same size (x11 alternates two, so that the next
// frame is written while the display still reads the last one): after
// wsSurfacePresent, ask wsGetSurface again. A buffer handed out earlier is
// then the display's until it is handed out again.
struct WsSurface {
  void* pixels;
  int width;
  int height;
  int stride;
};

struct WsSurfaceListener {
  // The client size changed and the old buffer is gone; `surface` is the new
  // one (pixels null when no buffer of that size could be had). Called before
  // WM_SIZE reaches the window procedure, and with pixels null when the window
  // is being destroyed.
  void (*resized)(HWND window, const WsSurface* surface, void* user);
  // EndPaint ran for the window.
  void (*paintEnded)(HWND window, void* user);
  void* user;
};

// The window's current buffer; false for an unknown window or when no buffer
// of the client size could be had (surface->pixels is then null).
bool wsGetSurface(HWND window, WsSurface* surface);
// Whether the window exists.
bool wsWindowExists(HWND window);
// Waits until the display has stopped reading the window's current buffer,
// so that it can be written again.
void wsSurfaceWillWrite(HWND window);
// Shows the buffer in the window: one transfer, no copy on this side. The
// window's buffer may be another one afterwards (see WsSurface); call
// wsSurfaceWillWrite before writing it.
void wsSurfacePresent(HWND window);
// One listener per window; null removes it.
void wsSetSurfaceListener(HWND window, const WsSurfaceListener* listener);

// Whether the test interface asked the binding's context creation to fail.
bool wsFailContextCreation();
