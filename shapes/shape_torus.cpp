/*
 * Draws a torus as a grid of cells, rings around the z axis by sides around the tube, each corner
 * passing through the software matrix stack before it reaches GL. The entry points record it, and
 * their adapters fix the grid at 10 by 5 line loops or 15 by 8 quads.
 */
#include "shapes/shapes.h"
#include "shapes/shape_record.h"

#include <GL/gl.h>

#include <cmath>

namespace {

// Slightly below pi, kept so tori come out as they always have: the closing
// ring and side are computed at 2 * PI, not wrapped, and miss ring 0 and
// side 0 by about 1e-13.
constexpr double PI = 3.1415926535897;

struct Corner {
  double point[3];
  double normal[3];
};

void corner(double a, double b, double cosTheta, double sinTheta, double cosPhi,
            double sinPhi, Corner& out) {
  // Distance from the z axis: with a = 1 and b = 3 it is 4 at phi = 0 and 2 at phi = pi.
  const double r = b + a * cosPhi;
  out.point[0] = cosTheta * r;
  // The minus sign makes theta run clockwise seen from +z; the emission order in shapeDrawTorus
  // relies on it.
  out.point[1] = -sinTheta * r;
  out.point[2] = a * sinPhi;
  out.normal[0] = cosTheta * cosPhi;
  out.normal[1] = -sinTheta * cosPhi;
  out.normal[2] = sinPhi;
}

void drawTorusWire(const double* p, GLUquadric*) { shapeDrawTorus(p[0], p[1], 5, 10, GL_LINE_LOOP); }
void drawTorusSolid(const double* p, GLUquadric*) { shapeDrawTorus(p[0], p[1], 8, 15, GL_QUADS); }

}  // namespace

void shapeDrawTorus(double a, double b, int sides, int rings, int primitive) {
  for (int i = 0; i < rings; ++i) {
    const double theta0 = (2.0 * i) * PI / rings;
    // The next ring computes its theta0 to this same value, so neighbouring cells share their edge
    // exactly.
    const double theta1 = (2.0 * (i + 1.0)) * PI / rings;
    const double c0 = std::cos(theta0), s0 = std::sin(theta0);
    const double c1 = std::cos(theta1), s1 = std::sin(theta1);
    for (int j = 0; j < sides; ++j) {
      const double phi0 = (2.0 * j) * PI / sides;
      const double phi1 = (2.0 * (j + 1.0)) * PI / sides;
      const double cp0 = std::cos(phi0), sp0 = std::sin(phi0);
      const double cp1 = std::cos(phi1), sp1 = std::sin(phi1);
      // Corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1).
      Corner k[4];
      corner(a, b, c0, s0, cp0, sp0, k[0]);
      corner(a, b, c1, s1, cp0, sp0, k[1]);
      corner(a, b, c1, s1, cp1, sp1, k[2]);
      corner(a, b, c0, s0, cp1, sp1, k[3]);
      for (Corner& c : k) m_transformpointnormal(c.point, c.point, c.normal, c.normal);
      glBegin(primitive);
      // Emitted backwards, because k runs clockwise seen from outside the tube.
      for (int n = 3; n >= 0; --n) {
        glNormal3dv(k[n].normal);
        glVertex3dv(k[n].point);
      }
      glEnd();
    }
  }
}

void shapeTorusWire(double tubeRadius, double ringRadius) {
  const double params[2] = {tubeRadius, ringRadius};
  shapeRecordOrReplay(3, params, 2, drawTorusWire, false);
}

void shapeTorusSolid(double tubeRadius, double ringRadius) {
  const double params[2] = {tubeRadius, ringRadius};
  shapeRecordOrReplay(13, params, 2, drawTorusSolid, false);
}
