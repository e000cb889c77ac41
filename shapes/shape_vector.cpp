/*
 * Provides the vector and 3x3 matrix arithmetic of the shape library, and its error report.
 * normalize here and the matrix stack call reporterror, which comes back only when an installed
 * handler returns, so code after a report must still leave usable values.
 */
#include "shapes/shapes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {
// One handler serves the whole process. Installing another replaces it without returning the old
// one.
ShapeErrorHandler errorhandler = nullptr;
}  // namespace

void seterrorhandler(ShapeErrorHandler handler) { errorhandler = handler; }

int reporterror(const char* message) {
  if (errorhandler) return errorhandler(message);
  std::fputs(message, stderr);
  std::fputs("\n", stderr);
  std::exit(1);
}

void vecsub(const double* a, const double* b, double* out) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

void vecadd(const double* a, const double* b, double* out) {
  out[0] = a[0] + b[0];
  out[1] = a[1] + b[1];
  out[2] = a[2] + b[2];
}

void vecscale(double s, const double* v, double* out) {
  out[0] = s * v[0];
  out[1] = s * v[1];
  out[2] = s * v[2];
}

double vecdot(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double veclength(const double* v) {
  return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

double vecdistance(const double* a, const double* b) {
  double d[3];
  vecsub(a, b, d);
  return veclength(d);
}

void veccopy(const double* from, double* to) {
  to[0] = from[0];
  to[1] = from[1];
  to[2] = from[2];
}

void veccross(const double* a, const double* b, double* out) {
  // All three components are computed before out is written, so out may be a or b.
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

void normalize(double* v) {
  double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // Components so small that their squares underflow to 0 also land here. A NaN length does not,
  // and the vector becomes NaN.
  if (len == 0.0) {
    reporterror("normalize: zero length vector");
    v[0] = 1.0;
    len = 1.0;
  }
  const double r = 1.0 / len;
  v[0] = v[0] * r;
  v[1] = v[1] * r;
  v[2] = v[2] * r;
}

void vecprint(const double* v) {
  std::printf("(%g %g %g); len: %g\n", v[0], v[1], v[2], veclength(v));
}

void mat3print(const double* m) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) std::printf("%7.4f  ", m[3 * r + c]);
    std::printf("\n");
  }
}

void mat3identity(double* m) {
  // Elements 0, 4 and 8 are the diagonal.
  for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

void mat3copy(double* to, const double* from) {
  for (int i = 0; i < 9; ++i) to[i] = from[i];
}

void vecmat3mult(const double* v, const double* m, double* out) {
  double r[3];
  // Steps of 3 walk down a column, so v = (1, 0, 0) gives the first row of m.
  for (int k = 0; k < 3; ++k) r[k] = v[0] * m[k] + v[1] * m[3 + k] + v[2] * m[6 + k];
  veccopy(r, out);
}

int vecequal(const double* a, const double* b) {
  return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

void trianglenormal(const double* a, const double* b, const double* c, double* out) {
  double u[3];
  double w[3];
  vecsub(b, a, u);
  // Taken from c to b, which makes the normal opposite to the one shapeEmitTriangle computes: (0,
  // 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, -1).
  vecsub(b, c, w);
  veccross(u, w, out);
  normalize(out);
}
