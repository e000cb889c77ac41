/*
 * Keeps a stack of transforms in memory and applies the current one to points and normals for the
 * shape generators. Push, pop, translate and scale work on the entry at depth, and the normal
 * matrix is kept in step with the 4x4 matrix.
 */
#include "shapes/shapes.h"

namespace {

constexpr int stackSize = 10;
// Only entry 0 needs starting values, because a push fills an entry before making it current.
double stack[stackSize][25] = {
    {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  // 4x4, column-major
     1, 0, 0, 0, 1, 0, 0, 0, 1}};                     // normal matrix, by rows
int depth = 0;
// Cleared by the first translation or scale; never set again.
int isIdentity = 1;

void transformPoint(const double* m, const double* in, double* p) {
  for (int r = 0; r < 3; ++r) p[r] = in[0] * m[r] + in[1] * m[4 + r] + in[2] * m[8 + r] + m[12 + r];
}

}  // namespace

const double (&m_stack)[10][25] = stack;
const int& m_depth = depth;
const int& m_isidentity = isIdentity;

void m_transformpoint(const double* pointIn, double* pointOut) {
  if (isIdentity) {
    veccopy(pointIn, pointOut);
    return;
  }
  double p[3];
  transformPoint(stack[depth], pointIn, p);
  veccopy(p, pointOut);
}

void m_transformpointnormal(const double* pointIn, double* pointOut,
                            const double* normalIn, double* normalOut) {
  if (isIdentity) {
    double n[3];
    // Saved first, so that normalIn may overlap pointOut. This path does not normalise: a normal
    // keeps the length it came with.
    veccopy(normalIn, n);
    veccopy(pointIn, pointOut);
    veccopy(n, normalOut);
    return;
  }
  const double* m = stack[depth];
  double p[3];
  double n[3];
  transformPoint(m, pointIn, p);
  for (int k = 0; k < 3; ++k)
    n[k] = normalIn[0] * m[16 + k] + normalIn[1] * m[19 + k] + normalIn[2] * m[22 + k];
  veccopy(p, pointOut);
  veccopy(n, normalOut);
  normalize(normalOut);
}

void m_pushmatrix() {
  // Entry 9 is the last, so nine pushes from depth 0 succeed and the tenth is refused.
  if (depth > stackSize - 2) {
    reporterror("m_pushmatrix: stack overflow\n");
    return;
  }
  for (int i = 0; i < 25; ++i) stack[depth + 1][i] = stack[depth][i];
  ++depth;
}

void m_popmatrix() {
  if (depth <= 0) {
    reporterror("m_popmatrix: stack underflow\n");
    return;
  }
  --depth;
}

void m_translatematrix(double x, double y, double z) {
  isIdentity = 0;
  double* m = stack[depth];
  // The offset goes through the existing columns: after a scale by 2, translating by 1 in x moves
  // points by 2.
  for (int r = 0; r < 4; ++r) m[12 + r] = x * m[r] + y * m[4 + r] + z * m[8 + r] + m[12 + r];
}

void m_scalematrix(double x, double y, double z) {
  isIdentity = 0;
  double* m = stack[depth];
  const double f[3] = {x, y, z};
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) m[4 * c + r] *= f[c];
  }
  for (int r = 0; r < 3; ++r) {
    // Dividing keeps normals perpendicular to the scaled surface: a scale of (2, 1, 1) takes (1,
    // 1, 0) to (0.5, 1, 0) before it is normalised.
    for (int c = 0; c < 3; ++c) m[16 + 3 * r + c] /= f[r];
  }
}
