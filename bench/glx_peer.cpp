// The usual way a Linux GL program shows the arm scene: Xlib window, GLX
// context on a double-buffered visual, its own event loop, continuous redraw
// with glXSwapBuffers.
// Usage: bench_glx [--size WxH] [frames] [warmup]. The window is 400 by 400
// unless told. Frames 0: run until killed, and print the monotonic time at
// which the first frame had reached the server.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

#include "bench/arm_scene.h"
#include "bench/measure.h"

int main(int argc, char** argv) {
  int width = 400, height = 400;
  int arg = 1;
  if (!bench::sizeArg(argc, argv, &arg, &width, &height)) return 2;
  const bool forever = argc > arg && std::strcmp(argv[arg], "0") == 0;
  const int frames = bench::countArg(argc, argv, arg, 2000);
  const int warmup = bench::countArg(argc, argv, arg + 1, 50);

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "bench_glx: no display\n");
    return 1;
  }
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1,
                      GLX_BLUE_SIZE, 1, GLX_DEPTH_SIZE, 16, None};
  XVisualInfo* vi = glXChooseVisual(dpy, DefaultScreen(dpy), attributes);
  if (!vi) {
    std::fprintf(stderr, "bench_glx: no double-buffered RGBA visual with depth\n");
    return 1;
  }
  Window root = RootWindow(dpy, vi->screen);
  XSetWindowAttributes swa{};
  swa.colormap = XCreateColormap(dpy, root, vi->visual, AllocNone);
  swa.event_mask = StructureNotifyMask | ExposureMask | KeyPressMask;
  Window win = XCreateWindow(dpy, root, 100, 100, width, height, 0, vi->depth, InputOutput,
                             vi->visual, CWColormap | CWEventMask, &swa);
  XStoreName(dpy, win, argv[0]);
  Atom wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, win, &wmDelete, 1);

  GLXContext ctx = glXCreateContext(dpy, vi, nullptr, True);
  if (!ctx) {
    std::fprintf(stderr, "bench_glx: no GLX context\n");
    return 1;
  }
  XMapWindow(dpy, win);
  for (;;) {
    XEvent e;
    XNextEvent(dpy, &e);
    if (e.type == MapNotify) break;
  }
  glXMakeCurrent(dpy, win, ctx);
  bench::startArmScene(width, height);

  bench::FrameMeter meter(warmup, frames);
  bool first = true;
  bool running = true;
  while (running) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == ConfigureNotify) {
        demoSceneResize(e.xconfigure.width, e.xconfigure.height);
      } else if (e.type == ClientMessage && static_cast<Atom>(e.xclient.data.l[0]) == wmDelete) {
        running = false;
      }
    }
    demoSceneDraw(0, 0, 0);
    glXSwapBuffers(dpy, win);
    if (first && forever) {
      XSync(dpy, False);
      std::printf("first_frame_at %.3f\n", bench::nowMs());
      std::fflush(stdout);
    }
    first = false;
    if (!forever && meter.frameDone()) break;
  }
  if (!forever) meter.report();
  // Guards against a peer that draws nothing: the arm crosses the centre of
  // one more frame, read before it is swapped.
  demoSceneDraw(0, 0, 0);
  unsigned char centre[3] = {0, 0, 0};
  glReadBuffer(GL_BACK);
  glReadPixels(width / 2, height / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, centre);
  const bool drew = centre[0] != 0 || centre[1] != 0 || centre[2] != 0;
  if (!drew) std::fprintf(stderr, "bench_glx: the scene drew nothing at the centre\n");
  glXMakeCurrent(dpy, None, nullptr);
  glXDestroyContext(dpy, ctx);
  XDestroyWindow(dpy, win);
  XCloseDisplay(dpy);
  return drew ? 0 : 1;
}
