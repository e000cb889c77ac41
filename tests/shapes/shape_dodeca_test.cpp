// The dodecahedron, through the GL call recorder. Each test draws with
// radii of its own: the cache keeps every recorded dodecahedron for the
// process.
#include "shapes/shapes.h"
#include "tests/shapes/shape_test_util.h"
#include "tests/support/fresh_process.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using shapetest::primitives;
using shapetest::reports;
using Vec = std::vector<double>;

constexpr double A = 0.6180339887498949;
constexpr double B = 1.618033988749895;
constexpr double p = 0.5257311, q = 0.8506508;

class Dodeca : public ::testing::Test {
 protected:
  void SetUp() override {
    glrec::reset();
    reports().clear();
    seterrorhandler(shapetest::recordReport);
  }
  void TearDown() override { seterrorhandler(nullptr); }
};

const double table[20][3] = {
    {-A, 0, B}, {A, 0, B},   {-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1}, {1, -1, -1},
    {1, -1, 1}, {1, 1, -1},  {1, 1, 1},    {B, A, 0},   {B, -A, 0},  {-B, A, 0}, {-B, -A, 0},
    {-A, 0, -B}, {A, 0, -B}, {0, B, A},    {0, B, -A},  {0, -B, A},  {0, -B, -A},
};
const int faces[12][5] = {
    {0, 1, 9, 16, 5},   {1, 0, 3, 18, 7},   {1, 7, 11, 10, 9},  {11, 7, 18, 19, 6},
    {8, 17, 16, 9, 10}, {2, 14, 15, 6, 19}, {2, 13, 12, 4, 14}, {2, 19, 18, 3, 13},
    {3, 0, 5, 12, 13},  {6, 15, 8, 10, 11}, {4, 17, 8, 15, 14}, {4, 12, 5, 16, 17},
};
const Vec normals[12] = {{0, p, q},  {0, -p, q},  {q, 0, p},   {p, -q, 0},
                         {p, q, 0},  {0, -p, -q}, {-q, 0, -p}, {-p, -q, 0},
                         {-q, 0, p}, {q, 0, -p},  {0, p, -q},  {-p, q, 0}};

double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec turning(const std::vector<Vec>& v) {
  double e1[3], e2[3], n[3];
  vecsub(v[1].data(), v[0].data(), e1);
  vecsub(v[2].data(), v[0].data(), e2);
  veccross(e1, e2, n);
  return {n[0], n[1], n[2]};
}

// The twelve faces must reach GL bit for bit at centre + scale * vertex,
// with the normal of their first three corners, under the given placement.
void expectFaces(const double* centre, double scale, int mode, shapetest::Placement placement,
                 const std::string& where) {
  placement.translate(centre[0], centre[1], centre[2]);
  placement.scaleBy(scale, scale, scale);
  auto prims = primitives();
  ASSERT_EQ(prims.size(), 12u) << where;
  for (int f = 0; f < 12; ++f) {
    const std::string at = where + " face " + std::to_string(f + 1);
    EXPECT_EQ(prims[f].mode, mode) << at;
    ASSERT_EQ(prims[f].order, (std::vector<std::string>{"n", "v", "v", "v", "v", "v"})) << at;
    const double* v0 = table[faces[f][0]];
    const double* v1 = table[faces[f][1]];
    const double* v2 = table[faces[f][2]];
    const Vec n = shapetest::flatNormal(v0, v1, v2);
    EXPECT_EQ(prims[f].normals[0], placement.normal(n)) << at;
    for (int k = 0; k < 5; ++k) {
      const double* t = table[faces[f][k]];
      EXPECT_EQ(prims[f].vertices[k], placement.point({t[0], t[1], t[2]})) << at << " corner " << k;
    }
  }
}

// Translated to the centre first, then scaled, on top of whatever entry is
// current; the stack is left at the depth it was found.
TEST_F(Dodeca, CentreAndScaleGoThroughTheSoftwareMatrix) {
  const double centre[3] = {1.0, -2.0, 0.5};
  for (bool placedBelow : {false, true}) {
    const std::string where = placedBelow ? "on a placed entry" : "on entry 0";
    glrec::reset();
    shapetest::Placement below;
    {
      std::unique_ptr<shapetest::Placed> placed;
      if (placedBelow) {
        placed = std::make_unique<shapetest::Placed>();
        below = placed->model;
      }
      const int depth = m_depth;
      shapeDrawDodecahedron(centre, 0.8, GL_TRIANGLE_FAN);
      EXPECT_EQ(m_depth, depth) << where;
    }
    expectFaces(centre, 0.8, GL_TRIANGLE_FAN, below, where);
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(Dodeca, VertexTableIsBuiltOnFirstDraw) {
  ARM_IN_FRESH_PROCESS();  // the table is filled once per process
  EXPECT_EQ(shapeDodecaReady, 0);
  EXPECT_EQ(shapeDodecaVertices[0][2], 0.0);
  shapeDodecahedronWire(1.0);
  EXPECT_EQ(shapeDodecaReady, 1);
  for (int i = 0; i < 20; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(shapeDodecaVertices[i][k], table[i][k]) << "vertex " << i << " component " << k;
}

TEST_F(Dodeca, RadiusOneSeventyThreeDrawsTheTable) {
  shapeDodecahedronSolid(1.73);
  auto prims = primitives();
  ASSERT_EQ(prims.size(), 12u);
  for (int f = 0; f < 12; ++f) {
    std::string where = "face " + std::to_string(f + 1);
    EXPECT_EQ(prims[f].mode, GL_TRIANGLE_FAN) << where;
    EXPECT_EQ(prims[f].order, (std::vector<std::string>{"n", "v", "v", "v", "v", "v"})) << where;
    for (int k = 0; k < 5; ++k) {
      const double* t = table[faces[f][k]];
      EXPECT_EQ(prims[f].vertices[k], (Vec{t[0], t[1], t[2]})) << where << " corner " << k;
    }
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(prims[f].normals[0][c], normals[f][c], 1e-7) << where;
    EXPECT_NEAR(dot(prims[f].normals[0], prims[f].normals[0]), 1.0, 1e-15) << where;
    // Counter-clockwise from outside: the fan turns the way its normal points.
    EXPECT_GT(dot(turning(prims[f].vertices), prims[f].normals[0]), 0) << where;
  }
  // The stack is left at the depth it was found, the latch cleared.
  EXPECT_EQ(m_depth, 0);
  EXPECT_EQ(m_isidentity, 0);
  EXPECT_TRUE(reports().empty());
}

TEST_F(Dodeca, WireAndSolidAreTwoListsAndReplay) {
  struct Case {
    const char* name;
    void (*draw)();
    int type;
    int mode;
  } cases[] = {
      {"wire", [] { shapeDodecahedronWire(2.0); }, 8, GL_LINE_LOOP},
      {"solid", [] { shapeDodecahedronSolid(2.0); }, 18, GL_TRIANGLE_FAN},
  };
  for (const Case& c : cases) {
    glrec::reset();
    {
      shapetest::Placed placed;
      c.draw();
      EXPECT_EQ(glrec::count("glNewList"), 1) << "case " << c.name;
      // The key is the radius before the factor; the corners are scaled by it.
      const double origin[3] = {0, 0, 0};
      expectFaces(origin, 2.0 * 0.5780346820809249, c.mode, placed.model, c.name);
    }
    ASSERT_NE(shapeCacheBuckets[c.type], nullptr) << "case " << c.name;
    EXPECT_EQ(shapeCacheBuckets[c.type]->params[0], 2.0) << "case " << c.name;

    glrec::reset();
    c.draw();
    EXPECT_EQ(glrec::names(), std::vector<std::string>{"glCallList"}) << "case " << c.name;
  }
}

// A negative radius draws the same corners with outward normals, but every
// face is wound clockwise from outside.
TEST_F(Dodeca, NegativeRadiusTurnsFacesAway) {
  shapeDodecahedronSolid(-1.73);
  auto prims = primitives();
  ASSERT_EQ(prims.size(), 12u);
  for (int f = 0; f < 12; ++f) {
    // The corners land on the opposite face, and the normal with them.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(prims[f].normals[0][c], -normals[f][c], 1e-7);
    Vec centre{0, 0, 0};
    for (const Vec& v : prims[f].vertices)
      for (int c = 0; c < 3; ++c) centre[c] += v[c];
    EXPECT_GT(dot(prims[f].normals[0], centre), 0) << "face " << f + 1;
    EXPECT_LT(dot(turning(prims[f].vertices), prims[f].normals[0]), 0) << "face " << f + 1;
  }
}

TEST_F(Dodeca, ZeroRadiusGivesNanNormalsWithoutReport) {
  shapeDodecahedronSolid(0.0);
  auto prims = primitives();
  ASSERT_EQ(prims.size(), 12u);
  for (const auto& prim : prims) {
    EXPECT_TRUE(std::isnan(prim.normals[0][0]));
    for (const Vec& v : prim.vertices) EXPECT_EQ(v, (Vec{0, 0, 0}));
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(Dodeca, PentagonWithIndexOutsideTheTableDrawsNothing) {
  shapeBuildDodecaVertices();
  shapeEmitPentagon(0, 1, 9, 16, 20, GL_LINE_LOOP);
  shapeEmitPentagon(-1, 1, 9, 16, 5, GL_LINE_LOOP);
  EXPECT_TRUE(glrec::calls().empty());
  shapeEmitPentagon(0, 1, 9, 16, 5, GL_LINE_LOOP);
  EXPECT_EQ(primitives().size(), 1u);
}

TEST_F(Dodeca, FullStackReportsOverflow) {
  for (int i = 0; i < 9; ++i) m_pushmatrix();
  shapeDodecahedronSolid(1.0);
  EXPECT_EQ(reports(), std::vector<std::string>{"m_pushmatrix: stack overflow\n"});
  EXPECT_EQ(m_depth, 8);  // its closing pop returns below the entry it changed
  while (m_depth > 0) m_popmatrix();
}

}  // namespace
