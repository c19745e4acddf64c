/*
 * Draws the HUD into a small black window and checks the crosshair and the health bar by single
 * pixels. The fixture writes the settings and two pictures with known colours, opens the window,
 * and then creates the HUD and loads its textures. Each test sets the HUD's state, calls frame()
 * and reads pixels; frame() does not swap, so the picture is still in the back buffer. The
 * first-person answer comes from a flag in the fixture, which a test can flip between frames.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "BackBufferPixel.h"
#include "app/Hud.h"
#include "render/Renderer.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
// These repeat STATS_X and STATS_Y from the inventory.cfg that SetUp writes; change them together,
// or the bar is sought in the wrong place.
constexpr int PANEL_X = 12;
constexpr int PANEL_Y = 12;

// A 64 x 64 picture of four opaque quarters as a person sees it: top-left red, top-right
// yellow, bottom-left blue, bottom-right green. As with every picture of the game, the rows
// stored first are the top of the picture as it is sampled (texture t near 1).
void writeCrosshair() {
  pictures::sTga t;
  t.width = 64;
  t.height = 64;
  t.bitsPerPixel = 32;
  t.filePixels.resize(64 * 64 * 4);
  for (int row = 0; row < 64; ++row) {
    for (int col = 0; col < 64; ++col) {
      // Row 0 is the top, so row 10, column 40 is top right and becomes yellow.
      const bool top = row < 32, right = col >= 32;
      uint8_t* p = &t.filePixels[(row * 64 + col) * 4];
      const sRgb c = top ? (right ? sRgb{255, 255, 0} : sRgb{255, 0, 0}) : (right ? sRgb{0, 255, 0} : sRgb{0, 0, 255});
      // TGA stores a pixel as blue, green, red, alpha.
      p[0] = static_cast<uint8_t>(c.b);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.r);
      p[3] = 255;
    }
  }
  pictures::writeFile("img/crosshair.tga", pictures::tga(t));
}

// A panel picture that shows nothing, so only the health bar lands on the black window.
void writeClearInterface() {
  pictures::sTga t;
  t.width = 128;
  t.height = 128;
  t.bitsPerPixel = 32;
  t.filePixels = pictures::solid(128, 128, 4, {255, 255, 255, 0});
  pictures::writeFile("img/interface.tga", pictures::tga(t));
}

class HudGlTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    writeFile("character.cfg", "MAX_HP 100\n");
    writeFile("inventory.cfg", "SHOW_TIME 250\nSTATS_X 12\nSTATS_Y 12\n");
    writeCrosshair();
    writeClearInterface();
    renderer = cRenderer::instance();
    ASSERT_EQ(renderer->openWindow(WIDTH, HEIGHT, false), 0);
    hud.reset(new cHud());
    // The lambda reads the member at each call, so a test only has to assign firstPerson before
    // the next frame.
    hud->hooks().firstPersonView = [this] { return firstPerson; };
    // Needs both the picture files and the open window; the assertions below stop the test if
    // either texture failed to load.
    hud->reloadTextures();
    ASSERT_GT(hud->crosshairTexture(), 0);
    ASSERT_GT(hud->interfaceTexture(), 0);
  }
  void TearDown() override {
    // The HUD goes first, while the renderer and its window still exist.
    hud.reset();
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }

  // Clears after beginFrame() and sets the projection before drawing, so that HUD units match the
  // window pixels the tests read.
  void frame() {
    renderer->beginFrame();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    renderer->setProjection(true);
    hud->draw();
  }

  cRenderer* renderer = nullptr;
  std::unique_ptr<cHud> hud;
  bool firstPerson = true;
};

TEST_F(HudGlTest, CrosshairTypeThreeShowsTheUpperRightQuarterInTheStyleColour) {
  // The first byte picks the quarter. The types tested here fit a pattern: the low bit selects the
  // right column and the next bit the upper row, so 3 is upper right, 1 lower right and 0 lower
  // left.
  const uint8_t style[5] = {3, 255, 255, 255, 255};
  hud->setCrosshairStyle(style);
  frame();
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2), (sRgb{255, 255, 0}));
  // 48 units centred reach 24 to each side, so an offset of 20 is inside and 26 is outside.
  EXPECT_EQ(pixel(WIDTH / 2 - 20, HEIGHT / 2 + 20), (sRgb{255, 255, 0}));
  EXPECT_EQ(pixel(WIDTH / 2 - 26, HEIGHT / 2), (sRgb{0, 0, 0})) << "48 units wide, centred";
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2 + 26), (sRgb{0, 0, 0}));

  // Type 0 is the lower-left quarter, and the colour tints it.
  const uint8_t tinted[5] = {0, 255, 255, 0, 255};
  hud->setCrosshairStyle(tinted);
  frame();
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2), (sRgb{0, 0, 0})) << "blue quarter with the blue taken out";
  // Black would also be seen if nothing were drawn, so the same quarter is drawn untinted to show
  // that it is there and blue.
  const uint8_t white[5] = {0, 255, 255, 255, 255};
  hud->setCrosshairStyle(white);
  frame();
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2), (sRgb{0, 0, 255}));
}

TEST_F(HudGlTest, CrosshairOnlyInFirstPersonAndWhenSwitchedOn) {
  firstPerson = false;
  frame();
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2), (sRgb{0, 0, 0}));
  firstPerson = true;
  // First person is on again here, so the switch alone has to keep the crosshair away.
  hud->setShowCrosshair(false);
  frame();
  EXPECT_EQ(pixel(WIDTH / 2, HEIGHT / 2), (sRgb{0, 0, 0}));
}

TEST_F(HudGlTest, PreviewDrawsTheGivenStyleAtItsCorner) {
  firstPerson = false;
  // Leaves a black window without a crosshair and the projection set, which the direct preview
  // call below relies on.
  frame();
  const uint8_t style[5] = {1, 255, 255, 255, 255};
  // The preview covers x 100 to 147 and y 50 to 97, so (124, 74) is its middle, while x 99 and x
  // 149 fall just outside.
  hud->drawCrosshairPreview(100, 50, style);
  EXPECT_EQ(pixel(124, 74), (sRgb{0, 255, 0})) << "type 1: lower-right quarter";
  EXPECT_EQ(pixel(101, 51), (sRgb{0, 255, 0}));
  EXPECT_EQ(pixel(99, 74), (sRgb{0, 0, 0}));
  EXPECT_EQ(pixel(149, 74), (sRgb{0, 0, 0}));
}

TEST_F(HudGlTest, HealthBarFillsItsFrameAtFullHealthAndShrinksWithIt) {
  firstPerson = false;
  hud->setAutoHideStats(false);
  hud->showStats();
  const int barY = PANEL_Y + 16;
  frame();
  // Alpha 150 over black: greens of 192 (lower edge) to 128 (upper edge) come out at 75 to 113.
  for (int x : {PANEL_X + 10, PANEL_X + 56, PANEL_X + 101}) {
    const sRgb c = pixel(x, barY);
    EXPECT_EQ(c.r, 0) << x;
    EXPECT_EQ(c.b, 0) << x;
    EXPECT_GT(c.g, 90) << x;
    // The brightest green is 192 * 150 / 255, about 113; one more is allowed for rounding.
    EXPECT_LE(c.g, 114) << x;
  }
  EXPECT_GT(pixel(PANEL_X + 50, barY).g, pixel(PANEL_X + 50, PANEL_Y + 22).g) << "darker towards the top";
  EXPECT_EQ(pixel(PANEL_X + 103, barY), (sRgb{0, 0, 0}));
  EXPECT_EQ(pixel(PANEL_X + 7, barY), (sRgb{0, 0, 0}));
  EXPECT_EQ(pixel(PANEL_X + 50, PANEL_Y + 13), (sRgb{0, 0, 0}));
  EXPECT_EQ(pixel(PANEL_X + 50, PANEL_Y + 24), (sRgb{0, 0, 0}));

  hud->setHp(50);
  frame();
  // The full bar runs from about 9 to 102 within the panel, so half health ends near 55: 53 is
  // still lit and 57 is black.
  EXPECT_GT(pixel(PANEL_X + 53, barY).g, 90);
  EXPECT_EQ(pixel(PANEL_X + 57, barY), (sRgb{0, 0, 0}));

  hud->setHp(0);
  frame();
  // Scans beyond both ends of the bar, so that not even a sliver may remain at zero health.
  for (int x = PANEL_X + 5; x < PANEL_X + 110; ++x) EXPECT_EQ(pixel(x, barY), (sRgb{0, 0, 0})) << x;
}

TEST_F(HudGlTest, PanelAndBarHideOnceTheTimerRunsOut) {
  firstPerson = false;
  hud->setAutoHideStats(true);
  hud->showStats();
  frame();
  EXPECT_GT(pixel(PANEL_X + 20, PANEL_Y + 16).g, 90);
  // Ten frames more than the SHOW_TIME of 250 in inventory.cfg; the timer must then rest at 0.
  for (int i = 0; i < 260; ++i) frame();
  EXPECT_EQ(hud->statsTimer(), 0);
  EXPECT_EQ(pixel(PANEL_X + 20, PANEL_Y + 16), (sRgb{0, 0, 0}));
}

}  // namespace
