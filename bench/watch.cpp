// Starts a program on the X display and reports how long it took from just
// before the exec until its window showed a non-black pixel, read back from
// the server. With --idle S it then reports the program's CPU use over S
// seconds without input. The program is ended afterwards.
// Usage: bench_watch [--idle S] -- program [args...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/measure.h"

namespace {

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Whether the window's middle row holds a pixel that is not black; the arm
// crosses the middle of the window at every start.
bool showsFrame(Display* dpy, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable || a.width <= 0) return false;
  XImage* img = XGetImage(dpy, w, 0, a.height / 2, a.width, 1, AllPlanes, ZPixmap);
  if (!img) return false;
  bool lit = false;
  for (int x = 0; x < a.width && !lit; ++x) lit = (XGetPixel(img, x, 0) & 0xFFFFFF) != 0;
  XDestroyImage(img);
  return lit;
}

void endChild(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  double idleSeconds = 0;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--idle") == 0 && i + 1 < argc) idleSeconds = std::atof(argv[++i]);
  }
  if (i + 1 >= argc) {
    std::fprintf(stderr, "usage: bench_watch [--idle S] -- program [args...]\n");
    return 2;
  }
  char** command = argv + i + 1;

  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "bench_watch: no display\n");
    return 1;
  }
  XSetErrorHandler(ignoreXError);
  Window root = DefaultRootWindow(dpy);
  XSelectInput(dpy, root, SubstructureNotifyMask);
  XSync(dpy, False);

  int out[2];
  if (pipe(out) != 0) return 1;
  const double t0 = bench::nowMs();
  pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    dup2(out[1], STDOUT_FILENO);
    execv(command[0], command);
    std::perror("bench_watch: exec");
    _exit(127);
  }
  close(out[1]);

  Window target = 0;
  double shown = -1;
  while (shown < 0) {
    if (bench::nowMs() - t0 > 10000) {
      std::fprintf(stderr, "bench_watch: %s showed no frame within 10 s\n", command[0]);
      endChild(pid);
      return 1;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "bench_watch: %s ended before showing a frame\n", command[0]);
      return 1;
    }
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == MapNotify && !target && !e.xmap.override_redirect) target = e.xmap.window;
    }
    if (target && showsFrame(dpy, target)) {
      shown = bench::nowMs();
      break;
    }
    usleep(200);
  }
  std::printf("startup_ms %.2f\n", shown - t0);

  // What the program itself said about its first frame, if anything.
  fd_set fds;
  FD_ZERO(&fds);
  FD_SET(out[0], &fds);
  timeval tv{0, 200000};
  if (select(out[0] + 1, &fds, nullptr, nullptr, &tv) > 0) {
    char buf[256];
    ssize_t n = read(out[0], buf, sizeof buf - 1);
    if (n > 0) {
      buf[n] = 0;
      double at = 0;
      if (const char* p = std::strstr(buf, "first_frame_at "); p && std::sscanf(p + 15, "%lf", &at) == 1)
        std::printf("self_startup_ms %.2f\n", at - t0);
    }
  }

  if (idleSeconds > 0) {
    usleep(500000);  // let start-up work settle
    const double c0 = bench::processCpuMs(pid), w0 = bench::nowMs();
    usleep(static_cast<useconds_t>(idleSeconds * 1e6));
    const double c1 = bench::processCpuMs(pid), w1 = bench::nowMs();
    if (c0 < 0 || c1 < 0) {
      std::fprintf(stderr, "bench_watch: %s ended while idle\n", command[0]);
      return 1;
    }
    std::printf("idle_cpu_percent %.2f\n", 100.0 * (c1 - c0) / (w1 - w0));
  }
  std::fflush(stdout);
  endChild(pid);
  XCloseDisplay(dpy);
  return 0;
}
