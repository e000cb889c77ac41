// Helpers shared by the shape unit tests.
#pragma once

#include "shapes/shapes.h"
#include "tests/support/glrec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace shapetest {

using Vec = std::vector<double>;

// v scaled to unit length the stated way: the length summed left to right,
// one division for its reciprocal, three multiplications.
inline Vec unitLength(Vec v) {
  const double len = std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
  const double r = 1.0 / len;
  return {v[0] * r, v[1] * r, v[2] * r};
}

// The flat normal of the corners a, b, c: (a - b) x (b - c), made unit by
// unitLength.
inline Vec flatNormal(const double* a, const double* b, const double* c) {
  const double u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const double w[3] = {b[0] - c[0], b[1] - c[1], b[2] - c[2]};
  return unitLength(
      {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]});
}

// Where the software stack must send points and normals after translations
// and scales applied to an identity entry, worked out on their own: such an
// entry stays diagonal, so each component needs only its own factor.
struct Placement {
  double scale[3] = {1, 1, 1};
  double shift[3] = {0, 0, 0};
  double normalScale[3] = {1, 1, 1};  // the normal matrix's diagonal

  // The translation applies in the entry's local frame, before its scale.
  void translate(double x, double y, double z) {
    const double t[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) shift[r] = t[r] * scale[r] + shift[r];
  }
  void scaleBy(double x, double y, double z) {
    const double f[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
      scale[r] *= f[r];
      normalScale[r] /= f[r];
    }
  }
  Vec point(const Vec& p) const {
    return {p[0] * scale[0] + shift[0], p[1] * scale[1] + shift[1], p[2] * scale[2] + shift[2]};
  }
  Vec normal(const Vec& n) const {
    return unitLength({n[0] * normalScale[0], n[1] * normalScale[1], n[2] * normalScale[2]});
  }
};

// Pushes the software stack, which must be at its identity entry 0, and
// applies a translation and an uneven scale, so that a generator that skips
// a transform, or puts a normal through the point matrix, shows it; pops
// again on destruction. model says where everything must land.
struct Placed {
  Placed() {
    EXPECT_EQ(m_depth, 0) << "placed on an entry other than the identity entry 0";
    m_pushmatrix();
    m_translatematrix(0.3, -1.7, 2.9);
    m_scalematrix(1.5, 0.7, 2.5);
    model.translate(0.3, -1.7, 2.9);
    model.scaleBy(1.5, 0.7, 2.5);
  }
  ~Placed() { m_popmatrix(); }
  Placed(const Placed&) = delete;
  Placed& operator=(const Placed&) = delete;
  Placement model;
};

// The glBegin .. glEnd groups of the log: the primitive mode, and the
// normals and vertices given inside, in order.
struct Primitive {
  int mode;
  std::vector<std::vector<double>> normals;
  std::vector<std::vector<double>> vertices;
  std::vector<std::string> order;  // "n" and "v" as issued
};

inline std::vector<Primitive> primitives() {
  std::vector<Primitive> out;
  for (const glrec::Call& c : glrec::calls()) {
    if (c.name == "glBegin") {
      out.push_back({int(c.args[0]), {}, {}, {}});
    } else if (!out.empty() && c.name == "glNormal3dv") {
      out.back().normals.push_back(c.args);
      out.back().order.push_back("n");
    } else if (!out.empty() && c.name == "glVertex3dv") {
      out.back().vertices.push_back(c.args);
      out.back().order.push_back("v");
    }
  }
  return out;
}

// Messages reported through the installed test handler.
inline std::vector<std::string>& reports() {
  static std::vector<std::string> r;
  return r;
}

inline int recordReport(const char* message) {
  reports().push_back(message);
  return 7;
}

}  // namespace shapetest
