// The valley the build generated, drawn by the engine's octree from the hut's doorway: the
// ground fills the lower part of the picture, the leaves behind the camera are culled.
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "render/Frustum.h"
#include "render/Octree.h"
#include "render/Renderer.h"
#include "support/BuildPaths.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 240;

class LandscapeDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(m_saved, sizeof m_saved), nullptr);
    ASSERT_EQ(chdir(gameDir().c_str()), 0);
    ASSERT_EQ(cRenderer::instance()->openWindow(WIDTH, HEIGHT, false), 0);
  }
  void TearDown() override {
    cFrustum::destroy();
    cRenderer::destroy();
    ASSERT_EQ(chdir(m_saved), 0);
  }

  // Eye at the doorway, 1.6 above the ground, looking north along the path to the steps.
  void lookFromTheHut(float targetX, float targetZ) {
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, static_cast<double>(WIDTH) / HEIGHT, 0.1, 1100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(-10, 1.6, 3.2, targetX, 1.0, targetZ, 0, 1, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    cFrustum::instance()->update();
  }

  char m_saved[4096] = {0};
};

TEST_F(LandscapeDrawTest, ValleyFromTheHutShowsLitGroundAndCullsWhatIsBehind) {
  cOctree valley;
  ASSERT_EQ(valley.load("levels\\valley.oct"), 0);
  ASSERT_GT(valley.leafCount(), 8);
  lookFromTheHut(-4, -20);
  valley.draw();
  glFinish();
  char line[200];
  valley.statistics(line, sizeof line);
  std::printf("%s\n", line);
  EXPECT_GT(valley.lastDrawn(), 0);
  EXPECT_LT(valley.lastDrawn(), valley.leafCount()) << line;

  // The lower half: textured, light-mapped ground, mostly grass (green above red and blue).
  int ground = 0, green = 0, samples = 0;
  long sumR = 0, sumG = 0;
  for (int y = 4; y < HEIGHT / 2; y += 8)
    for (int x = 4; x < WIDTH; x += 8) {
      unsigned char p[3];
      glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
      ++samples;
      // Under the moon the ground is dark, but never the black of a hole.
      if (p[0] + p[1] + p[2] > 15) ++ground;
      if (p[1] > p[0] && p[1] > p[2]) ++green;
      sumR += p[0];
      sumG += p[1];
    }
  EXPECT_EQ(ground, samples) << "no hole in the ground below the horizon";
  EXPECT_GT(green, samples / 4) << "grass beside the path";
  // The plateau's cliff and wall stand above the horizon straight ahead.
  unsigned char ahead[3];
  glReadPixels(WIDTH / 2, HEIGHT / 2 + 6, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, ahead);
  EXPECT_GT(ahead[0] + ahead[1] + ahead[2], 20);
  // No sky here (the environment draws it): the top corner stays clear.
  unsigned char sky[3];
  glReadPixels(4, HEIGHT - 4, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, sky);
  EXPECT_LT(sky[0] + sky[1] + sky[2], 30);
  SDL_GL_SwapBuffers();
}

TEST_F(LandscapeDrawTest, TheHutStandsBesideTheDoorway) {
  cOctree valley;
  ASSERT_EQ(valley.load("levels\\valley.oct"), 0);
  // Turned round towards the hut (south): its stone wall and doorway fill the view.
  lookFromTheHut(-10, 20);
  valley.draw();
  glFinish();
  unsigned char wall[3], door[3];
  glReadPixels(WIDTH / 2 - 100, HEIGHT / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, wall);
  glReadPixels(WIDTH / 2, HEIGHT / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, door);
  // Moonlit grey stone at the side, the dim inside through the doorway in the middle.
  EXPECT_GT(wall[0] + wall[1] + wall[2], 80);
  EXPECT_LT(std::abs(wall[0] - wall[2]), 60);
  EXPECT_LT(door[0] + door[1] + door[2], wall[0] + wall[1] + wall[2]);
}

}  // namespace
