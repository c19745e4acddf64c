/*
 * Exercises the renderer against a real window: projections, texture loading and sharing, font
 * text, reopening, the loading screen and the steps of a frame's end. Pictures are written to disk
 * with known colours at known places, loaded or drawn through the renderer, and then checked at
 * positions worked out by hand. Text is read from the back buffer with pixel() while the frame is
 * open; the loading screen and the finished frame are read from the window with shown(). Several
 * tests also count messages in the log.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "WindowPixels.h"
#include "render/GlExtensions.h"
#include "render/Renderer.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

// Channels are ints rather than bytes so that shown() can start from -1, which equals none of the
// colours below.
struct sRgb {
  int r, g, b;
  bool operator==(const sRgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
// gtest prints a failed comparison through this operator; without it the message would show raw
// bytes.
std::ostream& operator<<(std::ostream& out, const sRgb& c) {
  return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

const sRgb BLACK{0, 0, 0};
const sRgb WHITE{255, 255, 255};
const sRgb GREEN{0, 255, 0};
const sRgb RED{255, 0, 0};
const sRgb BLUE{0, 0, 255};
const sRgb YELLOW{255, 255, 0};

// The colour of one pixel of the picture being drawn, in GL's bottom-up window coordinates.
sRgb pixel(int x, int y) {
  unsigned char rgb[3] = {0, 0, 0};
  // Read before the frame is swapped, since the back buffer's contents are undefined afterwards.
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return sRgb{rgb[0], rgb[1], rgb[2]};
}

// What the window shows after a swap.
sRgb shown(int x, int y) {
  int rgb[3] = {-1, -1, -1};
  windowPixel(x, y, HEIGHT, rgb);
  return sRgb{rgb[0], rgb[1], rgb[2]};
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after each match, so overlapping matches count too: "aa" is
  // found twice in "aaa". An empty text gives 0 for a non-empty search string.
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// A 256 x 256 font picture in which only the given cells hold a glyph: an opaque block of its
// colour at columns 3-6 and 2-13 rows down from the top of the cell, all else transparent. The
// file is stored bottom row first, so its first rows hold the first row of cells.
void writeFont(const std::vector<std::pair<int, sRgb>>& glyphs) {
  pictures::sTga t;
  t.width = 256;
  t.height = 256;
  t.bitsPerPixel = 32;
  t.filePixels.assign(256 * 256 * 4, 0);
  for (const auto& glyph : glyphs) {
    // The picture is a grid of 16 by 16 cells, each 16 pixels square. 'M' - 32 is 45, so its cell
    // is column 13, row 2, at pixel (208, 32). Adding 128 for set 1 gives 173, which keeps the
    // column and moves to row 10, at (208, 160).
    const int cellX = glyph.first % 16 * 16;
    const int cellRow = glyph.first / 16 * 16;
    for (int down = 2; down <= 13; ++down) {
      for (int x = 3; x <= 6; ++x) {
        uint8_t* p = &t.filePixels[((cellRow + down) * 256 + cellX + x) * 4];
        // TGA stores blue first, then green, red and alpha.
        p[0] = static_cast<uint8_t>(glyph.second.b);
        p[1] = static_cast<uint8_t>(glyph.second.g);
        p[2] = static_cast<uint8_t>(glyph.second.r);
        p[3] = 255;
      }
    }
  }
  pictures::writeFile("IMG/alpha.tga", pictures::tga(t));
}

// A glyph block drawn with its pen at (penX, penY): lit inside, dark beside, above and below.
void expectGlyphAt(int penX, int penY, const sRgb& colour, const std::string& what) {
  // Rows 2 to 13 from the top of a 16 pixel cell are also rows 2 to 13 from its bottom, so penY +
  // 7 is inside the block either way up. The dark check at penX + 9 holds even when another glyph
  // follows closely: after an H, which advances 10, the next block starts at column 13.
  for (int x = penX + 4; x <= penX + 6; ++x) EXPECT_EQ(pixel(x, penY + 7), colour) << what << " at x " << x;
  EXPECT_EQ(pixel(penX + 1, penY + 7), BLACK) << what << ", left of the glyph";
  EXPECT_EQ(pixel(penX + 9, penY + 7), BLACK) << what << ", right of the glyph";
  EXPECT_EQ(pixel(penX + 5, penY + 16), BLACK) << what << ", above the cell";
  EXPECT_EQ(pixel(penX + 5, penY - 1), BLACK) << what << ", below the cell";
}

class RendererGlTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    renderer = cRenderer::instance();
    ASSERT_EQ(renderer->openWindow(WIDTH, HEIGHT, false), 0);
  }
  void TearDown() override {
    // This destroys the singleton that the renderer member points to, so nothing may use the
    // pointer afterwards.
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }

  void begin2D() {
    renderer->beginFrame();
    renderer->setProjection(true);
    // Textures are multiplied by the current colour under GL's default mode, so white lets the
    // font's own colours through unchanged.
    glColor4ub(255, 255, 255, 255);
  }

  cRenderer* renderer = nullptr;
};

TEST_F(RendererGlTest, OpensTheWindowWithBothExtensionFamilies) {
  EXPECT_EQ(renderer->width(), static_cast<unsigned>(WIDTH));
  EXPECT_EQ(renderer->height(), static_cast<unsigned>(HEIGHT));
  EXPECT_NE(ext::glActiveTextureARB, nullptr);
  EXPECT_NE(ext::glMultiTexCoord2fARB, nullptr);
  EXPECT_NE(ext::glClientActiveTextureARB, nullptr);
  EXPECT_NE(ext::glFogCoordfEXT, nullptr);
  GLint stencil = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  EXPECT_GE(stencil, 1);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_EQ(count(finishedLog(), "class=\"error\""), 0u);
}

TEST_F(RendererGlTest, ProjectionsAreThePixelGridAndTheFortyFiveDegreeView) {
  GLfloat m[16];
  renderer->setProjection(true);
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // Matrices come back column by column, so elements 12 and 13 are the translation. With a scale
  // of 2 / 320 and an offset of -1, x 0 maps to -1 and x 320 to 1, which makes one unit one pixel.
  EXPECT_FLOAT_EQ(m[0], 2.0f / WIDTH);
  EXPECT_FLOAT_EQ(m[5], 2.0f / HEIGHT);
  EXPECT_FLOAT_EQ(m[12], -1.0f);
  EXPECT_FLOAT_EQ(m[13], -1.0f);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  // setProjection has to leave the modelview matrix selected, or the caller's next matrix call
  // would alter the projection.
  EXPECT_EQ(mode, GL_MODELVIEW);

  renderer->setProjection(false);
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // A 45 degree view has a half angle of 22.5, whose cotangent is about 2.414. The horizontal term
  // is that times 240 / 320, about 1.811.
  const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
  EXPECT_NEAR(m[5], f, 1e-5);
  EXPECT_NEAR(m[0], f * HEIGHT / WIDTH, 1e-5);
  // Near 0.1 (as a float) and far 1100 fix the depth terms.
  const double n = 0.1f, fa = 1100.0;
  EXPECT_NEAR(m[10], (fa + n) / (n - fa), 1e-5);
  EXPECT_NEAR(m[14], 2 * fa * n / (n - fa), 1e-5);
}

TEST_F(RendererGlTest, ThirtyTwoBitPicturesBecomeRgbaAndTwentyFourBitOnesRgb) {
  for (const int bits : {24, 32}) {
    pictures::sTga t;
    t.width = 4;
    t.height = 4;
    t.bitsPerPixel = bits;
    t.filePixels = pictures::solid(4, 4, bits / 8, {10, 20, 30, 40});
    // The renderer is asked with a backslash while the file is written with a forward slash, so
    // loading must translate the separator, yet getTextureName has to return the name as it was
    // given.
    const std::string name = "img\\p" + std::to_string(bits) + ".tga";
    pictures::writeFile("img/p" + std::to_string(bits) + ".tga", pictures::tga(t));
    const int id = renderer->loadTexture(name.c_str());
    ASSERT_GT(id, 0) << bits;
    EXPECT_EQ(renderer->getTextureName(id), name);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(id));
    // Starting at -1 tells a query that wrote nothing apart from a texture that really has no
    // alpha bits.
    GLint alpha = -1, red = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &red);
    EXPECT_GT(red, 0) << bits;
    if (bits == 32) {
      EXPECT_GT(alpha, 0);
    } else {
      EXPECT_EQ(alpha, 0);
    }
    GLint minFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
  }
  EXPECT_EQ(renderer->getTextureName(9999), "");
}

TEST_F(RendererGlTest, TexturesAreSharedByNameWithoutRegardToCase) {
  // Only the file's existence matters here, so the font is left without glyphs.
  writeFont({});
  const int first = renderer->loadTexture("IMG\\alpha.tga");
  ASSERT_GT(first, 0);
  const size_t textures = renderer->textureCount();
  EXPECT_EQ(renderer->loadTexture("IMG\\ALPHA.TGA"), first);
  EXPECT_EQ(renderer->textureCount(), textures);
  EXPECT_EQ(renderer->getTextureName(first), "IMG\\alpha.tga");
  // A failed load returns -1 and must not leave an entry behind, hence the unchanged count.
  EXPECT_EQ(renderer->loadTexture("img\\missing.tga"), -1);
  EXPECT_EQ(renderer->textureCount(), textures);
}

TEST_F(RendererGlTest, TextLandsInTheCellsTheFontTablePredicts) {
  // Set 0 glyphs in green, the set 1 copy of M in red; N has no glyph at all.
  writeFont({{'M' - 32, GREEN}, {'W' - 32, GREEN}, {'H' - 32, GREEN}, {'#' - 32, GREEN}, {'M' - 32 + 128, RED}});
  begin2D();
  // The format expands to "MWH#". Starting at 20, the pens fall at 20 + 15 = 35, 35 + 16 = 51 and
  // 51 + 10 = 61.
  renderer->printText(20, 30, 1.0f, 0, "%s%c", "MWH", '#');
  // Advances: M 13 + 2, W 14 + 2, H 8 + 2.
  expectGlyphAt(20, 30, GREEN, "M");
  expectGlyphAt(35, 30, GREEN, "W");
  expectGlyphAt(51, 30, GREEN, "H");
  expectGlyphAt(61, 30, GREEN, "#");

  // N draws nothing but still moves the pen: the first M takes it to 115, and N's 9 more put the
  // second M at 124.
  renderer->printText(100, 100, 1.0f, 1, "MNM");
  expectGlyphAt(100, 100, RED, "first M of set 1");
  EXPECT_EQ(pixel(117, 107), BLACK) << "N has no glyph";
  expectGlyphAt(124, 100, RED, "second M of set 1");

  // Scale 2 doubles the cell and the advance.
  renderer->printText(200, 150, 2.0f, 0, "HM");
  // At scale 2 the block's columns 3 to 6 cover pixels 6 to 13 from the pen, so 10 is inside and 3
  // is outside. H advances 20, which puts M's pen at 220.
  EXPECT_EQ(pixel(200 + 10, 150 + 15), GREEN);
  EXPECT_EQ(pixel(200 + 20 + 10, 150 + 15), GREEN);
  EXPECT_EQ(pixel(200 + 20 + 3, 150 + 15), BLACK);
  EXPECT_FALSE(glIsEnabled(GL_BLEND)) << "the enable bits are restored";
}

TEST_F(RendererGlTest, WrappedTextGoesDownTwelveUnitsALine) {
  writeFont({{'H' - 32 + 128, GREEN}});
  begin2D();
  renderer->printWrapped(40, 150, 1.0f, 1, 30, "H H %s", "H");
  // Lines are closer than a cell is high, so only the glyph rows nearest each pen are checked.
  for (int line = 0; line < 3; ++line) {
    // The pens are at 150, 138 and 126. A line's block covers penY + 2 to penY + 13 and the block
    // of the line above starts at penY + 14, so row penY + 12 shows this line alone.
    const int penY = 150 - 12 * line;
    EXPECT_EQ(pixel(45, penY + 12), GREEN) << "line " << line;
    EXPECT_EQ(pixel(41, penY + 12), BLACK) << "line " << line;
    EXPECT_EQ(pixel(45 + 12, penY + 12), BLACK) << "line " << line;
  }
  EXPECT_EQ(pixel(45, 150 - 36 + 12), BLACK) << "no fourth line";
}

TEST_F(RendererGlTest, MissingFontDrawsNothingAndIsTriedAgain) {
  begin2D();
  renderer->printText(10, 10, 1.0f, 0, "HHHH");
  renderer->printText(10, 10, 1.0f, 0, "HHHH");
  // A base of -1 means no font lists exist. The failure is not remembered: both calls above look
  // for the file and log it, and the call after writeFont succeeds without any reset.
  EXPECT_EQ(renderer->fontListBase(), -1);
  EXPECT_EQ(pixel(15, 17), BLACK);
  writeFont({{'H' - 32, GREEN}});
  renderer->printText(10, 10, 1.0f, 0, "H");
  EXPECT_EQ(pixel(15, 17), GREEN);
  EXPECT_EQ(count(finishedLog(), "Cannot find image \"IMG\\alpha.tga\"</td>"), 2u);
}

TEST_F(RendererGlTest, ReopeningTheWindowReleasesEverythingAndTheFontIsRebuilt) {
  writeFont({{'H' - 32, GREEN}});
  int reloads = 0;
  // The hook is added after SetUp has opened the first window, so only the reopening below is
  // counted.
  renderer->addWindowReloadHook([&reloads]() { ++reloads; });
  unsigned char ramp[16 * 3] = {};
  renderer->createTexture1D(ramp, 16);
  begin2D();
  renderer->printText(10, 10, 1.0f, 0, "H");
  ASSERT_GT(renderer->fontListBase(), 0);
  // The font is the only entry here; the ramp is counted separately by texture1DCount.
  ASSERT_EQ(renderer->textureCount(), 1u);

  ASSERT_EQ(renderer->openWindow(WIDTH, HEIGHT, false), 0);
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(renderer->textureCount(), 0u);
  EXPECT_EQ(renderer->texture1DCount(), 0u);
  EXPECT_EQ(renderer->fontListBase(), -1);

  begin2D();
  renderer->printText(10, 10, 1.0f, 0, "H");
  // Nothing reloads the font explicitly: the first printText after reopening builds it again.
  EXPECT_GT(renderer->fontListBase(), 0);
  EXPECT_EQ(renderer->textureCount(), 1u);
  EXPECT_EQ(pixel(15, 17), GREEN);
}

// The loading picture: its first 40 rows (as stored, the bottom of a BMP) are the banner, blue
// on the left and yellow on the right; the rest is red and must not show.
void writeLoadingPicture() {
  pictures::sBmp b;
  b.width = 128;
  b.height = 128;
  for (int row = 0; row < 128; ++row) {
    for (int x = 0; x < 128; ++x) {
      const sRgb c = row >= 40 ? RED : (x < 64 ? BLUE : YELLOW);
      // BMP stores blue first and pads rows to four bytes; 128 texels of three bytes make 384, so
      // no padding is needed.
      b.fileRows.insert(b.fileRows.end(), {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r)});
    }
  }
  pictures::writeFile("img/loading.bmp", pictures::bmp(b));
}

TEST_F(RendererGlTest, LoadingScreenDrawsItsBannerCentred) {
  writeLoadingPicture();
  renderer->showLoadingScreen();
  const int cx = WIDTH / 2, cy = HEIGHT / 2;
  // The banner is 128 by 40 around (160, 120), so it covers x 96 to 223 and y 100 to 139. The
  // samples sit just inside those edges and beside the seam at 160, and the outside points lie
  // just past them.
  for (const int y : {cy - 19, cy, cy + 18}) {
    EXPECT_EQ(shown(cx - 63, y), BLUE) << y;
    EXPECT_EQ(shown(cx - 2, y), BLUE) << y;
    EXPECT_EQ(shown(cx + 2, y), YELLOW) << y;
    EXPECT_EQ(shown(cx + 62, y), YELLOW) << y;
  }
  for (const auto& outside : std::vector<std::pair<int, int>>{
           {cx - 65, cy}, {cx + 65, cy}, {cx, cy - 21}, {cx, cy + 21}, {5, 5}, {WIDTH - 5, HEIGHT - 5}}) {
    EXPECT_EQ(shown(outside.first, outside.second), BLACK) << outside.first << "," << outside.second;
  }
}

TEST_F(RendererGlTest, MissingLoadingPictureIsReportedOnceAndTheBannerDrawnPlain) {
  renderer->showLoadingScreen();
  renderer->showLoadingScreen();
  EXPECT_EQ(shown(WIDTH / 2, HEIGHT / 2), WHITE);
  EXPECT_EQ(shown(WIDTH / 2 - 70, HEIGHT / 2), BLACK);
  // Two calls give one message, unlike the missing font, which is logged at each attempt.
  EXPECT_EQ(count(finishedLog(), "Cannot find image \"img\\loading.bmp\"</td>"), 1u);
}

TEST_F(RendererGlTest, FrameEndRunsItsStepsInOrderAndFades) {
  std::vector<std::string> steps;
  const float fade[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  // The hooks capture this test's locals by reference, so they may run only while the test body is
  // active.
  cRenderer::sFrameHooks& hooks = renderer->frameHooks();
  hooks.drawParticles = [&]() { steps.push_back("particles"); };
  hooks.dialogueVisible = [&]() { return true; };
  hooks.drawDialogue = [&]() { steps.push_back("dialogue"); };
  hooks.drawHud = [&]() {
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // The pixel grid has 2 / 320 here and the world's projection about 1.81, so this one element
    // tells which is active.
    steps.push_back(m[0] == 2.0f / WIDTH ? "hud in 2D" : "hud in 3D");
  };
  // This returns a pointer to the fade array, whose opaque red must hide whatever was drawn before
  // it.
  hooks.fadeColour = [&]() { return fade; };
  hooks.drawHudOverFade = [&]() { steps.push_back("over fade"); };
  hooks.drawConsole = [&]() { steps.push_back("console"); };
  renderer->beginFrame();
  renderer->endFrame();
  EXPECT_EQ(steps, (std::vector<std::string>{"particles", "dialogue", "hud in 2D", "over fade", "console"}));
  EXPECT_EQ(shown(WIDTH / 2, HEIGHT / 2), RED);
  EXPECT_EQ(shown(WIDTH - 1, HEIGHT - 1), RED);

  hooks.dialogueVisible = [&]() { return false; };
  steps.clear();
  renderer->endFrame();
  // With the dialogue hidden its draw hook must not be called at all, while the other steps keep
  // their order.
  EXPECT_EQ(steps, (std::vector<std::string>{"particles", "hud in 2D", "over fade", "console"}));
}

}  // namespace
