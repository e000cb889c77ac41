// The window lookup of the screenshot tool, which ./run uses to find the arm
// whatever its path holds: the exact title finds the arm's window, and
// nothing else that a pattern or a prefix would match does.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <X11/Xlib.h>

#include "tests/support/x_session.h"

namespace {

struct Found {
  // Stays -1 when the tool could not be started, outlived its wait or died by a signal, so such a
  // run counts neither as found (0) nor as not found (1).
  int status = -1;
  std::string out;
};

// arm_screenshot --find TITLE on the display: its exit status and output.
Found find(const std::string& display, const std::string& title) {
  Found r;
  xsession::Child tool = xsession::spawn(SCREENSHOT_PATH, {SCREENSHOT_PATH, "--find", title},
                                         display, xsession::Output::keepStdout);
  if (tool.pid < 0) return r;
  // Read before the wait, since a child blocked on a full pipe would never exit.
  r.out = xsession::readAll(tool.stdoutFd);
  int status = 0;
  if (!xsession::waitExit(tool.pid, 10000, &status)) {
    xsession::stop(tool.pid);
    return r;
  }
  if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
  return r;
}

struct Case {
  const char* name;
  const char* title;  // the arm's argv[0]
};

// The last literal is split after \xA9 because a hex escape takes in every hex digit that follows,
// and the e of "es" is one.
const Case cases[] = {
    {"spaces_brackets_plus_comma_colon", "p (1) c++, a:b/build/main/demo/arm"},
    {"pattern_characters", "[a-z]*.?^$|{2}\\/arm"},
    {"beyond_latin1", "Donn\xC3\xA9" "es \xE2\x98\x83/arm"},
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of raw
// pointers.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FindWindow : public ::testing::TestWithParam<Case> {};

TEST_P(FindWindow, ByTheExactTitleOnly) {
  if (!xsession::onPath("Xvfb")) GTEST_SKIP() << "Xvfb missing";
  xsession::Xvfb xvfb;
  ASSERT_EQ(xvfb.start(), "");
  const std::string title = GetParam().title;
  pid_t arm = xsession::spawn(ARM_PATH, {title}, xvfb.display(), xsession::Output::discard).pid;
  ASSERT_GT(arm, 0);

  Found exact;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // The window appears some time after the spawn, so status 1 at first only means not yet.
  do {
    exact = find(xvfb.display(), title);
    if (exact.status == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  ASSERT_EQ(exact.status, 0) << "the arm's window was not found";
  Display* dpy = XOpenDisplay(xvfb.display().c_str());
  ASSERT_NE(dpy, nullptr);
  const Window id = std::strtoul(exact.out.c_str(), nullptr, 10);
  EXPECT_TRUE(xsession::viewable(dpy, id)) << "not a viewable window: " << exact.out;
  XCloseDisplay(dpy);

  // Every title ends in lower-case "arm", so the upper-case copy always differs from it.
  std::string upper = title;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& other : {title.substr(0, title.size() - 1), title.substr(1), std::string(".*"),
                                   std::string("^") + title + "$", upper, title + " "}) {
    // One try each is enough, as the window is known to be up by now. Expecting exactly 1 keeps a
    // tool that failed to run (-1) from passing as a title not found.
    Found r = find(xvfb.display(), other);
    EXPECT_EQ(r.status, 1) << "found by " << other;
    EXPECT_EQ(r.out, "") << "found by " << other;
  }
  xsession::stop(arm);
}

INSTANTIATE_TEST_SUITE_P(Titles, FindWindow, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
