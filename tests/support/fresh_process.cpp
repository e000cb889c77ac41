#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace armtest {
namespace {

// The new process finds its test's name here, and the pipe on which it
// reports that the body was reached (a filter that matched nothing would
// otherwise pass as an empty, successful run).
constexpr const char* kTestVar = "ARM_FRESH_TEST";
constexpr const char* kFdVar = "ARM_FRESH_FD";

std::string currentTestName() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "." + info->name();
}

std::string describe(int status) {
  if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
  return "ended with wait status " + std::to_string(status);
}

// Whether this process runs the current test alone and once (as ctest runs
// each test): then no other test ran before it, and the process is in the
// state a new one would be in.
bool onlyTestOfThisProcess() {
  return ::testing::UnitTest::GetInstance()->test_to_run_count() == 1 &&
         GTEST_FLAG_GET(repeat) == 1;
}

}  // namespace

bool runInFreshProcess() {
  const std::string name = currentTestName();
  const char* mine = std::getenv(kTestVar);
  if (mine != nullptr && name == mine) {
    if (const char* fd = std::getenv(kFdVar)) {
      int out = std::atoi(fd);
      ssize_t n = write(out, "R", 1);
      (void)n;
      close(out);
    }
    return false;
  }
  if (onlyTestOfThisProcess()) return false;

  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  if (len <= 0) {
    ADD_FAILURE() << "cannot find this program to run " << name << " in its own process";
    return true;
  }
  self[len] = '\0';

  int ran[2];
  if (pipe(ran) != 0) {
    ADD_FAILURE() << "no pipe for " << name << ": errno " << errno;
    return true;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const std::string filter = "--gtest_filter=" + name;
  pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "cannot fork for " << name << ": errno " << errno;
    close(ran[0]);
    close(ran[1]);
    return true;
  }
  if (pid == 0) {
    // A child left behind by a killed parent would run on unwatched.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(ran[0]);
    setenv(kTestVar, name.c_str(), 1);
    setenv(kFdVar, std::to_string(ran[1]).c_str(), 1);
    // The parent's run settings are not the child's: it runs its one test once.
    unsetenv("GTEST_OUTPUT");
    unsetenv("GTEST_SHUFFLE");
    unsetenv("GTEST_REPEAT");
    execl(self, self, filter.c_str(), "--gtest_brief=1", static_cast<char*>(nullptr));
    std::fprintf(stderr, "cannot run %s: errno %d\n", self, errno);
    _exit(127);
  }
  close(ran[1]);
  char mark = 0;
  ssize_t got;
  do {
    got = read(ran[0], &mark, 1);
  } while (got < 0 && errno == EINTR);
  close(ran[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got != 1) {
    ADD_FAILURE() << name << " did not start in its own process; that process "
                  << describe(status);
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << name << " failed in its own process (its failures are above); it "
                  << describe(status);
  }
  return true;
}

}  // namespace armtest
