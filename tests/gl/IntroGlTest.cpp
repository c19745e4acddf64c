/*
 * Steps the intro to chosen times and checks what it has drawn by single pixels. The credits
 * picture is one solid blue, so a pixel tells whether a piece is there and how far it has faded,
 * but not which cut-out was used. The fade colour comes from an array in the fixture through a
 * hook.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <ostream>

#include "BackBufferPixel.h"
#include "app/Intro.h"
#include "render/Renderer.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

class IntroGlTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    // The credits picture in one colour, so every cut-out of it shows that colour.
    pictures::sTga t;
    t.width = 1024;
    t.height = 1024;
    // The bytes are blue, green, red, so this is blue 200.
    t.filePixels = pictures::solid(1024, 1024, 3, {200, 0, 0});
    pictures::writeFile("img/credits.tga", pictures::tga(t));
    renderer = cRenderer::instance();
    ASSERT_EQ(renderer->openWindow(WIDTH, HEIGHT, false), 0);
    intro.hooks().fadeColour = [this]() -> const float* { return fade; };
    // The intro is built with the fixture, before the window exists, so its texture is loaded only
    // here.
    intro.prepare();
    ASSERT_GT(intro.creditsTexture(), 0);
  }
  void TearDown() override {
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }

  void stepTo(uint64_t t) {
    renderer->beginFrame();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Passes the difference to the intro's own clock. Times within a test must rise: an earlier t
    // would wrap round to a huge step.
    intro.step(static_cast<uint32_t>(t - intro.time()), &state);
  }

  cRenderer* renderer = nullptr;
  cIntro intro;
  eGameState state = GS_INTRO;
  float fade[4] = {0, 0, 0, 0};
};

TEST_F(IntroGlTest, PiecesFadeInAroundTheCentre) {
  stepTo(6000);
  EXPECT_NEAR(pixel(WIDTH / 2, HEIGHT / 2).b, 200 * 127 / 255, 3) << "half way up the ramp";
  stepTo(9000);
  // The first piece spans (W/2 - 117, H/2 - 82) to 235 x 165 further.
  EXPECT_EQ(pixel(WIDTH / 2 - 116, HEIGHT / 2 - 81), (sRgb{0, 0, 200}));
  // The piece covers x 43 to 277 and y 38 to 202, so this is its far corner.
  EXPECT_EQ(pixel(WIDTH / 2 + 117, HEIGHT / 2 + 82), (sRgb{0, 0, 200}));
  EXPECT_EQ(pixel(WIDTH / 2 - 119, HEIGHT / 2), (sRgb{0, 0, 0}));
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2 + 85), (sRgb{0, 0, 0}));
  // The second one hangs below it.
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2 - 100), (sRgb{0, 0, 200}));
  stepTo(15000);
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2), (sRgb{0, 0, 0})) << "black between the pieces";
}

TEST_F(IntroGlTest, TheTitleShowsOnWhite) {
  stepTo(30000);
  EXPECT_EQ(pixel(2, 2), (sRgb{255, 255, 255}));
  EXPECT_EQ(pixel(WIDTH - 3, HEIGHT - 3), (sRgb{255, 255, 255}));
  // The step gets a pointer to the state and must not have left the intro yet.
  EXPECT_EQ(state, GS_INTRO);
}

TEST_F(IntroGlTest, CaptionsSitInTheLowerLeftCornerUnderTheFade) {
  stepTo(80000);
  EXPECT_EQ(pixel(12, 12), (sRgb{0, 0, 200}));
  // The caption would reach x 327, past the window's edge at 320, so only its left, top and bottom
  // limits can be checked.
  EXPECT_EQ(pixel(300, 12), (sRgb{0, 0, 200})) << "318 wide from x 10";
  EXPECT_EQ(pixel(12, 140), (sRgb{0, 0, 200})) << "132 high from y 10";
  EXPECT_EQ(pixel(12, 143), (sRgb{0, 0, 0}));
  EXPECT_EQ(pixel(8, 12), (sRgb{0, 0, 0}));

  // Half-opaque black over blue 200 leaves 100.
  fade[3] = 0.5f;
  stepTo(80016);
  EXPECT_NEAR(pixel(12, 12).b, 100, 3) << "the fade covers the caption";
  // The fade is still at half, so a caption would show as about 100; black means that none was
  // drawn.
  stepTo(88249);
  EXPECT_EQ(pixel(12, 12), (sRgb{0, 0, 0})) << "no caption at the boundary";
}

}  // namespace
