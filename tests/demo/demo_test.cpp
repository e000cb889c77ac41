// The arm demonstration's real main on the headless backend with real
// rendering: the picture, the keys, resizes and the display list.
#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/demo.h"
#include "frame/app.h"
#include "platform/winsys/winsys_testing.h"
#include "tests/frame/headless_script.h"
#include "tests/support/fresh_process.h"

// The program's own main, under another name so the tests can run it.
#define main armMain
#include "demo/main.cpp"
#undef main

namespace {

std::uint32_t rgb(const wstest::Pixels& p, int x, int y) { return p.at(x, y) & 0xFFFFFF; }
int red(std::uint32_t c) { return (c >> 16) & 0xFF; }
int green(std::uint32_t c) { return (c >> 8) & 0xFF; }
int blue(std::uint32_t c) { return c & 0xFF; }

std::vector<std::uint32_t> picture(const wstest::Pixels& p) {
  std::vector<std::uint32_t> v;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) v.push_back(rgb(p, x, y));
  return v;
}

std::vector<std::uint32_t> shown() { return picture(wstest::windowPixels(tkGetWindow())); }

// The largest difference of one colour channel between two pictures; -1
// when their sizes differ.
int largestDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
  if (a.size() != b.size()) return -1;
  int most = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift : {0, 8, 16}) {
      int d = static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF);
      most = std::max(most, d < 0 ? -d : d);
    }
  return most;
}

// Asks for a paint without changing anything.
void repaint() { InvalidateRect(tkGetWindow(), nullptr, FALSE); }

int runArm(const char* path = "arm") {
  char* argv[] = {const_cast<char*>(path), nullptr};
  return armMain(1, argv);
}

// main is written to run once in a process: its angles start at 0, its
// bindings are appended to the frame's table and the box's display list is
// cached for the first context. So every test that runs it starts with
// ARM_IN_FRESH_PROCESS().
class Demo : public ::testing::Test {
 protected:
  void SetUp() override {
    wstest::useHeadless();
    wstest::reset();
  }
};

// The arm at rest lies along x from -1 to 3 at z = -5; only its front face
// (z = -4.5) shows: from x = 130 to past the right edge, rows 186 to 213.
TEST_F(Demo, FirstPictureShowsTheLitArmAlongX) {
  ARM_IN_FRESH_PROCESS();
  wstest::Pixels p;
  HeadlessScript script({[&] { p = wstest::windowPixels(tkGetWindow()); }});
  EXPECT_EQ(runArm(), 0);
  ASSERT_EQ(p.width, 400);
  ASSERT_EQ(p.height, 400);

  struct Point {
    int x, y;
  };
  const Point inside[] = {{134, 200}, {200, 200}, {300, 200}, {398, 200},
                          {200, 189}, {200, 211}, {250, 188}, {350, 212}};
  const Point outside[] = {{126, 200}, {200, 184}, {200, 216}, {100, 200}, {0, 0},
                           {399, 399}, {300, 150}, {300, 250}, {200, 100}};
  for (Point q : inside)
    EXPECT_NE(rgb(p, q.x, q.y), 0u) << "inside at " << q.x << "," << q.y;
  for (Point q : outside)
    EXPECT_EQ(rgb(p, q.x, q.y), 0u) << "outside at " << q.x << "," << q.y;

  // Lit with the default material: not the glColor3f colour, a purple tint
  // from the light's ambient part, and darker farther from the positional
  // light near the eye.
  std::uint32_t near = rgb(p, 200, 200), far = rgb(p, 390, 200);
  EXPECT_NE(near, 0xFF80FFu);
  EXPECT_GT(green(near), 180);
  EXPECT_LT(green(near), 235);
  EXPECT_NEAR(red(near) - green(near), 5, 2);
  EXPECT_EQ(red(near), blue(near));
  EXPECT_GT(green(near) - green(far), 8) << "flat shading: the light is not positional";
}

TEST_F(Demo, MainBindsTheSixKeysAfterEscape) {
  ARM_IN_FRESH_PROCESS();
  int count = -1;
  std::vector<AppKeyBinding> table;
  HeadlessScript script({[&] {
    count = appKeyCount;
    table.assign(appKeyBindings, appKeyBindings + appKeyCount);
  }});
  EXPECT_EQ(runArm(), 0);
  const AppKeyBinding expected[] = {
      {tkKeyEscape, appExitNow},           {tkKeyArrowLeft, demoDecreaseShoulder},
      {tkKeyArrowRight, demoIncreaseShoulder}, {tkKeyArrowUp, demoIncreaseElbow},
      {tkKeyArrowDown, demoDecreaseElbow}, {'z', demoIncreaseBase},
      {'x', demoDecreaseBase}};
  ASSERT_EQ(count, 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(table[i].key, expected[i].key) << "entry " << i;
    EXPECT_EQ(table[i].handler, expected[i].handler) << "entry " << i;
  }
}

// One input action: tap a virtual key n times, hold or release one, or type
// a character without a key.
struct Action {
  enum Kind { Tap, Down, Up, Char } kind;
  unsigned code;
  int times = 1;
};

struct KeyCase {
  const char* name;
  std::vector<Action> actions;
  int base, shoulder, elbow;
  bool repaint;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

const KeyCase keyCases[] = {
    {"left_from_0", {{Action::Tap, VK_LEFT}}, 0, -5, 0, true},
    {"right", {{Action::Tap, VK_RIGHT}}, 0, 5, 0, true},
    {"up", {{Action::Tap, VK_UP}}, 0, 0, 5, true},
    {"down", {{Action::Tap, VK_DOWN}}, 0, 0, -5, true},
    {"z", {{Action::Tap, 'Z'}}, 5, 0, 0, true},
    {"x", {{Action::Tap, 'X'}}, -5, 0, 0, true},
    {"72_lefts_return_to_0", {{Action::Tap, VK_LEFT, 72}}, 0, 0, 0, true},
    {"71_lefts_give_minus_355", {{Action::Tap, VK_LEFT, 71}}, 0, -355, 0, true},
    {"355_plus_5_gives_0", {{Action::Tap, 'Z', 72}}, 0, 0, 0, true},
    {"71_downs_give_minus_355", {{Action::Tap, VK_DOWN, 71}}, 0, 0, -355, true},
    {"right_after_left", {{Action::Tap, VK_LEFT}, {Action::Tap, VK_RIGHT}}, 0, 0, 0, true},
    {"shift_left",
     {{Action::Down, VK_SHIFT}, {Action::Tap, VK_LEFT}, {Action::Up, VK_SHIFT}},
     0, -5, 0, true},
    {"control_up",
     {{Action::Down, VK_CONTROL}, {Action::Tap, VK_UP}, {Action::Up, VK_CONTROL}},
     0, 0, 5, true},
    {"shift_z_is_Z",
     {{Action::Down, VK_SHIFT}, {Action::Tap, 'Z'}, {Action::Tap, 'X'}, {Action::Up, VK_SHIFT}},
     0, 0, 0, false},
    {"caps_lock_x_is_X", {{Action::Tap, VK_CAPITAL}, {Action::Tap, 'X'}, {Action::Tap, 'Z'}},
     0, 0, 0, false},
    {"typed_Z_and_X", {{Action::Char, 'Z'}, {Action::Char, 'X'}}, 0, 0, 0, false},
    {"unbound_keys", {{Action::Tap, VK_SPACE}, {Action::Tap, VK_RETURN}, {Action::Tap, 'A'}},
     0, 0, 0, false},
};

class DemoKeys : public Demo, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DemoKeys, TurnTheirJoint) {
  ARM_IN_FRESH_PROCESS();
  const KeyCase& c = GetParam();
  int framesBefore = -1, framesAfter = -1;
  bool pendingAfter = true;
  HeadlessScript script({
      [&] {
        HWND w = tkGetWindow();
        framesBefore = wstest::framesShown(w);
        for (const Action& a : c.actions) {
          for (int i = 0; i < a.times; ++i) {
            switch (a.kind) {
              case Action::Tap: wstest::tapKey(w, a.code); break;
              case Action::Down: wstest::keyDown(w, a.code); break;
              case Action::Up: wstest::keyUp(w, a.code); break;
              case Action::Char: wstest::typeChar(w, a.code); break;
            }
          }
        }
      },
      [&] {
        framesAfter = wstest::framesShown(tkGetWindow());
        pendingAfter = wstest::paintPending(tkGetWindow());
      },
  });
  EXPECT_EQ(runArm(), 0);
  EXPECT_EQ(demoBaseAngle, c.base) << "case " << c.name;
  EXPECT_EQ(demoShoulderAngle, c.shoulder) << "case " << c.name;
  EXPECT_EQ(demoElbowAngle, c.elbow) << "case " << c.name;
  EXPECT_FALSE(pendingAfter) << "case " << c.name;
  // Keys queued together are painted once.
  EXPECT_EQ(framesAfter - framesBefore, c.repaint ? 1 : 0) << "case " << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DemoKeys, ::testing::ValuesIn(keyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each joint turned by 90 degrees (18 presses): which way the arm then
// points on the screen tells the joint's axis, its sign, its pivot and the
// order of the rotations. Points lie at least 12 pixels inside or outside
// the boxes' outlines.
struct PoseCase {
  const char* name;
  std::vector<std::pair<unsigned, int>> taps;  // key, times
  std::vector<std::pair<int, int>> lit, dark;
};

void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

const PoseCase poseCases[] = {
    // About z at the shoulder pivot: the whole arm points up from x = 130.
    {"shoulder_up", {{VK_RIGHT, 18}}, {{130, 100}, {130, 60}},
     {{130, 300}, {200, 200}, {300, 200}}},
    // About y: the arm points away from the eye, seen end-on left of the centre.
    {"base_away", {{'Z', 18}}, {{150, 200}, {160, 200}}, {{50, 200}, {200, 200}, {300, 200}}},
    // About z at the elbow: the second box points up from x = 270.
    {"elbow_up", {{VK_UP, 18}}, {{200, 200}, {270, 100}}, {{270, 300}, {350, 200}, {130, 100}}},
    // The base turns the arm the shoulder has raised, so it stays upright.
    {"base_after_shoulder", {{'Z', 18}, {VK_RIGHT, 18}}, {{130, 100}, {130, 60}},
     {{200, 200}, {300, 200}, {150, 300}}},
};

class DemoPoses : public Demo, public ::testing::WithParamInterface<PoseCase> {};

TEST_P(DemoPoses, JointsTurnAboutTheirAxes) {
  ARM_IN_FRESH_PROCESS();
  const PoseCase& c = GetParam();
  wstest::Pixels p;
  HeadlessScript script({
      [&] {
        for (auto [key, times] : c.taps)
          for (int i = 0; i < times; ++i) wstest::tapKey(tkGetWindow(), key);
      },
      [&] { p = wstest::windowPixels(tkGetWindow()); },
  });
  EXPECT_EQ(runArm(), 0);
  ASSERT_EQ(p.width, 400) << "case " << c.name;
  for (auto [x, y] : c.lit)
    EXPECT_NE(rgb(p, x, y), 0u) << "case " << c.name << ": lit at " << x << "," << y;
  for (auto [x, y] : c.dark)
    EXPECT_EQ(rgb(p, x, y), 0u) << "case " << c.name << ": dark at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, DemoPoses, ::testing::ValuesIn(poseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Demo, OppositeKeysRestoreThePictureExactly) {
  ARM_IN_FRESH_PROCESS();
  const unsigned pairs[3][2] = {{VK_LEFT, VK_RIGHT}, {VK_UP, VK_DOWN}, {'Z', 'X'}};
  std::vector<std::uint32_t> before[3], turned[3], back[3];
  // The first paint draws while it records the box; Mesa rounds that path a
  // little differently from a replay, so compare replays only.
  std::vector<std::function<void()>> steps = {repaint};
  for (int i = 0; i < 3; ++i) {
    steps.push_back([&, i] {
      before[i] = shown();
      wstest::tapKey(tkGetWindow(), pairs[i][0]);
    });
    steps.push_back([&, i] {
      turned[i] = shown();
      wstest::tapKey(tkGetWindow(), pairs[i][1]);
    });
    // Repaint once more so the next pair's first step has a fresh wait.
    steps.push_back([&, i] {
      back[i] = shown();
      if (i < 2) repaint();
    });
  }
  HeadlessScript script(steps);
  EXPECT_EQ(runArm(), 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(before[i].size(), 400u * 400u) << "pair " << i;
    EXPECT_NE(turned[i], before[i]) << "pair " << i << ": the first key changed nothing";
    EXPECT_EQ(back[i], before[i]) << "pair " << i << ": the second key did not restore it";
  }
}

TEST_F(Demo, ResizeToHeightZeroAndBack) {
  ARM_IN_FRESH_PROCESS();
  struct Size {
    int width, height;
  };
  const Size empties[] = {{400, 0}, {0, 0}};
  std::vector<std::uint32_t> first, again[2];
  GLint viewport[2][4] = {};
  std::vector<std::function<void()>> steps = {repaint};  // a replayed picture to compare with
  steps.push_back([&] {
    first = shown();
    wstest::resize(tkGetWindow(), empties[0].width, empties[0].height);
  });
  for (int i = 0; i < 2; ++i) {
    steps.push_back([&, i] {
      glGetIntegerv(GL_VIEWPORT, viewport[i]);
      wstest::resize(tkGetWindow(), 400, 400);
    });
    steps.push_back([&, i] {
      again[i] = shown();
      if (i == 0) wstest::resize(tkGetWindow(), empties[1].width, empties[1].height);
    });
  }
  HeadlessScript script(steps);
  EXPECT_EQ(runArm(), 0);
  EXPECT_EQ(script.stepsRun(), steps.size());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(std::vector<GLint>(viewport[i], viewport[i] + 4),
              (std::vector<GLint>{0, 0, empties[i].width, empties[i].height}))
        << "size " << empties[i].width << "x" << empties[i].height;
    EXPECT_EQ(again[i], first) << "after " << empties[i].width << "x" << empties[i].height;
  }
}

// Counts display lists with names up to 1000.
int displayLists() {
  int n = 0;
  for (GLuint i = 1; i <= 1000; ++i) n += glIsList(i) ? 1 : 0;
  return n;
}

TEST_F(Demo, OnlyTheFirstPaintRecordsAList) {
  ARM_IN_FRESH_PROCESS();
  int listsAfterFirst = -1, listsAtEnd = -1, frames = 0;
  std::vector<std::uint32_t> first, second, third;
  HeadlessScript script({
      [&] {
        listsAfterFirst = displayLists();
        first = shown();
        repaint();
      },
      [&] {
        second = shown();
        repaint();
      },
      [&] {
        third = shown();
        wstest::tapKey(tkGetWindow(), VK_UP);
      },
      [&] { wstest::tapKey(tkGetWindow(), 'Z'); },
      [&] {
        listsAtEnd = displayLists();
        frames = wstest::framesShown(tkGetWindow());
      },
  });
  EXPECT_EQ(runArm(), 0);
  EXPECT_EQ(listsAfterFirst, 1);
  EXPECT_EQ(listsAtEnd, 1);
  EXPECT_GE(frames, 5);
  EXPECT_EQ(third, second) << "two replays without a key differ";
  // Drawing while recording and replaying differ in Mesa's rounding only.
  EXPECT_LE(largestDifference(first, second), 1) << "the recorded paint and its replay differ";
}

TEST_F(Demo, WindowPlacedAndTitledFromTheProgramPath) {
  ARM_IN_FRESH_PROCESS();
  std::string title;
  int width = 0, height = 0;
  RECT outer = {};
  HeadlessScript script({[&] {
    title = wstest::windowTitle(tkGetWindow());
    GetWindowRect(tkGetWindow(), &outer);
    RECT r = {};
    GetClientRect(tkGetWindow(), &r);
    width = r.right;
    height = r.bottom;
  }});
  EXPECT_EQ(runArm("build/main/demo/arm"), 0);
  EXPECT_EQ(title, "build/main/demo/arm");
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 100);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);
}

TEST_F(Demo, NoProgramPathGivesAnEmptyTitle) {
  ARM_IN_FRESH_PROCESS();
  std::string title = "unset";
  HeadlessScript script({[&] { title = wstest::windowTitle(tkGetWindow()); }});
  char* argv[] = {nullptr};
  EXPECT_EQ(armMain(0, argv), 0);
  EXPECT_EQ(title, "");
}

// Flags asking for double buffering, so the frame tries once; then
// appExitNow: status 0 at once, without the run-time library's exit
// processing and without going on.
TEST_F(Demo, FailedOpeningEndsTheProcessAtOnce) {
  EXPECT_EXIT(
      {
        wstest::fail(wstest::Fail::RegisterClass, -1);
        std::atexit([] { std::fputs("exit processing ran\n", stderr); });
        HeadlessScript script({[] {
          std::fputs("the event loop ran\n", stderr);
          std::_Exit(4);
        }});
        runArm();
        std::fputs("main returned\n", stderr);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0),
      ::testing::Eq(std::string("Failed to register window class\n")));
}

// The light as demoInit gave it, and the projection demoResize makes for
// each size, read back from GL.
TEST_F(Demo, LightAndProjectionAsSet) {
  ARM_IN_FRESH_PROCESS();
  struct Size {
    int width, height;
  };
  // A height of 0 is passed on: the aspect ratio is infinite, or NaN for a
  // width of 0 too.
  const Size sizes[] = {{400, 400}, {300, 150}, {120, 360}, {400, 0}, {0, 0}};
  const int n = static_cast<int>(std::size(sizes));
  GLfloat light[4][4] = {};
  GLboolean lighting = GL_FALSE, light0 = GL_FALSE, depthTest = GL_FALSE;
  GLint depthFunc = 0;
  GLdouble projection[std::size(sizes)][16] = {}, modelview[std::size(sizes)][16] = {};
  // Each step reads what the last size gave, then resizes to the next.
  std::vector<std::function<void()>> steps;
  for (int i = 0; i < n; ++i) {
    steps.push_back([&, i] {
      if (i == 0) {
        const GLenum params[4] = {GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR, GL_POSITION};
        for (int k = 0; k < 4; ++k) glGetLightfv(GL_LIGHT0, params[k], light[k]);
        lighting = glIsEnabled(GL_LIGHTING);
        light0 = glIsEnabled(GL_LIGHT0);
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
      }
      glGetDoublev(GL_PROJECTION_MATRIX, projection[i]);
      glGetDoublev(GL_MODELVIEW_MATRIX, modelview[i]);
      if (i + 1 < n) wstest::resize(tkGetWindow(), sizes[i + 1].width, sizes[i + 1].height);
    });
  }
  HeadlessScript script(steps);
  EXPECT_EQ(runArm(), 0);
  ASSERT_EQ(script.stepsRun(), steps.size());

  // Single precision, as GL receives them; the position, given under the
  // identity, stays in eye space as it was given.
  const GLfloat expectedLight[4][4] = {{0.1f, 0.0f, 0.1f, 0.1f},
                                       {1.0f, 1.0f, 1.0f, 0.2f},
                                       {0.0f, 1.0f, 1.0f, 1.0f},
                                       {1.0f, 1.0f, 1.0f, 5.0f}};
  const char* const names[4] = {"ambient", "diffuse", "specular", "position"};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(light[i][j], expectedLight[i][j]) << names[i] << " " << j;
  EXPECT_TRUE(lighting);
  EXPECT_TRUE(light0);
  EXPECT_TRUE(depthTest);
  EXPECT_EQ(depthFunc, GL_LESS);

  // gluPerspective(65, width / height, 1, 20), column-major; the modelview
  // matrix moves the arm 5 back.
  const double f = 1.0 / std::tan(65.0 / 2.0 * M_PI / 180.0);
  for (int i = 0; i < n; ++i) {
    const double aspect = static_cast<double>(sizes[i].width) / sizes[i].height;
    // Near 1 and far 20: (far + near) / (near - far), 2 far near / (near - far).
    const double expected[16] = {f / aspect, 0, 0,           0,  //
                                 0,          f, 0,           0,  //
                                 0,          0, 21.0 / -19.0, -1,  //
                                 0,          0, 40.0 / -19.0, 0};
    const std::string size = std::to_string(sizes[i].width) + "x" + std::to_string(sizes[i].height);
    for (int k = 0; k < 16; ++k) {
      // GL multiplies the matrix in, so a NaN spreads down its column.
      if (std::isnan(expected[0]) && k < 4) {
        EXPECT_TRUE(std::isnan(projection[i][k])) << size << " projection " << k;
      } else {
        EXPECT_NEAR(projection[i][k], expected[k], 1e-6) << size << " projection " << k;
      }
      EXPECT_EQ(modelview[i][k], k == 14 ? -5.0 : (k % 5 == 0) ? 1.0 : 0.0)
          << size << " modelview " << k;
    }
  }
}

}  // namespace
