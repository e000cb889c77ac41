// The display-list cache and the basic shapes, through the GL call recorder.
// The cache is never emptied: a test that counts the entries of a bucket runs
// in a fresh process, and the others draw with parameters of their own.
#include "shapes/shapes.h"
#include "tests/shapes/alloc_fail.h"
#include "tests/support/fresh_process.h"
#include "tests/support/glrec.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using glrec::Call;

class ShapeCache : public ::testing::Test {
 protected:
  void SetUp() override { glrec::reset(); }
  void TearDown() override { allocfail::failNth(0); }
};

int entries(int type) {
  int n = 0;
  for (const ShapeCacheEntry* e = shapeCacheBuckets[type]; e; e = e->next) ++n;
  return n;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expectCall(const Call& call, const std::string& name, const std::vector<double>& args,
                const std::string& where) {
  EXPECT_EQ(call.name, name) << where;
  ASSERT_EQ(call.args.size(), args.size()) << where << " " << name;
  for (size_t i = 0; i < args.size(); ++i)
    EXPECT_TRUE(sameBits(call.args[i], args[i]))
        << where << " " << name << " arg " << i << ": expected " << args[i] << ", got "
        << call.args[i];
}

// The glBegin .. glEnd groups of a recorded box: six faces, four corners
// each, a normal before every vertex, corners and normals of the face table.
void expectBoxFaces(const std::vector<Call>& calls, size_t first, double primitive,
                    double x, double y, double z, const std::string& where) {
  const double corner[8][3] = {{-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z},
                               {x, -y, -z},  {x, -y, z},  {x, y, z},  {x, y, -z}};
  const int faces[6][4] = {{0, 1, 2, 3}, {3, 2, 6, 7}, {7, 6, 5, 4},
                           {4, 5, 1, 0}, {5, 6, 2, 1}, {7, 4, 0, 3}};
  const double normals[6][3] = {{-1, 0, 0}, {0, 1, 0},  {1, 0, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  ASSERT_GE(calls.size(), first + 6 * 10) << where;
  size_t k = first;
  for (int f = 0; f < 6; ++f) {
    std::string at = where + " face " + std::to_string(f);
    expectCall(calls[k++], "glBegin", {primitive}, at);
    for (int v = 0; v < 4; ++v) {
      const double* n = normals[f];
      const double* c = corner[faces[f][v]];
      expectCall(calls[k++], "glNormal3dv", {n[0], n[1], n[2]}, at);
      expectCall(calls[k++], "glVertex3dv", {c[0], c[1], c[2]}, at);
    }
    expectCall(calls[k++], "glEnd", {}, at);
  }
}

TEST_F(ShapeCache, FirstBoxRecordsSixQuadsSecondReplays) {
  ARM_IN_FRESH_PROCESS();  // the first box of the process
  shapeBoxSolid(2.0, 0.4, 1.0);
  const auto& calls = glrec::calls();
  ASSERT_EQ(calls.size(), 2u + 60u + 1u);
  expectCall(calls[0], "glGenLists", {1, 1}, "record");
  expectCall(calls[1], "glNewList", {1, GL_COMPILE_AND_EXECUTE}, "record");
  // The half sizes are size * 0.5: 0.4 * 0.5 is the double nearest 0.2.
  expectBoxFaces(calls, 2, GL_QUADS, 1.0, 0.2, 0.5, "record");
  expectCall(calls.back(), "glEndList", {}, "record");
  ASSERT_EQ(entries(12), 1);
  const ShapeCacheEntry* e = shapeCacheBuckets[12];
  EXPECT_EQ(e->list, 1u);
  EXPECT_EQ(e->paramCount, 3);
  EXPECT_EQ(e->params[0], 2.0);
  EXPECT_EQ(e->params[1], 0.4);
  EXPECT_EQ(e->params[2], 1.0);

  glrec::reset();
  shapeBoxSolid(2.0, 0.4, 1.0);
  ASSERT_EQ(glrec::calls().size(), 1u);
  expectCall(glrec::calls()[0], "glCallList", {1}, "replay");
  EXPECT_EQ(entries(12), 1);
}

// Keys are exact double values with IEEE equality.
TEST_F(ShapeCache, KeysCompareAsIeeeDoubles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double first;
    double second;
    bool replays;
  } cases[] = {
      {"same value", 0.75, 0.75, true},
      {"last bit differs", 0.5, std::nextafter(0.5, 1.0), false},
      {"+0 and -0", 0.0, -0.0, true},
      {"NaN twice", nan, nan, false},
  };
  for (const Case& c : cases) {
    int before = entries(11);
    shapeCubeSolid(c.first);
    glrec::reset();
    shapeCubeSolid(c.second);
    if (c.replays) {
      EXPECT_EQ(glrec::names(), std::vector<std::string>{"glCallList"}) << "case " << c.name;
      EXPECT_EQ(entries(11), before + 1) << "case " << c.name;
    } else {
      EXPECT_EQ(glrec::count("glNewList"), 1) << "case " << c.name;
      EXPECT_EQ(glrec::count("glCallList"), 0) << "case " << c.name;
      EXPECT_EQ(entries(11), before + 2) << "case " << c.name;
    }
  }
}

TEST_F(ShapeCache, ParamsEqual) {
  const double a[2] = {1.0, 0.0};
  const double b[2] = {1.0, -0.0};
  const double c[2] = {1.0, 2.0};
  const double n[1] = {std::numeric_limits<double>::quiet_NaN()};
  struct Case {
    const char* name;
    const double* stored;
    const double* query;
    int count;
    int expected;
  } cases[] = {
      {"count 0 reads nothing", nullptr, nullptr, 0, 1},
      {"negative count reads nothing", nullptr, nullptr, -3, 1},
      {"+0 equals -0", a, b, 2, 1},
      {"second differs", a, c, 2, 0},
      {"only first compared", a, c, 1, 1},
      {"NaN is not itself", n, n, 1, 0},
  };
  for (const Case& k : cases)
    EXPECT_EQ(shapeParamsEqual(k.stored, k.query, k.count), k.expected) << "case " << k.name;
}

// Every basic entry point keys its own type code with its own parameters.
TEST_F(ShapeCache, EntryPointsUseTheirTypeCodes) {
  ARM_IN_FRESH_PROCESS();  // counts the entries of every basic type code
  struct Case {
    const char* name;
    void (*draw)();
    int type;
    std::vector<double> params;
  } cases[] = {
      {"sphere wire", [] { shapeSphereWire(1.5); }, 0, {1.5}},
      {"sphere solid", [] { shapeSphereSolid(1.5); }, 10, {1.5}},
      {"cube wire", [] { shapeCubeWire(1.5); }, 1, {1.5}},
      {"cube solid", [] { shapeCubeSolid(1.5); }, 11, {1.5}},
      {"box wire", [] { shapeBoxWire(1, 2, 3); }, 2, {1, 2, 3}},
      {"box solid", [] { shapeBoxSolid(1, 2, 3); }, 12, {1, 2, 3}},
      {"cylinder wire", [] { shapeCylinderWire(0.5, 2); }, 4, {0.5, 2}},
      {"cylinder solid", [] { shapeCylinderSolid(0.5, 2); }, 14, {0.5, 2}},
      {"cone wire", [] { shapeConeWire(0.5, 2); }, 9, {0.5, 2}},
      {"cone solid", [] { shapeConeSolid(0.5, 2); }, 19, {0.5, 2}},
  };
  for (const Case& c : cases) {
    c.draw();
    const ShapeCacheEntry* e = shapeCacheBuckets[c.type];
    ASSERT_NE(e, nullptr) << "case " << c.name;
    EXPECT_EQ(entries(c.type), 1) << "case " << c.name;
    ASSERT_EQ(e->paramCount, int(c.params.size())) << "case " << c.name;
    for (size_t i = 0; i < c.params.size(); ++i)
      EXPECT_EQ(e->params[i], c.params[i]) << "case " << c.name << " param " << i;
  }
  // One new list for each entry point.
  EXPECT_EQ(glrec::count("glGenLists"), 10);
  EXPECT_EQ(glrec::count("glCallList"), 0);
}

TEST_F(ShapeCache, WireAndSolidAreTwoEntriesInTheirOwnStyle) {
  ARM_IN_FRESH_PROCESS();  // counts the entries of the two box codes
  shapeBoxWire(2.0, 0.4, 1.0);
  auto wire = glrec::calls();
  glrec::reset();
  shapeBoxSolid(2.0, 0.4, 1.0);
  auto solid = glrec::calls();
  expectCall(wire[1], "glNewList", {1, GL_COMPILE_AND_EXECUTE}, "wire");
  expectBoxFaces(wire, 2, GL_LINE_LOOP, 1.0, 0.2, 0.5, "wire");
  // The recorder restarted, so the solid's list is 1 again: it is a new one.
  expectCall(solid[0], "glGenLists", {1, 1}, "solid");
  expectBoxFaces(solid, 2, GL_QUADS, 1.0, 0.2, 0.5, "solid");
  EXPECT_EQ(entries(2), 1);
  EXPECT_EQ(entries(12), 1);
}

// Cubes and boxes: half the size each way from the origin, line loops for
// the wire form, quads for the solid one.
TEST_F(ShapeCache, CubesAndBoxesDrawTheirFaces) {
  struct Case {
    const char* name;
    void (*draw)();
    double primitive;
    double x, y, z;  // the half sizes
  } cases[] = {
      {"cube wire", [] { shapeCubeWire(0.3); }, GL_LINE_LOOP, 0.15, 0.15, 0.15},
      {"cube solid", [] { shapeCubeSolid(0.3); }, GL_QUADS, 0.15, 0.15, 0.15},
      {"box wire", [] { shapeBoxWire(0.3, 5.0, 0.7); }, GL_LINE_LOOP, 0.15, 2.5, 0.35},
      {"box solid", [] { shapeBoxSolid(0.3, 5.0, 0.7); }, GL_QUADS, 0.15, 2.5, 0.35},
  };
  for (const Case& c : cases) {
    glrec::reset();
    c.draw();
    const auto& calls = glrec::calls();
    ASSERT_EQ(calls.size(), 63u) << "case " << c.name;
    expectCall(calls[1], "glNewList", {1, GL_COMPILE_AND_EXECUTE}, c.name);
    expectBoxFaces(calls, 2, c.primitive, c.x, c.y, c.z, c.name);
  }
}

TEST_F(ShapeCache, NegativeSizesDrawTheSameBoxUnderAnotherKey) {
  ARM_IN_FRESH_PROCESS();  // counts the entries of the solid box code
  shapeBoxSolid(2.0, 0.4, 1.0);
  glrec::reset();
  shapeBoxSolid(-2.0, -0.4, -1.0);
  const auto& calls = glrec::calls();
  ASSERT_EQ(calls.size(), 63u);
  EXPECT_EQ(calls[1].name, "glNewList");
  expectBoxFaces(calls, 2, GL_QUADS, 1.0, 0.2, 0.5, "negative");
  EXPECT_EQ(entries(12), 2);
}

TEST_F(ShapeCache, AlignedBoxOrdersEachPair) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  shapeDrawAlignedBox(3, 1, 2, 5, nan, 0, GL_QUADS);
  const auto& calls = glrec::calls();
  ASSERT_EQ(calls.size(), 60u);
  // A NaN pair is exchanged, so the NaN lands in zmax: corner 0 of face 0
  // is (xmin, ymin, zmin), its corner 1 (xmin, ymin, zmax).
  expectCall(calls[2], "glVertex3dv", {1, 2, 0}, "corner 0");
  EXPECT_EQ(calls[4].args[0], 1);
  EXPECT_EQ(calls[4].args[1], 2);
  EXPECT_TRUE(std::isnan(calls[4].args[2]));
  // Face 2 (normal +x) starts at corner 7: (xmax, ymax, zmin).
  expectCall(calls[21], "glNormal3dv", {1, 0, 0}, "face 2");
  expectCall(calls[22], "glVertex3dv", {3, 5, 0}, "face 2");
}

TEST_F(ShapeCache, QuadricShapesRecordTheirGluCalls) {
  struct Case {
    const char* name;
    void (*draw)();
    std::vector<std::string> names;
    std::vector<double> shapeArgs;  // the gluSphere / gluCylinder arguments after the quadric
    bool solid;
  } cases[] = {
      {"sphere wire", [] { shapeSphereWire(0.5); },
       {"gluNewQuadric", "glGenLists", "glNewList", "gluQuadricDrawStyle", "gluSphere",
        "glEndList"},
       {0.5, 16, 16}, false},
      {"sphere solid", [] { shapeSphereSolid(0.5); },
       {"gluNewQuadric", "glGenLists", "glNewList", "gluQuadricDrawStyle", "gluQuadricNormals",
        "gluSphere", "glEndList"},
       {0.5, 16, 16}, true},
      {"cylinder wire", [] { shapeCylinderWire(0.5, 1.0); },
       {"gluNewQuadric", "glGenLists", "glNewList", "glPushMatrix", "glRotatef", "glTranslatef",
        "gluQuadricDrawStyle", "gluCylinder", "glPopMatrix", "glEndList"},
       {0.5, 0.5, 1.0, 12, 2}, false},
      {"cylinder solid", [] { shapeCylinderSolid(0.75, 2.0); },
       {"gluNewQuadric", "glGenLists", "glNewList", "glPushMatrix", "glRotatef", "glTranslatef",
        "gluQuadricDrawStyle", "gluQuadricNormals", "gluCylinder", "glPopMatrix", "glEndList"},
       {0.75, 0.75, 2.0, 12, 2}, true},
      {"cone wire", [] { shapeConeWire(0.5, 3.0); },
       {"gluNewQuadric", "glGenLists", "glNewList", "gluQuadricDrawStyle", "gluCylinder",
        "glEndList"},
       {0.5, 0.0, 3.0, 15, 10}, false},
      {"cone solid", [] { shapeConeSolid(0.5, 3.0); },
       {"gluNewQuadric", "glGenLists", "glNewList", "gluQuadricDrawStyle", "gluQuadricNormals",
        "gluCylinder", "glEndList"},
       {0.5, 0.0, 3.0, 15, 10}, true},
  };
  for (const Case& c : cases) {
    glrec::reset();
    c.draw();
    ASSERT_EQ(glrec::names(), c.names) << "case " << c.name;
    const auto& calls = glrec::calls();
    const double quadric = calls[0].args[0];
    EXPECT_EQ(quadric, 1) << "case " << c.name;  // a fresh quadric for every recording
    for (const Call& call : calls) {
      if (call.name == "gluQuadricDrawStyle")
        expectCall(call, call.name, {quadric, double(c.solid ? GLU_FILL : GLU_LINE)}, c.name);
      if (call.name == "gluQuadricNormals")
        expectCall(call, call.name, {quadric, GLU_SMOOTH}, c.name);
      if (call.name == "gluSphere" || call.name == "gluCylinder") {
        std::vector<double> args{quadric};
        args.insert(args.end(), c.shapeArgs.begin(), c.shapeArgs.end());
        expectCall(call, call.name, args, c.name);
      }
      if (call.name == "glRotatef") expectCall(call, call.name, {90, 1, 0, 0}, c.name);
      if (call.name == "glTranslatef") expectCall(call, call.name, {0, 0, -1}, c.name);
    }
    // The replay is one call.
    glrec::reset();
    c.draw();
    EXPECT_EQ(glrec::names(), std::vector<std::string>{"glCallList"}) << "case " << c.name;
  }
}

// Applies the cylinder's recorded rotation and translation to a point of the
// quadric's own frame.
void placeCylinderPoint(const std::vector<Call>& calls, const double in[3], double out[3]) {
  double p[3] = {in[0], in[1], in[2]};
  // Recorded order: rotate, then translate; the translation applies first.
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->name == "glTranslatef") {
      for (int k = 0; k < 3; ++k) p[k] += it->args[k];
    } else if (it->name == "glRotatef") {
      ASSERT_EQ(it->args[1], 1);  // about x
      double a = it->args[0] * std::numbers::pi / 180.0;
      double y = p[1] * std::cos(a) - p[2] * std::sin(a);
      double z = p[1] * std::sin(a) + p[2] * std::cos(a);
      p[1] = y;
      p[2] = z;
    }
  }
  for (int k = 0; k < 3; ++k) out[k] = p[k];
}

TEST_F(ShapeCache, CylinderRunsDownTheYAxisFromOne) {
  struct Case {
    const char* name;
    double height;
    double bottom;
  } cases[] = {{"height 2", 2.0, -1.0}, {"height 1", 1.0, 0.0}};
  for (const Case& c : cases) {
    glrec::reset();
    shapeCylinderSolid(0.25, c.height);
    const double base[3] = {0, 0, 0};
    const double top[3] = {0, 0, c.height};  // the quadric's far end
    double b[3], t[3];
    placeCylinderPoint(glrec::calls(), base, b);
    placeCylinderPoint(glrec::calls(), top, t);
    EXPECT_NEAR(b[0], 0, 1e-6) << "case " << c.name;
    EXPECT_NEAR(b[1], 1.0, 1e-6) << "case " << c.name;
    EXPECT_NEAR(b[2], 0, 1e-6) << "case " << c.name;
    EXPECT_NEAR(t[1], c.bottom, 1e-6) << "case " << c.name;
    EXPECT_NEAR(t[2], 0, 1e-6) << "case " << c.name;
  }
}

// With no list name the shape is still drawn, without opening list 0; the
// entry is kept but never found, so the next call records again.
TEST_F(ShapeCache, GenListsGivingZeroDrawsWithoutList) {
  ARM_IN_FRESH_PROCESS();  // counts the entries of the solid box code
  glrec::setGenListsFails(true);
  shapeBoxSolid(7.0, 7.0, 7.0);
  EXPECT_EQ(glrec::count("glGenLists"), 1);
  EXPECT_EQ(glrec::count("glNewList"), 0);
  EXPECT_EQ(glrec::count("glEndList"), 0);
  EXPECT_EQ(glrec::count("glBegin"), 6);
  ASSERT_EQ(entries(12), 1);
  EXPECT_EQ(shapeCacheBuckets[12]->list, 0u);

  glrec::setGenListsFails(false);
  glrec::reset();
  shapeBoxSolid(7.0, 7.0, 7.0);
  EXPECT_EQ(glrec::count("glCallList"), 0);
  EXPECT_EQ(glrec::count("glNewList"), 1);
  EXPECT_EQ(entries(12), 2);
  EXPECT_EQ(shapeCacheBuckets[12]->list, 1u);

  // The newest entry is found first, so the entry of list 0 is passed over.
  glrec::reset();
  shapeBoxSolid(7.0, 7.0, 7.0);
  EXPECT_EQ(glrec::names(), std::vector<std::string>{"glCallList"});
  EXPECT_EQ(entries(12), 2);
}

TEST_F(ShapeCache, FailedQuadricDrawsNothingAndCachesNothing) {
  ARM_IN_FRESH_PROCESS();  // counts the entries of the quadric codes
  glrec::setNewQuadricFails(true);
  shapeSphereSolid(2.0);
  shapeCylinderWire(1.0, 1.0);
  shapeConeSolid(1.0, 1.0);
  EXPECT_EQ(glrec::names(),
            (std::vector<std::string>{"gluNewQuadric", "gluNewQuadric", "gluNewQuadric"}));
  EXPECT_EQ(entries(10), 0);
  EXPECT_EQ(entries(4), 0);
  EXPECT_EQ(entries(19), 0);

  glrec::setNewQuadricFails(false);
  glrec::reset();
  shapeSphereSolid(2.0);
  EXPECT_EQ(glrec::count("gluSphere"), 1);
  EXPECT_EQ(entries(10), 1);
}

TEST_F(ShapeCache, FailedAllocationsStillDraw) {
  ARM_IN_FRESH_PROCESS();  // counts the entries of the solid cube code
  struct Case {
    const char* name;
    int failingMalloc;  // 1: the parameter copy, 2: the cache entry
    double size;
    int frees;          // the copy is released when no entry takes it
  } cases[] = {{"parameter copy", 1, 3.0, 0}, {"cache entry", 2, 4.0, 1}};
  for (const Case& c : cases) {
    glrec::reset();
    allocfail::failNth(c.failingMalloc);
    shapeCubeSolid(c.size);
    EXPECT_EQ(glrec::count("glGenLists"), 0) << "case " << c.name;
    EXPECT_EQ(glrec::count("glNewList"), 0) << "case " << c.name;
    EXPECT_EQ(glrec::count("glBegin"), 6) << "case " << c.name;
    EXPECT_EQ(allocfail::frees(), c.frees) << "case " << c.name;
    EXPECT_EQ(entries(11), 0) << "case " << c.name;
  }
  allocfail::failNth(0);

  // A call that finds its list frees its copy again.
  shapeCubeSolid(5.0);
  allocfail::failNth(0);
  shapeCubeSolid(5.0);
  EXPECT_EQ(allocfail::frees(), 1);

  // A failed copy on a call whose list exists still replays it.
  glrec::reset();
  allocfail::failNth(1);
  shapeCubeSolid(5.0);
  EXPECT_EQ(glrec::names(), std::vector<std::string>{"glCallList"});
}

TEST_F(ShapeCache, TypeOutsideTheBucketsIsRefused) {
  const double key[1] = {1.0};
  EXPECT_EQ(shapeCacheFind(25, key, 1), 0u);
  EXPECT_EQ(shapeCacheFind(-1, key, 1), 0u);
  allocfail::failNth(0);
  auto* owned = static_cast<double*>(std::malloc(sizeof(double)));
  ASSERT_NE(owned, nullptr);
  owned[0] = 1.0;
  EXPECT_EQ(shapeCacheAdd(25, owned, 1), 0u);
  EXPECT_EQ(allocfail::frees(), 1);
  EXPECT_EQ(glrec::count("glGenLists"), 0);

  // The unused codes up to 24 are buckets all the same.
  owned = static_cast<double*>(std::malloc(sizeof(double)));
  ASSERT_NE(owned, nullptr);
  owned[0] = 1.0;
  const unsigned int list = shapeCacheAdd(24, owned, 1);
  EXPECT_NE(list, 0u);
  EXPECT_EQ(shapeCacheFind(24, key, 1), list);
}

}  // namespace
