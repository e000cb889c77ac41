// The x11 backend: a real window on an X display. Pixels go out through
// MIT-SHM when the server has it (the buffer the renderer writes is the shared
// segment itself), through XPutImage otherwise. With MIT-SHM a window has two
// segments and present alternates them, so that the next frame is written
// into one while the server still reads the other.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/winsys/backend.h"

namespace {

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
  bool focused;
  bool focusOnMap;
};

Display* display = nullptr;
int screen = 0;
Window root = 0;
Visual* visual = nullptr;
int depth = 0;
Colormap colormap = 0;

Atom atomProtocols, atomDeleteWindow, atomNetWmName, atomUtf8String;
Atom atomWindowType, atomWindowTypeDialog;

bool shmUsable = false;
int shmCompletionType = -1;
bool detectableRepeat = false;

std::unordered_map<KeySym, UINT> keyTable;
// The virtual key each keycode went down as; 0 while the key is up.
UINT keyDownAs[256];

std::unordered_map<Window, X11Window*> windows;

bool trapping = false;
bool trapped = false;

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

int onIOError(Display*) {
  static const char line[] = "arm: lost the connection to the X display\n";
  ssize_t ignored = write(STDERR_FILENO, line, sizeof line - 1);
  (void)ignored;
  _exit(1);
}

// Errors of the requests between trapBegin and trapEnd are caught instead of
// reported; trapEnd says whether there was one.
void trapBegin() {
  XSync(display, False);
  trapped = false;
  trapping = true;
}

bool trapEnd() {
  XSync(display, False);
  trapping = false;
  return trapped;
}

void buildKeyTable() {
  if (!keyTable.empty()) return;
  struct Named {
    KeySym sym;
    UINT vk;
  };
  static const Named named[] = {
      {XK_Return, VK_RETURN},       {XK_KP_Enter, VK_RETURN},    {XK_Escape, VK_ESCAPE},
      {XK_space, VK_SPACE},         {XK_KP_Space, VK_SPACE},     {XK_Left, VK_LEFT},
      {XK_Up, VK_UP},               {XK_Right, VK_RIGHT},        {XK_Down, VK_DOWN},
      {XK_KP_Left, VK_LEFT},        {XK_KP_Up, VK_UP},           {XK_KP_Right, VK_RIGHT},
      {XK_KP_Down, VK_DOWN},        {XK_Tab, VK_TAB},            {XK_ISO_Left_Tab, VK_TAB},
      {XK_KP_Tab, VK_TAB},          {XK_BackSpace, VK_BACK},     {XK_Delete, VK_DELETE},
      {XK_KP_Delete, VK_DELETE},    {XK_Insert, VK_INSERT},      {XK_KP_Insert, VK_INSERT},
      {XK_Home, VK_HOME},           {XK_KP_Home, VK_HOME},       {XK_End, VK_END},
      {XK_KP_End, VK_END},          {XK_Prior, VK_PRIOR},        {XK_KP_Prior, VK_PRIOR},
      {XK_Next, VK_NEXT},           {XK_KP_Next, VK_NEXT},       {XK_Shift_L, VK_SHIFT},
      {XK_Shift_R, VK_SHIFT},       {XK_Control_L, VK_CONTROL},  {XK_Control_R, VK_CONTROL},
      {XK_Caps_Lock, VK_CAPITAL},   {XK_Alt_L, VK_MENU},         {XK_Alt_R, VK_MENU},
      {XK_Pause, VK_PAUSE},         {XK_Num_Lock, VK_NUMLOCK},   {XK_Scroll_Lock, VK_SCROLL},
      {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},        {XK_KP_Subtract, VK_SUBTRACT},
      {XK_KP_Decimal, VK_DECIMAL},  {XK_KP_Divide, VK_DIVIDE},
      // Punctuation of a US keyboard, by the key's unshifted and shifted symbol.
      {XK_semicolon, VK_OEM_1},     {XK_colon, VK_OEM_1},        {XK_equal, VK_OEM_PLUS},
      {XK_plus, VK_OEM_PLUS},       {XK_comma, VK_OEM_COMMA},    {XK_less, VK_OEM_COMMA},
      {XK_minus, VK_OEM_MINUS},     {XK_underscore, VK_OEM_MINUS}, {XK_period, VK_OEM_PERIOD},
      {XK_greater, VK_OEM_PERIOD},  {XK_slash, VK_OEM_2},        {XK_question, VK_OEM_2},
      {XK_grave, VK_OEM_3},         {XK_asciitilde, VK_OEM_3},   {XK_bracketleft, VK_OEM_4},
      {XK_braceleft, VK_OEM_4},     {XK_backslash, VK_OEM_5},    {XK_bar, VK_OEM_5},
      {XK_bracketright, VK_OEM_6},  {XK_braceright, VK_OEM_6},   {XK_apostrophe, VK_OEM_7},
      {XK_quotedbl, VK_OEM_7},
  };
  for (const Named& n : named) keyTable[n.sym] = n.vk;
  for (int i = 0; i < 26; ++i) {
    keyTable[XK_a + i] = 'A' + i;
    keyTable[XK_A + i] = 'A' + i;
  }
  for (int i = 0; i < 10; ++i) {
    keyTable[XK_0 + i] = '0' + i;
    keyTable[XK_KP_0 + i] = VK_NUMPAD0 + i;
  }
  for (int i = 0; i < 12; ++i) keyTable[XK_F1 + i] = VK_F1 + i;
}

UINT lookupKey(KeySym sym) {
  auto it = keyTable.find(sym);
  return it == keyTable.end() ? 0 : it->second;
}

// The key is named by its unshifted symbol, so Shift+z is still 'Z' and
// Shift+1 still '1'; keypad keys follow Num Lock (the symbol with the state).
UINT virtualKeyFor(XKeyEvent* k, KeySym withState) {
  KeySym base = XLookupKeysym(k, 0);
  if (IsKeypadKey(base) && withState != NoSymbol) base = withState;
  UINT vk = lookupKey(base);
  return vk ? vk : lookupKey(withState);
}

X11Window* nativeOf(WsWindow* w) { return static_cast<X11Window*>(w->native); }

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

int clampCoordinate(int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); }
int clampSize(int v) { return std::clamp(v, 1, kMaxSize); }

bool createWindow(WsWindow* w) {
  int x = clampCoordinate(w->clientX), y = clampCoordinate(w->clientY);
  int width = clampSize(w->width), height = clampSize(w->height);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.border_pixel = 0;
  attributes.colormap = colormap;
  attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                          ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                          FocusChangeMask;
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
  n->shown = -1;
  w->native = n;
  w->surface = WsSurface{nullptr, 0, 0, 0};
  windows[xid] = n;
  XFlush(display);
  return true;
}

void showWindow(WsWindow* w) {
  X11Window* n = nativeOf(w);
  n->focusOnMap = true;
  XMapRaised(display, n->xid);
  XFlush(display);
}

Bool isCompletionFor(Display*, XEvent* ev, XPointer window) {
  return ev->type == shmCompletionType &&
         reinterpret_cast<XShmCompletionEvent*>(ev)->drawable ==
             static_cast<Drawable>(reinterpret_cast<std::uintptr_t>(window));
}

// Counts a completion against the buffer whose segment it names.
void completed(X11Window* n, const XShmCompletionEvent* done) {
  for (int i = 0; i < n->count; ++i) {
    Buffer& b = n->buffers[i];
    if (b.shared && b.shm.shmseg == done->shmseg && b.pendingPuts > 0) --b.pendingPuts;
  }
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

// Only the buffer about to be written: the other one may still be on its way
// to the screen.
void waitSurface(WsWindow* w) {
  X11Window* n = nativeOf(w);
  if (n->count > 0) waitBuffer(n, n->buffers[n->drawing]);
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

void freeBuffers(X11Window* n) {
  for (int i = 0; i < n->count; ++i) {
    waitBuffer(n, n->buffers[i]);
    freeImage(n->buffers[i]);
  }
  n->count = 0;
  n->drawing = 0;
  n->shown = -1;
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

void destroyWindow(WsWindow* w) {
  X11Window* n = nativeOf(w);
  if (!n) return;
  freeBuffers(n);
  XFreeGC(display, n->gc);
  XDestroyWindow(display, n->xid);
  XFlush(display);
  windows.erase(n->xid);
  delete n;
  w->native = nullptr;
  w->surface = WsSurface{nullptr, 0, 0, 0};
}

// The keys still down when the focus leaves would never see their release;
// report it, so that the key state does not keep Shift held.
void releaseHeldKeys(WsWindow* w) {
  for (UINT& vk : keyDownAs) {
    if (!vk) continue;
    UINT released = vk;
    vk = 0;
    ws_inputKey(w, released, false, false, 0);
  }
}

void onKey(X11Window* n, XKeyEvent* k, bool down) {
  unsigned code = k->keycode & 0xFF;
  if (!down) {
    // Without detectable autorepeat, a repeat is a release and a press with
    // the same time; drop the release so the press counts as a repeat.
    if (!detectableRepeat && XEventsQueued(display, QueuedAfterReading) > 0) {
      XEvent next;
      XPeekEvent(display, &next);
      if (next.type == KeyPress && next.xkey.window == k->window &&
          next.xkey.keycode == k->keycode && next.xkey.time == k->time)
        return;
    }
    UINT vk = keyDownAs[code];
    keyDownAs[code] = 0;
    if (!vk) vk = virtualKeyFor(k, NoSymbol);
    if (vk) ws_inputKey(n->owner, vk, false, false, 0);
    return;
  }
  char text[8];
  KeySym sym = NoSymbol;
  int length = XLookupString(k, text, sizeof text, &sym, nullptr);
  UINT vk = virtualKeyFor(k, sym);
  if (!vk) return;
  bool repeat = keyDownAs[code] != 0;
  keyDownAs[code] = vk;
  unsigned chr = length == 1 ? static_cast<unsigned char>(text[0]) : 0;
  if (vk == VK_DELETE) chr = 0;  // Delete types nothing
  ws_inputKey(n->owner, vk, true, repeat, chr);
}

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
    ws_inputSize(n->owner, c->width, c->height);
    // The window procedure may have destroyed the window.
    if (!(n = find(xid))) return;
  }
  if (x != n->x || y != n->y) {
    n->x = x;
    n->y = y;
    ws_inputMoved(n->owner, x, y);
  }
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
  if (!n) return;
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
    case ClientMessage:
      if (ev.xclient.message_type == atomProtocols && ev.xclient.format == 32 &&
          static_cast<Atom>(ev.xclient.data.l[0]) == atomDeleteWindow)
        ws_inputClose(n->owner);
      break;
    default:
      break;
  }
}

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

unsigned charForKey(UINT, bool, bool) {
  return 0;  // every x11 key brings its character along
}

struct BoxLayout {
  std::vector<std::string> lines;
  int lineHeight, ascent;
  int width, height;
  int buttonX, buttonY, buttonWidth, buttonHeight;
};

int textWidth(XFontStruct* font, const std::string& s) {
  if (!font) return static_cast<int>(s.size()) * 6;
  return XTextWidth(font, s.data(), static_cast<int>(s.size()));
}

void drawBox(Window box, GC gc, XFontStruct* font, const BoxLayout& l, bool pressed) {
  unsigned long black = BlackPixel(display, screen), white = WhitePixel(display, screen);
  XClearWindow(display, box);
  XSetForeground(display, gc, black);
  int y = 16 + l.ascent;
  for (const std::string& line : l.lines) {
    XDrawString(display, box, gc, 16, y, line.data(), static_cast<int>(line.size()));
    y += l.lineHeight;
  }
  if (pressed)
    XFillRectangle(display, box, gc, l.buttonX, l.buttonY, l.buttonWidth, l.buttonHeight);
  else
    XDrawRectangle(display, box, gc, l.buttonX, l.buttonY, l.buttonWidth - 1,
                   l.buttonHeight - 1);
  XSetForeground(display, gc, pressed ? white : black);
  int okX = l.buttonX + (l.buttonWidth - textWidth(font, "OK")) / 2;
  int okY = l.buttonY + (l.buttonHeight + l.ascent) / 2 - 1;
  XDrawString(display, box, gc, okX, okY, "OK", 2);
  XFlush(display);
}

bool insideButton(const BoxLayout& l, int x, int y) {
  return x >= l.buttonX && x < l.buttonX + l.buttonWidth && y >= l.buttonY &&
         y < l.buttonY + l.buttonHeight;
}

// A modal box: only its own events are taken; the others wait in Xlib's queue
// for the next pump. The shared layer has already written the text on
// standard error.
void messageBox(const char* text, const char* caption) {
  XFontStruct* font = XLoadQueryFont(display, "fixed");
  bool loaded = font != nullptr;
  if (!font) font = XQueryFont(display, XGContextFromGC(DefaultGC(display, screen)));

  BoxLayout l{};
  std::string all = text ? text : "";
  for (std::size_t start = 0;;) {
    std::size_t end = all.find('\n', start);
    l.lines.push_back(all.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  l.ascent = font ? font->ascent : 10;
  l.lineHeight = font ? font->ascent + font->descent : 13;
  int textW = 0;
  for (const std::string& line : l.lines) textW = std::max(textW, textWidth(font, line));
  l.buttonWidth = 80;
  l.buttonHeight = l.lineHeight + 12;
  int screenW = DisplayWidth(display, screen), screenH = DisplayHeight(display, screen);
  l.width = std::clamp(textW + 32, 240, std::max(240, screenW));
  int textH = static_cast<int>(l.lines.size()) * l.lineHeight;
  l.height = std::min(16 + textH + 16 + l.buttonHeight + 16, kMaxSize);
  l.buttonX = (l.width - l.buttonWidth) / 2;
  l.buttonY = l.height - 16 - l.buttonHeight;

  int x = std::max(0, (screenW - l.width) / 2), y = std::max(0, (screenH - l.height) / 2);
  Window box = XCreateSimpleWindow(display, root, x, y, l.width, l.height, 1,
                                   BlackPixel(display, screen), WhitePixel(display, screen));
  XSelectInput(display, box,
               ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                   StructureNotifyMask);
  XSizeHints* size = XAllocSizeHints();
  if (size) {
    size->flags = PPosition | PMinSize | PMaxSize;
    size->x = x;
    size->y = y;
    size->min_width = size->max_width = l.width;
    size->min_height = size->max_height = l.height;
    XSetWMNormalHints(display, box, size);
    XFree(size);
  }
  XChangeProperty(display, box, atomWindowType, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&atomWindowTypeDialog), 1);
  setTitle(box, caption ? caption : "");
  XSetWMProtocols(display, box, &atomDeleteWindow, 1);
  GC gc = XCreateGC(display, box, 0, nullptr);
  if (font) XSetFont(display, gc, font->fid);
  Window previousFocus = None;
  int previousRevert = 0;
  XGetInputFocus(display, &previousFocus, &previousRevert);
  XMapRaised(display, box);

  bool done = false, pressed = false, destroyed = false;
  while (!done) {
    XEvent e;
    XIfEvent(
        display, &e,
        [](Display*, XEvent* ev, XPointer arg) -> Bool {
          return ev->xany.window == static_cast<Window>(reinterpret_cast<std::uintptr_t>(arg));
        },
        reinterpret_cast<XPointer>(static_cast<std::uintptr_t>(box)));
    switch (e.type) {
      case Expose:
        if (e.xexpose.count == 0) drawBox(box, gc, font, l, pressed);
        break;
      case MapNotify:
        trapBegin();
        XSetInputFocus(display, box, RevertToParent, CurrentTime);
        trapEnd();
        break;
      case KeyPress: {
        KeySym sym = XLookupKeysym(&e.xkey, 0);
        if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape) done = true;
        break;
      }
      case ButtonPress:
        if (e.xbutton.button == Button1 && insideButton(l, e.xbutton.x, e.xbutton.y)) {
          pressed = true;
          drawBox(box, gc, font, l, pressed);
        }
        break;
      case ButtonRelease:
        if (e.xbutton.button == Button1 && pressed) {
          pressed = false;
          if (insideButton(l, e.xbutton.x, e.xbutton.y))
            done = true;
          else
            drawBox(box, gc, font, l, pressed);
        }
        break;
      case ClientMessage:
        if (e.xclient.message_type == atomProtocols &&
            static_cast<Atom>(e.xclient.data.l[0]) == atomDeleteWindow)
          done = true;
        break;
      case DestroyNotify:
        done = destroyed = true;
        break;
      default:
        break;
    }
  }
  XFreeGC(display, gc);
  if (!destroyed) XDestroyWindow(display, box);
  // The keyboard goes back where it was, as it would to the box's owner.
  if (previousFocus != None && previousFocus != PointerRoot && previousFocus != box) {
    trapBegin();
    XSetInputFocus(display, previousFocus, RevertToParent, CurrentTime);
    trapEnd();
  }
  if (font) {
    if (loaded)
      XFreeFont(display, font);
    else
      XFreeFontInfo(nullptr, font, 1);
  }
  XFlush(display);
}

// BGRA bytes are what a 24-bit TrueColor visual with 32-bit pixels takes.
bool findVisual() {
  auto fits = [](Visual* v, int d) {
    return d == 24 && v->c_class == TrueColor && v->red_mask == 0xFF0000 &&
           v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
  };
  bool pixels32 = false;
  int count = 0;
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
    display = nullptr;
    return false;
  }

  // One round trip for all of them, not one each.
  char* atomNames[] = {const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_DELETE_WINDOW"),
                       const_cast<char*>("_NET_WM_NAME"), const_cast<char*>("UTF8_STRING"),
                       const_cast<char*>("_NET_WM_WINDOW_TYPE"),
                       const_cast<char*>("_NET_WM_WINDOW_TYPE_DIALOG")};
  Atom atoms[6] = {};
  XInternAtoms(display, atomNames, 6, False, atoms);
  atomProtocols = atoms[0];
  atomDeleteWindow = atoms[1];
  atomNetWmName = atoms[2];
  atomUtf8String = atoms[3];
  atomWindowType = atoms[4];
  atomWindowTypeDialog = atoms[5];

  // A shared segment is read by the server in its own byte order.
  shmUsable = XShmQueryExtension(display) && ImageByteOrder(display) == LSBFirst;
  if (shmUsable) shmCompletionType = XShmGetEventBase(display) + ShmCompletion;

  Bool supported = False;
  detectableRepeat = XkbSetDetectableAutoRepeat(display, True, &supported) && supported;

  buildKeyTable();
  return true;
}

}  // namespace

bool wsConnectX11(WsBackend* table) {
  if (!display && !connect()) return false;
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
