/*
 * Runs child processes, keeps a private X server among them, and looks up and saves windows on a
 * display. Xvfb::start has to succeed before display() names a server that other processes can be
 * given, and the destructor stops that server. On an open display, findWindow yields the id that
 * capture reads into an Image, and writePng encodes that image. Failures come back as return
 * values: -1, false, 0, an image of width 0, or a text saying what went wrong.
 */
#include "tests/e2e/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xutil.h>
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace e2e {

pid_t spawn(const std::string& path, const std::vector<std::string>& argv,
            const std::string& display, bool quiet) {
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which outlive the exec; the const_cast only meets
  // execvp's signature.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  // The parent leaves here with the child's id, or -1 when fork failed; everything below runs in
  // the child.
  if (pid != 0) return pid;
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  if (quiet) {
    int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
  }
  execvp(path.c_str(), args.data());
  // Reached only when the exec failed. _exit skips the exit handlers and stdio buffers copied from
  // the parent, which exit would run and flush a second time.
  _exit(127);
}

bool waitExit(pid_t pid, int timeoutMs, int* status) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid) return true;
    // A negative result means there is no such child to wait for, so waiting longer is pointless.
    // The process is polled at least once, even with a timeout of 0.
    if (r < 0 || std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void stop(pid_t pid) {
  // kill treats 0 and negative ids as groups of processes, and -1, the value of an Xvfb never
  // started, as every process it may signal.
  if (pid <= 0) return;
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) == pid) return;
  kill(pid, SIGTERM);
  if (waitExit(pid, 2000, &status)) return;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

Xvfb::~Xvfb() { stop(pid_); }

std::string Xvfb::start(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_ = spawn("Xvfb",
               {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                "-nolisten", "tcp"},
               "", true);
  // With the parent's copy of the write end closed, read reports end of file as soon as Xvfb dies;
  // otherwise the loop below would sit out its 15 seconds.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return "cannot start Xvfb";
  }
  // Xvfb writes the display number it took, then a line end.
  std::string number;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p = {fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    if (read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return "Xvfb gave no display number";
  display_ = ":" + number;
  return "";
}

namespace {

// Depth-first, the window itself before its children. Depth 2 from the root reaches its children
// and grandchildren, so a window reparented into a window manager's frame is still found.
Window searchTree(Display* dpy, Window w, const std::string& title, int depth) {
  char* name = nullptr;
  if (XFetchName(dpy, w, &name) && name) {
    bool match = title == name;
    XFree(name);
    if (match) return w;
  }
  if (depth == 0) return 0;
  Window root, parent, *children = nullptr;
  unsigned n = 0;
  Window found = 0;
  if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found; ++i) found = searchTree(dpy, children[i], title, depth - 1);
    if (children) XFree(children);
  }
  return found;
}

}  // namespace

Window findWindow(Display* dpy, const std::string& title, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  do {
    Window w = searchTree(dpy, DefaultRootWindow(dpy), title, 2);
    if (w) {
      XWindowAttributes a;
      // A match that is not yet mapped is not returned; the loop looks again until it is viewable
      // or time runs out.
      if (XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) return w;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return 0;
}

bool Image::blank() const {
  for (std::uint32_t c : rgb)
    if (c != 0) return false;
  return true;
}

Image capture(Display* dpy, Window w) {
  Image out;
  XWindowAttributes a;
  if (!XGetWindowAttributes(dpy, w, &a) || a.width <= 0 || a.height <= 0) return out;
  XImage* im = XGetImage(dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!im) return out;
  out.width = a.width;
  out.height = a.height;
  out.rgb.resize(static_cast<std::size_t>(a.width) * a.height);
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
  // libpng reports errors by jumping back here with a non-zero value. info is null whenever png
  // is, so the test of info keeps png_jmpbuf from a null pointer.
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
      // The casts keep the low 8 bits: 0x123456 gives 0x12, 0x34, 0x56.
      row[x * 3] = static_cast<png_byte>(c >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(c >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose flushes the last buffered bytes, so a full disk may show only here.
  return std::fclose(f) == 0;
}

}  // namespace e2e
