// The x11 backend: a real window on an X display. This file holds the
// connection, its visual and atoms, the error traps and the backend table;
// the keyboard, windows, events, image buffers and message box each have an
// x11_*.cpp file of their own, sharing platform/winsys/x11_backend.h.
#include <X11/XKBlib.h>
#include <X11/extensions/XShm.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/winsys/x11_backend.h"

namespace x11 {

Display* display = nullptr;
int screen = 0;
Window root = 0;
Visual* visual = nullptr;
int depth = 0;
Colormap colormap = 0;

Atom atomProtocols, atomDeleteWindow, atomNetWmName, atomUtf8String;
Atom atomWindowType, atomWindowTypeDialog, atomWmState;

bool shmUsable = false;
// Stays -1 without shared memory; no X event has a negative type, so a comparison with it cannot
// match.
int shmCompletionType = -1;
bool detectableRepeat = false;

namespace {

bool trapping = false;
bool trapped = false;

// Xlib's default handler ends the process; returning from this one lets the program go on. Inside
// a trap the error is only remembered, for trapEnd to return.
int onXError(Display* d, XErrorEvent* e) {
  if (trapping) {
    trapped = true;
    return 0;
  }
  char text[160];
  XGetErrorText(d, e->error_code, text, sizeof text);
  std::fprintf(stderr, "arm: X error: %s (request %d.%d)\n", text, e->request_code,
               e->minor_code);
  return 0;
}

// The connection is gone, and Xlib would exit if this returned. _exit skips exit handlers and
// static destructors, so none of them can call Xlib on the dead display.
int onIOError(Display*) {
  static const char line[] = "arm: lost the connection to the X display\n";
  ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
  (void)ignored;
  _exit(1);
}

}  // namespace

// Errors arrive later than the requests that cause them. Syncing first brings in those of earlier
// requests before the trap opens, so they are not blamed on the trapped ones. Traps do not nest:
// there is one pair of flags.
void trapBegin() {
  XSync(display, False);
  trapped = false;
  trapping = true;
}

bool trapEnd() {
  // Must come before trapping is cleared: it waits for the server to handle all requests so far,
  // so their errors still count.
  XSync(display, False);
  trapping = false;
  return trapped;
}

namespace {

// BGRA bytes are what a 24-bit TrueColor visual with 32-bit pixels takes.
bool findVisual() {
  // The masks put red highest: red 0x12, green 0x34, blue 0x56 make 0x123456, whose bytes from the
  // lowest up are 56 34 12, blue first.
  auto fits = [](Visual* v, int d) {
    return d == 24 && v->c_class == TrueColor && v->red_mask == 0xFF0000 &&
           v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
  };
  bool pixels32 = false;
  int count = 0;
  // Depth does not settle the pixel size: a server may pack depth 24 into three bytes, which
  // four-byte pixels would not match.
  if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
    for (int i = 0; i < count; ++i)
      if (formats[i].depth == 24 && formats[i].bits_per_pixel == 32) pixels32 = true;
    XFree(formats);
  }
  if (!pixels32) return false;
  if (fits(DefaultVisual(display, screen), DefaultDepth(display, screen))) {
    visual = DefaultVisual(display, screen);
    depth = 24;
    colormap = DefaultColormap(display, screen);
    return true;
  }
  XVisualInfo info;
  if (!XMatchVisualInfo(display, screen, 24, TrueColor, &info) || !fits(info.visual, 24))
    return false;
  visual = info.visual;
  depth = 24;
  // A window whose visual differs from its parent's needs a colormap made for that visual, or its
  // creation fails with BadMatch.
  colormap = XCreateColormap(display, root, visual, AllocNone);
  return true;
}

bool connect() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    std::fprintf(stderr, "no display (DISPLAY is not set)\n");
    return false;
  }
  Display* d = XOpenDisplay(name);
  if (!d) {
    std::fprintf(stderr, "no display (cannot connect to X display \"%s\")\n", name);
    return false;
  }
  display = d;
  XSetIOErrorHandler(onIOError);
  XSetErrorHandler(onXError);
  screen = DefaultScreen(display);
  root = RootWindow(display, screen);
  if (!findVisual()) {
    std::fprintf(stderr, "no display (X display \"%s\" has no 24-bit TrueColor visual)\n",
                 name);
    XCloseDisplay(display);
    // Null again, so that a later wsConnectX11 tries afresh instead of taking this connection as
    // ready.
    display = nullptr;
    return false;
  }

  // One round trip for all of them, not one each.
  char* atomNames[] = {const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_DELETE_WINDOW"),
                       const_cast<char*>("_NET_WM_NAME"), const_cast<char*>("UTF8_STRING"),
                       const_cast<char*>("_NET_WM_WINDOW_TYPE"),
                       const_cast<char*>("_NET_WM_WINDOW_TYPE_DIALOG"),
                       const_cast<char*>("WM_STATE")};
  // Filled in the order of atomNames, so the names, the count 7 and the assignments below must
  // change together.
  Atom atoms[7] = {};
  XInternAtoms(display, atomNames, 7, False, atoms);
  atomProtocols = atoms[0];
  atomDeleteWindow = atoms[1];
  atomNetWmName = atoms[2];
  atomUtf8String = atoms[3];
  atomWindowType = atoms[4];
  atomWindowTypeDialog = atoms[5];
  atomWmState = atoms[6];

  // A shared segment is read by the server in its own byte order.
  shmUsable = XShmQueryExtension(display) && ImageByteOrder(display) == LSBFirst;
  // Extension event numbers are assigned by the server, so this one is known only once connected.
  if (shmUsable) shmCompletionType = XShmGetEventBase(display) + ShmCompletion;

  Bool supported = False;
  // With this a held key sends repeated presses alone; without it a release comes before each
  // repeated press.
  detectableRepeat = XkbSetDetectableAutoRepeat(display, True, &supported) && supported;

  buildKeyTable();
  return true;
}

}  // namespace
}  // namespace x11

using namespace x11;

bool wsConnectX11(WsBackend* table) {
  // A connection made earlier is kept, and a second call only fills the table. On failure the
  // table is left as it was.
  if (!display && !x11::connect()) return false;
  table->name = "x11";
  table->createWindow = createWindow;
  table->showWindow = showWindow;
  table->destroyWindow = destroyWindow;
  table->allocSurface = allocSurface;
  table->waitSurface = waitSurface;
  table->present = present;
  table->pump = pump;
  table->messageBox = messageBox;
  table->cursorPos = cursorPos;
  table->charForKey = charForKey;
  return true;
}
