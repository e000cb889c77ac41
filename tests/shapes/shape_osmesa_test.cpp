// The real shape library drawing through the real OSMesa and GLU, into a
// buffer of our own: no window involved.
#include "shapes/shapes.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/osmesa.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int side = 64;

// One context for the whole program, as the system has: the shape cache
// keeps its list names for the process, and they belong to that context.
// Each test starts from the same GL state.
class ShapeOsmesa : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One rasterizer thread is faster for a frame this small.
    setenv("LP_NUM_THREADS", "0", 1);
    context = OSMesaCreateContextExt(OSMESA_BGRA, 16, 0, 0, nullptr);
    pixels.assign(side * side, 0);
    if (context && !OSMesaMakeCurrent(context, pixels.data(), GL_UNSIGNED_BYTE, side, side)) {
      OSMesaDestroyContext(context);
      context = nullptr;
    }
  }
  static void TearDownTestSuite() {
    if (context) OSMesaDestroyContext(context);
    context = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(context, nullptr) << "no OSMesa context";
    glViewport(0, 0, side, side);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glColor3f(1, 1, 1);
    for (GLenum cap : {GL_CULL_FACE, GL_DEPTH_TEST, GL_LIGHTING, GL_LIGHT0}) glDisable(cap);
  }

  void clear() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Pixels whose green channel exceeds threshold, after flushing the frame.
  int pixelsAbove(int threshold) {
    glFlush();
    int n = 0;
    for (std::uint32_t p : pixels) n += int((p >> 8) & 0xff) > threshold;
    return n;
  }

  std::uint32_t at(int x, int y) {
    glFlush();
    return pixels[y * side + x];
  }

  static OSMesaContext context;
  static std::vector<std::uint32_t> pixels;
};

OSMesaContext ShapeOsmesa::context = nullptr;
std::vector<std::uint32_t> ShapeOsmesa::pixels;

TEST_F(ShapeOsmesa, BoxShowsInThePixels) {
  clear();
  glColor3f(1, 1, 1);
  shapeBoxSolid(2.0, 1.0, 1.0);
  // The box spans x -1..1, y -0.5..0.5 of the -2..2 view: a 32 by 16 patch.
  EXPECT_EQ(at(side / 2, side / 2) & 0xffffff, 0xffffffu);
  EXPECT_EQ(at(2, 2) & 0xffffff, 0u);
  EXPECT_EQ(pixelsAbove(128), 32 * 16);

  // The replay draws the same, wherever the modelview puts it.
  clear();
  shapeBoxSolid(2.0, 1.0, 1.0);
  EXPECT_EQ(pixelsAbove(128), 32 * 16);
  clear();
  glTranslatef(1.0, 1.0, 0.0);
  shapeBoxSolid(2.0, 1.0, 1.0);
  EXPECT_EQ(pixelsAbove(128), 32 * 16);
  EXPECT_EQ(at(side / 2 + 16, side / 2 + 16) & 0xffffff, 0xffffffu);
  EXPECT_EQ(at(side / 2 - 8, side / 2) & 0xffffff, 0u);
}

// GLU's own GL calls must reach OSMesa, not another GL library.
TEST_F(ShapeOsmesa, GluPerspectiveReachesTheContext) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(90.0, 1.0, 1.0, 10.0);
  double m[16];
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  EXPECT_NEAR(m[0], 1.0, 1e-6);
  EXPECT_NEAR(m[5], 1.0, 1e-6);
  EXPECT_NEAR(m[10], -11.0 / 9.0, 1e-6);
  EXPECT_NEAR(m[11], -1.0, 1e-6);
  EXPECT_NEAR(m[14], -20.0 / 9.0, 1e-6);
  EXPECT_NEAR(m[15], 0.0, 1e-6);
}

// Each of the twenty shapes drawn once, lit by a light from the viewer's
// side, with back faces culled. A solid wound the wrong way would show its
// far side, whose outward normals face away from the light: dark pixels.
// So a solid must cover bright pixels; a wire shape must cover some pixels.
TEST_F(ShapeOsmesa, EveryShapeShowsWithBackFacesCulled) {
  struct Case {
    const char* name;
    void (*draw)();
    bool solid;
  } cases[] = {
      {"sphere wire", [] { shapeSphereWire(1.0); }, false},
      {"sphere solid", [] { shapeSphereSolid(1.0); }, true},
      {"cube wire", [] { shapeCubeWire(1.5); }, false},
      {"cube solid", [] { shapeCubeSolid(1.5); }, true},
      {"box wire", [] { shapeBoxWire(1.5, 1.0, 1.0); }, false},
      {"box solid", [] { shapeBoxSolid(1.5, 1.0, 1.0); }, true},
      {"torus wire", [] { shapeTorusWire(0.4, 1.0); }, false},
      {"torus solid", [] { shapeTorusSolid(0.4, 1.0); }, true},
      {"cylinder wire", [] { shapeCylinderWire(0.8, 2.0); }, false},
      {"cylinder solid", [] { shapeCylinderSolid(0.8, 2.0); }, true},
      {"icosahedron wire", [] { shapeIcosahedronWire(1.5); }, false},
      {"icosahedron solid", [] { shapeIcosahedronSolid(1.5); }, true},
      {"octahedron wire", [] { shapeOctahedronWire(1.5); }, false},
      {"octahedron solid", [] { shapeOctahedronSolid(1.5); }, true},
      {"tetrahedron wire", [] { shapeTetrahedronWire(1.5); }, false},
      {"tetrahedron solid", [] { shapeTetrahedronSolid(1.5); }, true},
      {"dodecahedron wire", [] { shapeDodecahedronWire(1.5); }, false},
      {"dodecahedron solid", [] { shapeDodecahedronSolid(1.5); }, true},
      {"cone wire", [] { shapeConeWire(1.0, 1.5); }, false},
      {"cone solid", [] { shapeConeSolid(1.0, 1.5); }, true},
  };
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);  // directional, from +z: toward the viewer
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A slight turn so that no solid shows only an edge-on face.
  glRotatef(20, 1, 1, 0);
  for (const Case& c : cases) {
    clear();
    c.draw();
    const int lit = pixelsAbove(100);
    const int any = pixelsAbove(0);
    if (c.solid) {
      EXPECT_GT(lit, 100) << "case " << c.name;
    } else {
      EXPECT_GT(any, 20) << "case " << c.name;
    }
  }
}

}  // namespace
