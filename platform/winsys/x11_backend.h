// What the x11 backend's files share: the connection, the window record and
// the functions one concern offers another. Not a public header: only the
// x11 backend's own files include it.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <string>

#include "platform/winsys/backend.h"

namespace x11 {

// X coordinates are 16-bit signed, sizes 16-bit unsigned; a put image carries
// its width and height in 16 bits too.
constexpr int kMaxCoordinate = 32767;
constexpr int kMaxSize = 32767;

struct Buffer {
  XImage* image;         // null when there is no buffer
  XShmSegmentInfo shm;
  bool shared;           // image lives in a shared segment
  int pendingPuts;       // shared puts whose ShmCompletion has not arrived
};

struct X11Window {
  WsWindow* owner;
  Window xid;
  GC gc;
  Buffer buffers[2];
  int count;             // buffers made: 0, 1 (XPutImage, or one segment only) or 2
  int drawing;           // the one owner->surface names
  int shown;             // the one put last; -1 before the first put
  int x, y;              // client origin and size as the server last said
  int width, height;
  bool minimised;        // the window manager keeps it iconic
  bool focused;
  bool focusOnMap;
};

inline X11Window* nativeOf(WsWindow* w) { return static_cast<X11Window*>(w->native); }

// The connection (backend_x11.cpp).
extern Display* display;
extern int screen;
extern Window root;
extern Visual* visual;
extern int depth;
extern Colormap colormap;
extern Atom atomProtocols, atomDeleteWindow, atomNetWmName, atomUtf8String;
extern Atom atomWindowType, atomWindowTypeDialog, atomWmState;
extern bool shmUsable;
extern int shmCompletionType;
extern bool detectableRepeat;
// Errors of the requests between trapBegin and trapEnd are caught instead of
// reported; trapEnd says whether there was one.
void trapBegin();
bool trapEnd();

// The keyboard (x11_keyboard.cpp).
void buildKeyTable();
void onKey(X11Window* n, XKeyEvent* k, bool down);
void releaseHeldKeys(WsWindow* w);
unsigned charForKey(UINT virtualKey, bool shift, bool capsLock);

// Windows (x11_window.cpp).
X11Window* find(Window xid);
void setTitle(Window xid, const std::string& utf8);
bool createWindow(WsWindow* w);
void showWindow(WsWindow* w);
void destroyWindow(WsWindow* w);

// Events (x11_events.cpp).
void pump(bool block);
bool cursorPos(POINT* p);

// Image buffers (x11_image.cpp).
void completed(X11Window* n, const XShmCompletionEvent* done);
void freeBuffers(X11Window* n);
bool allocSurface(WsWindow* w);
void waitSurface(WsWindow* w);
void present(WsWindow* w);
void reshow(X11Window* n);

// The message box (x11_msgbox.cpp). boxEvent hands an event of an open box's
// window to that box, and drops one of a box already gone.
void messageBox(const char* text, const char* caption);
void boxEvent(XEvent* e);

}  // namespace x11
