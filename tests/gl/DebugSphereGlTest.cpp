// The debug view's sphere: a GLU quadric at the sphere's centre, filled or as a wire frame.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

#include "render/DebugDraw.h"
#include "render/Renderer.h"

namespace {

constexpr int SIZE = 100;

class DebugSphereGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cRenderer::instance()->openWindow(SIZE, SIZE, false), 0);
    glViewport(0, 0, SIZE, SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
  }
  void TearDown() override { cRenderer::destroy(); }

  // Lit pixels after drawing the sphere in white on black.
  std::vector<unsigned char> draw(const cSphere& shape, unsigned style) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3ub(255, 255, 255);
    debugDraw::sphere(shape, style);
    glFinish();
    std::vector<unsigned char> red(SIZE * SIZE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> rgb(SIZE * SIZE * 3);
    glReadPixels(0, 0, SIZE, SIZE, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int i = 0; i < SIZE * SIZE; ++i) red[i] = rgb[i * 3];
    return red;
  }
  static int lit(const std::vector<unsigned char>& red) {
    int n = 0;
    for (unsigned char r : red) n += r > 128;
    return n;
  }
};

TEST_F(DebugSphereGlTest, AFilledSphereCoversItsDiscAtItsCentre) {
  // Radius 0.4 at (0.3, -0.2): a disc of 20 pixels' radius round pixel (65, 40).
  const std::vector<unsigned char> red = draw(cSphere(0.3f, -0.2f, 0, 0.4f), GLU_FILL);
  EXPECT_GT(red[40 * SIZE + 65], 128);
  EXPECT_GT(red[40 * SIZE + 65 + 17], 128);
  EXPECT_LT(red[40 * SIZE + 65 + 23], 128);
  EXPECT_LT(red[50 * SIZE + 30], 128);
  // About pi r^2 = 1257 pixels; thirty slices make it a polygon just inside the circle.
  EXPECT_NEAR(lit(red), 1257, 80);
}

TEST_F(DebugSphereGlTest, TheWireFrameDrawsLinesOnly) {
  const int filled = lit(draw(cSphere(0, 0, 0, 0.4f), GLU_FILL));
  const int wire = lit(draw(cSphere(0, 0, 0, 0.4f), GLU_LINE));
  EXPECT_GT(wire, 100);
  EXPECT_LT(wire, filled);
}

}  // namespace
