#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>

#include "platform/Platform.h"
#include "render/AnimInstance.h"
#include "render/AnimTestFigure.h"
#include "render/GlExtensions.h"

namespace {

constexpr int SIZE = 160;

// A window of its own, the multitexture entry points and the game's shade ramp.
class AnimDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    ASSERT_NE(SDL_SetVideoMode(SIZE, SIZE, 0, SDL_OPENGL), nullptr) << SDL_GetError();
    m_saved = {reinterpret_cast<void*>(ext::glActiveTextureARB),
               reinterpret_cast<void*>(ext::glClientActiveTextureARB)};
    ext::glActiveTextureARB = reinterpret_cast<ext::tActiveTextureARB>(platform::glProcAddress("glActiveTextureARB"));
    ext::glClientActiveTextureARB =
        reinterpret_cast<ext::tClientActiveTextureARB>(platform::glProcAddress("glClientActiveTextureARB"));
    ASSERT_TRUE(ext::glActiveTextureARB && ext::glClientActiveTextureARB);

    unsigned char texels[16 * 3];
    for (int i = 0; i < 16; ++i) {
      const unsigned char grey = i < 5 ? 128 : i < 8 ? 192 : 255;
      texels[3 * i] = texels[3 * i + 1] = texels[3 * i + 2] = grey;
    }
    glGenTextures(1, &m_ramp);
    glBindTexture(GL_TEXTURE_1D, m_ramp);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);

    glViewport(0, 0, SIZE, SIZE);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
  }

  void TearDown() override {
    glDeleteTextures(1, &m_ramp);
    ext::glActiveTextureARB = reinterpret_cast<ext::tActiveTextureARB>(m_saved[0]);
    ext::glClientActiveTextureARB = reinterpret_cast<ext::tClientActiveTextureARB>(m_saved[1]);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Front view: x from -1.5 to 1.5 and y from -2.2 to 3.0 fill the window.
  void frontView() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.5, 1.5, -2.2, 3.0, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }

  std::array<int, 3> frontPixel(float x, float y) {
    const int px = static_cast<int>((x + 1.5f) / 3.0f * SIZE);
    const int py = static_cast<int>((y + 2.2f) / 5.2f * SIZE);
    unsigned char rgb[3];
    glReadPixels(px, py, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
  }

  // The figure mid-stride: the legs half-way between their two frames.
  cAnimInstance midWalk() {
    cAnimInstance instance(makeTestFigure());
    cAnimChannel& legs = instance.channel(0);
    legs.currentFrame = 0;
    legs.nextFrame = 1;
    legs.blend = 0.5f;
    return instance;
  }

  unsigned m_ramp = 0;
  std::array<void*, 2> m_saved{};
};

TEST_F(AnimDrawTest, CelShadedFigureStandsWithLegsTorsoAndHeadInPlace) {
  cAnimInstance figure = midWalk();
  frontView();
  // A light straight in front lights every front face fully.
  figure.drawCelShaded(cVector3(0, 0, 50), false, m_ramp);
  glFinish();

  const auto legs = frontPixel(0, -1);
  const auto torso = frontPixel(0, 1);
  const auto head = frontPixel(0, 2.3f);
  EXPECT_NEAR(legs[0], 220, 3);
  EXPECT_NEAR(legs[1], 40, 3);
  EXPECT_NEAR(torso[1], 220, 3);
  EXPECT_NEAR(torso[0], 40, 3);
  EXPECT_NEAR(head[2], 220, 3);
  EXPECT_NEAR(head[1], 40, 3);
  // Legs top half-way up their stride (0.2), torso on top of them, a gap under the head.
  EXPECT_GT(frontPixel(0, 0.1f)[0], 200);
  EXPECT_GT(frontPixel(0, 0.3f)[1], 200);
  EXPECT_EQ(frontPixel(0, 1.85f), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(frontPixel(0, 2.8f), (std::array<int, 3>{0, 0, 0}));
  // The torso is wider than the legs.
  EXPECT_GT(frontPixel(0.6f, 1)[1], 200);
  EXPECT_EQ(frontPixel(0.6f, -1), (std::array<int, 3>{0, 0, 0}));
  SDL_GL_SwapBuffers();
}

TEST_F(AnimDrawTest, GrazingLightFallsIntoTheDarkBand) {
  cAnimInstance figure = midWalk();
  frontView();
  figure.drawCelShaded(cVector3(-50, 0, 8), false, m_ramp);
  glFinish();
  // 128/255 of the flat colour: the front faces barely face the light.
  EXPECT_NEAR(frontPixel(0, -1)[0], 110, 3);
  EXPECT_NEAR(frontPixel(0, 1)[1], 110, 3);
  EXPECT_NEAR(frontPixel(0, 2.3f)[2], 110, 3);
}

TEST_F(AnimDrawTest, PlainDrawShowsFrameAButPlacesTheTorsoByBlendedTags) {
  cAnimInstance figure = midWalk();
  frontView();
  figure.drawPlain();
  glFinish();
  EXPECT_EQ(frontPixel(0, -1), (std::array<int, 3>{220, 40, 40}));
  // Frame A of the legs ends at 0; the torso still starts at the blended tag (0.2).
  EXPECT_EQ(frontPixel(0, 0.1f), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(frontPixel(0, 0.3f), (std::array<int, 3>{40, 220, 40}));
  EXPECT_EQ(frontPixel(0, 2.3f), (std::array<int, 3>{40, 40, 220}));
}

TEST_F(AnimDrawTest, ShadowVolumeMarksTheFloorAwayFromTheLight) {
  cAnimInstance figure = midWalk();
  const cVector3 light(10, 60, 0);
  figure.prepareShadows(light);

  // Seen from above: world x across, world z down the window, the floor at y = -2.05.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -2, 2, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(90, 1, 0, 0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  figure.drawPlain();
  glDisable(GL_TEXTURE_2D);
  glColor3ub(128, 128, 128);
  glBegin(GL_QUADS);
  glVertex3f(-2, -2.05f, 2);
  glVertex3f(2, -2.05f, 2);
  glVertex3f(2, -2.05f, -2);
  glVertex3f(-2, -2.05f, -2);
  glEnd();

  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glEnable(GL_CULL_FACE);
  glStencilFunc(GL_ALWAYS, 1, 0xff);
  glCullFace(GL_BACK);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  figure.drawShadowVolume(light, true);
  glCullFace(GL_FRONT);
  glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  figure.drawShadowVolume(light, true);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glFinish();

  auto stencilAt = [](float x, float z) {
    const int px = static_cast<int>((x + 2) / 4 * SIZE);
    const int py = static_cast<int>((-z + 2) / 4 * SIZE);
    unsigned char s = 0;
    glReadPixels(px, py, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &s);
    return static_cast<int>(s);
  };
  // Each part casts a volume of its own, so torso and head shadows add up where they overlap;
  // the darkening pass looks only for a count other than zero.
  EXPECT_GE(stencilAt(-1.2f, 0), 1);  // behind the torso, seen from the light
  EXPECT_EQ(stencilAt(-1.2f, 1.0f), 0);
  EXPECT_EQ(stencilAt(1.5f, 0), 0);   // the lit side
  EXPECT_EQ(stencilAt(-1.8f, 0), 0);  // past the end of the shadow
}

}  // namespace
