// A model brought as OBJ whose material library names a PNG picture draws with that picture
// through the game's own texture loading.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "render/Model.h"
#include "render/Renderer.h"
#include "support/TempDir.h"

namespace {

constexpr int SIZE = 128;

struct sColour {
  int r, g, b;
};

sColour at(int x, int y) {
  unsigned char rgb[3] = {0, 0, 0};
  glFinish();
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return sColour{rgb[0], rgb[1], rgb[2]};
}

class ObjPngDrawTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    ASSERT_EQ(cRenderer::instance()->openWindow(SIZE, SIZE, false), 0);
  }
  void TearDown() override {
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }

  // Draws the model over the whole window, seen straight on, and gives the pixel colours at a
  // quarter and three quarters across, half way up.
  void draw(const char* path, sColour& left, sColour& right) {
    cModel model;
    ASSERT_EQ(model.load(path, true), 0);
    glViewport(0, 0, SIZE, SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glColor3ub(255, 255, 255);
    model.drawImmediate();
    left = at(SIZE / 4, SIZE / 2);
    right = at(3 * SIZE / 4, SIZE / 2);
  }
};

// A quad over the window: file (x, y, z) is the game's (x, z, -y), so y = 0 and z up.
const char* const QUAD =
    "mtllib crate.mtl\n"
    "v -1 0 -1\nv 1 0 -1\nv 1 0 1\nv -1 0 1\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "usemtl Crate\n"
    "f 1/1 2/2 3/3 4/4\n";

TEST_F(ObjPngDrawTest, TheMaterialsPngIsDrawnOnTheModel) {
  writeFile("props/crate.mtl", "newmtl Crate\nKd 1 1 1\nmap_Kd crate.png\n");
  writeFile("props/crate.obj", QUAD);
  // Left half orange, right half blue.
  ASSERT_EQ(std::system("convert -size 8x8 xc:'#FF8000' -size 8x8 xc:'#0040FF' +append props/crate.png"), 0);
  sColour left, right;
  draw("props\\crate.obj", left, right);
  EXPECT_NEAR(left.r, 255, 8);
  EXPECT_NEAR(left.g, 128, 8);
  EXPECT_NEAR(left.b, 0, 8);
  EXPECT_NEAR(right.r, 0, 8);
  EXPECT_NEAR(right.g, 64, 8);
  EXPECT_NEAR(right.b, 255, 8);
  EXPECT_EQ(finishedLog().find("class=\"error\""), std::string::npos) << finishedLog();
}

TEST_F(ObjPngDrawTest, WithoutThePictureTheSameModelIsPlainWhite) {
  writeFile("props/crate.mtl", "newmtl Crate\nKd 1 1 1\nmap_Kd crate.png\n");
  writeFile("props/crate.obj", QUAD);
  sColour left, right;
  draw("props\\crate.obj", left, right);
  EXPECT_EQ(left.r, 255);
  EXPECT_EQ(left.g, 255);
  EXPECT_EQ(right.b, 255);
  EXPECT_NE(finishedLog().find("Cannot find image \"props\\crate.png\""), std::string::npos);
}

}  // namespace
