// The subdivided polyhedra, through the GL call recorder. Each test draws
// with radii of its own: the cache keeps every recorded solid for the process.
#include "shapes/shapes.h"
#include "tests/shapes/shape_test_util.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using shapetest::primitives;
using shapetest::reports;
using Vec = std::vector<double>;

// X * X + Z * Z is 1 to rounding (0.2764 + 0.7236), and each icosahedron corner holds one of each
// and a zero, so that table is already at unit length.
constexpr double X = 0.5257311121191336;
constexpr double Z = 0.8506508083520399;
const double origin[3] = {0, 0, 0};

// The recorder, the report list and the handler outlive a test, so each is set afresh here. The
// shape cache is not emptied, which is why the radii must differ between tests.
class Poly : public ::testing::Test {
 protected:
  void SetUp() override {
    glrec::reset();
    reports().clear();
    seterrorhandler(shapetest::recordReport);
  }
  // PolyDeathTest needs no handler installed: only then does a report end the process.
  void TearDown() override { seterrorhandler(nullptr); }
};

void expectNear(const Vec& got, const Vec& expected, double tolerance, const std::string& what) {
  // The size check returns before the loop could index past the end of expected. It leaves only
  // this helper; the calling test goes on.
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], expected[i], tolerance) << what << " component " << i;
}

// Divides each component by the length rather than multiplying by a reciprocal: the results are
// compared bit for bit, and the two can round differently. A zero vector would give NaN.
Vec unit(Vec v) {
  double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / len, v[1] / len, v[2] / len};
}

// The right-handed normal of the corners, (P1 - P0) x (P2 - P0).
Vec turning(const std::vector<Vec>& v) {
  double e1[3], e2[3], n[3];
  // The result is not normalised, its length being twice the triangle's area. Callers use only the
  // sign of its dot product with an outward direction.
  vecsub(v[1].data(), v[0].data(), e1);
  vecsub(v[2].data(), v[0].data(), e2);
  veccross(e1, e2, n);
  return {n[0], n[1], n[2]};
}

double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// For a triangle on a solid around the origin this points outward, so the tests use it as the
// reference for winding and normals.
Vec centroid(const std::vector<Vec>& v) {
  Vec c{0, 0, 0};
  for (const Vec& p : v)
    for (int k = 0; k < 3; ++k) c[k] += p[k] / double(v.size());
  return c;
}

// The three solids' tables.
constexpr double T = 1.7320508075688772;
const double icosaVertices[12][3] = {
    {-X, 0, Z}, {X, 0, Z},  {-X, 0, -Z}, {X, 0, -Z}, {0, Z, X},  {0, Z, -X},
    {0, -Z, X}, {0, -Z, -X}, {Z, X, 0},  {-Z, X, 0}, {Z, -X, 0}, {-Z, -X, 0},
};
// All three tables list their faces clockwise seen from outside. Drawing swaps the last two
// corners, so {0, 4, 1} goes out as 0, 1, 4, which is counter-clockwise. Reordering a row changes
// both the winding and the expected corner order.
const int icosaFaces[20][3] = {
    {0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
    {5, 3, 8},  {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
    {0, 1, 6},  {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
};
// Exact axis directions: normalising them changes no bit, so a test can compare against them with
// plain equality.
const double octaVertices[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0},
                                   {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
const int octaFaces[8][3] = {{0, 4, 2}, {1, 2, 4}, {0, 3, 4}, {1, 4, 3},
                             {0, 2, 5}, {1, 5, 2}, {0, 5, 3}, {1, 3, 5}};
// These corners are not at unit length: (T, T, T) has length 3. weighted() normalises them, so the
// drawn radius is still the one passed in.
const double tetraVertices[4][3] = {{T, T, T}, {T, -T, -T}, {-T, T, -T}, {-T, -T, T}};
const int tetraFaces[4][3] = {{0, 1, 3}, {2, 1, 0}, {3, 2, 0}, {1, 2, 3}};

// Points at the static arrays above without owning them. faceCount is the only bound the loops
// have, so it must match the number of rows.
struct SolidTables {
  const double (*vertices)[3];
  const int (*faces)[3];
  int faceCount;
};
// Indexed by the kind code that shapeDrawPolyFace() takes: 0 icosahedron, 1 octahedron, 2
// tetrahedron. The order of the rows matters.
const SolidTables solidTables[3] = {
    {icosaVertices, icosaFaces, 20}, {octaVertices, octaFaces, 8}, {tetraVertices, tetraFaces, 4}};

// The six entry points of the three solids: the table each draws (kind),
// its cache type code and its primitive.
struct EntryPoint {
  const char* name;
  void (*draw)(double radius);
  int kind;
  // Index into shapeCacheBuckets. In the rows below a solid's code is its wire code plus 10, so
  // the two kinds of one radius are separate entries.
  int type;
  int mode;
};
const EntryPoint entryPoints[] = {
    {"icosahedron wire", shapeIcosahedronWire, 0, 5, GL_LINE_LOOP},
    {"icosahedron solid", shapeIcosahedronSolid, 0, 15, GL_TRIANGLES},
    {"octahedron wire", shapeOctahedronWire, 1, 6, GL_LINE_LOOP},
    {"octahedron solid", shapeOctahedronSolid, 1, 16, GL_TRIANGLES},
    {"tetrahedron wire", shapeTetrahedronWire, 2, 7, GL_LINE_LOOP},
    {"tetrahedron solid", shapeTetrahedronSolid, 2, 17, GL_TRIANGLES},
};

// The corner of weights (a, b, c) at level n: summed in that order, divided
// by n, then each component divided by the length.
Vec weighted(int a, int b, int c, int n, const double* p, const double* q, const double* r) {
  Vec v(3);
  // Callers pass weights that add up to n. The division by n does not change the direction, but it
  // can change the last bits after rounding, so it has to stay for the exact comparisons.
  for (int k = 0; k < 3; ++k) v[k] = (a * p[k] + b * q[k] + c * r[k]) / n;
  return unit(v);
}

// The unit directions of the triangles of one face at level n, in order.
std::vector<std::vector<Vec>> subdivided(int n, const double* p, const double* q, const double* r) {
  std::vector<std::vector<Vec>> out;
  // The triangles that point the same way as the face, n * (n + 1) / 2 of them. With n = 1 the
  // only one is P, R, Q, from weights (1, 0, 0), (0, 0, 1), (0, 1, 0).
  for (int i = 0; i < n; ++i)
    for (int j = 0; i + j < n; ++j)
      out.push_back({weighted(i + 1, j, n - i - j - 1, n, p, q, r), weighted(i, j, n - i - j, n, p, q, r),
                     weighted(i, j + 1, n - i - j - 1, n, p, q, r)});
  // The inverted triangles that fill the gaps, n * (n - 1) / 2 of them and none at level 1.
  // Together with the first loop that makes n * n: at level 3, 6 + 3 = 9.
  for (int i = 0; i < n - 1; ++i)
    for (int j = 0; i + j < n - 1; ++j)
      out.push_back({weighted(i + 1, j + 1, n - i - j - 2, n, p, q, r),
                     weighted(i + 1, j, n - i - j - 1, n, p, q, r),
                     weighted(i, j + 1, n - i - j - 1, n, p, q, r)});
  return out;
}

// A triangle of those directions must reach GL bit for bit as placed: the
// flat normal from the untransformed corners, or each direction as its
// corner's normal.
void expectTriangle(const shapetest::Primitive& got, const std::vector<Vec>& d, const double* centre,
                    double radius, bool smooth, const shapetest::Placement& placed,
                    const std::string& where) {
  // Radius and centre are applied to the direction itself, and the software matrix acts on the
  // sum. Folding the centre into the matrix could round differently and break the exact match.
  std::vector<Vec> corner;
  for (const Vec& dk : d)
    corner.push_back({radius * dk[0] + centre[0], radius * dk[1] + centre[1], radius * dk[2] + centre[2]});
  ASSERT_EQ(got.vertices.size(), 3u) << where;
  for (int k = 0; k < 3; ++k) EXPECT_EQ(got.vertices[k], placed.point(corner[k])) << where << " corner " << k;
  if (smooth) {
    ASSERT_EQ(got.order, (std::vector<std::string>{"n", "v", "n", "v", "n", "v"})) << where;
    // The expected normal is the bare direction, so neither the radius nor the centre enters into
    // it.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(got.normals[k], placed.normal(d[k])) << where << " normal " << k;
    return;
  }
  ASSERT_EQ(got.order, (std::vector<std::string>{"n", "v", "v", "v"})) << where;
  // Taken from the corners after radius and centre are applied, so it includes their rounding, and
  // only then carried through the placement.
  const Vec n = shapetest::flatNormal(corner[0].data(), corner[1].data(), corner[2].data());
  EXPECT_EQ(got.normals[0], placed.normal(n)) << where << " normal";
}

// Every face of each table, in table order, drawn by the entry points at
// level 1 under a software matrix: a face replaced or repeated shows.
TEST_F(Poly, EntryPointsDrawEveryFaceOfTheirTable) {
  for (const EntryPoint& c : entryPoints) {
    glrec::reset();
    shapetest::Placed placed;
    c.draw(1.25);
    // One new list means 1.25 was not cached yet for this type. The list holds corners already
    // moved by the software matrix, so another test drawing this radius would replay the placed
    // ones.
    EXPECT_EQ(glrec::count("glNewList"), 1) << "case " << c.name;
    const SolidTables& t = solidTables[c.kind];
    auto prims = primitives();
    ASSERT_EQ(prims.size(), size_t(t.faceCount)) << "case " << c.name;
    for (int f = 0; f < t.faceCount; ++f) {
      const std::string where = std::string("case ") + c.name + " face " + std::to_string(f);
      EXPECT_EQ(prims[f].mode, c.mode) << where;
      const int* face = t.faces[f];
      // Level 1 yields a single triangle per face, hence d[0] below.
      auto d = subdivided(1, t.vertices[face[0]], t.vertices[face[1]], t.vertices[face[2]]);
      expectTriangle(prims[f], d[0], origin, 1.25, false, placed.model, where);
    }
  }
  EXPECT_TRUE(reports().empty());
}

// Any level, either kind of normal, off the origin, under a software matrix.
TEST_F(Poly, SubdividedFacesAreExact) {
  const double centre[3] = {0.5, -1.0, 2.0};
  struct Case {
    int kind;
    int face;
    int level;
    // Each solid is drawn once flat and once smooth. None of the levels is a power of two, so
    // dividing by the level rounds, and a different order of operations can show up in the last
    // bits.
    int smooth;
  } cases[] = {{0, 7, 3, 0}, {0, 13, 5, 1}, {1, 5, 3, 1}, {1, 2, 7, 0}, {2, 2, 3, 0}, {2, 3, 6, 1}};
  for (const Case& c : cases) {
    const std::string where = "kind " + std::to_string(c.kind) + " face " + std::to_string(c.face) +
                              " level " + std::to_string(c.level) + " smooth " +
                              std::to_string(c.smooth);
    glrec::reset();
    shapetest::Placed placed;
    shapeDrawPolyFace(c.face, c.kind, c.level, centre, 1.7, GL_TRIANGLES, c.smooth);
    const SolidTables& t = solidTables[c.kind];
    const int* face = t.faces[c.face];
    auto expected = subdivided(c.level, t.vertices[face[0]], t.vertices[face[1]], t.vertices[face[2]]);
    auto prims = primitives();
    // Level squared triangles, 49 for level 7. Both vectors are indexed together below, so a
    // mismatch has to stop here.
    ASSERT_EQ(prims.size(), expected.size()) << where;
    for (size_t k = 0; k < prims.size(); ++k)
      expectTriangle(prims[k], expected[k], centre, 1.7, c.smooth, placed.model,
                     where + " triangle " + std::to_string(k));
  }
  EXPECT_TRUE(reports().empty());
}

TEST_F(Poly, FirstTrianglesOfTheThreeSolids) {
  const double r3 = 1 / std::sqrt(3.0);
  struct Case {
    const char* name;
    void (*draw)();
    int mode;
    size_t count;
    // Written out by hand rather than taken from subdivided(), so an error in that helper cannot
    // hide here. For the icosahedron the edges are (2X, 0, 0) and (X, Z, X - Z); their cross
    // product is 2X * (0, Z - X, Z), the direction given as normal.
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
  for (const EntryPoint& c : entryPoints) {
    glrec::reset();
    c.draw(2.0);
    EXPECT_EQ(glrec::count("glNewList"), 1) << "case " << c.name;
    ASSERT_FALSE(primitives().empty()) << "case " << c.name << ": nothing drawn";
    EXPECT_EQ(primitives().front().mode, c.mode) << "case " << c.name;
    ASSERT_NE(shapeCacheBuckets[c.type], nullptr) << "case " << c.name;
    // Reads the first entry of the bucket, so a new recording must go in front of those that
    // earlier tests left under the same type.
    EXPECT_EQ(shapeCacheBuckets[c.type]->params[0], 2.0) << "case " << c.name;
    // Corners at distance |radius|.
    for (const auto& p : primitives())
      for (const Vec& v : p.vertices) EXPECT_NEAR(dot(v, v), 4.0, 1e-14) << "case " << c.name;
    glrec::reset();
    // The same radius again must be served from the cache: one call, with no geometry sent anew.
    c.draw(2.0);
    EXPECT_EQ(glrec::names(), std::vector<std::string>{"glCallList"}) << "case " << c.name;
  }
}

TEST_F(Poly, LevelTwoOrder) {
  const double p[3] = {1, 0, 0}, q[3] = {0, 1, 0}, r[3] = {0, 0, 1};
  shapeSubdivideTriangle(2, p, q, r, origin, 1.0, GL_TRIANGLES, 0);
  const Vec P{1, 0, 0}, Q{0, 1, 0}, R{0, 0, 1};
  // Edge midpoints pushed out to the unit sphere: (0.5, 0.5, 0) becomes about (0.7071, 0.7071, 0).
  const Vec pq = unit({0.5, 0.5, 0}), pr = unit({0.5, 0, 0.5}), qr = unit({0, 0.5, 0.5});
  // Three corner triangles, then the middle one. The first has weights (1, 0, 1), (0, 0, 2), (0,
  // 1, 1), which are pr, R and qr.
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
          // Winding and normal are checked separately: culling goes by the first and lighting by
          // the second, so one could be wrong while the other is right.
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
  // Both edges change sign, and the signs cancel in the cross product, so the flat normal stays as
  // it was while the face moves to the other side.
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
  // Small whole numbers keep this exact: corner 0 is (1, 2, 3) + 2 * (1, 0, 0) = (3, 2, 3). The
  // normals have unit length, so normalising them on the way changes nothing.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(prims[0].normals[k], dirs[k]) << "corner " << k;
    Vec expected{1 + 2 * dirs[k][0], 2 + 2 * dirs[k][1], 3 + 2 * dirs[k][2]};
    EXPECT_EQ(prims[0].vertices[k], expected) << "corner " << k;
  }
}

TEST_F(Poly, NothingToDraw) {
  // Each case has one argument out of range and the others valid; the face cases sit just past the
  // last index or just below zero. INT_MIN is included because subtracting from it overflows, so a
  // level must be rejected before any such arithmetic.
  struct Case {
    const char* name;
    int face;
    int kind;
    int level;
  } cases[] = {
      {"level 0", 0, 0, 0},      {"negative level", 0, 1, -2},  {"kind 3", 0, 3, 1},
      {"negative kind", 0, -1, 1}, {"icosahedron face 20", 20, 0, 1}, {"octahedron face 8", 8, 1, 1},
      {"tetrahedron face 4", 4, 2, 1}, {"negative face", -1, 2, 1},
      {"lowest level", 0, 0, INT_MIN},
  };
  for (const Case& c : cases) {
    glrec::reset();
    shapeDrawPolyFace(c.face, c.kind, c.level, origin, 1.0, GL_TRIANGLES, 0);
    EXPECT_TRUE(glrec::calls().empty()) << "case " << c.name;
  }
  // Called directly, without shapeDrawPolyFace() in front, so the subdivision must reject these
  // levels itself. The recorder is still empty from the last case and is not reset between levels.
  for (int level : {0, -1, INT_MIN}) {
    shapeSubdivideTriangle(level, octaVertices[0], octaVertices[2], octaVertices[4], origin, 1.0,
                           GL_TRIANGLES, 1);
    EXPECT_TRUE(glrec::calls().empty()) << "level " << level;
  }
  EXPECT_TRUE(reports().empty());
}

// A zero radius collapses each triangle: the flat normal goes through the
// zero-length report and, when the handler returns, becomes (1, 0, 0).
TEST_F(Poly, ZeroRadiusReportsAndDrawsOn) {
  shapeDrawTetrahedron(origin, 0.0, GL_TRIANGLES);
  // One report per face: all corners coincide, both edges are zero, and the flat normal is
  // computed once per triangle.
  EXPECT_EQ(reports(), std::vector<std::string>(4, "normalize: zero length vector"));
  auto prims = primitives();
  ASSERT_EQ(prims.size(), 4u);
  EXPECT_EQ(prims[0].normals[0], (Vec{1, 0, 0}));
}

// A plain TEST, since the Poly fixture would install a handler and the report would return. The
// statement runs in a child process, and the anchored pattern admits a single message: the first
// of the eight faces already ends it.
TEST(PolyDeathTest, ZeroRadiusWithoutHandlerExits) {
  EXPECT_EXIT(shapeOctahedronSolid(0.0), ::testing::ExitedWithCode(1),
              "^normalize: zero length vector\n$");
}

}  // namespace
