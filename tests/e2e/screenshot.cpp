// Saves a window of the X display as a PNG: arm_screenshot WINDOW-ID FILE.
// With --find TITLE it prints the id of the viewable window whose name is
// exactly TITLE instead, or ends with status 1 when there is none yet.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/x_session.h"

namespace {
// A window that is gone must not end the tool inside Xlib.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

Display* openDisplay(const char* tool) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy)
    std::fprintf(stderr, "%s: cannot open display %s\n", tool,
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(DISPLAY is not set)");
  else
    XSetErrorHandler(ignoreXError);
  return dpy;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--find") == 0) {
    Display* dpy = openDisplay("arm_screenshot");
    if (!dpy) return 1;
    Window w = xsession::findViewableByUtf8Name(dpy, argv[2]);
    XCloseDisplay(dpy);
    if (!w) return 1;
    std::printf("%lu\n", static_cast<unsigned long>(w));
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: arm_screenshot WINDOW-ID FILE.png | arm_screenshot --find TITLE\n");
    return 2;
  }
  char* end = nullptr;
  unsigned long id = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0' || id == 0) {
    std::fprintf(stderr, "arm_screenshot: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display* dpy = openDisplay("arm_screenshot");
  if (!dpy) return 1;
  xsession::Image image = xsession::capture(dpy, static_cast<Window>(id));
  XCloseDisplay(dpy);
  if (image.width == 0) {
    std::fprintf(stderr, "arm_screenshot: cannot read window %s\n", argv[1]);
    return 1;
  }
  if (!xsession::writePng(image, argv[2])) {
    std::fprintf(stderr, "arm_screenshot: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
