// The line between the stand-in's shared layer (window objects, queue, paint
// regions, capture, key state, palettes) and a backend that talks to a real
// display or to memory. Backends report input upward through the ws_input...
// functions and never touch the queue themselves; a message box runs the
// shared layer's modal loop.
#pragma once

#include <string>

#include "platform/winsys/winsys.h"
#include "platform/winsys/winsys_surface.h"

// The shared layer's view of one window that a backend sees.
struct WsWindow {
  HWND handle;
  std::string title;   // UTF-8
  int clientX;         // client origin on the screen
  int clientY;
  int width;           // client size
  int height;
  WsSurface surface;   // filled by the backend's allocSurface
  void* native;        // the backend's own record
};

struct WsBackend {
  const char* name;
  // Makes the native window for w (position, size and title already set).
  // On failure says why on standard error, once, and returns false.
  bool (*createWindow)(WsWindow* w);
  void (*showWindow)(WsWindow* w);
  void (*destroyWindow)(WsWindow* w);
  // (Re)makes w->surface for w->width by w->height; frees the old one. False
  // when a buffer that large cannot be had (w->surface.pixels is then null).
  bool (*allocSurface)(WsWindow* w);
  // Returns when the display has stopped reading w->surface.
  void (*waitSurface)(WsWindow* w);
  // Sends w->surface to the display. May then point w->surface at another
  // buffer of the same size for the next frame, while the display still
  // reads this one (x11 alternates two).
  void (*present)(WsWindow* w);
  // Delivers the native events that have arrived, through ws_input...; with
  // block set, first waits until at least one arrives.
  void (*pump)(bool block);
  // Shows a message box and returns when it is dismissed.
  void (*messageBox)(const char* text, const char* caption);
  // Pointer position on the screen; false when it cannot be read.
  bool (*cursorPos)(POINT* p);
  // The character a key yields with the given modifiers held (0 for none),
  // for backends that do not give it with the key itself (headless).
  unsigned (*charForKey)(UINT virtualKey, bool shift, bool capsLock);
};

// Connect functions, one per backend: fill the table, or return false after
// saying why on standard error (no display).
bool wsConnectX11(WsBackend* table);
bool wsConnectHeadless(WsBackend* table);

// Upward calls, from backends to the shared layer. `chr` is the character
// the key yields (0 for none, or when the shared layer should ask charForKey).
void ws_inputKey(WsWindow* w, UINT virtualKey, bool down, bool repeat, unsigned chr);
// button: 0 left, 1 right, 2 middle; x, y in client pixels.
void ws_inputButton(WsWindow* w, int button, bool down, int x, int y);
void ws_inputMove(WsWindow* w, int x, int y);
// A minimised window reports 0 by 0 with minimised set; its restore, the
// real size without.
void ws_inputSize(WsWindow* w, int width, int height, bool minimised);
void ws_inputMoved(WsWindow* w, int clientX, int clientY);
void ws_inputClose(WsWindow* w);
void ws_inputExpose(WsWindow* w);
void ws_inputFocus(WsWindow* w, bool focused);

namespace ws {
// For a backend's message box: dispatches every message that waits, as the
// box's modal loop does, until none is left (false) or the quit flag is met
// (true; the flag stays set for the owner's loop).
bool runModalLoop();
}  // namespace ws
