// The software matrix stack. A test that changes it leaves depth 0 and
// entry 0 as it found them, unless it runs in a fresh process of its own.
#include "shapes/shapes.h"
#include "tests/shapes/shape_test_util.h"
#include "tests/support/fresh_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using shapetest::reports;
using Vec = std::vector<double>;

class Matrix : public ::testing::Test {
 protected:
  void SetUp() override {
    reports().clear();
    seterrorhandler(shapetest::recordReport);
  }
  void TearDown() override { seterrorhandler(nullptr); }
};

Vec point(double x, double y, double z) {
  const double in[3] = {x, y, z};
  double out[3];
  m_transformpoint(in, out);
  return {out[0], out[1], out[2]};
}

// Transforms (0, 0, 0) with normal n; returns the normal.
Vec normal(double x, double y, double z) {
  const double p[3] = {0, 0, 0}, n[3] = {x, y, z};
  double po[3], no[3];
  m_transformpointnormal(p, po, n, no);
  return {no[0], no[1], no[2]};
}

TEST_F(Matrix, FreshStackCopiesPointsAndNormalsUnchanged) {
  ARM_IN_FRESH_PROCESS();  // the identity latch is set only until the first translation or scale
  EXPECT_EQ(m_isidentity, 1);
  EXPECT_EQ(m_depth, 0);
  const double p[3] = {1, 2, 3}, n[3] = {0, 0, 2};
  double po[3], no[3];
  m_transformpointnormal(p, po, n, no);
  EXPECT_EQ((Vec{po[0], po[1], po[2]}), (Vec{1, 2, 3}));
  EXPECT_EQ((Vec{no[0], no[1], no[2]}), (Vec{0, 0, 2}));  // not normalised
  EXPECT_EQ(normal(0, 0, 0), (Vec{0, 0, 0}));
  // Copied, not computed: a negative zero keeps its sign.
  const double negZero[3] = {-0.0, -0.0, -0.0};
  double out[3];
  m_transformpoint(negZero, out);
  for (double x : out) EXPECT_TRUE(std::signbit(x));
  m_transformpointnormal(negZero, po, n, no);
  for (double x : po) EXPECT_TRUE(std::signbit(x));
  EXPECT_TRUE(reports().empty());

  // A scale alone ends the shortcut too.
  m_pushmatrix();
  m_scalematrix(2, 2, 2);
  EXPECT_EQ(m_isidentity, 0);
  EXPECT_EQ(point(1, 2, 3), (Vec{2, 4, 6}));
  m_popmatrix();
}

TEST_F(Matrix, LatchStaysClearedAfterPop) {
  m_pushmatrix();
  m_translatematrix(1, 2, 3);
  EXPECT_EQ(point(0, 0, 0), (Vec{1, 2, 3}));
  m_popmatrix();
  EXPECT_EQ(m_depth, 0);
  EXPECT_EQ(m_isidentity, 0);
  EXPECT_EQ(point(0, 0, 0), (Vec{0, 0, 0}));
  // Entry 0 is the identity again, but the full path now normalises.
  EXPECT_EQ(normal(0, 0, 2), (Vec{0, 0, 1}));
  // And a zero normal through the full path is reported.
  EXPECT_EQ(normal(0, 0, 0), (Vec{1, 0, 0}));
  EXPECT_EQ(reports(), std::vector<std::string>{"normalize: zero length vector"});
}

TEST_F(Matrix, TransformOrder) {
  struct Case {
    const char* name;
    bool translateFirst;
    Vec expected;
  } cases[] = {{"translate then scale", true, {3, 0, 0}}, {"scale then translate", false, {4, 0, 0}}};
  for (const Case& c : cases) {
    m_pushmatrix();
    if (c.translateFirst) {
      m_translatematrix(1, 0, 0);
      m_scalematrix(2, 2, 2);
    } else {
      m_scalematrix(2, 2, 2);
      m_translatematrix(1, 0, 0);
    }
    EXPECT_EQ(point(1, 0, 0), c.expected) << "case " << c.name;
    m_popmatrix();
  }
}

TEST_F(Matrix, ScaleDividesTheNormalMatrix) {
  m_pushmatrix();
  m_scalematrix(2, 1, 1);
  const double* e = m_stack[m_depth];
  EXPECT_EQ(e[0], 2);
  EXPECT_EQ(e[16], 0.5);
  EXPECT_EQ(e[20], 1);
  Vec n = normal(1, 1, 0);
  const double len = std::sqrt(0.5 * 0.5 + 1.0);
  EXPECT_NEAR(n[0], 0.4472136, 1e-7);
  EXPECT_NEAR(n[1], 0.8944272, 1e-7);
  EXPECT_DOUBLE_EQ(n[0], 0.5 / len);
  EXPECT_EQ(n[2], 0);
  // Each later scale multiplies the columns and divides the rows again, one
  // division per element: (1 / 9) / 5 is not the double (1 / 9) * (1 / 5).
  m_scalematrix(5, 9, 1);
  m_scalematrix(7, 5, 1);
  EXPECT_EQ(e[0], 70);
  EXPECT_EQ(e[5], 45);
  EXPECT_EQ(e[16], 0.5 / 5 / 7);
  EXPECT_EQ(e[20], 1.0 / 9 / 5);
  for (int k : {17, 18, 19, 21, 22, 23}) EXPECT_EQ(e[k], 0) << "element " << k;
  EXPECT_EQ(e[24], 1);
  m_popmatrix();
}

TEST_F(Matrix, OutputMayBeTheInput) {
  m_pushmatrix();
  m_translatematrix(1, -2, 0.5);
  m_scalematrix(3, 2, 4);
  const double p0[3] = {0.25, 1, -3}, n0[3] = {1, 2, 3};
  double ps[3], ns[3];
  m_transformpointnormal(p0, ps, n0, ns);
  double p[3] = {0.25, 1, -3}, n[3] = {1, 2, 3};
  m_transformpointnormal(p, p, n, n);
  EXPECT_EQ(std::memcmp(p, ps, sizeof p), 0);
  EXPECT_EQ(std::memcmp(n, ns, sizeof n), 0);
  double q[3] = {0.25, 1, -3};
  m_transformpoint(q, q);
  EXPECT_EQ(std::memcmp(q, ps, sizeof q), 0);
  m_popmatrix();
}

TEST_F(Matrix, TranslateAtDepthZeroChangesEntryZero) {
  ARM_IN_FRESH_PROCESS();  // entry 0 stays translated: nothing can undo it
  m_translatematrix(5, 0, 0);
  EXPECT_EQ(m_stack[0][12], 5);
  m_pushmatrix();
  EXPECT_EQ(std::memcmp(m_stack[1], m_stack[0], sizeof m_stack[0]), 0);
  EXPECT_EQ(point(0, 0, 0), (Vec{5, 0, 0}));
}

TEST_F(Matrix, OverflowAndUnderflowWithHandler) {
  for (int i = 0; i < 9; ++i) m_pushmatrix();
  EXPECT_EQ(m_depth, 9);
  EXPECT_TRUE(reports().empty());
  m_scalematrix(2, 3, 4);
  double before[25];
  std::memcpy(before, m_stack[9], sizeof before);
  m_pushmatrix();
  EXPECT_EQ(reports(), std::vector<std::string>{"m_pushmatrix: stack overflow\n"});
  EXPECT_EQ(m_depth, 9);
  EXPECT_EQ(std::memcmp(before, m_stack[9], sizeof before), 0);

  reports().clear();
  for (int i = 0; i < 9; ++i) m_popmatrix();
  EXPECT_EQ(m_depth, 0);
  EXPECT_TRUE(reports().empty());
  m_popmatrix();
  EXPECT_EQ(reports(), std::vector<std::string>{"m_popmatrix: stack underflow\n"});
  EXPECT_EQ(m_depth, 0);
}

// Without a handler each message is followed by the report's own newline,
// which leaves an empty line, and the process exits with status 1.
TEST(MatrixDeathTest, DefaultReport) {
  EXPECT_EXIT(
      {
        for (int i = 0; i < 10; ++i) m_pushmatrix();
      },
      ::testing::ExitedWithCode(1), "^m_pushmatrix: stack overflow\n\n$");
  EXPECT_EXIT(m_popmatrix(), ::testing::ExitedWithCode(1), "^m_popmatrix: stack underflow\n\n$");
}

}  // namespace
