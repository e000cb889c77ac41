// The x11 backend's events: what the server reports, turned into the shared
// layer's input, and the pointer position.
#include <poll.h>

#include <cerrno>

#include "platform/winsys/x11_backend.h"

namespace x11 {
namespace {

void onConfigure(X11Window* n, XConfigureEvent* c) {
  int x = c->x, y = c->y;
  if (!c->send_event) {
    // A real event is relative to the parent, which is a window manager's
    // frame when there is one; a synthetic one is already on the root.
    Window child;
    XTranslateCoordinates(display, n->xid, root, 0, 0, &x, &y, &child);
  }
  Window xid = n->xid;
  if (c->width != n->width || c->height != n->height) {
    n->width = c->width;
    n->height = c->height;
    // A minimised window keeps its 0 by 0 until it is restored.
    if (!n->minimised) ws_inputSize(n->owner, c->width, c->height, false);
    // The window procedure may have destroyed the window.
    if (!(n = find(xid))) return;
  }
  if (x != n->x || y != n->y) {
    n->x = x;
    n->y = y;
    ws_inputMoved(n->owner, x, y);
  }
}

// A window manager minimises a window by setting its WM_STATE to IconicState
// and unmapping it. As on the system the stand-in imitates, the window then
// has a client area of 0 by 0, and gets its real size back on restore.
void onWmState(X11Window* n) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long state = WithdrawnState;
  if (XGetWindowProperty(display, n->xid, atomWmState, 0, 1, False, atomWmState, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    if (format == 32 && count == 1) state = reinterpret_cast<long*>(data)[0];
    XFree(data);
  }
  bool minimised = state == IconicState;
  if (minimised == n->minimised) return;
  n->minimised = minimised;
  if (minimised)
    ws_inputSize(n->owner, 0, 0, true);
  else
    ws_inputSize(n->owner, n->width, n->height, false);
}

void onFocus(X11Window* n, XFocusChangeEvent* f, bool in) {
  if (f->mode == NotifyGrab || f->mode == NotifyUngrab) return;
  if (!in && f->detail == NotifyInferior) return;
  if (n->focused == in) return;
  n->focused = in;
  Window xid = n->xid;
  if (!in) {
    releaseHeldKeys(n->owner);
    if (!(n = find(xid))) return;
  }
  ws_inputFocus(n->owner, in);
}

int buttonIndex(unsigned xButton) {
  switch (xButton) {
    case Button1: return 0;
    case Button3: return 1;
    case Button2: return 2;
    default: return -1;  // wheel and extra buttons
  }
}

void handleEvent(XEvent& ev) {
  if (ev.type == shmCompletionType) {
    auto* done = reinterpret_cast<XShmCompletionEvent*>(&ev);
    if (X11Window* n = find(done->drawable)) completed(n, done);
    return;
  }
  X11Window* n = find(ev.xany.window);
  if (!n) {
    boxEvent(&ev);
    return;
  }
  switch (ev.type) {
    case KeyPress:
    case KeyRelease:
      onKey(n, &ev.xkey, ev.type == KeyPress);
      break;
    case ButtonPress:
    case ButtonRelease: {
      int button = buttonIndex(ev.xbutton.button);
      if (button >= 0)
        ws_inputButton(n->owner, button, ev.type == ButtonPress, ev.xbutton.x, ev.xbutton.y);
      break;
    }
    case MotionNotify: {
      // Only the latest of a run of moves matters.
      XMotionEvent last = ev.xmotion;
      while (XEventsQueued(display, QueuedAlready) > 0) {
        XEvent next;
        XPeekEvent(display, &next);
        if (next.type != MotionNotify || next.xmotion.window != last.window) break;
        XNextEvent(display, &next);
        last = next.xmotion;
      }
      ws_inputMove(n->owner, last.x, last.y);
      break;
    }
    case ConfigureNotify:
      onConfigure(n, &ev.xconfigure);
      break;
    case Expose:
      if (ev.xexpose.count == 0) {
        reshow(n);
        ws_inputExpose(n->owner);
      }
      break;
    case FocusIn:
    case FocusOut:
      onFocus(n, &ev.xfocus, ev.type == FocusIn);
      break;
    case MapNotify:
      if (n->focusOnMap) {
        // Without a window manager nobody else gives a new window the keyboard.
        n->focusOnMap = false;
        trapBegin();
        XSetInputFocus(display, n->xid, RevertToParent, CurrentTime);
        trapEnd();
      }
      break;
    case PropertyNotify:
      if (ev.xproperty.atom == atomWmState) onWmState(n);
      break;
    case ClientMessage:
      if (ev.xclient.message_type == atomProtocols && ev.xclient.format == 32 &&
          static_cast<Atom>(ev.xclient.data.l[0]) == atomDeleteWindow)
        ws_inputClose(n->owner);
      break;
    default:
      break;
  }
}

}  // namespace

void pump(bool block) {
  // XPending flushes our requests and reads what the socket holds without
  // blocking: cheap when nothing has come.
  while (XPending(display) == 0) {
    if (!block) return;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    if (poll(&p, 1, -1) < 0 && errno != EINTR) return;
  }
  while (XEventsQueued(display, QueuedAfterReading) > 0) {
    XEvent ev;
    XNextEvent(display, &ev);
    handleEvent(ev);
  }
}

bool cursorPos(POINT* p) {
  Window rootReturn, child;
  int rootX, rootY, winX, winY;
  unsigned mask;
  if (!XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask))
    return false;
  p->x = rootX;
  p->y = rootY;
  return true;
}

}  // namespace x11
