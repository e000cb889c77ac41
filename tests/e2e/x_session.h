// A private Xvfb display and the processes started on it, for the
// end-to-end tests and the screenshot tool. Every process started here is
// stopped by its id.
#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// Starts a process with DISPLAY set to `display` (unchanged when empty);
// argv[0] is what the process sees, `path` what is run. -1 on failure.
pid_t spawn(const std::string& path, const std::vector<std::string>& argv,
            const std::string& display, bool quiet = false);
// Waits up to timeoutMs for the process to end. True when it ended; then
// *status is its wait status.
bool waitExit(pid_t pid, int timeoutMs, int* status);
// SIGTERM, then SIGKILL after a grace period; reaps the process.
void stop(pid_t pid);

// Xvfb on a free display number found with -displayfd.
class Xvfb {
 public:
  Xvfb() = default;
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  // Empty string on success, else why not.
  std::string start(int width = 1280, int height = 1024);
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A top-level window whose WM_NAME is `title`; 0 when none appears within
// timeoutMs.
Window findWindow(Display* dpy, const std::string& title, int timeoutMs);

// A window's pixels as 0xRRGGBB, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
  bool operator==(const Image&) const = default;
  bool blank() const;
};
Image capture(Display* dpy, Window w);

// Writes the image as an 8-bit RGB PNG; false on failure.
bool writePng(const Image& image, const std::string& path);

}  // namespace e2e
