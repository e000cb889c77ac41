// The x11 backend's image buffers. Pixels go out through MIT-SHM when the
// server has it (the buffer the renderer writes is the shared segment
// itself), through XPutImage otherwise. With MIT-SHM a window has two
// segments and present alternates them, so that the next frame is written
// into one while the server still reads the other.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/winsys/x11_backend.h"

namespace x11 {
namespace {

Bool isCompletionFor(Display*, XEvent* ev, XPointer window) {
  return ev->type == shmCompletionType &&
         reinterpret_cast<XShmCompletionEvent*>(ev)->drawable ==
             static_cast<Drawable>(reinterpret_cast<std::uintptr_t>(window));
}

void waitBuffer(X11Window* n, Buffer& b) {
  XPointer window = reinterpret_cast<XPointer>(static_cast<std::uintptr_t>(n->xid));
  // A put that failed on the server side never completes; after a generous
  // wait the buffer is taken back rather than the program hung.
  int waitedMs = 0;
  while (b.pendingPuts > 0 && waitedMs < 2000) {
    XEvent e;
    if (XCheckIfEvent(display, &e, isCompletionFor, window)) {
      completed(n, reinterpret_cast<XShmCompletionEvent*>(&e));
      continue;
    }
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    if (poll(&p, 1, 10) == 0) waitedMs += 10;
  }
  b.pendingPuts = 0;
}

void freeImage(Buffer& b) {
  if (!b.image) return;
  if (b.shared) {
    XShmDetach(display, &b.shm);
    // The image struct is Xlib's; the pixels are the segment's.
    b.image->data = nullptr;
    b.image->obdata = nullptr;
    XDestroyImage(b.image);
    shmdt(b.shm.shmaddr);
  } else {
    XDestroyImage(b.image);  // frees the pixels too
  }
  b = Buffer{};
}

XImage* sharedImage(XShmSegmentInfo& shm, int width, int height) {
  XImage* image = XShmCreateImage(display, visual, depth, ZPixmap, nullptr, &shm, width,
                                  height);
  if (!image) return nullptr;
  shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                     IPC_CREAT | 0600);
  if (shm.shmid < 0) {
    XDestroyImage(image);
    return nullptr;
  }
  shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  if (shm.shmaddr == reinterpret_cast<char*>(-1)) {
    shmctl(shm.shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    return nullptr;
  }
  image->data = shm.shmaddr;
  shm.readOnly = False;
  trapBegin();
  XShmAttach(display, &shm);
  bool failed = trapEnd();
  // Marked for removal now, the segment goes away once both sides detach.
  shmctl(shm.shmid, IPC_RMID, nullptr);
  if (failed) {
    // A server that cannot reach our memory (another machine, a sandbox) never
    // will; stop trying.
    shmUsable = false;
    shmdt(shm.shmaddr);
    image->data = nullptr;
    image->obdata = nullptr;
    XDestroyImage(image);
    return nullptr;
  }
  return image;
}

XImage* plainImage(int width, int height) {
  std::size_t bytes = static_cast<std::size_t>(width) * 4 * height;
  char* pixels = static_cast<char*>(std::malloc(bytes));
  if (!pixels) return nullptr;
  XImage* image =
      XCreateImage(display, visual, depth, ZPixmap, 0, pixels, width, height, 32, width * 4);
  if (!image) {
    std::free(pixels);
    return nullptr;
  }
  // Our rows are BGRA bytes whatever the server's order; Xlib swaps if needed.
  image->byte_order = LSBFirst;
  image->bitmap_bit_order = LSBFirst;
  return image;
}

void nameDrawing(WsWindow* w, X11Window* n) {
  XImage* image = n->buffers[n->drawing].image;
  w->surface = WsSurface{image->data, image->width, image->height, image->bytes_per_line};
}

void put(X11Window* n, int index) {
  Buffer& b = n->buffers[index];
  if (b.shared) {
    XShmPutImage(display, n->xid, n->gc, b.image, 0, 0, 0, 0, b.image->width, b.image->height,
                 True);
    ++b.pendingPuts;
  } else {
    XPutImage(display, n->xid, n->gc, b.image, 0, 0, 0, 0, b.image->width, b.image->height);
  }
  XFlush(display);
}

}  // namespace

// Counts a completion against the buffer whose segment it names.
void completed(X11Window* n, const XShmCompletionEvent* done) {
  for (int i = 0; i < n->count; ++i) {
    Buffer& b = n->buffers[i];
    if (b.shared && b.shm.shmseg == done->shmseg && b.pendingPuts > 0) --b.pendingPuts;
  }
}

// Only the buffer about to be written: the other one may still be on its way
// to the screen.
void waitSurface(WsWindow* w) {
  X11Window* n = nativeOf(w);
  if (n->count > 0) waitBuffer(n, n->buffers[n->drawing]);
}

void freeBuffers(X11Window* n) {
  for (int i = 0; i < n->count; ++i) {
    waitBuffer(n, n->buffers[i]);
    freeImage(n->buffers[i]);
  }
  n->count = 0;
  n->drawing = 0;
  n->shown = -1;
}

bool allocSurface(WsWindow* w) {
  X11Window* n = nativeOf(w);
  freeBuffers(n);
  w->surface = WsSurface{nullptr, 0, 0, 0};
  if (w->width <= 0 || w->height <= 0) {
    // Nothing to show; not a failure.
    w->surface.width = std::max(w->width, 0);
    w->surface.height = std::max(w->height, 0);
    return true;
  }
  if (w->width > kMaxSize || w->height > kMaxSize) return false;
  // XPutImage copies the pixels before it returns, so one plain buffer is
  // enough. When a second segment cannot be had, the one there is serves,
  // with a wait for its put before each write.
  for (int i = 0; shmUsable && i < 2; ++i) {
    Buffer& b = n->buffers[i];
    b.image = sharedImage(b.shm, w->width, w->height);
    if (!b.image) break;
    b.shared = true;
    n->count = i + 1;
  }
  if (n->count == 0) {
    n->buffers[0].image = plainImage(w->width, w->height);
    if (!n->buffers[0].image) return false;
    n->count = 1;
  }
  nameDrawing(w, n);
  return true;
}

// Puts the buffer just drawn and hands out the other one, if there are two.
void present(WsWindow* w) {
  X11Window* n = nativeOf(w);
  if (n->count == 0) return;
  put(n, n->drawing);
  n->shown = n->drawing;
  if (n->count == 2) {
    n->drawing ^= 1;
    nameDrawing(w, n);
  }
}

// The frame shown last goes back on the screen at once. A single shared
// buffer may be written again before the put completes, so it waits for
// the repaint instead.
void reshow(X11Window* n) {
  if (n->shown < 0 || (n->shown == n->drawing && n->buffers[n->shown].shared)) return;
  put(n, n->shown);
}

}  // namespace x11
