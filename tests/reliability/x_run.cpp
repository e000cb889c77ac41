/*
 * Starts child processes through one fork-and-exec helper, reads their pipes under a deadline, and
 * looks at their windows over short-lived X connections. A caller starts the server first and
 * passes its display string to the other calls. The reading end of a child's stderr pipe belongs
 * to the caller until readAll closes it. Waiting is done by polling against a steady clock, so a
 * change of the wall clock cannot stretch or cut a timeout.
 */
#include "tests/reliability/x_run.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace xrun {
namespace {

using Clock = std::chrono::steady_clock;

pid_t forkExec(const std::string& path, const std::vector<std::string>& argv,
               const std::string& display, int stderrFd, int keepFd) {
  // The pointers borrow the strings in argv, which outlive the exec; execvp wants non-const
  // pointers but does not write through them. The list must end in null.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  // An empty display leaves the inherited DISPLAY alone, as when Xvfb itself is started.
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
  }
  if (stderrFd >= 0) {
    dup2(stderrFd, 2);
  } else if (null >= 0) {
    dup2(null, 2);
  }
  // Nothing else of the test's reaches the child, so that a pipe ends when
  // the child does.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keepFd) close(fd);
  }
  execvp(path.c_str(), args.data());
  // Reached only when the exec failed. _exit skips the exit handlers and stdio buffers copied from
  // the test process, and run sees 127 as a failure.
  _exit(127);
}

Window findWindow(Display* dpy, Window w, const std::string& title, int depth) {
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name) {
    bool match = title == name;
    XFree(name);
    if (match) return w;
  }
  // The callers' depth of 3 covers the root and three levels below it, so a title is still found
  // when a window manager has put the window inside a frame.
  if (depth == 0) return 0;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = findWindow(dpy, children[i], title, depth - 1);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

std::string startXvfb(Server* server) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  server->pid = forkExec("Xvfb",
                         {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                          "800x600x24", "-nolisten", "tcp"},
                         "", -1, fds[1]);
  // With the parent's writing end closed, an Xvfb that dies early gives end of file here instead
  // of a wait for the whole deadline.
  close(fds[1]);
  if (server->pid < 0) {
    close(fds[0]);
    return "cannot start Xvfb";
  }
  // Xvfb writes the number of the display it took, then a line end.
  std::string number;
  auto end = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < end) {
    pollfd p = {fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return "Xvfb gave no display number";
  server->display = ":" + number;
  return "";
}

Child spawn(const std::string& path, const std::vector<std::string>& argv,
            const std::string& display) {
  Child child;
  int fds[2];
  if (pipe(fds) != 0) return child;
  child.pid = forkExec(path, argv, display, fds[1], -1);
  close(fds[1]);
  if (child.pid < 0) {
    close(fds[0]);
    return child;
  }
  child.stderrFd = fds[0];
  return child;
}

std::string readAll(int fd) {
  std::string text;
  auto end = Clock::now() + std::chrono::seconds(5);
  while (fd >= 0 && Clock::now() < end) {
    pollfd p = {fd, POLLIN, 0};
    // Slices of 100 ms let the loop check its deadline. A hang-up also makes poll return above 0,
    // and the read then gives 0 and ends the loop.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (fd >= 0) close(fd);
  return text;
}

bool waitExit(pid_t pid, int timeoutMs, int* status) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Asked before the clock is checked, so even a timeout of 0 notices a process that has already
    // ended.
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 || Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void kill(pid_t pid) {
  if (pid <= 0) return;
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return;
  ::kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

bool waitForWindow(const std::string& display, const std::string& title, int timeoutMs) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  bool found = false;
  while (!found && Clock::now() < end) {
    found = findWindow(dpy, DefaultRootWindow(dpy), title, 3) != 0;
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Closed before the test takes the server away, so that only the program
  // under test sees the connection go.
  XCloseDisplay(dpy);
  return found;
}

std::vector<unsigned> windowImage(const std::string& display, const std::string& title) {
  std::vector<unsigned> pixels;
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return pixels;
  XWindowAttributes a;
  Window w = findWindow(dpy, DefaultRootWindow(dpy), title, 3);
  // XGetImage on an unmapped window raises an X error, and Xlib's default handler would end the
  // test process.
  if (w && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) {
    if (XImage* image = XGetImage(dpy, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes,
                                  ZPixmap)) {
      for (int y = 0; y < a.height; ++y) {
        // Pixel (x, y) lands at index y * width + x: in a window 800 wide, (5, 2) is entry 1605.
        // The mask drops bits above the 24 of colour.
        for (int x = 0; x < a.width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
      }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(dpy);
  return pixels;
}

bool run(const std::vector<std::string>& argv, const std::string& display) {
  pid_t pid = forkExec(argv[0], argv, display, -1, -1);
  int status = 0;
  if (pid < 0) return false;
  if (!waitExit(pid, 10000, &status)) {
    kill(pid);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace xrun
