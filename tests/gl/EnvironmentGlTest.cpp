#include <GL/gl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "BackBufferPixel.h"
#include "render/Renderer.h"
#include "support/Pictures.h"
#include "support/TempDir.h"
#include "world/Environment.h"

namespace {

constexpr int SIZE = 200;

// A horizontal square from -s to s in x and z at height y, two triangles.
cMesh square(float s, float y) {
  cMesh mesh;
  mesh.vertices = {cVector3(-s, y, -s), cVector3(s, y, -s), cVector3(-s, y, s), cVector3(s, y, s)};
  mesh.faces = {0, 2, 1, 1, 2, 3};
  mesh.faceTexCoords = mesh.faces;
  mesh.texCoords = {cTexCoord{0, 0}, cTexCoord{1, 0}, cTexCoord{0, 1}, cTexCoord{1, 1}};
  return mesh;
}

// An untextured horizontal quad over x0..x1 (all of z) at height y, drawn like level geometry.
void ground(float x0, float x1, float y, float r, float g, float b) {
  glDisable(GL_TEXTURE_2D);
  glColor4f(r, g, b, 1);
  glBegin(GL_QUADS);
  glVertex3f(x0, y, -1);
  glVertex3f(x1, y, -1);
  glVertex3f(x1, y, 1);
  glVertex3f(x0, y, 1);
  glEnd();
}

class EnvironmentGlTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    writeFile("character.cfg", "MAX_HP 100\n");
    renderer = cRenderer::instance();
    ASSERT_EQ(renderer->openWindow(SIZE, SIZE, false), 0);
    renderer->beginFrame();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    // Looking straight down on the x-z plane from above: higher y is nearer the eye.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(90, 1, 0, 0);
  }
  void TearDown() override {
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }

  int solidTexture(const char* file, const std::vector<uint8_t>& bgr) {
    pictures::sTga t;
    t.width = 4;
    t.height = 4;
    t.filePixels = pictures::solid(4, 4, 3, bgr);
    std::string path = file;
    for (char& c : path)
      if (c == '\\') c = '/';
    pictures::writeFile(path, pictures::tga(t));
    return renderer->loadTexture(file);
  }

  cRenderer* renderer = nullptr;
};

TEST_F(EnvironmentGlTest, WaterBlendsOverWhatLiesBelowAndLeavesTheDepthAlone) {
  cEnvironment env;
  env.hasWater = true;
  env.waveScale = 1;
  env.waterHeight = 0;
  env.water = square(1, 0);
  env.waveDelay = 200;
  env.killHeight = -100;
  ASSERT_EQ(env.save("pond.env"), 0);
  ASSERT_EQ(env.load("pond.env"), 0);

  ground(-1, 0, -2, 1, 0, 0);
  env.update();
  const sRgb overRed = pixel(SIZE / 4, SIZE / 2);
  const sRgb overBlack = pixel(3 * SIZE / 4, SIZE / 2);
  // Red under alpha 0.6 water of red 0.1: 0.06 + 0.4.
  EXPECT_NEAR(overRed.r, 117, 4);
  EXPECT_NEAR(overBlack.r, 15, 4);
  EXPECT_GT(overBlack.g, 40) << "the water's green shows";
  EXPECT_GT(overBlack.b, 40) << "the water's blue shows";

  // Something below the water surface drawn afterwards is not hidden by it.
  ground(-1, 1, -1, 0, 1, 0);
  EXPECT_EQ(pixel(SIZE / 4, SIZE / 2), (sRgb{0, 255, 0}));
  EXPECT_EQ(pixel(3 * SIZE / 4, SIZE / 2), (sRgb{0, 255, 0}));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
}

TEST_F(EnvironmentGlTest, BackdropsStayBehindTheLevelAndTheLayersAdd) {
  cEnvironment env;
  env.killHeight = -100;
  env.backdrop = square(1, -5);
  const uint8_t grey[3] = {60, 60, 60};
  env.backdrop.setMaterial(grey, -1);
  // The layered sheet covers only the right half (x 0..1), above the flat one.
  env.layeredBackdrop = square(1, -4);
  for (cVector3& v : env.layeredBackdrop.vertices) v.x = v.x < 0 ? 0.0f : 1.0f;
  env.layeredBackdrop.layers = 2;
  env.layeredBackdrop.textureId = solidTexture("img\\base.tga", {0, 0, 100});
  env.layeredBackdrop.setSecondTexture(solidTexture("img\\glow.tga", {0, 90, 0}));
  for (const cTexCoord& t : env.layeredBackdrop.texCoords)
    env.layeredBackdrop.layer2Coords.push_back(cLayer2Coord{t.u, t.v, 0});
  env.layeredBackdrop.faceLayer2 = env.layeredBackdrop.faces;
  ASSERT_GT(env.layeredBackdrop.textureId, 0);

  // The level is drawn first: a blue strip over the middle.
  ground(-0.3f, 0.3f, 0, 0, 0, 1);
  env.update();

  EXPECT_EQ(pixel(SIZE / 2, SIZE / 2), (sRgb{0, 0, 255})) << "the level stays in front";
  EXPECT_EQ(pixel(SIZE / 10, SIZE / 2), (sRgb{60, 60, 60})) << "the flat backdrop";
  const sRgb layered = pixel(9 * SIZE / 10, SIZE / 2);
  EXPECT_NEAR(layered.r, 100, 2) << "first layer";
  EXPECT_NEAR(layered.g, 90, 2) << "second layer added";
  EXPECT_EQ(layered.b, 0);
}

}  // namespace
