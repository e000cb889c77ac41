// Saves a window of the X display as a PNG: arm_screenshot WINDOW-ID FILE.
#include <cstdio>
#include <cstdlib>

#include "tests/support/x_session.h"

namespace {
// A window that is gone must not end the tool inside Xlib.
int ignoreXError(Display*, XErrorEvent*) { return 0; }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: arm_screenshot WINDOW-ID FILE.png\n");
    return 2;
  }
  char* end = nullptr;
  unsigned long id = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != '\0' || id == 0) {
    std::fprintf(stderr, "arm_screenshot: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "arm_screenshot: cannot open display %s\n",
                 std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "(DISPLAY is not set)");
    return 1;
  }
  XSetErrorHandler(ignoreXError);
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
