// The real arm program on a private Xvfb display, driven by real key presses
// (xdotool) and read back with XGetImage: bare, and under a window manager
// (openbox) as on a desktop.
// GoogleTest and the stand-in come before Xlib, whose macros (None, Bool,
// Status) would clash with them.
#include <gtest/gtest.h>

#include "platform/winsys/winsys.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "tests/support/x_session.h"

namespace {

const std::string armPath = ARM_PATH;

int ignoreXError(Display*, XErrorEvent*) { return 0; }

class ArmOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xsession::onPath("Xvfb") || !xsession::onPath("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool missing";
    if (withManager() && !xsession::onPath("openbox")) GTEST_SKIP() << "openbox missing";
    std::string why = xvfb_.start();
    ASSERT_EQ(why, "");
    if (withManager()) {
      ASSERT_EQ(manager_.start(xvfb_.display()), "");
    }
    XSetErrorHandler(ignoreXError);
    dpy_ = XOpenDisplay(xvfb_.display().c_str());
    ASSERT_NE(dpy_, nullptr) << "cannot open " << xvfb_.display();
    arm_ = xsession::spawn(armPath, {armPath}, xvfb_.display()).pid;
    ASSERT_GT(arm_, 0);
    win_ = xsession::waitForWindow(dpy_, armPath, 15000);
    ASSERT_NE(win_, 0u) << "no window titled " << armPath;
    first_ = waitFor([](const xsession::Image& im) { return !im.blank(); });
    ASSERT_FALSE(first_.blank()) << "the arm was never drawn";
    // The first paint is the only one until a key arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    first_ = xsession::capture(dpy_, win_);
    XSetInputFocus(dpy_, win_, RevertToPointerRoot, CurrentTime);
    XSync(dpy_, False);
  }

  void TearDown() override {
    xsession::stop(arm_);
    if (dpy_) XCloseDisplay(dpy_);
    manager_.stop();
  }

  virtual bool withManager() const { return false; }
  void expectReprojectedTo600By300();

  // Polls the window until the picture passes the test or 5 s go by; returns
  // the last picture.
  xsession::Image waitFor(const std::function<bool(const xsession::Image&)>& test) {
    xsession::Image im;
    waitUntil([&] {
      im = xsession::capture(dpy_, win_);
      return im.width > 0 && test(im);
    });
    return im;
  }

  void press(const std::string& key) { xdotool({"key", "--clearmodifiers", key}); }

  void xdotool(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string line;
    for (const std::string& a : argv) line += a + " ";
    ASSERT_TRUE(xsession::run(argv, xvfb_.display(), 5000)) << line;
  }

  // Waits up to 5 s for the condition; whether it came.
  bool waitUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return done();
  }

  // The program's wait status once it has ended, within timeoutMs.
  void expectExitZero(int timeoutMs, const char* what) {
    int status = -1;
    ASSERT_TRUE(xsession::waitExit(arm_, timeoutMs, &status)) << what << ": still running";
    arm_ = -1;
    EXPECT_TRUE(WIFEXITED(status)) << what << ": status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << what;
  }

  xsession::Xvfb xvfb_;
  xsession::Openbox manager_;
  Display* dpy_ = nullptr;
  pid_t arm_ = -1;
  Window win_ = 0;
  xsession::Image first_;
};

// Under a window manager: the arm's window is put into the manager's frame,
// and the manager moves, minimises, restores, resizes and closes it.
class ArmUnderOpenbox : public ArmOnXvfb {
  bool withManager() const override { return true; }
};

// The client area is 400 by 400 where the stand-in's frame metrics put it
// for an outer corner at (100, 100), and the first picture shows the arm.
void expectAtTheAskedPlace(Display* dpy, Window win, const xsession::Image& first) {
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy, win, &a));
  EXPECT_EQ(a.width, 400);
  EXPECT_EQ(a.height, 400);
  // The outer corner goes to (100, 100); the client area lies inside the
  // frame that the stand-in's metrics describe.
  xsession::Point at = xsession::clientOrigin(dpy, win);
  EXPECT_EQ(at.x, 100 + GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(at.y, 100 + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER) +
                   GetSystemMetrics(SM_CYFRAME));
  EXPECT_EQ(first.width, 400);
  EXPECT_NE(first.at(200, 200), 0u) << "the arm crosses the middle";
  EXPECT_EQ(first.at(200, 100), 0u) << "black above it";
}

TEST_F(ArmOnXvfb, WindowIs400By400AtTheAskedPlace) { expectAtTheAskedPlace(dpy_, win_, first_); }

// Under a manager the same, with the manager's frame around the client area.
TEST_F(ArmUnderOpenbox, WindowIs400By400AtTheAskedPlaceInTheManagersFrame) {
  expectAtTheAskedPlace(dpy_, win_, first_);
  Window frame = xsession::frameOf(dpy_, win_);
  ASSERT_NE(frame, 0u) << "no frame around the window";
  XWindowAttributes f;
  ASSERT_TRUE(XGetWindowAttributes(dpy_, frame, &f));
  auto [x, y] = xsession::clientOrigin(dpy_, win_);
  EXPECT_LT(f.x, x) << "the frame begins left of the client area";
  EXPECT_LT(f.y, y) << "the frame's title bar is above the client area";
  EXPECT_GE(f.x + f.width, x + 400);
  EXPECT_GE(f.y + f.height, y + 400);
}

// The largest difference of one colour channel; -1 when the sizes differ.
int largestDifference(const xsession::Image& a, const xsession::Image& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int most = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i)
    for (int shift : {0, 8, 16}) {
      int d = static_cast<int>((a.rgb[i] >> shift) & 0xFF) -
              static_cast<int>((b.rgb[i] >> shift) & 0xFF);
      most = std::max(most, d < 0 ? -d : d);
    }
  return most;
}

// Whether the picture is a replay of `of`: the same size, each channel within
// one step (the first paint draws while it records the box, which Mesa
// rounds a little differently from a replay).
bool replayOf(const xsession::Image& im, const xsession::Image& of) {
  int d = largestDifference(im, of);
  return d >= 0 && d <= 1;
}

TEST_F(ArmOnXvfb, KeysTurnTheArmAndOppositeKeysRestoreIt) {
  // The first paint draws while it records the box, which Mesa rounds a
  // little differently from a replay: one round trip gives the replayed
  // picture that later round trips must restore exactly.
  press("Left");
  xsession::Image turned = waitFor([&](const xsession::Image& im) { return !(im == first_); });
  EXPECT_FALSE(turned == first_) << "Left changed nothing";
  press("Right");
  xsession::Image base =
      waitFor([&](const xsession::Image& im) { return replayOf(im, first_); });
  ASSERT_GE(largestDifference(base, first_), 0);
  ASSERT_LE(largestDifference(base, first_), 1) << "Right after Left is not the first picture";

  const char* pairs[][2] = {{"Left", "Right"}, {"Up", "Down"}, {"z", "x"}};
  for (auto& pair : pairs) {
    press(pair[0]);
    xsession::Image changed = waitFor([&](const xsession::Image& im) { return !(im == base); });
    EXPECT_FALSE(changed == base) << pair[0] << " changed nothing";
    press(pair[1]);
    xsession::Image back = waitFor([&](const xsession::Image& im) { return im == base; });
    EXPECT_TRUE(back == base) << pair[1] << " after " << pair[0]
                              << " did not restore the picture: channels differ by up to "
                              << largestDifference(back, base);
  }
}

TEST_F(ArmOnXvfb, EscapeEndsAtOnceWithStatusZero) {
  press("Escape");
  expectExitZero(3000, "Escape");
}

TEST_F(ArmOnXvfb, CloseButtonEndsWithStatusZero) {
  xsession::sendClose(dpy_, win_);
  expectExitZero(3000, "close button");
}

// A 600 by 300 client area: aspect 2, so the front face spans x from 248 to
// 457 and rows 140 to 160.
void ArmOnXvfb::expectReprojectedTo600By300() {
  struct Point {
    int x, y;
    bool lit;
  };
  const Point points[] = {{300, 150, true}, {452, 150, true}, {252, 150, true},
                          {300, 142, true}, {300, 158, true}, {243, 150, false},
                          {300, 136, false}, {300, 164, false}, {470, 150, false},
                          {200, 200, false}};
  auto reprojected = [&](const xsession::Image& im) {
    if (im.width != 600 || im.height != 300) return false;
    for (Point p : points)
      if ((im.at(p.x, p.y) != 0) != p.lit) return false;
    return true;
  };
  xsession::Image im = waitFor(reprojected);
  ASSERT_EQ(im.width, 600);
  ASSERT_EQ(im.height, 300);
  for (Point p : points)
    EXPECT_EQ(im.at(p.x, p.y) != 0, p.lit) << "at " << p.x << "," << p.y;
}

TEST_F(ArmOnXvfb, ServerResizeReprojects) {
  XResizeWindow(dpy_, win_, 600, 300);
  XSync(dpy_, False);
  expectReprojectedTo600By300();
}

TEST_F(ArmUnderOpenbox, ManagerResizeReprojects) {
  xdotool({"windowsize", std::to_string(win_), "600", "300"});
  expectReprojectedTo600By300();
}

// A move keeps the picture, and the arm still turns at its new place.
TEST_F(ArmUnderOpenbox, ManagerMoveKeepsThePictureAndTheKeys) {
  const xsession::Point start = xsession::clientOrigin(dpy_, win_);
  xdotool({"windowmove", std::to_string(win_), "300", "200"});
  xsession::Point at = start;
  EXPECT_TRUE(waitUntil([&] {
    at = xsession::clientOrigin(dpy_, win_);
    return !(at == start);
  })) << "not moved";
  EXPECT_EQ(at.x, 300);
  EXPECT_EQ(at.y, 200);
  // A repaint may come with the move: a replay, within one step of a
  // channel of the first paint.
  auto same = [&](const xsession::Image& im) { return replayOf(im, first_); };
  xsession::Image moved = waitFor(same);
  EXPECT_TRUE(same(moved)) << "the picture changed with the move";
  press("Left");
  xsession::Image turned = waitFor([&](const xsession::Image& im) { return !same(im); });
  EXPECT_FALSE(same(turned)) << "Left changed nothing after the move";
}

// Minimised, the window reports 0 by 0; restored, its real size again, so
// the picture comes back the same and the keys turn the arm as before. Twice:
// restored by mapping it (ICCCM) and by activating it (EWMH, as a task bar).
TEST_F(ArmUnderOpenbox, MinimiseAndRestoreGiveTheSamePicture) {
  for (const char* restore : {"map", "activate"}) {
    xdotool({"windowminimize", std::to_string(win_)});
    ASSERT_TRUE(waitUntil([&] { return !xsession::viewable(dpy_, win_); }))
        << "case " << restore << ": not minimised";
    if (std::string(restore) == "map") {
      XMapWindow(dpy_, win_);
      XSync(dpy_, False);
    } else {
      xdotool({"windowactivate", std::to_string(win_)});
    }
    ASSERT_TRUE(waitUntil([&] { return xsession::viewable(dpy_, win_); }))
        << "case " << restore << ": not restored";
    // The restore paints again: a replay, which may differ from the first
    // paint (which recorded the box) by one step of a channel.
    xsession::Image back = waitFor([&](const xsession::Image& im) { return replayOf(im, first_); });
    EXPECT_TRUE(replayOf(back, first_))
        << "case " << restore << ": the picture differs by " << largestDifference(back, first_);
    XSetInputFocus(dpy_, win_, RevertToPointerRoot, CurrentTime);
    XSync(dpy_, False);
    press("Up");
    xsession::Image bent = waitFor([&](const xsession::Image& im) { return !(im == back); });
    EXPECT_FALSE(bent == back) << "case " << restore << ": Up changed nothing";
    press("Down");
    xsession::Image straight = waitFor([&](const xsession::Image& im) { return im == back; });
    EXPECT_EQ(largestDifference(straight, back), 0)
        << "case " << restore << ": Down after Up did not restore the picture";
  }
}

// The manager's close (its Alt+F4) asks the window to close: the loop ends
// and the program returns 0.
TEST_F(ArmUnderOpenbox, ManagersCloseEndsWithStatusZero) {
  xdotool({"windowactivate", std::to_string(win_)});
  ASSERT_TRUE(waitUntil([&] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy_, &focus, &revert);
    return focus == win_;
  })) << "the window never had the keyboard";
  press("alt+F4");
  expectExitZero(5000, "Alt+F4");
}

}  // namespace
