/*
 * Checks vector parsing, arithmetic, the two kinds of equality and the sign helpers against values
 * worked out by hand. Malformed text, signed zero and NaN are included, because the result for
 * them is a rule of the functions and not an accident of the input. Components are compared one at
 * a time with the float comparison of a few units in the last place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/Vector3.h"

namespace {

void expectVector(const cVector3& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST(Vector3, ParseVector3) {
  // z is read after the last comma, so "1,2,3,4" gives 1, 2, 4. Text with fewer than two commas
  // gives the zero vector, and an empty or non-numeric piece gives 0 for its component.
  const struct {
    const char* text;
    float x, y, z;
  } cases[] = {
      {"1,2,3", 1, 2, 3},         {"12.5,0,-3", 12.5f, 0, -3}, {"1,2", 0, 0, 0},
      {"", 0, 0, 0},              {"1,2,3,4", 1, 2, 4},        {"a,b,c", 0, 0, 0},
      {" 1, 2 , 3", 1, 2, 3},     {"1,,3", 1, 0, 3},           {"5", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    expectVector(parseVector3(c.text), c.x, c.y, c.z);
  }
}

TEST(Vector3, ApproxEqualsUsesAStrictThousandth) {
  EXPECT_TRUE(cVector3::approxEquals(cVector3(0, 0, 0), cVector3(0.0009f, -0.0009f, 0)));
  // The limit itself already counts as different: a gap of 0.001 fails where 0.0009 passes.
  EXPECT_FALSE(cVector3::approxEquals(cVector3(0, 0, 0), cVector3(0.001f, 0, 0)));
  EXPECT_FALSE(cVector3::approxEquals(cVector3(0, 0, 0), cVector3(0, 0, -0.002f)));
}

TEST(Vector3, Arithmetic) {
  const cVector3 a(1, 2, 3), b(4, -5, 6);
  expectVector(a + b, 5, -3, 9);
  expectVector(a - b, -3, 7, -3);
  expectVector(-a, -1, -2, -3);
  expectVector(2.0f * a, 2, 4, 6);
  expectVector(a / 4.0f, 0.25f, 0.5f, 0.75f);
  EXPECT_FLOAT_EQ(cVector3::dot(a, b), 4 - 10 + 18);
  expectVector(cVector3::cross(cVector3(1, 0, 0), cVector3(0, 1, 0)), 0, 0, 1);
  expectVector(cVector3::cross(a, b), 2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4);
  EXPECT_FLOAT_EQ(cVector3::length(cVector3(3, 4, 12)), 13);
  cVector3 n(0, 0, -7);
  // normalize changes its argument in place; normalized, below, returns the result.
  cVector3::normalize(n);
  expectVector(n, 0, 0, -1);
  expectVector(cVector3::normalized(cVector3(2, 0, 0)), 1, 0, 0);
  EXPECT_TRUE(cVector3(1, 2, 3) == a);
  // operator== has no tolerance of the approxEquals kind, so a gap of 0.0001 is enough to differ.
  EXPECT_FALSE(cVector3(1, 2, 3.0001f) == a);
}

TEST(Vector3, SignsAndMagnitudes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(signOf(-0.5f), -1);
  // NaN counts as negative here, so callers never get 0 for it.
  EXPECT_EQ(signOf(nan), -1);
  EXPECT_EQ(signOf(0.0f), 0);
  EXPECT_EQ(signOf(-0.0f), 0);
  EXPECT_EQ(signOf(3.0f), 1);

  // The result is a magnitude without the sign: -3 and -2 give 2. Mixed signs give 0.
  EXPECT_FLOAT_EQ(sameSignMinMagnitude(-3, -2), 2);
  EXPECT_FLOAT_EQ(sameSignMinMagnitude(3, 5), 3);
  EXPECT_FLOAT_EQ(sameSignMinMagnitude(3, -5), 0);
  EXPECT_FLOAT_EQ(sameSignMinMagnitude(0, 0), 0);
  EXPECT_FLOAT_EQ(sameSignMinMagnitude(-4, -1, -2), 1);
  EXPECT_FLOAT_EQ(sameSignMinMagnitude(4, 1, -2), 0);
  EXPECT_FLOAT_EQ(sameSignMinMagnitude(4, 6, 5), 4);
}

}  // namespace
