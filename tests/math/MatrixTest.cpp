/*
 * Pins down the element order of the matrix class and the sign rules of planes and segments with
 * small inputs worked out by hand. Matrices are checked by flat index, with the axes in elements 0
 * to 10 and the position in 12 to 14. Points are also sent through transformPoint, to show which
 * way a rotation turns them. Vectors are compared within EPS, since trigonometry and square roots
 * leave rounding behind.
 */
#include <gtest/gtest.h>

#include "math/Geometry.h"
#include "math/Matrix.h"

namespace {

constexpr float EPS = 1e-5f;

void expectNear(const cVector3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, EPS);
  EXPECT_NEAR(v.y, y, EPS);
  EXPECT_NEAR(v.z, z, EPS);
}

TEST(Matrix, FromFrameLaysOutSideUpNegatedDirectionAndPosition) {
  cMatrix m;
  m.m[3] = 7;  // untouched by the frame builder
  // Direction cross up gives the side: (0, 0, -1) x (0, 1, 0) = (1, 0, 0), found in elements 0 to
  // 2. The direction goes in negated, so element 10 is +1.
  m.fromFrame(cVector3(1, 2, 3), cVector3(0, 0, -1), cVector3(0, 1, 0));
  const float expected[16] = {1, 0, 0, 7, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], expected[i]) << i;
}

TEST(Matrix, FromFrameWithSideUsesTheSideAsGiven) {
  cMatrix m;
  m.fromFrameWithSide(cVector3(0, 0, 0), cVector3(1, 0, 0), cVector3(0, 2, 0), cVector3(0, 0, 3));
  EXPECT_FLOAT_EQ(m.m[2], 3);
  EXPECT_FLOAT_EQ(m.m[5], 2);  // up is not normalised either
  EXPECT_FLOAT_EQ(m.m[8], -1);
}

TEST(Matrix, RotationsMatchGlRotateAndTransformPointTurnsTheOtherWay) {
  cMatrix r;
  r.rotationY(90);
  // Elements 8 to 10 are multiplied into z, so x = 1 comes out as z = m[8] = 1. A column-vector
  // product would give m[2] = -1.
  expectNear(r.transformPoint(cVector3(1, 0, 0)), 0, 0, 1);
  // glRotatef(90, 0, 1, 0) stores -sin in element 2 and +sin in element 8.
  EXPECT_NEAR(r.m[2], -1, EPS);
  EXPECT_NEAR(r.m[8], 1, EPS);

  cMatrix a;
  a.rotationAxis(90, 0, 1, 0);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], r.m[i], EPS) << i;

  cMatrix z;
  z.rotationAxis(90, 0, 0, 1);
  expectNear(z.transformPoint(cVector3(1, 0, 0)), 0, -1, 0);
  EXPECT_NEAR(z.m[1], 1, EPS);
  EXPECT_NEAR(z.m[4], -1, EPS);
}

TEST(Matrix, TransformPointLeavesTheTranslationOut) {
  cMatrix m;
  m.identity();
  m.setTranslation(10, 20, 30);
  expectNear(m.transformPoint(cVector3(1, 2, 3)), 1, 2, 3);
  // Element 3 is added to x, 1 + 5 = 6, while the translation set above still does not show.
  m.m[3] = 5;
  expectNear(m.transformPoint(cVector3(1, 2, 3)), 6, 2, 3);
}

TEST(Matrix, SetRowsFillsTheThreeRowsAsTheCameraExpects) {
  cMatrix m;
  m.zero();
  m.setRows(1, 2, 3, 4, 5, 6, 7, 8, 9);
  // The first three numbers land in elements 2, 6 and 10, the next three in 1, 5 and 9, the last
  // three in 0, 4 and 8. Element 15 becomes 1 even after zero().
  const float expected[16] = {7, 4, 1, 0, 8, 5, 2, 0, 9, 6, 3, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(m.m[i], expected[i]) << i;
}

TEST(Geometry, PlaneFromTriangleFacesTheCounterClockwiseSide) {
  const cVector3 v[3] = {cVector3(0, 0, 0), cVector3(1, 0, 0), cVector3(0, 1, 0)};
  const cPlane p = cPlane::fromTriangle(v, 0, 1, 2);
  expectNear(p.normal, 0, 0, 1);
  EXPECT_FLOAT_EQ(p.d, 0);
  EXPECT_FLOAT_EQ(p.distance(cVector3(0, 0, 2)), 2);
  EXPECT_FLOAT_EQ(p.distance(5, 5, -3), -3);

  const cVector3 w[3] = {cVector3(0, 4, 0), cVector3(0, 4, 1), cVector3(1, 4, 0)};
  // The edges (0, 0, 1) and (1, 0, 0) cross to (0, 1, 0). d is minus normal dot point, so a plane
  // at height 4 has d = -4.
  const cPlane up = cPlane::fromTriangle(w, 0, 1, 2);
  expectNear(up.normal, 0, 1, 0);
  EXPECT_FLOAT_EQ(up.d, -4);
}

TEST(Geometry, PlaneNormalizeScalesNormalAndDistance) {
  cPlane p(cVector3(0, 2, 0), 4);
  p.normalize();
  expectNear(p.normal, 0, 1, 0);
  EXPECT_FLOAT_EQ(p.d, 2);
}

TEST(Geometry, SegmentUpdatePointsFromEndToStart) {
  cSegment s(0, 2, 0, 0, 0, 0);
  s.update();
  expectNear(s.direction, 0, 1, 0);
  EXPECT_FLOAT_EQ(s.length, 2);

  // The first vector moves the start and the second the end, both times the factor 2.
  s.translate(cVector3(1, 0, 0), cVector3(0, 0, 1), 2);
  expectNear(s.start, 2, 2, 0);
  expectNear(s.end, 0, 0, 2);
  s.scale(0.5f);
  expectNear(s.start, 1, 1, 0);

  const cCapsule c(s, 0.25f);
  EXPECT_FLOAT_EQ(c.radius, 0.25f);
  expectNear(c.end, 0, 0, 1);
}

}  // namespace
