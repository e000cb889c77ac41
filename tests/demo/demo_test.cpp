// The arm demonstration's real main on the headless backend with real
// rendering: the picture, the keys, resizes and the display list.
#include <GL/gl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demo/demo.h"
#include "frame/app.h"
#include "platform/winsys/winsys_testing.h"
#include "tests/frame/headless_script.h"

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

TEST_F(Demo, OppositeKeysRestoreThePictureExactly) {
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
  std::string title;
  int width = 0, height = 0;
  HeadlessScript script({[&] {
    title = wstest::windowTitle(tkGetWindow());
    RECT r = {};
    GetClientRect(tkGetWindow(), &r);
    width = r.right;
    height = r.bottom;
  }});
  EXPECT_EQ(runArm("build/main/demo/arm"), 0);
  EXPECT_EQ(title, "build/main/demo/arm");
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);
}

TEST_F(Demo, NoProgramPathGivesAnEmptyTitle) {
  std::string title = "unset";
  HeadlessScript script({[&] { title = wstest::windowTitle(tkGetWindow()); }});
  char* argv[] = {nullptr};
  EXPECT_EQ(armMain(0, argv), 0);
  EXPECT_EQ(title, "");
}

}  // namespace
