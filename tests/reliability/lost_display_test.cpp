// The window system going away under the real arm: a private Xvfb is ended
// (SIGTERM) or killed (SIGKILL) while the arm waits for input. The arm must
// end within a second, of its own accord, with one clear line on standard
// error and a non-zero status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/x_session.h"

namespace {

struct LossCase {
  const char* name;
  int signal;
};

const LossCase lossCases[] = {
    {"server_ends", SIGTERM},
    {"server_killed", SIGKILL},
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

// Whether the window shows within timeoutMs, seen from a connection of its
// own that is closed again before the test takes the server away, so that
// only the program under test sees the connection go.
bool windowShows(const std::string& display, const std::string& title, int timeoutMs) {
  Display* dpy = XOpenDisplay(display.c_str());
  if (!dpy) return false;
  bool shown = xsession::waitForWindow(dpy, title, timeoutMs) != 0;
  XCloseDisplay(dpy);
  return shown;
}

class LostDisplay : public ::testing::TestWithParam<LossCase> {};

TEST_P(LostDisplay, ArmEndsWithOneLineAndAFailureStatus) {
  const LossCase& c = GetParam();
  if (!xsession::onPath("Xvfb")) GTEST_SKIP() << "Xvfb missing";
  xsession::Xvfb server;
  ASSERT_EQ(server.start(800, 600), "");
  const std::string title = "arm-lost-display";
  xsession::Child arm =
      xsession::spawn(ARM_PATH, {title}, server.display(), xsession::Output::keepStderr);
  ASSERT_GT(arm.pid, 0);
  if (!windowShows(server.display(), title, 20000)) {
    xsession::stop(arm.pid);
    server.stop();
    FAIL() << "case " << c.name
           << ": the arm's window did not appear: " << xsession::readAll(arm.stderrFd);
  }
  // Let the arm settle into waiting for input after its first frame.
  usleep(200 * 1000);

  ::kill(server.pid(), c.signal);
  int status = 0;
  bool ended = xsession::waitExit(arm.pid, 1000, &status);
  if (!ended) xsession::stop(arm.pid);
  server.stop();
  std::string err = xsession::readAll(arm.stderrFd);

  EXPECT_TRUE(ended) << "case " << c.name << ": still running a second after the display went";
  if (!ended) return;
  EXPECT_FALSE(WIFSIGNALED(status)) << "case " << c.name << ": died of signal "
                                    << WTERMSIG(status);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0)
      << "case " << c.name << ": status " << status;
  EXPECT_EQ(err, "arm: lost the connection to the X display\n") << "case " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LostDisplay, ::testing::ValuesIn(lossCases),
                         [](const ::testing::TestParamInfo<LossCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
