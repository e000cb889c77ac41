// The real arm under valgrind's memcheck on a private Xvfb: a few keys, then
// Escape. Memcheck must find no invalid read or write and no use of an
// uninitialised value outside Mesa and LLVM (tests/valgrind.supp).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/x_session.h"

namespace {

constexpr int memcheckErrors = 99;

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The arm's picture once `good` accepts it (up to two minutes); empty if never.
template <typename Accept>
xsession::Image untilImage(Display* dpy, Accept good) {
  for (int i = 0; i < 600; ++i) {
    xsession::Image im;
    Window w = xsession::findWindow(dpy, ARM_PATH);
    if (xsession::viewable(dpy, w)) im = xsession::capture(dpy, w);
    if (good(im)) return im;
    usleep(200 * 1000);
  }
  return {};
}

TEST(Memcheck, ArmTurnedAndEndedHasNoMemoryErrors) {
  if (!xsession::onPath("valgrind") || !xsession::onPath("Xvfb") ||
      !xsession::onPath("xdotool")) {
    GTEST_SKIP() << "valgrind, Xvfb or xdotool missing";
  }
  xsession::Xvfb server;
  ASSERT_EQ(server.start(800, 600), "");
  Display* dpy = XOpenDisplay(server.display().c_str());
  ASSERT_NE(dpy, nullptr) << "cannot open " << server.display();
  const std::string log = std::string(LOG_DIR) + "/memcheck-arm.log";
  unlink(log.c_str());
  xsession::Child vg = xsession::spawn(
      "valgrind",
      {"valgrind", "--tool=memcheck", "--error-exitcode=" + std::to_string(memcheckErrors),
       "--leak-check=no", "--suppressions=" + std::string(SUPPRESSIONS), "--log-file=" + log,
       ARM_PATH},
      server.display(), xsession::Output::keepStderr);
  ASSERT_GT(vg.pid, 0);
  // The title is the program's path, as valgrind passes it.
  bool shown = xsession::waitForWindow(dpy, ARM_PATH, 240000) != 0;
  if (!shown) {
    XCloseDisplay(dpy);
    xsession::stop(vg.pid);
    server.stop();
    FAIL() << "the arm's window did not appear under valgrind\n" << fileText(log);
  }
  // The keys turn three joints; the picture must change before Escape, so
  // that their handlers and the frames they ask for ran under memcheck.
  xsession::Image first = untilImage(
      dpy, [](const xsession::Image& im) { return im.width > 0 && !im.blank(); });
  EXPECT_GT(first.width, 0) << "no first frame";
  EXPECT_TRUE(xsession::run(
      {"xdotool", "key", "--delay", "200", "Left", "Up", "z", "Z", "space"}, server.display()));
  xsession::Image turned = untilImage(
      dpy, [&](const xsession::Image& im) { return im.width > 0 && !(im == first); });
  EXPECT_GT(turned.width, 0) << "the keys changed nothing";
  EXPECT_TRUE(xsession::run({"xdotool", "key", "Escape"}, server.display()));
  int status = 0;
  bool ended = xsession::waitExit(vg.pid, 240000, &status);
  // Closed while the server is still there: a lost connection ends Xlib's
  // caller.
  XCloseDisplay(dpy);
  if (!ended) xsession::stop(vg.pid);
  server.stop();
  xsession::readAll(vg.stderrFd);

  ASSERT_TRUE(ended) << "the arm did not end after Escape\n" << fileText(log);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << fileText(log);
  EXPECT_NE(WEXITSTATUS(status), memcheckErrors) << fileText(log);
  EXPECT_EQ(WEXITSTATUS(status), 0) << fileText(log);
  EXPECT_NE(fileText(log).find("ERROR SUMMARY: 0 errors"), std::string::npos) << fileText(log);
}

}  // namespace
