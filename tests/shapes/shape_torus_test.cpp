// The torus, through the GL call recorder. Each test draws its tori with
// radii of its own: the cache keeps every recorded torus for the process.
#include "shapes/shapes.h"
#include "tests/shapes/shape_test_util.h"
#include "tests/support/fresh_process.h"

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

constexpr double PI = 3.1415926535897;

struct Corner {
  Vec point;
  Vec normal;
};

// Corner (i, j) of the grid, from the torus formulas.
Corner gridCorner(double a, double b, int i, int j, int sides, int rings) {
  const double theta = (2.0 * i) * PI / rings;
  const double phi = (2.0 * j) * PI / sides;
  const double r = b + a * std::cos(phi);
  return {{std::cos(theta) * r, -std::sin(theta) * r, a * std::sin(phi)},
          {std::cos(theta) * std::cos(phi), -std::sin(theta) * std::cos(phi), std::sin(phi)}};
}

// The logged primitives must be the cells ring by ring, side by side, each
// emitted (i, j + 1), (i + 1, j + 1), (i + 1, j), (i, j), bit for bit; through
// the placement when one is given.
void expectCells(double a, double b, int sides, int rings, int mode,
                 const shapetest::Placement* placement, const std::string& where) {
  auto prims = primitives();
  ASSERT_EQ(prims.size(), size_t(sides * rings)) << where;
  size_t k = 0;
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < sides; ++j, ++k) {
      const std::string cell = where + " cell (" + std::to_string(i) + ", " + std::to_string(j) + ")";
      const auto& p = prims[k];
      EXPECT_EQ(p.mode, mode) << cell;
      ASSERT_EQ(p.order, (std::vector<std::string>{"n", "v", "n", "v", "n", "v", "n", "v"})) << cell;
      const int at[4][2] = {{i, j + 1}, {i + 1, j + 1}, {i + 1, j}, {i, j}};
      for (int c = 0; c < 4; ++c) {
        Corner e = gridCorner(a, b, at[c][0], at[c][1], sides, rings);
        if (placement) e = {placement->point(e.point), placement->normal(e.normal)};
        EXPECT_EQ(p.normals[c], e.normal) << cell << " normal " << c;
        EXPECT_EQ(p.vertices[c], e.point) << cell << " point " << c;
      }
    }
  }
}

TEST_F(Torus, FormulaValuesReachGlUnchanged) {
  ARM_IN_FRESH_PROCESS();  // only until the first translation or scale are they passed on as they are
  ASSERT_EQ(m_isidentity, 1);
  shapeDrawTorus(0.3, 1.1, 3, 5, GL_QUADS);
  expectCells(0.3, 1.1, 3, 5, GL_QUADS, nullptr, "fresh");
}

TEST_F(Torus, CornersPassThroughTheSoftwareMatrix) {
  shapetest::Placed placed;
  shapeDrawTorus(0.3, 1.1, 3, 5, GL_LINE_LOOP);
  expectCells(0.3, 1.1, 3, 5, GL_LINE_LOOP, &placed.model, "placed");
}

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
    int sides;
    int rings;
  } cases[] = {
      {"wire", [] { shapeTorusWire(0.3, 1.0); }, 3, GL_LINE_LOOP, 5, 10},
      {"solid", [] { shapeTorusSolid(0.3, 1.0); }, 13, GL_QUADS, 8, 15},
  };
  for (const Case& c : cases) {
    glrec::reset();
    {
      shapetest::Placed placed;
      c.draw();
      EXPECT_EQ(glrec::calls().front().name, "glGenLists") << "case " << c.name;
      EXPECT_EQ(glrec::calls()[1].name, "glNewList") << "case " << c.name;
      EXPECT_EQ(glrec::calls().back().name, "glEndList") << "case " << c.name;
      expectCells(0.3, 1.0, c.sides, c.rings, c.mode, &placed.model, c.name);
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
  shapeTorusSolid(0.35, 1.2);
  auto prims = primitives();
  ASSERT_EQ(prims.size(), 120u);
  for (const auto& p : prims) {
    const auto& v = p.vertices;
    double e1[3], e2[3], n[3];
    vecsub(v[1].data(), v[0].data(), e1);
    vecsub(v[2].data(), v[0].data(), e2);
    veccross(e1, e2, n);
    EXPECT_GT(vecdot(n, p.normals[0].data()), 0);
  }
}

}  // namespace
