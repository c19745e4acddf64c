/*
 * Checks the planes, the eye point and the cube and box tests that cFrustum derives from a
 * projection and a view matrix. The object from cFrustum::instance() is shared, so its planes
 * carry over from test to test and each test here sets its matrices before asking anything.
 * Matrices are column-major, and a plane's inner side is where its equation gives a value above 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/Frustum.h"

namespace {

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// gluPerspective(90, 1, 1, 100), column-major.
void perspective(float m[16]) {
  const float n = 1, f = 100;
  for (int i = 0; i < 16; ++i) m[i] = 0;
  m[0] = 1;
  m[5] = 1;
  // With n = 1 and f = 100 this is about -1.0202 and m[14] about -2.0202. A point at z = -1 then
  // gets clip z -1 with w 1, and one at z = -100 gets 100 with w 100, the two ends of the depth
  // range.
  m[10] = (f + n) / (n - f);
  m[11] = -1;
  m[14] = 2 * f * n / (n - f);
}

// Strict: a point exactly on the plane is not in front of it.
bool inFront(const float* p, float x, float y, float z) { return p[0] * x + p[1] * y + p[2] * z + p[3] > 0; }

TEST(OctreeFrustum, PlanesOfTheUnitClipCubeInOrder) {
  cFrustum* f = cFrustum::instance();
  f->setFromMatrices(IDENTITY, IDENTITY);
  const float expected[6][4] = {{-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1}};
  for (int i = 0; i < 6; ++i) {
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(f->plane(i)[k], expected[i][k]) << "plane " << i << " value " << k;
  }
}

TEST(OctreeFrustum, PerspectivePlanesAreUnitAndFaceInwards) {
  float projection[16];
  perspective(projection);
  float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  view[14] = -10;  // the camera ten units back along +z
  cFrustum* f = cFrustum::instance();
  f->setFromMatrices(projection, view);
  for (int i = 0; i < 6; ++i) {
    const float* p = f->plane(i);
    EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0f, 1e-5f);
    EXPECT_TRUE(inFront(p, 0, 0, -5)) << "plane " << i;  // fifteen in front of the eye
  }
  // The eye is at z = 10, which puts the near plane at z = 9 and the far plane at z = -90. At z =
  // 0 the view reaches 10 units to each side, so 20 is outside.
  EXPECT_FALSE(inFront(f->plane(cFrustum::PLANE_NEAR), 0, 0, 9.5f));  // behind the near plane
  EXPECT_FALSE(inFront(f->plane(cFrustum::PLANE_FAR), 0, 0, -100));   // beyond the far plane
  EXPECT_FALSE(inFront(f->plane(cFrustum::PLANE_RIGHT), 20, 0, 0));   // off to the right
  EXPECT_FALSE(inFront(f->plane(cFrustum::PLANE_TOP), 0, 20, 0));
  EXPECT_EQ(f->testCube(cVector3(0, 0, 0), 2), cFrustum::CUBE_INSIDE);
  EXPECT_EQ(f->testCube(cVector3(0, 0, 30), 2), cFrustum::CUBE_OUTSIDE);  // behind the camera
}

TEST(OctreeFrustum, CubeTests) {
  cFrustum* f = cFrustum::instance();
  f->setFromMatrices(IDENTITY, IDENTITY);  // the inside is -1 < x, y, z < 1
  // The size is the full edge, so size 1 at x = 1 spans 0.5 to 1.5. The size 10 cube has its
  // corners outside the frustum, but no single plane has all eight behind it, hence
  // CUBE_INTERSECTS.
  const struct {
    const char* what;
    cVector3 centre;
    float size;
    int result;
  } cases[] = {
      {"well inside", cVector3(0, 0, 0), 1, cFrustum::CUBE_INSIDE},
      {"straddles the right plane", cVector3(1, 0, 0), 1, cFrustum::CUBE_INTERSECTS},
      {"completely behind the top plane", cVector3(0, 5, 0), 1, cFrustum::CUBE_OUTSIDE},
      {"touches the right plane with a face at exactly 0", cVector3(1.5f, 0, 0), 1, cFrustum::CUBE_OUTSIDE},
      {"touches a corner at exactly 0", cVector3(1.5f, 1.5f, 0), 1, cFrustum::CUBE_OUTSIDE},
      {"inner face exactly on the plane counts as crossing", cVector3(0.5f, 0, 0), 1, cFrustum::CUBE_INTERSECTS},
      {"encloses the whole frustum", cVector3(0, 0, 0), 10, cFrustum::CUBE_INTERSECTS},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(f->testCube(c.centre, c.size), c.result);
  }
}

}  // namespace

namespace {

TEST(OctreeFrustum, EyeComesFromTheModelViewMatrix) {
  float projection[16];
  perspective(projection);
  // A quarter turn about y after moving the world by (-3, -4, -5): the eye stands at the
  // rotated-back translation.
  const float c = 0.0f, s = 1.0f;
  const float view[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
  float moved[16];
  for (int i = 0; i < 16; ++i) moved[i] = view[i];
  const float t[3] = {-3, -4, -5};
  // Rotates t into the translation column, giving (-5, -4, 3). Merely negating that column would
  // yield (5, 4, -3); the rotation must be undone as well to reach (3, 4, 5).
  for (int row = 0; row < 3; ++row) moved[12 + row] = view[row] * t[0] + view[4 + row] * t[1] + view[8 + row] * t[2];
  cFrustum* f = cFrustum::instance();
  f->setFromMatrices(projection, moved);
  EXPECT_NEAR(f->eye().x, 3, 1e-5);
  EXPECT_NEAR(f->eye().y, 4, 1e-5);
  EXPECT_NEAR(f->eye().z, 5, 1e-5);
}

TEST(OctreeFrustum, BoxesAreInsideOutsideOrAcrossLikeCubes) {
  float projection[16];
  perspective(projection);
  float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  view[14] = -10;
  cFrustum* f = cFrustum::instance();
  f->setFromMatrices(projection, view);
  // The long box has its ends beyond the left and right planes, yet neither plane has the whole
  // box behind it, so it must not be culled.
  const struct {
    cVector3 lo, hi;
    int expected;
  } cases[] = {
      {cVector3(-1, -1, -1), cVector3(1, 1, 1), cFrustum::CUBE_INSIDE},
      {cVector3(-1, -1, 20), cVector3(1, 1, 30), cFrustum::CUBE_OUTSIDE},  // behind the eye
      {cVector3(-1, -1, 5), cVector3(1, 1, 15), cFrustum::CUBE_INTERSECTS},  // through the near plane
      {cVector3(-500, -0.5f, -0.5f), cVector3(500, 0.5f, 0.5f), cFrustum::CUBE_INTERSECTS},  // long and thin
      {cVector3(30, -1, -1), cVector3(40, 1, 1), cFrustum::CUBE_OUTSIDE},  // right of the view
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f->testBox(c.lo, c.hi), c.expected) << c.lo.x << "," << c.lo.z << " to " << c.hi.x << "," << c.hi.z;
  }
  // A box that is a cube agrees with the cube test.
  EXPECT_EQ(f->testBox(cVector3(-2, -2, -2), cVector3(2, 2, 2)), f->testCube(cVector3(0, 0, 0), 4));
  EXPECT_EQ(f->testBox(cVector3(-2, -2, 6), cVector3(2, 2, 10)), f->testCube(cVector3(0, 0, 8), 4));
}

}  // namespace
