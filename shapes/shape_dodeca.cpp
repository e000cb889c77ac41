/*
 * Builds the dodecahedron's vertex table on the first draw and emits its twelve faces through the
 * software matrix stack, so GL receives coordinates already scaled and moved. The entry points
 * record this once per radius. shapeEmitPentagon only reads the table, so shapeDrawDodecahedron
 * has to fill it first.
 */
#include "shapes/shapes.h"
#include "shapes/shape_record.h"

#include <GL/gl.h>

#include <cmath>

namespace {

double vertices[20][3];
int ready = 0;

// The nearest double to 1 / 1.73 (not 1 / sqrt 3): a radius of 1.73 draws
// the vertex table as it stands.
constexpr double radiusFactor = 0.5780346820809249;

const int faces[12][5] = {
    {0, 1, 9, 16, 5},    {1, 0, 3, 18, 7},    {1, 7, 11, 10, 9},  {11, 7, 18, 19, 6},
    {8, 17, 16, 9, 10},  {2, 14, 15, 6, 19},  {2, 13, 12, 4, 14}, {2, 19, 18, 3, 13},
    {3, 0, 5, 12, 13},   {6, 15, 8, 10, 11},  {4, 17, 8, 15, 14}, {4, 12, 5, 16, 17},
};

void set(int i, double x, double y, double z) {
  vertices[i][0] = x;
  vertices[i][1] = y;
  vertices[i][2] = z;
}

void drawWire(const double* p, GLUquadric*) {
  shapeDrawDodecahedron(shapeCentres[6], p[0] * radiusFactor, GL_LINE_LOOP);
}
void drawSolid(const double* p, GLUquadric*) {
  // A pentagon is convex, so a fan from its first corner fills it with three triangles.
  shapeDrawDodecahedron(shapeCentres[7], p[0] * radiusFactor, GL_TRIANGLE_FAN);
}

}  // namespace

const double (&shapeDodecaVertices)[20][3] = vertices;
const int& shapeDodecaReady = ready;

void shapeBuildDodecaVertices() {
  // s is about 5.236, which gives a = 0.618 and b = 1.618. Since a * a + b * b = 3, these vertices
  // lie sqrt 3 from the centre, exactly as far as the cube corners.
  const double s = std::sqrt(5.0) + 3.0;
  const double a = std::sqrt(2.0 / s);
  const double b = std::sqrt((6.0 / s - 2.0) + (a + a)) + 1.0;
  set(0, -a, 0, b);
  set(1, a, 0, b);
  // The cube corners: index 2 + 4X + 2Y + Z, a coordinate's bit set for +1.
  for (int i = 0; i < 8; ++i) set(2 + i, i & 4 ? 1 : -1, i & 2 ? 1 : -1, i & 1 ? 1 : -1);
  set(10, b, a, 0);
  set(11, b, -a, 0);
  set(12, -b, a, 0);
  set(13, -b, -a, 0);
  set(14, -a, 0, -b);
  set(15, a, 0, -b);
  set(16, 0, b, a);
  set(17, 0, b, -a);
  set(18, 0, -b, a);
  set(19, 0, -b, -a);
}

void shapeDrawDodecahedron(const double* centre, double scale, int primitive) {
  if (!ready) {
    ready = 1;
    shapeBuildDodecaVertices();
  }
  m_pushmatrix();
  // The later call acts first on a vertex, so the scale does not touch the centre.
  m_translatematrix(centre[0], centre[1], centre[2]);
  m_scalematrix(scale, scale, scale);
  for (const int* f : faces) shapeEmitPentagon(f[0], f[1], f[2], f[3], f[4], primitive);
  m_popmatrix();
}

void shapeEmitPentagon(int i0, int i1, int i2, int i3, int i4, int primitive) {
  const int index[5] = {i0, i1, i2, i3, i4};
  for (int i : index) {
    // Checked before the table is read or a primitive opened; one bad index drops the whole face.
    if (i < 0 || i >= 20) return;
  }
  double d1[3], d2[3], n[3], nt[3];
  // Successive edges in face order give the outward normal. It is taken from untransformed
  // vertices because the normal matrix is applied to it below.
  vecsub(vertices[i0], vertices[i1], d1);
  vecsub(vertices[i1], vertices[i2], d2);
  veccross(d1, d2, n);
  normalize(n);
  double p[5][3];
  m_transformpointnormal(vertices[i0], p[0], n, nt);
  for (int k = 1; k < 5; ++k) m_transformpoint(vertices[index[k]], p[k]);
  glBegin(primitive);
  glNormal3dv(nt);
  for (const double* v : p) glVertex3dv(v);
  glEnd();
}

void shapeDodecahedronWire(double radius) {
  shapeRecordOrReplay(8, &radius, 1, drawWire, false);
}

void shapeDodecahedronSolid(double radius) {
  shapeRecordOrReplay(18, &radius, 1, drawSolid, false);
}
