/*
 * Checks how two tag records are blended into one GL matrix, and the quaternion steps of such a
 * blend on their own: axes to quaternion, slerp, and back to a matrix. Tags are built by hand,
 * blended, and the result is compared element by element or by sending a point through it. The
 * expected values are worked out in the tests, so a change of sign, element order or blend rule
 * shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/AnimTag.h"

namespace {

// The axes are the images of x, y and z: at 90 degrees axis[0] is (0, 1, 0) and axis[1] is (-1, 0,
// 0).
cTagRecord rotationAboutZ(float degrees, const cVector3& origin = cVector3()) {
  cTagRecord tag;
  const float r = degrees * DEG_TO_RAD;
  tag.axis[0] = cVector3(std::cos(r), std::sin(r), 0);
  tag.axis[1] = cVector3(-std::sin(r), std::cos(r), 0);
  tag.axis[2] = cVector3(0, 0, 1);
  tag.origin = origin;
  return tag;
}

// Where the matrix sends a point, as GL would with glMultMatrixf.
cVector3 apply(const cMatrix& m, const cVector3& p) {
  return cVector3(m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12],
                  m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
                  m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]);
}

TEST(AnimTagTest, IdentityAxesMovingOriginGiveAPureTranslation) {
  cTagRecord a, b;
  b.origin = cVector3(0, 10, 0);
  const cMatrix m = interpolateTag(a, b, 0.5f);
  const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 5, 0, 1};
  // Half of the move of 10 along y lands in element 13, since the translation sits in elements 12
  // to 14.
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], expected[i]) << i;
}

TEST(AnimTagTest, EqualFramesGiveTheTagAxesBackAsColumns) {
  const cTagRecord a = rotationAboutZ(30, cVector3(1, 2, 3));
  const cMatrix m = interpolateTag(a, a, 0.7f);
  for (int row = 0; row < 3; ++row) {
    EXPECT_NEAR(m.m[4 * row + 0], a.axis[row].x, 1e-6f);
    EXPECT_NEAR(m.m[4 * row + 1], a.axis[row].y, 1e-6f);
    EXPECT_NEAR(m.m[4 * row + 2], a.axis[row].z, 1e-6f);
  }
  EXPECT_FLOAT_EQ(m.m[12], 1);
  EXPECT_FLOAT_EQ(m.m[13], 2);
  EXPECT_FLOAT_EQ(m.m[14], 3);
  EXPECT_FLOAT_EQ(m.m[15], 1);
}

TEST(AnimTagTest, HalfWayBetweenRightAnglesIsFortyFiveDegrees) {
  const cMatrix m = interpolateTag(rotationAboutZ(0), rotationAboutZ(90), 0.5f);
  const cVector3 p = apply(m, cVector3(1, 0, 0));
  const float h = std::sqrt(0.5f);
  // Blending the axes themselves would send the point to (0.5, 0.5, 0); a true rotation keeps its
  // length and gives (0.707, 0.707, 0).
  EXPECT_NEAR(p.x, h, 1e-5f);
  EXPECT_NEAR(p.y, h, 1e-5f);
  EXPECT_NEAR(p.z, 0, 1e-5f);
}

TEST(AnimTagTest, EveryConversionBranchRoundTrips) {
  // Half turns have a trace near zero and take the branches by the largest diagonal element.
  const cVector3 axes[][3] = {{cVector3(1, 0, 0), cVector3(0, -1, 0), cVector3(0, 0, -1)},
                              {cVector3(-1, 0, 0), cVector3(0, 1, 0), cVector3(0, 0, -1)},
                              {cVector3(-1, 0, 0), cVector3(0, -1, 0), cVector3(0, 0, 1)},
                              {cVector3(0, 1, 0), cVector3(-1, 0, 0), cVector3(0, 0, 1)}};
  // The first three entries are half turns about x, y and z, each with its 1 at a different place
  // on the diagonal.
  for (const auto& a : axes) {
    const cMatrix m = cQuaternion::fromAxes(a).toMatrix();
    for (int row = 0; row < 3; ++row) {
      EXPECT_NEAR(m.m[4 * row + 0], a[row].x, 1e-6f);
      EXPECT_NEAR(m.m[4 * row + 1], a[row].y, 1e-6f);
      EXPECT_NEAR(m.m[4 * row + 2], a[row].z, 1e-6f);
    }
  }
}

TEST(AnimTagTest, NegativeDotBlendsTheShorterWay) {
  const cQuaternion a(0, 0, 0, 1);
  // 90 degrees about z, written with the opposite sign: the long way round would pass 180.
  const float h = std::sqrt(0.5f);
  const cQuaternion b(0, 0, -h, -h);
  const cQuaternion q = cQuaternion::slerp(a, b, 0.5f);
  // The sign counts too: the same rotation with z and w both negative would come out as -315 here.
  const float angle = 2.0f * std::atan2(q.z, q.w) / DEG_TO_RAD;
  EXPECT_NEAR(angle, 45.0f, 1e-3f);
  EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
}

TEST(AnimTagTest, CloseQuaternionsBlendLinearlyWithoutNormalising) {
  const cQuaternion a(0, 0, 0, 1);
  const float r = 20.0f * DEG_TO_RAD;  // 1 - cos(10 degrees) is below 0.1
  const cQuaternion b(0, 0, std::sin(r / 2), std::cos(r / 2));
  const cQuaternion q = cQuaternion::slerp(a, b, 0.5f);
  EXPECT_FLOAT_EQ(q.z, 0.5f * b.z);
  EXPECT_FLOAT_EQ(q.w, 0.5f * (1.0f + b.w));
  // Averaging two unit quaternions 10 degrees apart gives length cos(5 degrees), whose square is
  // about 0.992.
  EXPECT_LT(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 0.999f);
}

TEST(AnimTagTest, EqualQuaternionsComeBackUnchanged) {
  const cQuaternion a(0.1f, 0.2f, 0.3f, 0.9f);
  const cQuaternion q = cQuaternion::slerp(a, a, 0.3f);
  // The input's squared length is 0.95, so a slerp that normalised its result would fail this
  // exact comparison.
  EXPECT_EQ(q.x, a.x);
  EXPECT_EQ(q.w, a.w);
}

}  // namespace
