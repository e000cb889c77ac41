// The real arm program on a private Xvfb display, driven by real key presses
// (xdotool) and read back with XGetImage.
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
    std::string why = xvfb_.start();
    ASSERT_EQ(why, "");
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
  }

  // Polls the window until the picture passes the test or 5 s go by; returns
  // the last picture.
  xsession::Image waitFor(const std::function<bool(const xsession::Image&)>& test) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    xsession::Image im;
    do {
      im = xsession::capture(dpy_, win_);
      if (im.width > 0 && test(im)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return im;
  }

  void press(const std::string& key) {
    ASSERT_TRUE(xsession::run({"xdotool", "key", "--clearmodifiers", key}, xvfb_.display(), 5000))
        << "xdotool key " << key;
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
  Display* dpy_ = nullptr;
  pid_t arm_ = -1;
  Window win_ = 0;
  xsession::Image first_;
};

TEST_F(ArmOnXvfb, WindowIs400By400AtTheAskedPlace) {
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy_, win_, &a));
  EXPECT_EQ(a.width, 400);
  EXPECT_EQ(a.height, 400);
  // The outer corner goes to (100, 100); the client area lies inside the
  // frame that the stand-in's metrics describe.
  int x = -1, y = -1;
  Window child;
  XTranslateCoordinates(dpy_, win_, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
  EXPECT_EQ(x, 100 + GetSystemMetrics(SM_CXFRAME));
  EXPECT_EQ(y, 100 + GetSystemMetrics(SM_CYCAPTION) - GetSystemMetrics(SM_CYBORDER) +
                   GetSystemMetrics(SM_CYFRAME));
  EXPECT_EQ(first_.width, 400);
  EXPECT_NE(first_.at(200, 200), 0u) << "the arm crosses the middle";
  EXPECT_EQ(first_.at(200, 100), 0u) << "black above it";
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

TEST_F(ArmOnXvfb, KeysTurnTheArmAndOppositeKeysRestoreIt) {
  // The first paint draws while it records the box, which Mesa rounds a
  // little differently from a replay: one round trip gives the replayed
  // picture that later round trips must restore exactly.
  press("Left");
  xsession::Image turned = waitFor([&](const xsession::Image& im) { return !(im == first_); });
  EXPECT_FALSE(turned == first_) << "Left changed nothing";
  press("Right");
  xsession::Image base =
      waitFor([&](const xsession::Image& im) { return largestDifference(im, first_) == 1 || im == first_; });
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
  Atom protocols = XInternAtom(dpy_, "WM_PROTOCOLS", False);
  Atom deleteWindow = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = win_;
  e.xclient.message_type = protocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(deleteWindow);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy_, win_, False, NoEventMask, &e);
  XSync(dpy_, False);
  expectExitZero(3000, "close button");
}

// A 600 by 300 client area: aspect 2, so the front face spans x from 248 to
// 457 and rows 140 to 160.
TEST_F(ArmOnXvfb, WindowManagerResizeReprojects) {
  XResizeWindow(dpy_, win_, 600, 300);
  XSync(dpy_, False);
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

}  // namespace
