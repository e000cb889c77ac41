// The window system going away under the real arm: a private Xvfb is ended
// (SIGTERM) or killed (SIGKILL) while the arm waits for input. The arm must
// end within a second, of its own accord, with one clear line on standard
// error and a non-zero status.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/reliability/x_run.h"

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

bool onPath(const char* program) {
  return xrun::run({"sh", "-c", std::string("command -v ") + program + " >/dev/null"}, "");
}

class LostDisplay : public ::testing::TestWithParam<LossCase> {};

TEST_P(LostDisplay, ArmEndsWithOneLineAndAFailureStatus) {
  const LossCase& c = GetParam();
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb missing";
  xrun::Server server;
  ASSERT_EQ(xrun::startXvfb(&server), "");
  const std::string title = "arm-lost-display";
  xrun::Child arm = xrun::spawn(ARM_PATH, {title}, server.display);
  ASSERT_GT(arm.pid, 0);
  bool shown = xrun::waitForWindow(server.display, title, 20000);
  if (!shown) {
    xrun::kill(arm.pid);
    xrun::kill(server.pid);
    FAIL() << "case " << c.name << ": the arm's window did not appear: " << xrun::readAll(arm.stderrFd);
  }
  // Let the arm settle into waiting for input after its first frame.
  usleep(200 * 1000);

  ::kill(server.pid, c.signal);
  int status = 0;
  bool ended = xrun::waitExit(arm.pid, 1000, &status);
  if (!ended) xrun::kill(arm.pid);
  xrun::kill(server.pid);
  std::string err = xrun::readAll(arm.stderrFd);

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
