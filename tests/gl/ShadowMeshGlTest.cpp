// Each shipped character on the valley meadow under the valley's light, its stencil shadow cast
// once from its coarser shadow meshes and once from its drawn meshes: the figure looks the
// same (nothing draws a shadow mesh), and the shadow on the ground is the same person's shadow
// but for the finer detail of its outline.
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "math/CollisionWorld.h"
#include "math/Geometry.h"
#include "render/AnimInstance.h"
#include "render/AnimModel.h"
#include "render/Frustum.h"
#include "render/Model.h"
#include "render/Octree.h"
#include "render/Renderer.h"
#include "support/BuildPaths.h"
#include "world/AnimatedObject.h"
#include "world/Controller.h"
#include "world/Environment.h"
#include "world/ObjectManager.h"
#include "world/StaticObject.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 240;

struct sCharacter {
  const char* folder;
  const char* name;
};
const sCharacter CHARACTERS[] = {
    {"models\\villager", "villager"}, {"models\\mira", "mira"},   {"models\\guard", "guard"},
    {"models\\thief", "thief"},       {"models\\beast", "beast"}, {"models\\creature", "creature"},
};

class ShadowMeshGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(m_saved, sizeof m_saved), nullptr);
    ASSERT_EQ(chdir(gameDir().c_str()), 0) << "the game directory is built with the tests";
    ASSERT_EQ(cRenderer::instance()->openWindow(WIDTH, HEIGHT, false), 0);
    uint8_t texels[cModel::SHADE_RAMP_WIDTH * 3];
    cModel::shadeRampTexels(texels);
    cModel::setShadeRamp(cRenderer::instance()->createTexture1D(texels, cModel::SHADE_RAMP_WIDTH));
    ASSERT_EQ(m_valley->load("levels\\valley.oct", true), 0);
    cCollisionWorld::instance()->loadGeometry("levels\\valley_collision.oct");
    cEnvironment environment;
    ASSERT_EQ(environment.load("levels\\valley.env"), 0);
    m_light = environment.lightPosition;
    ASSERT_GT(m_light.y, 0.0f);
    setHooks();
  }

  void setHooks() {
    cObjectManagerHooks hooks;
    hooks.sceneLight = [this] { return m_light; };
    hooks.cameraPosition = [this] { return m_eye; };
    cObjectManager::instance()->setHooks(hooks);
  }

  void TearDown() override {
    cObjectManager::destroy();
    m_valley.reset();
    cCollisionWorld::destroy();
    cFrustum::destroy();
    cModel::setShadeRamp(0);
    cRenderer::destroy();
    ASSERT_EQ(chdir(m_saved), 0);
  }

  float groundHeight(float x, float z) {
    cSegment down(cVector3(x, 50.0f, z), cVector3(x, -50.0f, z));
    down.update();
    return 50.0f - traceSegment(down, cCollisionWorld::instance()->geometry()) * 100.0f;
  }

  std::vector<uint8_t> frame(bool shadows) {
    cObjectManager::instance()->setShadows(shadows);
    std::vector<uint8_t> rgb(3u * WIDTH * HEIGHT);
    // The volumes of a frame come from the shading of the frame before.
    for (int twice = 0; twice < 2; ++twice) {
      glViewport(0, 0, WIDTH, HEIGHT);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      gluPerspective(45, static_cast<double>(WIDTH) / HEIGHT, 0.1, 1100);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      gluLookAt(m_eye.x, m_eye.y, m_eye.z, m_target.x, m_target.y, m_target.z, 0, 1, 0);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      cFrustum::instance()->update();
      m_valley->setFrustum(cFrustum::instance());
      m_valley->draw();
      cObjectManager::instance()->draw(true);
      glFinish();
      glReadBuffer(GL_BACK);
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
      SDL_GL_SwapBuffers();
    }
    return rgb;
  }

  std::unique_ptr<cOctree> m_valley = std::make_unique<cOctree>();
  cVector3 m_light, m_eye, m_target;
  char m_saved[4096] = {0};
};

// The pixels the shadow darkened: those that differ between the frames with and without it.
std::vector<bool> darkened(const std::vector<uint8_t>& lit, const std::vector<uint8_t>& shadowed) {
  std::vector<bool> mask(lit.size() / 3);
  for (size_t i = 0; i < mask.size(); ++i)
    mask[i] =
        lit[3 * i] != shadowed[3 * i] || lit[3 * i + 1] != shadowed[3 * i + 1] || lit[3 * i + 2] != shadowed[3 * i + 2];
  return mask;
}

TEST_F(ShadowMeshGlTest, TheCoarserMeshCastsTheSamePersonsShadowAndIsNeverDrawn) {
  const float groundY = groundHeight(15.0f, -2.0f);
  const cVector3 at(15.0f, groundY + 1.3f, -2.0f);
  // Seen from the side of the shadow's run, far enough back for the low moon's long shadow.
  cVector3 away = at - m_light;
  away.y = 0;
  away = cVector3::normalized(away);
  const cVector3 side(away.z, 0, -away.x);
  m_target = cVector3(at.x, groundY, at.z) + away * 5.0f;
  m_eye = m_target + side * 11.0f + cVector3(0, 7.0f, 0);
  // Near enough to be shaded, so that the figure casts its volume.
  ASSERT_LT(cVector3::length(m_eye - at), cStaticObject::NEAR_DISTANCE);

  for (const sCharacter& c : CHARACTERS) {
    SCOPED_TRACE(c.name);
    auto model = std::make_shared<cAnimModel>();
    ASSERT_TRUE(model->loadCFF(c.folder, c.name)) << SDL_GetError();
    model->loadTextures();
    ASSERT_FALSE(model->lower.shadowMeshes.empty());
    cAnimInstance figure(model, 0);
    figure.setAnimation(animationNameHash("BOTH_WALK"), animationNameHash("BOTH_WALK"));
    for (float now : {40.0f, 80.0f, 120.0f, 160.0f}) figure.step(now);
    figure.prepareShadows(m_light);
    const cCapsule capsule(cSegment(cVector3(0, 0.35f, 0), cVector3(0, -0.85f, 0)), 0.4f);
    cWorldObject* object = cObjectManager::instance()->createCharacter(&figure, capsule, cController::KIND_PASSIVE);
    object->setPosition(at);
    object->translateBody(at);
    object->turn(35.0f);

    const std::vector<uint8_t> lit = frame(false);
    const std::vector<bool> coarse = darkened(lit, frame(true));
    for (int p = cAnimModel::PART_LOWER; p <= cAnimModel::PART_HEAD; ++p) model->part(p).shadowMeshes.clear();
    figure.prepareShadows(m_light);
    EXPECT_EQ(frame(false), lit) << "the figure is drawn from the same meshes";
    const std::vector<bool> fine = darkened(lit, frame(true));

    size_t both = 0, either = 0, coarseCount = 0, fineCount = 0;
    for (size_t i = 0; i < coarse.size(); ++i) {
      both += coarse[i] && fine[i];
      either += coarse[i] || fine[i];
      coarseCount += coarse[i];
      fineCount += fine[i];
    }
    EXPECT_GT(fineCount, 300u) << "a figure's shadow in view";
    // The same shape in the same place: the outlines differ by a pixel here and there.
    EXPECT_GT(static_cast<double>(both), 0.85 * static_cast<double>(either))
        << coarseCount << " pixels from the shadow mesh, " << fineCount << " from the drawn one, " << both
        << " in both";
    cObjectManager::destroy();
    setHooks();
  }
}

}  // namespace
