/*
 * Starts helper processes for X tests, finds and closes windows on a display, and saves window
 * pixels as PNG. Every process goes through forkExec, and stop() both ends and reaps it. An Xvfb
 * has to be up before Openbox::start, which connects to the display it is given and returns once a
 * probe window is framed and placed. Both start methods return an empty string on success and an
 * error text otherwise. Waits poll against steady-clock deadlines, so changes to the system time
 * do not affect them.
 */
#include "tests/support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xutil.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace xsession {
namespace {

using Clock = std::chrono::steady_clock;

// `pipeFd` becomes the child's standard output with Output::keepStdout, its
// standard error otherwise; `keepFd` stays open in the child; with
// `dieWithParent` the child gets SIGTERM when the thread that started it ends.
pid_t forkExec(const std::string& path, const std::vector<std::string>& argv,
               const std::string& display, Output output, int pipeFd, int keepFd,
               bool dieWithParent) {
  // The pointers borrow the strings in argv, and the closing null marks the end of the list for
  // execvp.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (dieWithParent) prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    if (output != Output::inherit) dup2(null, 1);
    if (output == Output::discard) dup2(null, 2);
  }
  // Comes after the /dev/null redirections so that it overrides them: with keepStdout, descriptor
  // 1 first goes to /dev/null and then to the pipe, while standard error stays the caller's.
  if (pipeFd >= 0) dup2(pipeFd, output == Output::keepStdout ? 1 : 2);
  // Drops inherited descriptors, including the pipe ends already duplicated onto 1 or 2. A stray
  // copy of a write end would keep its reader from seeing end of file.
  for (int fd = 3; fd < 1024; ++fd) {
    if (fd != keepFd) close(fd);
  }
  execvp(path.c_str(), args.data());
  // Reached only when execvp fails. The caller still gets a valid pid, and a missing program shows
  // up as exit status 127. _exit skips the exit handlers and stdio buffers copied from the parent.
  _exit(127);
}

}  // namespace

Child spawn(const std::string& path, const std::vector<std::string>& argv,
            const std::string& display, Output output) {
  Child child;
  if (output != Output::keepStderr && output != Output::keepStdout) {
    child.pid = forkExec(path, argv, display, output, -1, -1, false);
    return child;
  }
  int fds[2];
  if (pipe(fds) != 0) return child;
  child.pid = forkExec(path, argv, display, output, fds[1], -1, false);
  // While this process held the write end too, readAll could not see end of file when the child
  // exits.
  close(fds[1]);
  if (child.pid < 0) {
    close(fds[0]);
    return child;
  }
  (output == Output::keepStdout ? child.stdoutFd : child.stderrFd) = fds[0];
  return child;
}

// Takes over fd and closes it. The text may be partial, as reading stops at end of file, on an
// error or after five seconds.
std::string readAll(int fd) {
  std::string text;
  auto end = Clock::now() + std::chrono::seconds(5);
  while (fd >= 0 && Clock::now() < end) {
    pollfd p = {fd, POLLIN, 0};
    // Short polls let the loop recheck its deadline while the child is silent. A hang-up also
    // wakes poll, and read then returns 0.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[512];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  if (fd >= 0) close(fd);
  return text;
}

// True means the process has been reaped, so its id must not be used again. False means that time
// ran out or that waitpid failed, as it does for a process that is not our child.
bool waitExit(pid_t pid, int timeoutMs, int* status) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 || Clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void stop(pid_t pid) {
  // kill() treats 0 as the caller's process group and -1 as every process it may signal, so
  // neither may get through.
  if (pid <= 0) return;
  int status = 0;
  // Reaped now, or not ours (already reaped): its id may belong to another.
  if (waitpid(pid, &status, WNOHANG) != 0) return;
  kill(pid, SIGTERM);
  if (waitExit(pid, 2000, &status)) return;
  kill(pid, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this wait needs no deadline.
  waitpid(pid, &status, 0);
}

bool run(const std::vector<std::string>& argv, const std::string& display, int timeoutMs) {
  if (argv.empty()) return false;
  pid_t pid = spawn(argv[0], argv, display, Output::discard).pid;
  if (pid < 0) return false;
  int status = 0;
  if (!waitExit(pid, timeoutMs, &status)) {
    stop(pid);
    return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "command" is a shell builtin, hence the sh. The name becomes part of the shell text, so pass a
// plain program name.
bool onPath(const std::string& program) {
  return run({"sh", "-c", "command -v " + program + " >/dev/null"}, "");
}

std::string Xvfb::start(int width, int height, const std::vector<std::string>& extraArgs) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                   std::to_string(width) + "x" + std::to_string(height) + "x24",
                                   "-nolisten", "tcp"};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  // The child must keep fds[1] open under the same number, because the argument list already names
  // it.
  pid_ = forkExec("Xvfb", argv, "", Output::discard, -1, fds[1], true);
  // With our copy closed, an Xvfb that dies early ends the read below at once instead of after 15
  // seconds.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return "cannot start Xvfb";
  }
  // Xvfb writes the number of the display it took, then a line end, once it
  // accepts connections.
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
  // pid_ stays set on this path, so stop() can still end the server.
  if (number.empty()) return "Xvfb gave no display number";
  display_ = ":" + number;
  return "";
}

void Xvfb::stop() {
  // The qualifier selects the free function; plain stop would name this method. Resetting pid_
  // makes a second call do nothing.
  xsession::stop(pid_);
  pid_ = -1;
}

namespace {

// Whether a manager that has finished starting runs: a window mapped for the
// purpose is put into a frame, at the place it asked for. One that is still
// starting frames windows but places them as it likes, so the probe is made
// again until one keeps its place.
bool managerPlaces(Display* dpy, Clock::time_point end) {
  const int x = 37, y = 41;
  Window rootWindow = DefaultRootWindow(dpy);
  Window probe = XCreateSimpleWindow(dpy, rootWindow, x, y, 16, 16, 0, 0, 0);
  if (XSizeHints* size = XAllocSizeHints()) {
    // StaticGravity asks that the client area itself stay at (37, 41) once framed, so the check
    // below does not depend on the thickness of the frame's border.
    size->flags = USPosition | PWinGravity;
    size->x = x;
    size->y = y;
    size->win_gravity = StaticGravity;
    XSetWMNormalHints(dpy, probe, size);
    XFree(size);
  }
  XMapWindow(dpy, probe);
  XSync(dpy, False);
  bool placed = false;
  Window frame = None;
  while (Clock::now() < end) {
    if ((frame = frameOf(dpy, probe)) != 0) {
      placed = clientOrigin(dpy, probe) == Point{x, y};
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  XDestroyWindow(dpy, probe);
  XSync(dpy, False);
  // The server gives the probe's id to the next client once this connection
  // closes; the manager must have let go of it before then, or it takes the
  // next window with that id for the probe.
  XWindowAttributes attributes;
  while (frame != None && Clock::now() < end && XGetWindowAttributes(dpy, frame, &attributes))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return placed;
}

// Xlib's default handler ends the program on a protocol error, yet managerPlaces expects one when
// it asks about a frame that is already gone.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

std::string Openbox::start(const std::string& display) {
  std::vector<std::string> argv = {"openbox", "--sm-disable"};
  // The system's configuration, not one that a user of this machine made.
  if (access("/etc/xdg/openbox/rc.xml", R_OK) == 0) {
    argv.push_back("--config-file");
    argv.push_back("/etc/xdg/openbox/rc.xml");
  }
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return "cannot open " + display;
  pid_ = forkExec("openbox", argv, display, Output::discard, -1, -1, true);
  if (pid_ < 0) {
    XCloseDisplay(dpy);
    return "cannot start openbox";
  }
  // The handler is shared by the whole process, so the previous one is put back before returning.
  XErrorHandler previous = XSetErrorHandler(ignoreErrors);
  bool ready = false;
  auto end = Clock::now() + std::chrono::seconds(15);
  int status = 0;
  while (!(ready = managerPlaces(dpy, end)) && Clock::now() < end) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The waitpid above has reaped the process. Clearing the id keeps stop() away from it and
      // selects the "ended at start" message below.
      pid_ = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  XSetErrorHandler(previous);
  XCloseDisplay(dpy);
  if (ready) return "";
  if (pid_ < 0) return "openbox ended at start";
  stop();
  return "openbox did not frame and place a window within 15 s";
}

void Openbox::stop() {
  xsession::stop(pid_);
  pid_ = -1;
}

namespace {

// The first window at or below w, depth levels down, that `match` accepts.
Window searchTree(Display* dpy, Window w, int depth,
                  const std::function<bool(Window)>& match) {
  if (match(w)) return w;
  // Depth 3 from the root covers its children, grandchildren and great-grandchildren, which
  // reaches clients that a window manager has put inside frames.
  if (depth == 0) return 0;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = searchTree(dpy, children[i], depth - 1, match);
    if (children) XFree(children);
  }
  return found;
}

// Whether the window's _NET_WM_NAME is `title`, byte for byte.
bool utf8Named(Display* dpy, Window w, const std::string& title) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 1 << 16, False,
                         XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &n, &after,
                         &data) != Success)
    return false;
  // Format 8 makes n a count of bytes. A nonzero after means the value runs past the 65536
  // four-byte units requested, so it is not compared in part.
  bool match = data && format == 8 && after == 0 &&
               title == std::string(reinterpret_cast<char*>(data), n);
  if (data) XFree(data);
  return match;
}

}  // namespace

Window findWindow(Display* dpy, const std::string& title) {
  return searchTree(dpy, DefaultRootWindow(dpy), 3, [&](Window w) {
    char* name = nullptr;
    if (!XFetchName(dpy, w, &name) || !name) return false;
    bool match = title == name;
    XFree(name);
    return match;
  });
}

// Being viewable is part of the match, so a hidden window with the same title does not end the
// search, as it would in findWindow.
Window findViewableByUtf8Name(Display* dpy, const std::string& title) {
  return searchTree(dpy, DefaultRootWindow(dpy), 3,
                    [&](Window w) { return utf8Named(dpy, w, title) && viewable(dpy, w); });
}

bool viewable(Display* dpy, Window w) {
  XWindowAttributes a;
  // Zero, the result of a search that found nothing, is rejected before any X request. IsViewable
  // also requires every ancestor to be mapped.
  return w && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable;
}

Point clientOrigin(Display* dpy, Window w) {
  Point p;
  Window child;
  // Translating the window's own corner gives root coordinates however deeply it is nested; its x
  // and y attributes are relative to the parent.
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &p.x, &p.y, &child);
  return p;
}

Window frameOf(Display* dpy, Window w) {
  Window rootReturn = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(dpy, w, &rootReturn, &parent, &children, &count)) return 0;
  if (children) XFree(children);
  // A parent that is the root means no manager has framed the window.
  return parent != rootReturn ? parent : 0;
}

// Asks the client to close, as a window manager does, and leaves the decision to it. With an empty
// event mask the server delivers the event to the client that created the window.
void sendClose(Display* dpy, Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, w, False, NoEventMask, &e);
  XSync(dpy, False);
}

// Looks at least once, even with a timeout of zero.
Window waitForWindow(Display* dpy, const std::string& title, int timeoutMs) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    Window w = findWindow(dpy, title);
    if (viewable(dpy, w)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (Clock::now() < end);
  return 0;
}

// Also true for an image without pixels, such as the one capture returns on failure.
bool Image::blank() const {
  for (std::uint32_t c : rgb)
    if (c != 0) return false;
  return true;
}

Image capture(Display* dpy, Window w) {
  Image out;
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.width <= 0 || a.height <= 0) return out;
  // The window must be viewable and within the screen; otherwise the server raises an error, which
  // goes to the Xlib error handler.
  XImage* im = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!im) return out;
  out.width = a.width;
  out.height = a.height;
  out.rgb.resize(static_cast<std::size_t>(a.width) * a.height);
  // Pixels are stored row by row: at width 800, pixel (5, 2) lands at index 1605.
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      out.rgb[static_cast<std::size_t>(y) * a.width + x] =
          static_cast<std::uint32_t>(XGetPixel(im, x, y)) & 0xFFFFFF;
  XDestroyImage(im);
  return out;
}

bool writePng(const Image& image, const std::string& path) {
  if (image.width <= 0 || image.height <= 0) return false;
  // Allocated before setjmp, so an error jump skips no constructor.
  std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // The first test keeps png_jmpbuf from touching a null png. Later libpng errors jump back here
  // with a nonzero value and share this cleanup.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t c = image.at(x, y);
      // The casts keep the low byte: 0x123456 is written as 0x12, 0x34, 0x56.
      row[x * 3] = static_cast<png_byte>(c >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(c >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes the last buffered bytes, so a full disk may show only here.
  return std::fclose(f) == 0;
}

}  // namespace xsession
