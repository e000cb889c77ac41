// The error report and the vector kit.
#include "shapes/shapes.h"
#include "tests/shapes/shape_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using shapetest::reports;

// Fixture that swaps the default report for recordReport, which stores the message and returns.
// Because it returns, a test can go on to inspect what normalize left in the vector after a
// report.
class Vector : public ::testing::Test {
 protected:
  void SetUp() override {
    reports().clear();
    seterrorhandler(shapetest::recordReport);
  }
  // A null handler brings back the default report, so the recorder does not outlive the test that
  // installed it.
  void TearDown() override { seterrorhandler(nullptr); }
};

using Vec = std::vector<double>;

// Copies the three components into a vector, so that one == compares them all. That comparison
// takes 0 and -0 as equal and NaN as unequal to itself.
Vec v3(const double* v) { return {v[0], v[1], v[2]}; }

TEST_F(Vector, ArithmeticWithAliasing) {
  // Each case fills out from fixed inputs; "alias" cases write over an input.
  struct Case {
    const char* name;
    // Each lambda owns its arrays, so a case that overwrites an input cannot disturb another.
    std::function<Vec()> run;
    Vec expected;
  } cases[] = {
      {"vecsub", [] { double a[3] = {5, 7, 9}, b[3] = {1, 2, 3}, o[3]; vecsub(a, b, o); return v3(o); }, {4, 5, 6}},
      {"vecsub into b", [] { double a[3] = {5, 7, 9}, b[3] = {1, 2, 3}; vecsub(a, b, b); return v3(b); }, {4, 5, 6}},
      {"vecadd into a", [] { double a[3] = {1, 2, 3}, b[3] = {10, 20, 30}; vecadd(a, b, a); return v3(a); }, {11, 22, 33}},
      {"vecscale factor first", [] { double v[3] = {1, -2, 3}; vecscale(2, v, v); return v3(v); }, {2, -4, 6}},
      {"veccross x y", [] { double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, o[3]; veccross(a, b, o); return v3(o); }, {0, 0, 1}},
      {"veccross y x", [] { double a[3] = {0, 1, 0}, b[3] = {1, 0, 0}, o[3]; veccross(a, b, o); return v3(o); }, {0, 0, -1}},
      {"veccross into b", [] { double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}; veccross(a, b, b); return v3(b); }, {0, 0, 1}},
      {"veccross into a", [] { double a[3] = {2, 3, 4}, b[3] = {5, 6, 7}; veccross(a, b, a); return v3(a); }, {-3, 6, -3}},
      {"veccopy source first", [] { double f[3] = {1, 2, 3}, t[3] = {}; veccopy(f, t); return v3(t); }, {1, 2, 3}},
      {"vecmat3mult row 0", [] { double v[3] = {1, 0, 0}, m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, o[3]; vecmat3mult(v, m, o); return v3(o); }, {1, 2, 3}},
      {"vecmat3mult row 1", [] { double v[3] = {0, 1, 0}, m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, o[3]; vecmat3mult(v, m, o); return v3(o); }, {4, 5, 6}},
      {"vecmat3mult into v", [] { double v[3] = {1, 1, 2}, m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}; vecmat3mult(v, m, v); return v3(v); }, {19, 23, 27}},
      {"vecmat3mult identity into v", [] { double v[3] = {3, -4, 5}, m[9]; mat3identity(m); vecmat3mult(v, m, v); return v3(v); }, {3, -4, 5}},
      {"trianglenormal", [] { double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, o[3]; trianglenormal(a, b, c, o); return v3(o); }, {0, 0, -1}},
      {"trianglenormal into a", [] { double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}; trianglenormal(a, b, c, a); return v3(a); }, {0, 0, -1}},
      {"trianglenormal into c", [] { double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}; trianglenormal(a, b, c, c); return v3(c); }, {0, 0, -1}},
      {"normalize z", [] { double v[3] = {0, 0, 2}; normalize(v); return v3(v); }, {0, 0, 1}},
      {"normalize -y", [] { double v[3] = {0, -5, 0}; normalize(v); return v3(v); }, {0, -1, 0}},
  };
  // Exact comparison works because the inputs are chosen to give exact results. The alias cases
  // fail if a component is stored before the inputs are fully read: veccross of (2, 3, 4) and (5,
  // 6, 7) into a has y = 4 * 5 - 2 * 7 = 6, but would give 41 if x = -3 had already replaced the
  // 2.
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << "case " << c.name;
  EXPECT_TRUE(reports().empty());
}

TEST_F(Vector, ScalarResults) {
  // Chosen for whole results: l has length sqrt(9 + 16 + 144) = 13, and d - a is (3, 4, 0), of
  // length 5.
  const double a[3] = {1, 2, 3}, b[3] = {4, 5, 6}, l[3] = {3, 4, 12}, d[3] = {4, 6, 3};
  EXPECT_EQ(vecdot(a, b), 32);
  EXPECT_EQ(veclength(l), 13);
  EXPECT_EQ(vecdistance(a, d), 5);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  // nz equals z by value but not by bytes, n is compared with itself and must still differ, and az
  // departs from a only in the last component.
  const double z[3] = {0, 0, 0}, nz[3] = {-0.0, 0, 0}, n[3] = {1, nan, 2}, az[3] = {1, 2, 4};
  struct Case {
    const char* name;
    const double* x;
    const double* y;
    int expected;
  } cases[] = {{"0 and -0", z, nz, 1}, {"NaN component", n, n, 0}, {"differ", a, b, 0},
               {"z differs", a, az, 0}, {"same", a, a, 1}};
  for (const Case& c : cases) EXPECT_EQ(vecequal(c.x, c.y), c.expected) << "case " << c.name;
}

// The results are bit for bit those of the stated operations: sums left to
// right, and normalize as one division and three multiplications. Each case
// is one where another order gives another double.
TEST_F(Vector, ResultsFollowTheStatedOperationOrder) {
  const double cases[][3] = {{0.1, 0.1, 0.3}, {0.1, 0.2, 2.9}, {0.1, 1.1, 1.1}};
  const double b[3] = {0.3, 0.7, 1.1};
  for (const auto& v : cases) {
    const std::string where = "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " +
                              std::to_string(v[2]) + ")";
    const double len = std::sqrt((v[0] * v[0] + v[1] * v[1]) + v[2] * v[2]);
    // Guards the case itself: if both groupings rounded to the same double, the checks below could
    // not tell the orders apart.
    ASSERT_NE(len, std::sqrt(v[0] * v[0] + (v[1] * v[1] + v[2] * v[2]))) << where;
    EXPECT_EQ(veclength(v), len) << where;
    // Subtracting zero changes no component, so the distance must equal the length bit for bit.
    const double zero[3] = {0, 0, 0};
    EXPECT_EQ(vecdistance(v, zero), len) << where;

    double n[3] = {v[0], v[1], v[2]};
    normalize(n);
    const Vec expected = shapetest::unitLength(v3(v));
    EXPECT_EQ(v3(n), expected) << where;
    // Multiplying by a rounded reciprocal rounds twice, dividing only once; at least one component
    // has to show the difference.
    ASSERT_NE(expected, (Vec{v[0] / len, v[1] / len, v[2] / len})) << where;

    EXPECT_EQ(vecdot(v, b), (v[0] * b[0] + v[1] * b[1]) + v[2] * b[2]) << where;
  }
  // The three terms of vecdot and of vecmat3mult, in their order.
  const double a[3] = {0.1, 0.1, 0.1};
  const double sum = (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
  ASSERT_NE(sum, a[0] * b[0] + (a[1] * b[1] + a[2] * b[2]));
  EXPECT_EQ(vecdot(a, b), sum);
  // b fills the first column, so out[0] is a[0] * b[0] + a[1] * b[1] + a[2] * b[2], the same sum
  // as vecdot, with the vector taken as a row.
  const double m[9] = {b[0], 0, 0, b[1], 0, 0, b[2], 0, 0};
  double out[3];
  vecmat3mult(a, m, out);
  EXPECT_EQ(out[0], sum);
  EXPECT_TRUE(reports().empty());
}

// Only an exact zero length is reported: a tiny vector is normalised.
TEST_F(Vector, OnlyAnExactZeroLengthIsReported) {
  // The square, 9e-300, is still representable, so the length is not zero. A component such as
  // 1e-170 would not do here, as its square underflows to zero.
  double tiny[3] = {0, 3e-150, 0};
  normalize(tiny);
  EXPECT_EQ(v3(tiny), shapetest::unitLength({0, 3e-150, 0}));
  EXPECT_NEAR(tiny[1], 1.0, 1e-15);
  EXPECT_TRUE(reports().empty());
}

TEST_F(Vector, Mat3CopyIsDestinationFirst) {
  double to[9] = {}, from[9];
  mat3identity(from);
  // Makes the source differ from both the identity and the zeroed destination, at row 1, column 2.
  from[5] = 8;
  mat3copy(to, from);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(to[i], from[i]) << "element " << i;
  // The loop above would also pass if the copy ran the wrong way, leaving both matrices zero;
  // checking the source rules that out.
  const double expected[9] = {1, 0, 0, 0, 1, 8, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(from[i], expected[i]) << "element " << i;
}

TEST_F(Vector, ZeroVectorIsReportedAndBecomesX) {
  // The negative zero squares to +0, so it must count as zero length too.
  double v[3] = {0, -0.0, 0};
  normalize(v);
  EXPECT_EQ(reports(), std::vector<std::string>{"normalize: zero length vector"});
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], 0);

  // A degenerate triangle goes through the same report.
  reports().clear();
  // Using a for two corners makes one edge zero, and with it the cross product.
  double a[3] = {1, 1, 1}, c[3] = {2, 3, 4}, o[3];
  trianglenormal(a, a, c, o);
  EXPECT_EQ(reports(), std::vector<std::string>{"normalize: zero length vector"});
}

TEST_F(Vector, NanVectorNormalisesToNanWithoutReport) {
  // A NaN length does not compare equal to zero, so no report is made, and its reciprocal turns
  // the two ordinary components into NaN as well.
  double v[3] = {std::numeric_limits<double>::quiet_NaN(), 1, 1};
  normalize(v);
  EXPECT_TRUE(reports().empty());
  for (double x : v) EXPECT_TRUE(std::isnan(x));
}

TEST_F(Vector, ReportReturnsTheHandlersResult) {
  // 7 is the value recordReport returns.
  EXPECT_EQ(reporterror("anything"), 7);
  EXPECT_EQ(reports(), std::vector<std::string>{"anything"});
}

// Without a handler: the message, a newline, exit status 1.
TEST(VectorDeathTest, DefaultReport) {
  struct Case {
    const char* name;
    std::function<void()> run;
    // Anchored at both ends, so that extra output before or after the message fails the case.
    const char* stderrPattern;
  } cases[] = {
      {"zero vector", [] { double v[3] = {0, 0, 0}; normalize(v); }, "^normalize: zero length vector\n$"},
      {"message with newline leaves an empty line", [] { reporterror("ends here\n"); }, "^ends here\n\n$"},
      {"percent sign is literal", [] { reporterror("100%s %d"); }, "^100%s %d\n$"},
      {"handler removed again",
       [] {
         seterrorhandler(shapetest::recordReport);
         seterrorhandler(nullptr);
         reporterror("back to default");
       },
       "^back to default\n$"},
  };
  // The statement runs in a child process, so neither the exit nor a handler change made there
  // reaches this one.
  for (const Case& c : cases)
    EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), c.stderrPattern) << "case " << c.name;
}

TEST(VectorPrint, Formats) {
  const double v[3] = {3, 4, 0};
  ::testing::internal::CaptureStdout();
  vecprint(v);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "(3 4 0); len: 5\n");

  double m[9];
  mat3identity(m);
  ::testing::internal::CaptureStdout();
  // Each entry is printed with a space before it and two after, so every row ends in two spaces
  // before its newline.
  mat3print(m);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            " 1.0000   0.0000   0.0000  \n"
            " 0.0000   1.0000   0.0000  \n"
            " 0.0000   0.0000   1.0000  \n");
}

}  // namespace
