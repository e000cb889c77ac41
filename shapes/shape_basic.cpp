/*
 * Draws the sphere, cube, box, cylinder and cone. An entry point packs its sizes into an array and
 * passes it, with a type code and a small draw adapter, to shapeRecordOrReplay, which runs the
 * adapter only when no recorded list matches. Round shapes go to GLU, while cube and box end in
 * shapeDrawAlignedBox. A type code must keep its adapter and parameter count, because the lookup
 * compares as many stored values as the caller passes and replays the list it finds.
 */
#include "shapes/shapes.h"
#include "shapes/shape_record.h"

#include <GL/gl.h>
#include <GL/glu.h>

// Entries index the corners array in shapeDrawAlignedBox, and each row pairs with the same row of
// shapeBoxFaceNormals. Face 0 goes up z and then up y on the low x side, which is
// counter-clockwise seen from -x.
const int shapeBoxFaceVertices[6][4] = {
    {0, 1, 2, 3}, {3, 2, 6, 7}, {7, 6, 5, 4},
    {4, 5, 1, 0}, {5, 6, 2, 1}, {7, 4, 0, 3},
};

const double shapeBoxFaceNormals[6][3] = {
    {-1.0, 0.0, 0.0}, {0.0, 1.0, 0.0},  {1.0, 0.0, 0.0},
    {0.0, -1.0, 0.0}, {0.0, 0.0, 1.0},  {0.0, 0.0, -1.0},
};

namespace {

// Puts a pair in order; a pair with a NaN is exchanged too.
void order(double& lo, double& hi) {
  if (!(lo <= hi)) {
    double t = lo;
    lo = hi;
    hi = t;
  }
}

void setStyle(GLUquadric* q, bool solid) {
  if (solid) {
    gluQuadricDrawStyle(q, GLU_FILL);
    gluQuadricNormals(q, GLU_SMOOTH);
  } else {
    // Normals are left alone here: every recording gets a fresh quadric, and GLU starts one with
    // smooth normals.
    gluQuadricDrawStyle(q, GLU_LINE);
  }
}

void sphere(GLUquadric* q, double radius, bool solid) {
  setStyle(q, solid);
  gluSphere(q, radius, 16, 16);
}
void drawSphereWire(const double* p, GLUquadric* q) { sphere(q, p[0], false); }
void drawSphereSolid(const double* p, GLUquadric* q) { sphere(q, p[0], true); }

void box(double width, double height, double depth, int primitive) {
  // A negative size gives reversed bounds, which shapeDrawAlignedBox sorts, so -2 draws the same
  // box as 2.
  shapeDrawAlignedBox(-width * 0.5, width * 0.5, -height * 0.5, height * 0.5,
                      -depth * 0.5, depth * 0.5, primitive);
}
void drawCubeWire(const double* p, GLUquadric*) { box(p[0], p[0], p[0], GL_LINE_LOOP); }
void drawCubeSolid(const double* p, GLUquadric*) { box(p[0], p[0], p[0], GL_QUADS); }
void drawBoxWire(const double* p, GLUquadric*) { box(p[0], p[1], p[2], GL_LINE_LOOP); }
void drawBoxSolid(const double* p, GLUquadric*) { box(p[0], p[1], p[2], GL_QUADS); }

// The matrix calls go into the list, so every replay places it the same way.
void cylinder(GLUquadric* q, double radius, double height, bool solid) {
  glPushMatrix();
  // The call nearest the drawing acts first on a vertex: z becomes z - 1, then the turn sends z to
  // -y, so y = 1 - z. With height 2 the tube runs from y = 1 to y = -1.
  glRotatef(90, 1, 0, 0);
  glTranslatef(0, 0, -1);
  setStyle(q, solid);
  gluCylinder(q, radius, radius, height, 12, 2);
  glPopMatrix();
}
void drawCylinderWire(const double* p, GLUquadric* q) { cylinder(q, p[0], p[1], false); }
void drawCylinderSolid(const double* p, GLUquadric* q) { cylinder(q, p[0], p[1], true); }

void cone(GLUquadric* q, double radius, double height, bool solid) {
  setStyle(q, solid);
  // The top radius of 0 makes the apex; GLU adds no disc at the base.
  gluCylinder(q, radius, 0.0, height, 15, 10);
}
void drawConeWire(const double* p, GLUquadric* q) { cone(q, p[0], p[1], false); }
void drawConeSolid(const double* p, GLUquadric* q) { cone(q, p[0], p[1], true); }

}  // namespace

void shapeDrawAlignedBox(double x0, double x1, double y0, double y1, double z0,
                         double z1, int primitive) {
  // The face table assumes low before high; one reversed axis would mirror the box and turn its
  // faces inside out.
  order(x0, x1);
  order(y0, y1);
  order(z0, z1);
  const double corners[8][3] = {
      {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0},
      {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0},
  };
  for (int face = 0; face < 6; ++face) {
    // One primitive per face, so that a line loop closes around its own four edges.
    glBegin(primitive);
    for (int k = 0; k < 4; ++k) {
      glNormal3dv(shapeBoxFaceNormals[face]);
      glVertex3dv(corners[shapeBoxFaceVertices[face][k]]);
    }
    glEnd();
  }
}

void shapeSphereWire(double radius) {
  // The final true requests a quadric; with false the adapter would hand GLU a null pointer.
  shapeRecordOrReplay(0, &radius, 1, drawSphereWire, true);
}
void shapeSphereSolid(double radius) {
  shapeRecordOrReplay(10, &radius, 1, drawSphereSolid, true);
}

void shapeCubeWire(double size) {
  shapeRecordOrReplay(1, &size, 1, drawCubeWire, false);
}
void shapeCubeSolid(double size) {
  shapeRecordOrReplay(11, &size, 1, drawCubeSolid, false);
}

void shapeBoxWire(double width, double height, double depth) {
  const double params[3] = {width, height, depth};
  shapeRecordOrReplay(2, params, 3, drawBoxWire, false);
}
void shapeBoxSolid(double width, double height, double depth) {
  const double params[3] = {width, height, depth};
  shapeRecordOrReplay(12, params, 3, drawBoxSolid, false);
}

void shapeCylinderWire(double radius, double height) {
  const double params[2] = {radius, height};
  shapeRecordOrReplay(4, params, 2, drawCylinderWire, true);
}
void shapeCylinderSolid(double radius, double height) {
  const double params[2] = {radius, height};
  shapeRecordOrReplay(14, params, 2, drawCylinderSolid, true);
}

void shapeConeWire(double radius, double height) {
  const double params[2] = {radius, height};
  shapeRecordOrReplay(9, params, 2, drawConeWire, true);
}
void shapeConeSolid(double radius, double height) {
  const double params[2] = {radius, height};
  shapeRecordOrReplay(19, params, 2, drawConeSolid, true);
}
