// The real arm under valgrind's memcheck on a private Xvfb: a few keys, then
// Escape. Memcheck must find no invalid read or write and no use of an
// uninitialised value outside Mesa and LLVM (tests/valgrind.supp).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/reliability/x_run.h"

namespace {

constexpr int memcheckErrors = 99;

bool onPath(const char* program) {
  return xrun::run({"sh", "-c", std::string("command -v ") + program + " >/dev/null"}, "");
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The arm's picture once `good` accepts it (up to two minutes); empty if never.
template <typename Accept>
std::vector<unsigned> untilImage(const std::string& display, Accept good) {
  for (int i = 0; i < 600; ++i) {
    std::vector<unsigned> p = xrun::windowImage(display, ARM_PATH);
    if (good(p)) return p;
    usleep(200 * 1000);
  }
  return {};
}

TEST(Memcheck, ArmTurnedAndEndedHasNoMemoryErrors) {
  if (!onPath("valgrind") || !onPath("Xvfb") || !onPath("xdotool")) {
    GTEST_SKIP() << "valgrind, Xvfb or xdotool missing";
  }
  xrun::Server server;
  ASSERT_EQ(xrun::startXvfb(&server), "");
  const std::string log = std::string(LOG_DIR) + "/memcheck-arm.log";
  unlink(log.c_str());
  xrun::Child vg = xrun::spawn(
      "valgrind",
      {"valgrind", "--tool=memcheck", "--error-exitcode=" + std::to_string(memcheckErrors),
       "--leak-check=no", "--suppressions=" + std::string(SUPPRESSIONS), "--log-file=" + log,
       ARM_PATH},
      server.display);
  ASSERT_GT(vg.pid, 0);
  // The title is the program's path, as valgrind passes it.
  bool shown = xrun::waitForWindow(server.display, ARM_PATH, 240000);
  if (!shown) {
    xrun::kill(vg.pid);
    xrun::kill(server.pid);
    FAIL() << "the arm's window did not appear under valgrind\n" << fileText(log);
  }
  // The keys turn three joints; the picture must change before Escape, so
  // that their handlers and the frames they ask for ran under memcheck.
  std::vector<unsigned> first = untilImage(server.display, [](const std::vector<unsigned>& p) {
    return std::any_of(p.begin(), p.end(), [](unsigned v) { return v != 0; });
  });
  EXPECT_FALSE(first.empty()) << "no first frame";
  EXPECT_TRUE(xrun::run({"xdotool", "key", "--delay", "200", "Left", "Up", "z", "Z", "space"},
                        server.display));
  std::vector<unsigned> turned = untilImage(
      server.display, [&](const std::vector<unsigned>& p) { return !p.empty() && p != first; });
  EXPECT_FALSE(turned.empty()) << "the keys changed nothing";
  EXPECT_TRUE(xrun::run({"xdotool", "key", "Escape"}, server.display));
  int status = 0;
  bool ended = xrun::waitExit(vg.pid, 240000, &status);
  if (!ended) xrun::kill(vg.pid);
  xrun::kill(server.pid);
  xrun::readAll(vg.stderrFd);

  ASSERT_TRUE(ended) << "the arm did not end after Escape\n" << fileText(log);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status << "\n" << fileText(log);
  EXPECT_NE(WEXITSTATUS(status), memcheckErrors) << fileText(log);
  EXPECT_EQ(WEXITSTATUS(status), 0) << fileText(log);
  EXPECT_NE(fileText(log).find("ERROR SUMMARY: 0 errors"), std::string::npos) << fileText(log);
}

}  // namespace
