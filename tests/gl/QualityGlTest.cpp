/*
 * Checks the renderer's quality settings by drawing simple shapes and reading the result back from
 * GL. The fixture opens a window for a test and destroys the renderer afterwards; the test passes
 * a cQuality to setQuality, draws, and compares a few chosen pixels or texture parameters. The
 * blending and distance tests read the back buffer while the frame is still open. The resolution
 * test ends the frame first and reads the window itself, because its overlay is drawn by a hook
 * that runs inside endFrame.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "WindowPixels.h"
#include "render/Quality.h"
#include "render/Renderer.h"
#include "support/TempDir.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

int red(int x, int y) {
  unsigned char rgb[3] = {0, 0, 0};
  // The back buffer is undefined after a swap, so this has to be called between drawing and
  // endFrame.
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return rgb[0];
}

class QualityGlTest : public cTempDirTest {
 protected:
  void SetUp() override {
    // The base class is set up first and torn down last, so the renderer lives entirely within it.
    // If the ASSERT below fails, gtest skips the test body but still runs TearDown.
    cTempDirTest::SetUp();
    renderer = cRenderer::instance();
    ASSERT_EQ(renderer->openWindow(WIDTH, HEIGHT, false), 0);
    // With both switched off a quad shows whatever its winding or depth, so neither can explain a
    // dark pixel.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
  }
  void TearDown() override {
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }

  // A 2 x 2 checker, black and white, stretched over the whole window.
  void drawStretchedChecker(unsigned texture) {
    renderer->beginFrame();
    renderer->setProjection(true);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(0, 0);
    glTexCoord2f(1, 0);
    glVertex2i(WIDTH, 0);
    glTexCoord2f(1, 1);
    glVertex2i(WIDTH, HEIGHT);
    glTexCoord2f(0, 1);
    glVertex2i(0, HEIGHT);
    glEnd();
  }

  // An untextured white square straight ahead at a depth, in the world's projection.
  void drawSquareAt(float depth) {
    renderer->beginFrame();
    renderer->setProjection(false);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    // The size grows with the depth, so the square covers the same part of the window at 300 as at
    // 1000 and a black centre can only mean it was cut off.
    const float half = depth * 0.1f;
    glBegin(GL_QUADS);
    glVertex3f(-half, -half, -depth);
    glVertex3f(half, -half, -depth);
    glVertex3f(half, half, -depth);
    glVertex3f(-half, half, -depth);
    glEnd();
  }

  cRenderer* renderer = nullptr;
};

unsigned checker(cRenderer* renderer) {
  // The first row is black then white, the second white then black, at three bytes a texel.
  const unsigned char pixels[12] = {0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0};
  return renderer->createTexture2D(2, 2, 24, pixels);
}

TEST_F(QualityGlTest, NearestFilteringKeepsTexelsSharpAndLinearBlendsThem) {
  const unsigned made = checker(renderer);
  // Near the middle of the window, between the texel centres: linear mixes black and white.
  const int x = WIDTH / 2 - 10, y = HEIGHT / 4;
  drawStretchedChecker(made);
  // The pixel centre at x 150 has s = 150.5 / 320 = 0.47. Texel centres lie at 0.25 and 0.75, so
  // white weighs about 0.44 and red comes out near 112.
  const int linear = red(x, y);
  EXPECT_GT(linear, 40);
  EXPECT_LT(linear, 215);

  cQuality nearest;
  nearest.filter = cQuality::FILTER_NEAREST;
  renderer->setQuality(nearest);
  drawStretchedChecker(made);
  EXPECT_EQ(red(x, y), 0) << "the texture made before the change is filtered anew";
  // Nearest takes texel 0 at s = 0.47 but texel 1 at s = 170.5 / 320 = 0.53, so the colour jumps
  // from black to white.
  EXPECT_EQ(red(WIDTH / 2 + 10, y), 255);

  // A texture made while nearest is chosen gets it too, and going back restores the blend.
  const unsigned later = checker(renderer);
  drawStretchedChecker(later);
  EXPECT_EQ(red(x, y), 0);
  renderer->setQuality(cQuality());
  drawStretchedChecker(later);
  EXPECT_EQ(red(x, y), linear);
}

TEST_F(QualityGlTest, EachFilterSetsItsMinificationMode) {
  struct sCase {
    int32_t filter;
    // GL has no mipmapped magnification, so the linear and trilinear cases differ only in min.
    GLint min, mag;
  } cases[] = {{cQuality::FILTER_NEAREST, GL_NEAREST, GL_NEAREST},
               {cQuality::FILTER_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR},
               {cQuality::FILTER_TRILINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR}};
  const unsigned made = checker(renderer);
  for (const sCase& c : cases) {
    cQuality quality;
    quality.filter = c.filter;
    renderer->setQuality(quality);
    // The queries below read whichever texture is bound, so it is bound again after setQuality.
    glBindTexture(GL_TEXTURE_2D, made);
    GLint min = 0, mag = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    EXPECT_EQ(min, c.min) << c.filter;
    EXPECT_EQ(mag, c.mag) << c.filter;
  }
}

TEST_F(QualityGlTest, DrawDistanceCutsOffOnlyWhatLiesBeyondIt) {
  struct sCase {
    int32_t distance;
    bool near, middle, far;
  } cases[] = {{cQuality::DISTANCE_FAR, true, true, true},
               {cQuality::DISTANCE_MEDIUM, true, true, false},
               {cQuality::DISTANCE_NEAR, true, false, false}};
  for (const sCase& c : cases) {
    cQuality quality;
    quality.distance = c.distance;
    renderer->setQuality(quality);
    // The depths bracket the limits: medium must cut between 600 and 1000, near between 300 and
    // 600.
    const float depths[3] = {300.0f, 600.0f, 1000.0f};
    const bool seen[3] = {c.near, c.middle, c.far};
    for (int k = 0; k < 3; ++k) {
      drawSquareAt(depths[k]);
      EXPECT_EQ(red(WIDTH / 2, HEIGHT / 2), seen[k] ? 255 : 0)
          << cQuality::distanceName(c.distance) << " at " << depths[k];
    }
  }
}

}  // namespace

namespace {

// What the window shows after a swap, red channel.
int shownRed(int x, int y) {
  // No channel can be -1, so a pixel that was never filled in matches neither 0 nor 255.
  int rgb[3] = {-1, -1, -1};
  windowPixel(x, y, HEIGHT, rgb);
  return rgb[0];
}

TEST_F(QualityGlTest, ALowerResolutionScaleStillFillsTheWindowAndOverlaysStaySharp) {
  for (int32_t scale : {cQuality::SCALE_FULL, cQuality::SCALE_THREE_QUARTERS, cQuality::SCALE_HALF}) {
    cQuality quality;
    quality.scale = scale;
    renderer->setQuality(quality);
    // The world: white over the right half of the window, black elsewhere.
    renderer->beginFrame();
    renderer->setProjection(true);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(255, 255, 255, 255);
    glBegin(GL_QUADS);
    glVertex2i(WIDTH / 2, 0);
    glVertex2i(WIDTH, 0);
    glVertex2i(WIDTH, HEIGHT);
    glVertex2i(WIDTH / 2, HEIGHT);
    glEnd();
    const bool scaled = scale != cQuality::SCALE_FULL;
    EXPECT_EQ(renderer->sceneWidth(), static_cast<int>(WIDTH * cQuality::scaleFactor(scale)));
    // An overlay one pixel wide, drawn after the world: at full size whatever the scale.
    renderer->frameHooks().drawHud = [] {
      glDisable(GL_TEXTURE_2D);
      glColor4ub(255, 255, 255, 255);
      glBegin(GL_QUADS);
      glVertex2i(10, 10);
      glVertex2i(11, 10);
      glVertex2i(11, 200);
      glVertex2i(10, 200);
      glEnd();
    };
    renderer->endFrame();
    // The hook stays installed until replaced, so it is cleared once its frame has been shown.
    renderer->frameHooks().drawHud = nullptr;
    const char* name = cQuality::scaleName(scale);
    EXPECT_EQ(shownRed(WIDTH - 3, HEIGHT - 3), 255) << name << ": the world reaches the top-right corner";
    EXPECT_EQ(shownRed(WIDTH - 3, 3), 255) << name;
    EXPECT_EQ(shownRed(3, HEIGHT - 3), 0) << name;
    EXPECT_EQ(shownRed(WIDTH / 4, HEIGHT / 2), 0) << name;
    EXPECT_EQ(shownRed(3 * WIDTH / 4, HEIGHT / 2), 255) << name;
    // The quad runs from x 10 to x 11 and so lights column 10 alone. Drawn into a smaller picture
    // and stretched, it would spill into column 9 or 11.
    EXPECT_EQ(shownRed(10, 100), 255) << name << ": the overlay";
    EXPECT_EQ(shownRed(9, 100), 0) << name << (scaled ? ": the overlay is not blurred by the scale" : "");
    EXPECT_EQ(shownRed(11, 100), 0) << name;
  }
}

}  // namespace
