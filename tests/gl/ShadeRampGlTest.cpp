// The first cel-shaded draw of a run, of a character part facing the light head-on, shows the
// brightest band of the shade ramp: the ramp clamps at its edge from the moment it is made.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "render/AnimMesh.h"
#include "render/Model.h"
#include "render/Renderer.h"

namespace {

constexpr int WIDTH = 64, HEIGHT = 64;

TEST(ShadeRampGl, APartFacingTheLightGetsTheBrightestBandOnTheFirstDraw) {
  cRenderer* renderer = cRenderer::instance();
  ASSERT_EQ(renderer->openWindow(WIDTH, HEIGHT, false), 0);
  uint8_t texels[cModel::SHADE_RAMP_WIDTH * 3];
  cModel::shadeRampTexels(texels);
  const unsigned ramp = renderer->createTexture1D(texels, cModel::SHADE_RAMP_WIDTH);
  ASSERT_NE(ramp, 0u);

  // One white triangle in the plane z = 0, wound clockwise as seen from +z like every MD3
  // triangle, so its outward normal is +z: straight at a light along +z.
  cAnimMesh part;
  part.vertices = {cVector3(-2, -2, 0), cVector3(0, 2, 0), cVector3(2, -2, 0)};
  part.faces = {0, 1, 2};
  part.verticesPerFrame = 3;
  part.computeFrameNormals(true);
  std::vector<cVector3> pose(3);
  part.pose(0, 0, 0.0f, pose.data(), true);

  glViewport(0, 0, WIDTH, HEIGHT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  part.drawCelShaded(pose.data(), cVector3(0, 0, 1), true, ramp);
  glFinish();
  unsigned char pixel[4] = {0, 0, 0, 0};
  glReadPixels(WIDTH / 2, HEIGHT / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[0], texels[(cModel::SHADE_RAMP_WIDTH - 1) * 3]);
  EXPECT_EQ(pixel[0], 255);
  cRenderer::destroy();
}

}  // namespace
