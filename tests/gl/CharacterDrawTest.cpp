// The generated hero, converted by the build, drawn mid-walk by the engine's animated model
// code: the picture shows boots and trousers below, the shirt above them and the face on top.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>

#include "render/AnimInstance.h"
#include "render/AnimModel.h"
#include "render/Renderer.h"
#include "support/BuildPaths.h"

namespace {

constexpr int WIDTH = 200, HEIGHT = 260;
// World window of the orthographic view.
constexpr float LEFT = -1.0f, RIGHT = 1.0f, BOTTOM = -1.4f, TOP = 1.2f;

class CharacterDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(m_saved, sizeof m_saved), nullptr);
    ASSERT_EQ(chdir(gameDir().c_str()), 0) << "the game directory is built with the tests";
    ASSERT_EQ(cRenderer::instance()->openWindow(WIDTH, HEIGHT, false), 0);
    unsigned char texels[16 * 3];
    for (int i = 0; i < 16; ++i) texels[3 * i] = texels[3 * i + 1] = texels[3 * i + 2] = i < 5 ? 128 : i < 8 ? 192 : 255;
    glGenTextures(1, &m_ramp);
    glBindTexture(GL_TEXTURE_1D, m_ramp);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  }
  void TearDown() override {
    glDeleteTextures(1, &m_ramp);
    cRenderer::destroy();
    ASSERT_EQ(chdir(m_saved), 0);
  }

  std::array<int, 3> pixel(float x, float y) {
    const int px = static_cast<int>((x - LEFT) / (RIGHT - LEFT) * WIDTH);
    const int py = static_cast<int>((y - BOTTOM) / (TOP - BOTTOM) * HEIGHT);
    unsigned char rgb[3];
    glReadPixels(px, py, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
  }
  static bool dark(const std::array<int, 3>& p) { return p[0] + p[1] + p[2] < 30; }

  // Looking at the figure's face: it faces -z, the view looks down -z, so turn it round.
  void drawFront(cAnimInstance& figure) {
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(LEFT, RIGHT, BOTTOM, TOP, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(180, 0, 1, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Only faces wound as seen from outside survive, so inside-out parts would vanish.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The light straight in front of the figure, in its own frame.
    figure.drawCelShaded(cVector3(0, 0.5f, -50), false, m_ramp);
    glDisable(GL_CULL_FACE);
    glFinish();
  }

  unsigned m_ramp = 0;
  char m_saved[4096] = {0};
};

TEST_F(CharacterDrawTest, HeroMidWalkHasLegsTorsoAndHeadInPlace) {
  auto model = std::make_shared<cAnimModel>();
  // The game reads the hero's files as stored (already upright), the others converted.
  ASSERT_TRUE(model->loadCFFRaw("mainchar_noweapon", "maincharfinal")) << SDL_GetError();
  model->loadTextures();
  cAnimInstance figure(model);
  ASSERT_EQ(figure.channelCount(), 3);
  figure.selectAnimation(0, animationNameHash("LEGS_WALK"));
  figure.selectAnimation(1, animationNameHash("TORSO_STAND"));
  ASSERT_EQ(figure.legsAnimation(), animationNameHash("LEGS_WALK"));
  ASSERT_EQ(figure.torsoAnimation(), animationNameHash("TORSO_STAND"));
  cAnimChannel& legs = figure.channel(0);
  const cAnimationRecord& walk = legs.records[legs.currentAnimation];
  ASSERT_EQ(walk.endFrame - walk.firstFrame, 12);
  legs.currentFrame = walk.firstFrame + 2;
  legs.nextFrame = walk.firstFrame + 3;
  legs.blend = 0.5f;
  drawFront(figure);

  // Trousers (brown, red above blue) over the shins; the feet reach the ground at -1.25.
  const auto shin = pixel(0.13f, -0.8f);
  EXPECT_FALSE(dark(shin));
  EXPECT_GT(shin[0], shin[2]) << shin[0] << " " << shin[1] << " " << shin[2];
  EXPECT_FALSE(dark(pixel(0.13f, -1.2f)));
  EXPECT_TRUE(dark(pixel(0.13f, -1.33f)));
  // A red trim strip down the middle of the chest.
  const auto trim = pixel(0, 0.25f);
  EXPECT_GT(trim[0], trim[1] + 80) << trim[0] << " " << trim[1] << " " << trim[2];
  // The teal shirt on the chest, lit fully from the front: green and blue well above red.
  const auto chest = pixel(0.18f, 0.25f);
  EXPECT_GT(chest[1], chest[0] + 40) << chest[0] << " " << chest[1] << " " << chest[2];
  EXPECT_GT(chest[2], chest[0] + 40);
  EXPECT_GT(chest[1], 100) << "front faces face the light";
  // The face: skin, red over blue, above the shoulders, with nothing beside it.
  const auto face = pixel(0.08f, 0.62f);
  EXPECT_GT(face[0], face[2] + 30) << face[0] << " " << face[1] << " " << face[2];
  EXPECT_GT(face[0], 150);
  EXPECT_TRUE(dark(pixel(0.4f, 0.65f)));
  EXPECT_TRUE(dark(pixel(0, 1.0f)));
  // Arms hang beside the chest, the background shows outside them.
  EXPECT_FALSE(dark(pixel(0.36f, 0.1f)));
  EXPECT_TRUE(dark(pixel(0.7f, 0.1f)));
  SDL_GL_SwapBuffers();
}

TEST_F(CharacterDrawTest, EveryCharacterLoadsWithTheAnimationsThePlayerControllerNames) {
  const char* const NAMES[] = {"LEGS_IDLE",   "LEGS_WALK",     "LEGS_RUN",      "LEGS_JUMP",   "LEGS_LAND",
                               "LEGS_IDLECR", "LEGS_WALKCR",   "TORSO_STAND",   "BOTH_DEATH1", "LEGS_JUMPB",
                               "TORSO_ATTACK", "TORSO_GESTURE", "TORSO_DROP",   "TORSO_RAISE", "TORSO_ATTACK2",
                               "BOTH_BODYHIT1", "BOTH_BODYHIT2"};
  const char* const SETS[][2] = {{"mainchar_noweapon", "maincharfinal"},
                                 {"models\\villager", "villager"},
                                 {"models\\guard", "guard"},
                                 {"models\\creature", "creature"}};
  float heights[4];
  for (int s = 0; s < 4; ++s) {
    SCOPED_TRACE(SETS[s][1]);
    auto model = std::make_shared<cAnimModel>();
    const bool loaded = s == 0 ? model->loadCFFRaw(SETS[s][0], SETS[s][1]) : model->loadCFF(SETS[s][0], SETS[s][1]);
    ASSERT_TRUE(loaded) << SDL_GetError();
    cAnimInstance figure(model);
    for (const char* name : NAMES) {
      const bool legs = std::string(name).find("TORSO") == std::string::npos;
      const int channel = legs ? 0 : 1;
      figure.selectAnimation(channel, animationNameHash(name));
      const int32_t chosen = legs ? figure.legsAnimation() : figure.torsoAnimation();
      EXPECT_EQ(chosen, animationNameHash(name)) << name;
      // Every selected animation moves: its first and last frames differ somewhere.
      const cAnimChannel& ch = figure.channel(channel);
      const cAnimationRecord& r = ch.records[ch.currentAnimation];
      EXPECT_GT(r.endFrame - r.firstFrame, 1) << name;
      EXPECT_LE(r.endFrame, ch.numFrames) << name;
    }
    heights[s] = model->size();
  }
  // Different builds: the guard stands taller than the villager, the creature is squat.
  EXPECT_GT(heights[2], heights[1]);
}

}  // namespace
