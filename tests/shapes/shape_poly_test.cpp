// The subdivided polyhedra, through the GL call recorder.
#include "shapes/shapes.h"
#include "tests/shapes/shape_test_util.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using shapetest::primitives;
using shapetest::reports;
using Vec = std::vector<double>;

constexpr double X = 0.5257311121191336;
constexpr double Z = 0.8506508083520399;
const double origin[3] = {0, 0, 0};

class Poly : public ::testing::Test {
 protected:
  void SetUp() override {
    glrec::reset();
    reports().clear();
    seterrorhandler(shapetest::recordReport);
  }
  void TearDown() override { seterrorhandler(nullptr); }
};

void expectNear(const Vec& got, const Vec& expected, double tolerance, const std::string& what) {
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], tolerance) << what << " component " << i;
}

Vec unit(Vec v) {
  double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / len, v[1] / len, v[2] / len};
}

// The right-handed normal of the corners, (P1 - P0) x (P2 - P0).
Vec turning(const std::vector<Vec>& v) {
  double e1[3], e2[3], n[3];
  vecsub(v[1].data(), v[0].data(), e1);
  vecsub(v[2].data(), v[0].data(), e2);
  veccross(e1, e2, n);
  return {n[0], n[1], n[2]};
}

double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vec centroid(const std::vector<Vec>& v) {
  Vec c{0, 0, 0};
  for (const Vec& p : v)
    for (int k = 0; k < 3; ++k) c[k] += p[k] / double(v.size());
  return c;
}

TEST_F(Poly, FirstTrianglesOfTheThreeSolids) {
  const double r3 = 1 / std::sqrt(3.0);
  struct Case {
    const char* name;
    void (*draw)();
    int mode;
    size_t count;
    std::vector<Vec> corners;
    Vec normal;
  } cases[] = {
      {"icosahedron solid", [] { shapeIcosahedronSolid(1.0); }, GL_TRIANGLES, 20,
       {{-X, 0, Z}, {X, 0, Z}, {0, Z, X}}, unit({0, Z - X, Z})},
      {"octahedron wire", [] { shapeOctahedronWire(1.0); }, GL_LINE_LOOP, 8,
       {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {r3, r3, r3}},
      {"tetrahedron solid", [] { shapeTetrahedronSolid(1.0); }, GL_TRIANGLES, 4,
       {{r3, r3, r3}, {-r3, -r3, r3}, {r3, -r3, -r3}}, {r3, -r3, r3}},
  };
  for (const Case& c : cases) {
    glrec::reset();
    c.draw();
    auto prims = primitives();
    ASSERT_EQ(prims.size(), c.count) << "case " << c.name;
    for (const auto& p : prims) {
      EXPECT_EQ(p.mode, c.mode) << "case " << c.name;
      EXPECT_EQ(p.order, (std::vector<std::string>{"n", "v", "v", "v"})) << "case " << c.name;
      for (const Vec& v : p.vertices) EXPECT_NEAR(dot(v, v), 1.0, 1e-15) << "case " << c.name;
    }
    for (int k = 0; k < 3; ++k)
      expectNear(prims[0].vertices[k], c.corners[k], 1e-15,
                 std::string("case ") + c.name + " corner " + std::to_string(k));
    expectNear(prims[0].normals[0], c.normal, 1e-15, std::string("case ") + c.name + " normal");
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(Poly, EntryPointsUseTheirTypesAndReplay) {
  struct Case {
    const char* name;
    void (*draw)();
    int type;
    int mode;
  } cases[] = {
      {"icosahedron wire", [] { shapeIcosahedronWire(2.0); }, 5, GL_LINE_LOOP},
      {"icosahedron solid", [] { shapeIcosahedronSolid(2.0); }, 15, GL_TRIANGLES},
      {"octahedron wire", [] { shapeOctahedronWire(2.0); }, 6, GL_LINE_LOOP},
      {"octahedron solid", [] { shapeOctahedronSolid(2.0); }, 16, GL_TRIANGLES},
      {"tetrahedron wire", [] { shapeTetrahedronWire(2.0); }, 7, GL_LINE_LOOP},
      {"tetrahedron solid", [] { shapeTetrahedronSolid(2.0); }, 17, GL_TRIANGLES},
  };
  for (const Case& c : cases) {
    glrec::reset();
    c.draw();
    EXPECT_EQ(glrec::count("glNewList"), 1) << "case " << c.name;
    EXPECT_EQ(primitives().front().mode, c.mode) << "case " << c.name;
    ASSERT_NE(shapeCacheBuckets[c.type], nullptr) << "case " << c.name;
    EXPECT_EQ(shapeCacheBuckets[c.type]->params[0], 2.0) << "case " << c.name;
    // Corners at distance |radius|.
    for (const auto& p : primitives())
      for (const Vec& v : p.vertices) EXPECT_NEAR(dot(v, v), 4.0, 1e-14) << "case " << c.name;
    glrec::reset();
    c.draw();
    EXPECT_EQ(glrec::names(), std::vector<std::string>{"glCallList"}) << "case " << c.name;
  }
}

TEST_F(Poly, LevelTwoOrder) {
  const double p[3] = {1, 0, 0}, q[3] = {0, 1, 0}, r[3] = {0, 0, 1};
  shapeSubdivideTriangle(2, p, q, r, origin, 1.0, GL_TRIANGLES, 0);
  const Vec P{1, 0, 0}, Q{0, 1, 0}, R{0, 0, 1};
  const Vec pq = unit({0.5, 0.5, 0}), pr = unit({0.5, 0, 0.5}), qr = unit({0, 0.5, 0.5});
  const std::vector<Vec> expected[4] = {{pr, R, qr}, {pq, qr, Q}, {P, pr, pq}, {pq, pr, qr}};
  auto prims = primitives();
  ASSERT_EQ(prims.size(), 4u);
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < 3; ++k)
      expectNear(prims[t].vertices[k], expected[t][k], 1e-15,
                 "triangle " + std::to_string(t) + " corner " + std::to_string(k));
}

// Every level splits a face into level^2 triangles, counter-clockwise from
// outside, with the flat normal outward.
TEST_F(Poly, EveryLevelFacesOutward) {
  const int faceCounts[3] = {20, 8, 4};
  for (int kind = 0; kind < 3; ++kind) {
    for (int level = 1; level <= 4; ++level) {
      for (int face = 0; face < faceCounts[kind]; ++face) {
        glrec::reset();
        shapeDrawPolyFace(face, kind, level, origin, 1.5, GL_TRIANGLES, 0);
        auto prims = primitives();
        std::string where = "kind " + std::to_string(kind) + " level " + std::to_string(level) +
                            " face " + std::to_string(face);
        ASSERT_EQ(prims.size(), size_t(level * level)) << where;
        for (const auto& t : prims) {
          Vec c = centroid(t.vertices);
          EXPECT_GT(dot(turning(t.vertices), c), 0) << where;
          EXPECT_GT(dot(t.normals[0], c), 0) << where;
          EXPECT_NEAR(dot(t.normals[0], t.normals[0]), 1.0, 1e-14) << where;
        }
      }
    }
  }
}

TEST_F(Poly, NegativeRadiusReflectsThroughTheCentre) {
  shapeDrawPolyFace(3, 0, 1, origin, 1.0, GL_TRIANGLES, 0);
  auto positive = primitives();
  glrec::reset();
  shapeDrawPolyFace(3, 0, 1, origin, -1.0, GL_TRIANGLES, 0);
  auto negative = primitives();
  ASSERT_EQ(negative.size(), 1u);
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(negative[0].vertices[k][c], -positive[0].vertices[k][c]);
  expectNear(negative[0].normals[0], positive[0].normals[0], 1e-15, "normal");
  Vec centre = centroid(negative[0].vertices);
  EXPECT_LT(dot(negative[0].normals[0], centre), 0);  // points toward the centre
  EXPECT_LT(dot(turning(negative[0].vertices), centre), 0);  // clockwise from outside
}

TEST_F(Poly, SmoothGivesEachCornerItsDirection) {
  const double centre[3] = {1, 2, 3};
  shapeDrawPolyFace(0, 1, 1, centre, 2.0, GL_TRIANGLES, 1);
  auto prims = primitives();
  ASSERT_EQ(prims.size(), 1u);
  EXPECT_EQ(prims[0].order, (std::vector<std::string>{"n", "v", "n", "v", "n", "v"}));
  // Octahedron face 0 is {0, 4, 2}: drawn as vertices 0, 2, 4.
  const std::vector<Vec> dirs = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(prims[0].normals[k], dirs[k]) << "corner " << k;
    Vec expected{1 + 2 * dirs[k][0], 2 + 2 * dirs[k][1], 3 + 2 * dirs[k][2]};
    EXPECT_EQ(prims[0].vertices[k], expected) << "corner " << k;
  }
}

TEST_F(Poly, NothingToDraw) {
  struct Case {
    const char* name;
    int face;
    int kind;
    int level;
  } cases[] = {
      {"level 0", 0, 0, 0},      {"negative level", 0, 1, -2},  {"kind 3", 0, 3, 1},
      {"negative kind", 0, -1, 1}, {"icosahedron face 20", 20, 0, 1}, {"octahedron face 8", 8, 1, 1},
      {"tetrahedron face 4", 4, 2, 1}, {"negative face", -1, 2, 1},
  };
  for (const Case& c : cases) {
    glrec::reset();
    shapeDrawPolyFace(c.face, c.kind, c.level, origin, 1.0, GL_TRIANGLES, 0);
    EXPECT_TRUE(glrec::calls().empty()) << "case " << c.name;
  }
  EXPECT_TRUE(reports().empty());
}

// A zero radius collapses each triangle: the flat normal goes through the
// zero-length report and, when the handler returns, becomes (1, 0, 0).
TEST_F(Poly, ZeroRadiusReportsAndDrawsOn) {
  shapeDrawTetrahedron(origin, 0.0, GL_TRIANGLES);
  EXPECT_EQ(reports(), std::vector<std::string>(4, "normalize: zero length vector"));
  auto prims = primitives();
  ASSERT_EQ(prims.size(), 4u);
  EXPECT_EQ(prims[0].normals[0], (Vec{1, 0, 0}));
}

TEST(PolyDeathTest, ZeroRadiusWithoutHandlerExits) {
  EXPECT_EXIT(shapeOctahedronSolid(0.0), ::testing::ExitedWithCode(1),
              "^normalize: zero length vector\n$");
}

}  // namespace
