// The x11 backend's message box: a small window of its own with the text and
// an OK button.
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/winsys/x11_backend.h"

namespace x11 {
namespace {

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

struct Box {
  Window xid;
  GC gc;
  XFontStruct* font;
  BoxLayout layout;
  bool pressed, done, destroyed;
};

// The boxes being shown, innermost last: a window procedure that runs while
// one is open may show another, and whichever loop reads a box's event hands
// it to that box.
std::vector<Box*> openBoxes;

void onBoxEvent(Box& b, XEvent& e) {
  switch (e.type) {
    case Expose:
      if (e.xexpose.count == 0) drawBox(b.xid, b.gc, b.font, b.layout, b.pressed);
      break;
    case MapNotify:
      trapBegin();
      XSetInputFocus(display, b.xid, RevertToParent, CurrentTime);
      trapEnd();
      break;
    case KeyPress: {
      KeySym sym = XLookupKeysym(&e.xkey, 0);
      if (sym == XK_Return || sym == XK_KP_Enter || sym == XK_Escape) b.done = true;
      break;
    }
    case ButtonPress:
      if (e.xbutton.button == Button1 && insideButton(b.layout, e.xbutton.x, e.xbutton.y)) {
        b.pressed = true;
        drawBox(b.xid, b.gc, b.font, b.layout, b.pressed);
      }
      break;
    case ButtonRelease:
      if (e.xbutton.button == Button1 && b.pressed) {
        b.pressed = false;
        if (insideButton(b.layout, e.xbutton.x, e.xbutton.y))
          b.done = true;
        else
          drawBox(b.xid, b.gc, b.font, b.layout, b.pressed);
      }
      break;
    case ClientMessage:
      if (e.xclient.message_type == atomProtocols &&
          static_cast<Atom>(e.xclient.data.l[0]) == atomDeleteWindow)
        b.done = true;
      break;
    case DestroyNotify:
      b.done = b.destroyed = true;
      break;
    default:
      break;
  }
}

}  // namespace

void boxEvent(XEvent* e) {
  for (Box* b : openBoxes) {
    if (b->xid != e->xany.window) continue;
    onBoxEvent(*b, *e);
    return;
  }
}

// A modal loop, as the system the stand-in imitates runs one: the program's
// windows go on getting their events as messages, and what waits in the
// queue is dispatched, while the box's own events go to the box. The shared
// layer has already written the text on standard error.
void messageBox(const char* text, const char* caption) {
  Box b{};
  b.font = XLoadQueryFont(display, "fixed");
  bool loaded = b.font != nullptr;
  if (!b.font) b.font = XQueryFont(display, XGContextFromGC(DefaultGC(display, screen)));
  XFontStruct* font = b.font;

  BoxLayout& l = b.layout;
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
  b.xid = box;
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
  b.gc = XCreateGC(display, box, 0, nullptr);
  if (font) XSetFont(display, b.gc, font->fid);
  Window previousFocus = None;
  int previousRevert = 0;
  XGetInputFocus(display, &previousFocus, &previousRevert);
  XMapRaised(display, box);

  openBoxes.push_back(&b);
  // A quit ends the box and stays set for the owner's loop. pump blocks on
  // the connection when nothing has come.
  while (!b.done && !ws::runModalLoop()) {
    if (!b.done) pump(true);
  }
  openBoxes.erase(std::find(openBoxes.begin(), openBoxes.end(), &b));

  XFreeGC(display, b.gc);
  if (!b.destroyed) XDestroyWindow(display, box);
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

}  // namespace x11
