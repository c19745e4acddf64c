// The generated characters, converted by the build, drawn by the engine's animated model code:
// the hero mid-walk with the pistol in his hand, and every character's animation list read
// against the frames its parts hold.
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "render/AnimInstance.h"
#include "render/AnimModel.h"
#include "render/Model.h"
#include "render/Renderer.h"
#include "support/BuildPaths.h"
#include "world/AnimatedObject.h"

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
  // The pistol's gunmetal: a grey that no part of the hero's clothes or skin has.
  static bool gunmetal(const std::array<int, 3>& p) {
    return p[0] > 40 && p[0] < 210 && std::abs(p[0] - p[1]) < 14 && std::abs(p[1] - p[2]) < 16;
  }
  // Window pixel of a world point after the turn of draw().
  static void toWindow(const cVector3& p, float turn, int& x, int& y) {
    const float a = turn * 3.14159265f / 180;
    const float sx = p.x * std::cos(a) + p.z * std::sin(a);
    x = static_cast<int>((sx - LEFT) / (RIGHT - LEFT) * WIDTH);
    y = static_cast<int>((p.y - BOTTOM) / (TOP - BOTTOM) * HEIGHT);
  }
  static int row(float y) { return static_cast<int>((y - BOTTOM) / (TOP - BOTTOM) * HEIGHT); }

  // turn 180 looks at the figure's face (it faces -z, as the view looks), 90 at its right side.
  void draw(cAnimInstance& figure, float turn, cModel* item) {
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(LEFT, RIGHT, BOTTOM, TOP, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(turn, 0, 1, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Only faces wound as seen from outside survive, so inside-out parts would vanish.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The light straight in front of the figure, in its own frame.
    figure.drawCelShaded(cVector3(0, 0.5f, -50), false, m_ramp);
    if (item) cAnimatedObject::drawHeldItem(figure, *item, cVector3(0, 0.5f, -50), m_ramp);
    glDisable(GL_CULL_FACE);
    glFinish();
  }

  unsigned m_ramp = 0;
  char m_saved[4096] = {0};
};

static cVector3 apply(const cMatrix& m, const cVector3& p) {
  return cVector3(m.m[0] * p.x + m.m[4] * p.y + m.m[8] * p.z + m.m[12], m.m[1] * p.x + m.m[5] * p.y + m.m[9] * p.z + m.m[13],
                  m.m[2] * p.x + m.m[6] * p.y + m.m[10] * p.z + m.m[14]);
}

TEST_F(CharacterDrawTest, HeroMidWalkSwingsArmsLowKeepsFeetDownAndHoldsThePistol) {
  auto model = std::make_shared<cAnimModel>();
  // The game reads the hero's files as stored (already upright), the others converted.
  ASSERT_TRUE(model->loadCFFRaw("mainchar_noweapon", "maincharfinal")) << SDL_GetError();
  model->loadTextures();
  cModel pistol;
  ASSERT_GE(pistol.load("3ds\\pistoltest.3ds", true), 0) << SDL_GetError();
  cAnimInstance figure(model);
  ASSERT_EQ(figure.channelCount(), 3);
  // The walk as the player's controller starts it: one name on both channels.
  figure.setAnimation(animationNameHash("BOTH_WALK"), animationNameHash("BOTH_WALK"));
  ASSERT_EQ(figure.legsAnimation(), animationNameHash("BOTH_WALK"));
  ASSERT_EQ(figure.torsoAnimation(), animationNameHash("BOTH_WALK"));
  // The heel of the front foot strikes while the back foot pushes off: both are down.
  for (int c = 0; c < 2; ++c) {
    cAnimChannel& ch = figure.channel(c);
    const cAnimationRecord& walk = ch.records[ch.currentAnimation];
    ASSERT_EQ(walk.endFrame - walk.firstFrame, 16);
    ch.currentFrame = walk.firstFrame;
    ch.nextFrame = walk.firstFrame + 1;
    ch.blend = 0.25f;
  }
  constexpr float GROUND = -1.25f;

  // From the side: the soles of the front and of the back foot on the ground line.
  draw(figure, 90, &pistol);
  int leftmost = WIDTH, rightmost = -1;
  for (int x = 0; x < WIDTH; ++x)
    for (int y = 0; y < row(-0.9f); ++y)
      if (!dark(pixel(LEFT + (x + 0.5f) * (RIGHT - LEFT) / WIDTH, BOTTOM + (y + 0.5f) * (TOP - BOTTOM) / HEIGHT))) {
        leftmost = std::min(leftmost, x);
        rightmost = std::max(rightmost, x);
      }
  ASSERT_GT(rightmost - leftmost, 25) << "the feet stand a stride apart";
  // The front foot rests on its heel, the back one on its toes: each half of the stride has
  // its lowest pixel on the ground.
  const int middle = (leftmost + rightmost) / 2;
  for (int half = 0; half < 2; ++half) {
    SCOPED_TRACE(half == 0 ? "front foot" : "back foot");
    int lowest = HEIGHT;
    for (int x = half == 0 ? leftmost : middle + 1; x <= (half == 0 ? middle - 1 : rightmost); ++x)
      for (int y = 0; y < row(-0.9f); ++y)
        if (!dark(pixel(LEFT + (x + 0.5f) * (RIGHT - LEFT) / WIDTH, BOTTOM + (y + 0.5f) * (TOP - BOTTOM) / HEIGHT)))
          lowest = std::min(lowest, y);
    EXPECT_NEAR(lowest, row(GROUND), 3);
  }
  // The pistol's metal beside the right hand, where the weapon tag holds it, and none of it
  // without the pistol.
  cMatrix torso, hand;
  ASSERT_TRUE(cAnimatedObject::heldItemFrames(figure, torso, hand));
  const cVector3 grip = apply(torso, apply(hand, cVector3(0, 0, 0)));
  EXPECT_LT(grip.y, 0.0f) << "the hand swings low, below the waist";
  int hx = 0, hy = 0;
  toWindow(grip, 90, hx, hy);
  auto metalNearHand = [&] {
    int count = 0;
    for (int y = hy - 14; y <= hy + 14; ++y)
      for (int x = hx - 14; x <= hx + 14; ++x)
        if (gunmetal(pixel(LEFT + (x + 0.5f) * (RIGHT - LEFT) / WIDTH, BOTTOM + (y + 0.5f) * (TOP - BOTTOM) / HEIGHT)))
          ++count;
    return count;
  };
  EXPECT_GT(metalNearHand(), 12) << "hand at " << hx << "," << hy;
  draw(figure, 90, nullptr);
  EXPECT_LT(metalNearHand(), 3);

  // From the front: everything outside the chest's width (the arms and the pistol) lies
  // below the shoulders, the way arms hang and swing, never held out in a T.
  draw(figure, 180, &pistol);
  const int shoulders = row(0.42f);
  int armTop = -1;
  for (int y = 0; y < HEIGHT; ++y)
    for (float x : {-0.62f, -0.5f, -0.4f, 0.4f, 0.5f, 0.62f})
      if (!dark(pixel(x, BOTTOM + (y + 0.5f) * (TOP - BOTTOM) / HEIGHT))) armTop = std::max(armTop, y);
  EXPECT_GT(armTop, row(-0.2f)) << "the arms are drawn beside the body";
  EXPECT_LT(armTop, shoulders) << "the arms stay below shoulder height";
  // The face on top: skin, red over blue, with the dark hair above it.
  const auto face = pixel(0.0f, 0.62f);
  EXPECT_GT(face[0], face[2] + 30) << face[0] << " " << face[1] << " " << face[2];
  EXPECT_TRUE(dark(pixel(0, 1.0f)));
  SDL_GL_SwapBuffers();
}

TEST_F(CharacterDrawTest, EveryCharacterLoadsWithTheAnimationsThePlayerAndTheScriptsName) {
  const char* const NAMES[] = {"BOTH_IDLE",   "BOTH_WALK",     "BOTH_RUN",      "BOTH_JUMP",     "LEGS_LAND",
                               "LEGS_IDLECR", "LEGS_WALKCR",   "TORSO_STAND",   "BOTH_DEATH1",   "BOTH_FALL",
                               "TORSO_ATTACK", "TORSO_GESTURE", "TORSO_DROP",   "TORSO_RAISE",   "TORSO_ATTACK2",
                               "BOTH_BODYHIT1", "BOTH_BODYHIT2", "LEGS_IDLE",   "LEGS_WALK",     "LEGS_RUN",
                               "TORSO_STAND2", "TORSO_THROW",   "BOTH_DEATH2"};
  const char* const SETS[][2] = {{"mainchar_noweapon", "maincharfinal"},
                                 {"models\\villager", "villager"},
                                 {"models\\mira", "mira"},
                                 {"models\\guard", "guard"},
                                 {"models\\thief", "thief"},
                                 {"models\\creature", "creature"},
                                 {"models\\beast", "beast"}};
  for (int s = 0; s < 7; ++s) {
    SCOPED_TRACE(SETS[s][1]);
    auto model = std::make_shared<cAnimModel>();
    const bool loaded = s == 0 ? model->loadCFFRaw(SETS[s][0], SETS[s][1]) : model->loadCFF(SETS[s][0], SETS[s][1]);
    ASSERT_TRUE(loaded) << SDL_GetError();
    cAnimInstance figure(model);
    for (const char* name : NAMES) {
      SCOPED_TRACE(name);
      const std::string text(name);
      const bool both = text.find("BOTH") != std::string::npos;
      for (int channel : {0, 1}) {
        if (!both && (channel == 0) != (text.find("TORSO") == std::string::npos)) continue;
        figure.selectAnimation(channel, animationNameHash(name));
        const int32_t chosen = channel == 0 ? figure.legsAnimation() : figure.torsoAnimation();
        ASSERT_EQ(chosen, animationNameHash(name)) << "channel " << channel;
        const cAnimChannel& ch = figure.channel(channel);
        const cAnimationRecord& r = ch.records[ch.currentAnimation];
        EXPECT_GT(r.endFrame - r.firstFrame, 1);
        ASSERT_GE(r.firstFrame, 0);
        ASSERT_LE(r.endFrame, ch.numFrames);
        // The range holds this animation's frames and no neighbour's: a loop comes round
        // from its last frame to its first no more sharply than it moves inside, and the
        // torso tag of a whole-body motion moves in the legs as the upper body expects.
        const cAnimPart& part = model->part(channel);
        const cAnimMesh& mesh = part.meshes[0];
        auto step = [&](int a, int b) {
          float most = 0;
          for (int v = 0; v < mesh.verticesPerFrame; ++v) {
            const cVector3 d = mesh.vertices[static_cast<size_t>(b) * mesh.verticesPerFrame + v] -
                               mesh.vertices[static_cast<size_t>(a) * mesh.verticesPerFrame + v];
            most = std::max(most, cVector3::length(d));
          }
          return most;
        };
        float inside = 0;
        for (int f = r.firstFrame; f + 1 < r.endFrame; ++f) inside = std::max(inside, step(f, f + 1));
        EXPECT_GT(inside, 0.0f) << "channel " << channel << " moves";
        if (r.loopFrames > 0) {
          EXPECT_LE(step(r.endFrame - 1, r.firstFrame), inside * 1.6f + 0.01f) << "channel " << channel;
        }
      }
    }
  }
}

// The player's controller starts each of its motions with one name on the legs and on the
// torso; a name only the legs know leaves the torso playing whatever it had before (the
// death's arms, flapping, at the start of a game) and restarts the idle on every update.
TEST_F(CharacterDrawTest, TheHerosMotionsNameAnimationsOfBothBodyParts) {
  std::ifstream file("animation.cfg");
  ASSERT_TRUE(file) << "the animation topic is in the game directory";
  std::map<std::string, std::string> names;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream words(line);
    std::string key, value;
    if (words >> key >> value && key[0] != '~') names[key] = value;
  }
  auto model = std::make_shared<cAnimModel>();
  ASSERT_TRUE(model->loadCFFRaw("mainchar_noweapon", "maincharfinal")) << SDL_GetError();
  for (const char* key : {"IDLE", "WALK", "RUN", "JUMP", "FALL"}) {
    SCOPED_TRACE(key);
    ASSERT_EQ(names.count(key), 1u);
    cAnimInstance figure(model);
    const int32_t hash = animationNameHash(names[key].c_str());
    figure.setAnimation(hash, hash);
    EXPECT_EQ(figure.legsAnimation(), hash) << names[key];
    EXPECT_EQ(figure.torsoAnimation(), hash) << names[key];
  }
}

}  // namespace
