// The torus, through the GL call recorder.
#include "shapes/shapes.h"
#include "tests/shapes/shape_test_util.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using shapetest::primitives;
using Vec = std::vector<double>;

class Torus : public ::testing::Test {
 protected:
  void SetUp() override { glrec::reset(); }
};

void expectNear(const Vec& got, const Vec& expected, double tolerance, const std::string& what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], tolerance) << what << " component " << i;
}

TEST_F(Torus, FirstQuadOfASmallGrid) {
  shapeDrawTorus(0.25, 1.0, 4, 4, GL_QUADS);
  auto prims = primitives();
  ASSERT_EQ(prims.size(), 16u);
  EXPECT_EQ(glrec::count("glEnd"), 16);
  const auto& q = prims[0];
  EXPECT_EQ(q.mode, GL_QUADS);
  EXPECT_EQ(q.order, (std::vector<std::string>{"n", "v", "n", "v", "n", "v", "n", "v"}));
  const Vec normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}};
  const Vec points[4] = {{1, 0, 0.25}, {0, -1, 0.25}, {0, -1.25, 0}, {1.25, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    expectNear(q.normals[k], normals[k], 1e-13, "normal " + std::to_string(k));
    expectNear(q.vertices[k], points[k], 1e-13, "point " + std::to_string(k));
  }
}

TEST_F(Torus, NoCellsDrawNothing) {
  struct Case {
    const char* name;
    int sides;
    int rings;
  } cases[] = {{"no sides", 0, 4}, {"no rings", 4, 0}, {"negative sides", -1, 4}, {"negative rings", 4, -3}};
  for (const Case& c : cases) {
    glrec::reset();
    shapeDrawTorus(0.25, 1.0, c.sides, c.rings, GL_QUADS);
    EXPECT_TRUE(glrec::calls().empty()) << "case " << c.name;
  }
}

// The closing ring and side are computed at 2 * PI with PI a little below
// pi: their corners miss those of ring 0 and side 0 by about 1.9e-13 of the
// radius instead of matching bit for bit.
TEST_F(Torus, ClosingAngleIsComputedNotWrapped) {
  shapeDrawTorus(0.5, 2.0, 1, 1, GL_QUADS);
  auto prims = primitives();
  ASSERT_EQ(prims.size(), 1u);
  // Emitted (0, 1), (1, 1), (1, 0), (0, 0): all near (b + a, 0, 0).
  for (int k = 0; k < 4; ++k) expectNear(prims[0].vertices[k], {2.5, 0, 0}, 1e-11, "corner");
  const Vec& closing = prims[0].vertices[1];  // ring 1, side 1
  const Vec& start = prims[0].vertices[3];    // ring 0, side 0
  EXPECT_EQ(start, (Vec{2.5, -0.0, 0}));
  EXPECT_NE(closing[1], 0.0);
  EXPECT_NEAR(closing[1], 2.5 * 1.87e-13, 0.1e-13);  // -sin(2 PI) * R
  EXPECT_NEAR(closing[2], 0.5 * -1.87e-13, 0.1e-13);
}

TEST_F(Torus, EntryPointsRecordOnceAndReplay) {
  struct Case {
    const char* name;
    void (*draw)();
    int type;
    int mode;
    size_t cells;
  } cases[] = {
      {"wire", [] { shapeTorusWire(0.3, 1.0); }, 3, GL_LINE_LOOP, 50},
      {"solid", [] { shapeTorusSolid(0.3, 1.0); }, 13, GL_QUADS, 120},
  };
  for (const Case& c : cases) {
    glrec::reset();
    c.draw();
    EXPECT_EQ(glrec::calls().front().name, "glGenLists") << "case " << c.name;
    EXPECT_EQ(glrec::calls()[1].name, "glNewList") << "case " << c.name;
    EXPECT_EQ(glrec::calls().back().name, "glEndList") << "case " << c.name;
    auto prims = primitives();
    EXPECT_EQ(prims.size(), c.cells) << "case " << c.name;
    for (const auto& p : prims) {
      EXPECT_EQ(p.mode, c.mode) << "case " << c.name;
      EXPECT_EQ(p.vertices.size(), 4u) << "case " << c.name;
    }
    ASSERT_NE(shapeCacheBuckets[c.type], nullptr) << "case " << c.name;
    const double* key = shapeCacheBuckets[c.type]->params;
    EXPECT_EQ(key[0], 0.3) << "case " << c.name;
    EXPECT_EQ(key[1], 1.0) << "case " << c.name;

    glrec::reset();
    c.draw();
    EXPECT_EQ(glrec::names(), std::vector<std::string>{"glCallList"}) << "case " << c.name;
  }
}

// Every solid cell is counter-clockwise seen from outside: its turning
// direction agrees with its normals.
TEST_F(Torus, CellsFaceOutward) {
  shapeTorusSolid(0.3, 1.0);
  for (const auto& p : primitives()) {
    const auto& v = p.vertices;
    double e1[3], e2[3], n[3];
    vecsub(v[1].data(), v[0].data(), e1);
    vecsub(v[2].data(), v[0].data(), e2);
    veccross(e1, e2, n);
    EXPECT_GT(vecdot(n, p.normals[0].data()), 0);
  }
}

}  // namespace
