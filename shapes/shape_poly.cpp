/*
 * Draws the icosahedron, octahedron and tetrahedron from vertex and face tables. An entry point
 * records through its adapter, drawFaces walks the faces of one solid, and each face passes
 * through shapeDrawPolyFace and shapeSubdivideTriangle to shapeEmitTriangle, which transforms the
 * corners and sends them to GL. The tables list faces clockwise and the subdivision reverses them,
 * so the two must change together.
 */
#include "shapes/shapes.h"
#include "shapes/shape_record.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// X * X + Z * Z = 1, so the icosahedron's vertices already lie on the unit sphere.
constexpr double X = 0.5257311121191336;  // sqrt((5 - sqrt 5) / 10)
constexpr double Z = 0.8506508083520399;  // sqrt((5 + sqrt 5) / 10)
constexpr double T = 1.7320508075688772;  // sqrt 3

}  // namespace

const double shapeIcosaVertices[12][3] = {
    {-X, 0, Z}, {X, 0, Z},  {-X, 0, -Z}, {X, 0, -Z}, {0, Z, X},  {0, Z, -X},
    {0, -Z, X}, {0, -Z, -X}, {Z, X, 0},  {-Z, X, 0}, {Z, -X, 0}, {-Z, -X, 0},
};

const int shapeIcosaFaces[20][3] = {
    {0, 4, 1},  {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},
    {8, 10, 1}, {8, 3, 10}, {5, 3, 8},  {5, 2, 3},  {2, 7, 3},
    {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6}, {0, 1, 6},
    {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
};

const double shapeOctaVertices[6][3] = {
    {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1},
};

const int shapeOctaFaces[8][3] = {
    {0, 4, 2}, {1, 2, 4}, {0, 3, 4}, {1, 4, 3}, {0, 2, 5}, {1, 5, 2}, {0, 5, 3}, {1, 3, 5},
};

// Rows of length 3; every corner is normalised before it is scaled.
const double shapeTetraVertices[4][3] = {
    {T, T, T}, {T, -T, -T}, {-T, T, -T}, {-T, -T, T},
};

const int shapeTetraFaces[4][3] = {
    {0, 1, 3}, {2, 1, 0}, {3, 2, 0}, {1, 2, 3},
};

const double shapeCentres[8][3] = {};

namespace {

struct Solid {
  const double (*vertices)[3];
  const int (*faces)[3];
  int faceCount;
};

// The row number is the kind that drawFaces and shapeDrawPolyFace take, so reordering rows would
// make an entry point draw another solid. faceCount has to match its table, as it is the bound for
// face numbers.
const Solid solids[3] = {
    {shapeIcosaVertices, shapeIcosaFaces, 20},
    {shapeOctaVertices, shapeOctaFaces, 8},
    {shapeTetraVertices, shapeTetraFaces, 4},
};

void drawFaces(int kind, const double* centre, double radius, int primitive) {
  // kind indexes solids here before shapeDrawPolyFace can check it, so callers must pass 0 to 2.
  for (int face = 0; face < solids[kind].faceCount; ++face)
    shapeDrawPolyFace(face, kind, 1, centre, radius, primitive, 0);
}

// The corner of weights (a, b, c), a + b + c = n, pushed out onto the unit
// sphere.
void weightedCorner(int a, int b, int c, int n, const double* p, const double* q,
                    const double* r, double* out) {
  // Equal weights give equal doubles, so the small triangles within one face meet exactly at their
  // shared corners.
  for (int k = 0; k < 3; ++k) out[k] = (a * p[k] + b * q[k] + c * r[k]) / n;
  const double len = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
  // The weighted point must not be the origin, or len is 0; no face in these tables passes through
  // it.
  for (int k = 0; k < 3; ++k) out[k] /= len;
}

void drawIcosaWire(const double* p, GLUquadric*) { shapeDrawIcosahedron(shapeCentres[0], p[0], GL_LINE_LOOP); }
void drawIcosaSolid(const double* p, GLUquadric*) { shapeDrawIcosahedron(shapeCentres[1], p[0], GL_TRIANGLES); }
void drawOctaWire(const double* p, GLUquadric*) { shapeDrawOctahedron(shapeCentres[2], p[0], GL_LINE_LOOP); }
void drawOctaSolid(const double* p, GLUquadric*) { shapeDrawOctahedron(shapeCentres[3], p[0], GL_TRIANGLES); }
void drawTetraWire(const double* p, GLUquadric*) { shapeDrawTetrahedron(shapeCentres[4], p[0], GL_LINE_LOOP); }
void drawTetraSolid(const double* p, GLUquadric*) { shapeDrawTetrahedron(shapeCentres[5], p[0], GL_TRIANGLES); }

}  // namespace

void shapeDrawIcosahedron(const double* centre, double radius, int primitive) {
  drawFaces(0, centre, radius, primitive);
}

void shapeDrawOctahedron(const double* centre, double radius, int primitive) {
  drawFaces(1, centre, radius, primitive);
}

void shapeDrawTetrahedron(const double* centre, double radius, int primitive) {
  drawFaces(2, centre, radius, primitive);
}

void shapeDrawPolyFace(int face, int kind, int level, const double* centre, double radius,
                       int primitive, int smooth) {
  // Tested before solids is indexed; the face test has to follow, since its bound depends on the
  // kind.
  if (kind < 0 || kind > 2) return;
  const Solid& s = solids[kind];
  if (face < 0 || face >= s.faceCount) return;
  const int* f = s.faces[face];
  shapeSubdivideTriangle(level, s.vertices[f[0]], s.vertices[f[1]], s.vertices[f[2]], centre,
                         radius, primitive, smooth);
}

void shapeSubdivideTriangle(int level, const double* p, const double* q, const double* r,
                            const double* centre, double radius, int primitive, int smooth) {
  // Nothing for level <= 0; returning here also keeps n - 1 from overflowing.
  if (level <= 0) return;
  const int n = level;
  double d0[3], d1[3], d2[3];
  for (int i = 0; i < n; ++i) {
    for (int j = 0; i + j < n; ++j) {
      // The corners come out in the order p, r, q: at level 1 the weights are (1, 0, 0), (0, 0, 1)
      // and (0, 1, 0). This turns a clockwise table face counter-clockwise.
      weightedCorner(i + 1, j, n - i - j - 1, n, p, q, r, d0);
      weightedCorner(i, j, n - i - j, n, p, q, r, d1);
      weightedCorner(i, j + 1, n - i - j - 1, n, p, q, r, d2);
      shapeEmitTriangle(d0, d1, d2, centre, radius, primitive, smooth);
    }
  }
  // Fills the gaps left between the triangles of the first pass, with the same winding. For n = 3
  // the first pass emits 6 and this one 3, together 9; for n = 1 it does not run.
  for (int i = 0; i < n - 1; ++i) {
    for (int j = 0; i + j < n - 1; ++j) {
      weightedCorner(i + 1, j + 1, n - i - j - 2, n, p, q, r, d0);
      weightedCorner(i + 1, j, n - i - j - 1, n, p, q, r, d1);
      weightedCorner(i, j + 1, n - i - j - 1, n, p, q, r, d2);
      shapeEmitTriangle(d0, d1, d2, centre, radius, primitive, smooth);
    }
  }
}

void shapeEmitTriangle(const double* d0, const double* d1, const double* d2,
                       const double* centre, double radius, int primitive, int smooth) {
  const double* d[3] = {d0, d1, d2};
  double p[3][3];
  for (int k = 0; k < 3; ++k) {
    for (int c = 0; c < 3; ++c) p[k][c] = radius * d[k][c] + centre[c];
  }
  if (!smooth) {
    double u[3], w[3], n[3], nt[3];
    // The normal is taken while p still holds untransformed points, because the calls below
    // overwrite p in place. A radius of 0 makes the three points coincide, and normalize then
    // reports a zero length vector.
    vecsub(p[0], p[1], u);
    vecsub(p[1], p[2], w);
    veccross(u, w, n);
    normalize(n);
    m_transformpointnormal(p[0], p[0], n, nt);
    m_transformpoint(p[1], p[1]);
    m_transformpoint(p[2], p[2]);
    glBegin(primitive);
    glNormal3dv(nt);
    glVertex3dv(p[0]);
    glVertex3dv(p[1]);
    glVertex3dv(p[2]);
    glEnd();
    return;
  }
  double n[3][3];
  // On a sphere the direction from the centre is also the surface normal, so d[k] serves
  // unchanged.
  for (int k = 0; k < 3; ++k) m_transformpointnormal(p[k], p[k], d[k], n[k]);
  glBegin(primitive);
  for (int k = 0; k < 3; ++k) {
    glNormal3dv(n[k]);
    glVertex3dv(p[k]);
  }
  glEnd();
}

// Only the radius is in the cache key, so everything else the generator uses must be constant.
// Each face is its own loop, so an edge shared by two faces is drawn twice: 60 segments for 30
// edges.
void shapeIcosahedronWire(double radius) {
  shapeRecordOrReplay(5, &radius, 1, drawIcosaWire, false);
}
void shapeIcosahedronSolid(double radius) {
  shapeRecordOrReplay(15, &radius, 1, drawIcosaSolid, false);
}
void shapeOctahedronWire(double radius) {
  shapeRecordOrReplay(6, &radius, 1, drawOctaWire, false);
}
void shapeOctahedronSolid(double radius) {
  shapeRecordOrReplay(16, &radius, 1, drawOctaSolid, false);
}
void shapeTetrahedronWire(double radius) {
  shapeRecordOrReplay(7, &radius, 1, drawTetraWire, false);
}
void shapeTetrahedronSolid(double radius) {
  shapeRecordOrReplay(17, &radius, 1, drawTetraSolid, false);
}
