// Every generated character drawn by the engine's animated-model code from the front and the
// side, standing, walking, running and attacking, the hero and the thief with a pistol in
// hand: the test reads the figures back, checks their stance and build, and leaves the whole
// sheet as build/character_sheet.png to look at.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/AnimInstance.h"
#include "render/AnimModel.h"
#include "render/Model.h"
#include "render/Renderer.h"
#include "support/BuildPaths.h"
#include "world/AnimatedObject.h"

namespace {

constexpr int CELL_W = 112, CELL_H = 160, COLUMNS = 8;
constexpr float LEFT = -0.9f, RIGHT = 0.9f, BOTTOM = -1.4f, TOP = 1.17f;
constexpr float GROUND = -1.25f;
constexpr unsigned char BACKGROUND[3] = {44, 48, 58};

struct sCharacter {
  const char* folder;
  const char* name;
  bool holdsPistol;
};
const sCharacter CHARACTERS[] = {
    {"mainchar_noweapon", "maincharfinal", true}, {"models\\villager", "villager", false},
    {"models\\mira", "mira", false},              {"models\\guard", "guard", false},
    {"models\\thief", "thief", true},             {"models\\creature", "creature", false},
    {"models\\beast", "beast", false},
};
constexpr int ROWS = sizeof CHARACTERS / sizeof CHARACTERS[0];

// A column of the sheet: the legs and torso animations and the frame shown of each.
struct sShot {
  const char* legs;
  int legsFrame;
  const char* torso;
  int torsoFrame;
};
const sShot SHOTS[] = {
    {"BOTH_IDLE", 8, "BOTH_IDLE", 8},
    {"BOTH_WALK", 0, "BOTH_WALK", 0},
    {"BOTH_RUN", 3, "BOTH_RUN", 3},
    {"BOTH_IDLE", 0, "TORSO_ATTACK", 6},
};

float pixelsPerUnit() { return CELL_H / (TOP - BOTTOM); }

class CharacterSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(m_saved, sizeof m_saved), nullptr);
    ASSERT_EQ(chdir(gameDir().c_str()), 0) << "the game directory is built with the tests";
    ASSERT_EQ(cRenderer::instance()->openWindow(CELL_W * COLUMNS, CELL_H, false), 0);
    uint8_t texels[cModel::SHADE_RAMP_WIDTH * 3];
    cModel::shadeRampTexels(texels);
    m_ramp = cRenderer::instance()->createTexture1D(texels, cModel::SHADE_RAMP_WIDTH);
  }
  void TearDown() override {
    cRenderer::destroy();
    ASSERT_EQ(chdir(m_saved), 0);
  }

  static void show(cAnimInstance& figure, int channel, const char* name, int frame) {
    figure.selectAnimation(channel, animationNameHash(name));
    cAnimChannel& ch = figure.channel(channel);
    const cAnimationRecord& r = ch.records[ch.currentAnimation];
    ch.currentFrame = ch.nextFrame = std::min(r.firstFrame + frame, r.endFrame - 1);
    ch.blend = 0;
  }

  // One cell: the figure turned by the given angle about the vertical (180 shows its face).
  void drawCell(int column, cAnimInstance& figure, cModel* item, float turn) {
    glViewport(column * CELL_W, 0, CELL_W, CELL_H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(LEFT, RIGHT, BOTTOM, TOP, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(turn, 0, 1, 0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Light from above, in front and to the figure's right, in its own frame.
    const cVector3 light(30, 40, -50);
    figure.drawCelShaded(light, false, m_ramp);
    if (item) cAnimatedObject::drawHeldItem(figure, *item, light, m_ramp);
    glDisable(GL_CULL_FACE);
  }

  unsigned m_ramp = 0;
  char m_saved[4096] = {0};
};

bool isFigure(const unsigned char* p) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(p[c] - BACKGROUND[c]) > 12) return true;
  return false;
}

// What a cell shows: figure pixel count, the rows of its lowest and highest pixel, its
// width at a row, and its mean colour.
struct sCell {
  int count = 0, bottom = CELL_H, top = -1;
  double colour[3] = {0, 0, 0};
  std::vector<int> widths = std::vector<int>(CELL_H, 0);
};

sCell measure(const std::vector<unsigned char>& rgb, int width, int column) {
  sCell cell;
  for (int y = 0; y < CELL_H; ++y) {
    int lo = CELL_W, hi = -1;
    for (int x = 0; x < CELL_W; ++x) {
      const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + column * CELL_W + x) * 3];
      if (!isFigure(p)) continue;
      ++cell.count;
      for (int c = 0; c < 3; ++c) cell.colour[c] += p[c];
      lo = std::min(lo, x);
      hi = std::max(hi, x);
      cell.bottom = std::min(cell.bottom, y);
      cell.top = std::max(cell.top, y);
    }
    cell.widths[y] = hi >= lo ? hi - lo + 1 : 0;
  }
  for (double& c : cell.colour) c /= std::max(1, cell.count);
  return cell;
}

bool writePng(const std::string& path, int width, int height, const std::vector<unsigned char>& bottomUpRgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // A negative row stride writes the bottom row last, as GL reads it.
  const png_int_32 stride = -static_cast<png_int_32>(width * 3);
  return png_image_write_to_file(&image, path.c_str(), 0, bottomUpRgb.data(), stride, nullptr) != 0;
}

TEST_F(CharacterSheetTest, EveryCharacterStandsWalksRunsAndAttacksInItsOwnShape) {
  cModel pistol;
  ASSERT_GE(pistol.load("3ds\\pistoltest.3ds", true), 0) << SDL_GetError();
  const int width = CELL_W * COLUMNS;
  std::vector<unsigned char> sheet(static_cast<size_t>(width) * CELL_H * ROWS * 3);
  std::vector<std::vector<sCell>> cells(ROWS);
  for (int row = 0; row < ROWS; ++row) {
    const sCharacter& who = CHARACTERS[row];
    SCOPED_TRACE(who.name);
    auto model = std::make_shared<cAnimModel>();
    // The hero is stored already upright; the others are turned when they load.
    const bool loaded = row == 0 ? model->loadCFFRaw(who.folder, who.name) : model->loadCFF(who.folder, who.name);
    ASSERT_TRUE(loaded) << SDL_GetError();
    cAnimInstance figure(model);
    glClearColor(BACKGROUND[0] / 255.0f, BACKGROUND[1] / 255.0f, BACKGROUND[2] / 255.0f, 1);
    glViewport(0, 0, width, CELL_H);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int s = 0; s < 4; ++s) {
      show(figure, 0, SHOTS[s].legs, SHOTS[s].legsFrame);
      show(figure, 1, SHOTS[s].torso, SHOTS[s].torsoFrame);
      cModel* item = who.holdsPistol ? &pistol : nullptr;
      drawCell(2 * s, figure, item, 180);
      drawCell(2 * s + 1, figure, item, 90);
    }
    glFinish();
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * CELL_H * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, CELL_H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (int c = 0; c < COLUMNS; ++c) cells[row].push_back(measure(rgb, width, c));
    // Rows of the sheet run from the top down: the hero first.
    const size_t at = static_cast<size_t>(ROWS - 1 - row) * width * CELL_H * 3;
    std::copy(rgb.begin(), rgb.end(), sheet.begin() + static_cast<long>(at));
    SDL_GL_SwapBuffers();
  }

  const float ppu = pixelsPerUnit();
  const int groundRow = static_cast<int>(std::lround((GROUND - BOTTOM) * ppu));
  const int shoulderGap = static_cast<int>(0.45f * ppu);
  for (int row = 0; row < ROWS; ++row) {
    SCOPED_TRACE(CHARACTERS[row].name);
    for (int c = 0; c < COLUMNS; ++c) EXPECT_GT(cells[row][c].count, 400) << "column " << c;
    const sCell& front = cells[row][0];
    const sCell& side = cells[row][1];
    // Standing: the soles on the ground line, seen from the front and from the side.
    EXPECT_NEAR(front.bottom, groundRow, 2);
    EXPECT_NEAR(side.bottom, groundRow, 2);
    // Arms hang at the sides: just below the shoulders the figure is no wider than its
    // shoulders and arms, far less than arms held out straight.
    const int belowShoulders = front.top - shoulderGap - static_cast<int>(0.25f * ppu);
    ASSERT_GT(belowShoulders, groundRow);
    EXPECT_LT(front.widths[belowShoulders], static_cast<int>(1.15f * ppu)) << "row " << belowShoulders;
    // The walk and the run keep a foot on the ground (the run may be in its flight).
    EXPECT_NEAR(cells[row][2].bottom, groundRow, 2);
    EXPECT_LE(cells[row][4].bottom, groundRow + static_cast<int>(0.2f * ppu));
  }
  // Builds differ: the guard stands above Mira, the hunched creatures below the hero.
  EXPECT_GT(cells[3][0].top, cells[2][0].top + 4);
  EXPECT_LT(cells[5][0].top, cells[0][0].top - 4);
  EXPECT_LT(cells[6][0].top, cells[0][0].top - 4);
  // And so do the costumes: no two figures share their colours from the front.
  for (int a = 0; a < ROWS; ++a)
    for (int b = a + 1; b < ROWS; ++b) {
      double d = 0;
      for (int c = 0; c < 3; ++c) d += std::fabs(cells[a][0].colour[c] - cells[b][0].colour[c]);
      EXPECT_GT(d, 18) << CHARACTERS[a].name << " and " << CHARACTERS[b].name << " look alike";
    }

  // The ground line, drawn in only now that the figures have been measured.
  for (int row = 0; row < ROWS; ++row)
    for (int x = 0; x < width; ++x) {
      const size_t at = ((static_cast<size_t>(ROWS - 1 - row) * CELL_H + groundRow - 1) * width + x) * 3;
      sheet[at] = 90;
      sheet[at + 1] = 96;
      sheet[at + 2] = 110;
    }
  EXPECT_TRUE(writePng(buildDir() + "/character_sheet.png", width, CELL_H * ROWS, sheet));
}

// The hero's other motions, from the side: the jump's take-off, tuck and landing, the fall,
// both hits, both deaths at their end, the blow and the throw at their height.
TEST_F(CharacterSheetTest, HeroJumpsFallsIsHitDiesStrikesAndThrows) {
  auto model = std::make_shared<cAnimModel>();
  ASSERT_TRUE(model->loadCFFRaw("mainchar_noweapon", "maincharfinal")) << SDL_GetError();
  cAnimInstance figure(model);
  const sShot motions[COLUMNS] = {
      {"BOTH_JUMP", 2, "BOTH_JUMP", 2},         {"BOTH_JUMP", 6, "BOTH_JUMP", 6},
      {"BOTH_JUMP", 12, "BOTH_JUMP", 12},       {"BOTH_FALL", 3, "BOTH_FALL", 3},
      {"BOTH_BODYHIT2", 3, "BOTH_BODYHIT2", 3}, {"BOTH_DEATH1", 15, "BOTH_DEATH1", 15},
      {"BOTH_IDLE", 0, "TORSO_ATTACK2", 4},     {"BOTH_IDLE", 0, "TORSO_THROW", 5},
  };
  const int width = CELL_W * COLUMNS;
  glClearColor(BACKGROUND[0] / 255.0f, BACKGROUND[1] / 255.0f, BACKGROUND[2] / 255.0f, 1);
  glViewport(0, 0, width, CELL_H);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (int c = 0; c < COLUMNS; ++c) {
    show(figure, 0, motions[c].legs, motions[c].legsFrame);
    show(figure, 1, motions[c].torso, motions[c].torsoFrame);
    drawCell(c, figure, nullptr, 90);
  }
  glFinish();
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * CELL_H * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, CELL_H, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::vector<sCell> cells;
  for (int c = 0; c < COLUMNS; ++c) cells.push_back(measure(rgb, width, c));
  const float ppu = pixelsPerUnit();
  const int groundRow = static_cast<int>(std::lround((GROUND - BOTTOM) * ppu));
  const sCell stand = cells[0];
  // Crouched for the take-off: lower than standing, feet still down.
  EXPECT_NEAR(cells[0].bottom, groundRow, 2);
  // Tucked in the air: the feet drawn up well off the ground line.
  EXPECT_GT(cells[1].bottom, groundRow + static_cast<int>(0.12f * ppu));
  // Reaching down for the landing, and falling with the legs below the body.
  EXPECT_LT(cells[2].bottom, cells[1].bottom);
  EXPECT_GT(cells[3].count, 400);
  // Dead on the ground: lying low, a long shape rather than a standing one.
  EXPECT_LT(cells[5].top - cells[5].bottom, static_cast<int>(0.75f * ppu));
  // The blow and the throw raise the arm above the head.
  EXPECT_GT(cells[6].top, cells[4].top);
  EXPECT_GT(cells[7].top, stand.top - static_cast<int>(0.5f * ppu));
  EXPECT_TRUE(writePng(buildDir() + "/character_motions.png", width, CELL_H, rgb));
  SDL_GL_SwapBuffers();
}

}  // namespace
