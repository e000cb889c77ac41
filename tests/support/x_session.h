// A private Xvfb display and the processes started on it, for the tests that
// run on X and the screenshot tool. Every process started here is stopped by
// its own id.
// Include it after GoogleTest and the stand-in's headers: Xlib's macros
// (None, Bool, Status) would break them.
#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace xsession {

// Where a started program's standard output and error go. Its standard
// input is /dev/null.
enum class Output {
  inherit,     // the caller's
  discard,     // both to /dev/null
  keepStderr,  // standard error to a pipe (Child::stderrFd), output to /dev/null
  keepStdout,  // standard output to a pipe (Child::stdoutFd), error the caller's
};

struct Child {
  pid_t pid = -1;
  int stderrFd = -1;  // the read end of the pipe, with Output::keepStderr
  int stdoutFd = -1;  // the read end of the pipe, with Output::keepStdout
};

// Starts `path` with argv as given (argv[0] is what it sees) and DISPLAY set
// to `display` (unchanged when empty). No other descriptor of the caller
// reaches it, so that a pipe ends when the program does. pid -1 on failure.
Child spawn(const std::string& path, const std::vector<std::string>& argv,
            const std::string& display, Output output = Output::inherit);
// Everything written to the pipe until its writer closes it (or 5 s pass);
// closes fd.
std::string readAll(int fd);
// Waits up to timeoutMs for the process to end. True when it ended; then
// *status is its wait status.
bool waitExit(pid_t pid, int timeoutMs, int* status);
// SIGTERM, then SIGKILL after a grace period; reaps the process. Does nothing
// to a process that is not a running child of this one.
void stop(pid_t pid);
// Runs argv[0] (searched on PATH) on the display to its end, output
// discarded; true when it exited 0 within timeoutMs. Stopped when it did not.
bool run(const std::vector<std::string>& argv, const std::string& display,
         int timeoutMs = 10000);
// Whether the shell finds `program` on PATH.
bool onPath(const std::string& program);

// Xvfb on a free display number, found with -displayfd. It ends with the
// thread that started it, also when that one dies.
class Xvfb {
 public:
  Xvfb() = default;
  ~Xvfb() { stop(); }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  // `extraArgs` go to Xvfb after the screen (e.g. "-extension", "MIT-SHM").
  // Empty string on success, else why not.
  std::string start(int width = 1280, int height = 1024,
                    const std::vector<std::string>& extraArgs = {});
  void stop();
  const std::string& display() const { return display_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Openbox on a display, as a desktop's window manager. It ends with the
// thread that started it, also when that one dies.
class Openbox {
 public:
  Openbox() = default;
  ~Openbox() { stop(); }
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;
  // Returns once the manager has finished starting: a window mapped for the
  // purpose has been put into its frame at the place it asked for. Empty
  // string on success, else why not.
  std::string start(const std::string& display);
  void stop();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// The window whose WM_NAME is `title`, a child of the root or below it (where
// a window manager's frame puts it), mapped or not; 0 when there is none.
Window findWindow(Display* dpy, const std::string& title);
// The viewable window whose _NET_WM_NAME is exactly `title` (UTF-8, so it
// holds any title as given; WM_NAME is Latin-1 and may not); 0 when none.
Window findViewableByUtf8Name(Display* dpy, const std::string& title);
bool viewable(Display* dpy, Window w);
// Where the server shows the window's origin on the screen; (0, 0) when it
// cannot say.
struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};
Point clientOrigin(Display* dpy, Window w);
// The window manager's frame around the window: its parent when that is not
// the root; 0 when it has none (or the window is gone).
Window frameOf(Display* dpy, Window w);
// What a window manager sends when the window's close button is pressed
// (WM_DELETE_WINDOW); sent at once.
void sendClose(Display* dpy, Window w);
// That window once it is viewable; 0 when it is not within timeoutMs.
Window waitForWindow(Display* dpy, const std::string& title, int timeoutMs);

// A window's pixels as 0xRRGGBB, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const Image&) const = default;
  bool blank() const;
};
// The pixels of a viewable window; empty (width 0) when they cannot be read.
Image capture(Display* dpy, Window w);

// Writes the image as an 8-bit RGB PNG; false on failure.
bool writePng(const Image& image, const std::string& path);

}  // namespace xsession
