// The elder from the valley's script, standing idle on the open meadow of the generated
// valley under the valley's own light, drawn the way a game frame draws it: the level's
// octree first, then the object manager with its stencil shadows.
#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "math/CollisionWorld.h"
#include "math/Geometry.h"
#include "render/AnimInstance.h"
#include "render/AnimModel.h"
#include "render/Frustum.h"
#include "render/Model.h"
#include "render/Octree.h"
#include "render/Renderer.h"
#include "world/AnimatedObject.h"
#include "world/Controller.h"
#include "world/Environment.h"
#include "world/ObjectManager.h"
#include "support/BuildPaths.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 240;

struct sFrame {
  std::vector<uint8_t> rgb;
  const uint8_t* at(int x, int y) const { return &rgb[3 * (static_cast<size_t>(y) * WIDTH + x)]; }
  int sum(int x, int y) const { return at(x, y)[0] + at(x, y)[1] + at(x, y)[2]; }
};

class ValleyShadowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(m_saved, sizeof m_saved), nullptr);
    ASSERT_EQ(chdir(gameDir().c_str()), 0) << "the game directory is built with the tests";
    ASSERT_EQ(cRenderer::instance()->openWindow(WIDTH, HEIGHT, false), 0);
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    ASSERT_GE(stencilBits, 1);
    uint8_t texels[cModel::SHADE_RAMP_WIDTH * 3];
    cModel::shadeRampTexels(texels);
    cModel::setShadeRamp(cRenderer::instance()->createTexture1D(texels, cModel::SHADE_RAMP_WIDTH));

    // The level's files as its script names them, and the light its environment hands over.
    ASSERT_EQ(m_valley->load("levels\\valley.oct", true), 0);
    cCollisionWorld::instance()->loadGeometry("levels\\valley_collision.oct");
    cEnvironment environment;
    environment.hooks().setLight = [this](const cVector3& light) { m_light = light; };
    ASSERT_EQ(environment.load("levels\\valley.env"), 0);
    if (m_light.y <= 0.0f) m_light = environment.lightPosition;
    ASSERT_GT(m_light.y, 0.0f) << "the valley is lit from above";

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

  // Where a straight drop from high above a point meets the valley's collision floor.
  float groundHeight(float x, float z) {
    cSegment down(cVector3(x, 50.0f, z), cVector3(x, -50.0f, z));
    down.update();
    return 50.0f - traceSegment(down, cCollisionWorld::instance()->geometry()) * 100.0f;
  }

  // One game frame of the level and its objects, read back whole.
  sFrame frame() {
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
    sFrame f;
    f.rgb.resize(3u * WIDTH * HEIGHT);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, f.rgb.data());
    SDL_GL_SwapBuffers();
    return f;
  }

  // The window pixel a world point lands on in the last frame's view; false when it lies
  // outside the window or the depth range.
  bool project(const cVector3& p, int* x, int* y) const {
    double model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    double wx = 0, wy = 0, wz = 0;
    if (gluProject(p.x, p.y, p.z, model, proj, view, &wx, &wy, &wz) != GL_TRUE) return false;
    *x = static_cast<int>(wx);
    *y = static_cast<int>(wy);
    return *x >= 0 && *x < WIDTH && *y >= 0 && *y < HEIGHT && wz > 0.0 && wz < 1.0;
  }

  std::unique_ptr<cOctree> m_valley = std::make_unique<cOctree>();
  cVector3 m_light = cVector3(0, -50, 0);
  cVector3 m_eye, m_target;
  char m_saved[4096] = {0};
};

// Shadows off, then on: the only change between the two pictures is the ground darkened by
// the shadow quad in a patch beside the elder's feet, on the side away from the light.
TEST_F(ValleyShadowTest, ElderOnTheMeadowDarkensTheGroundBesideItAndNowhereElse) {
  const float groundY = groundHeight(15.0f, -2.0f);
  ASSERT_LT(std::fabs(groundY), 1.0f) << "the meadow lies near the valley's base height";
  auto model = std::make_shared<cAnimModel>();
  ASSERT_TRUE(model->loadCFF("models\\villager", "villager")) << SDL_GetError();
  model->loadTextures();
  cAnimInstance elder(model, 0);
  elder.prepareShadows(m_light);
  elder.setAnimation(animationNameHash("LEGS_IDLE"), animationNameHash("TORSO_STAND"));
  // A pose between two frames of the idle, as the game shows it most of the time.
  for (float now : {40.0f, 80.0f, 120.0f}) elder.step(now);
  const cCapsule capsule(cSegment(cVector3(0, 0.35f, 0), cVector3(0, -0.85f, 0)), 0.4f);
  cWorldObject* object = cObjectManager::instance()->createCharacter(&elder, capsule, cController::KIND_PASSIVE);
  const cVector3 at(15.0f, groundY + 1.3f, -2.0f);
  object->setPosition(at);
  object->translateBody(at);
  const cVector3 feet(at.x, groundY, at.z);

  const cVector3 valleyLight = m_light;
  struct {
    const char* name;
    cVector3 light;
  } const cases[] = {{"the valley's light", valleyLight},
                     {"the valley's light mirrored round the elder",
                      cVector3(2 * at.x - valleyLight.x, valleyLight.y, 2 * at.z - valleyLight.z)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_light = c.light;
    cVector3 away = at - m_light;
    away.y = 0;
    away = cVector3::normalized(away);
    const cVector3 side(away.z, 0, -away.x);
    // A low moon casts a long shadow: the view backs off to take it all in.
    cVector3 flat = at - m_light;
    flat.y = 0;
    const float rise = m_light.y - groundY;
    const float shadowLength = rise > 0 ? 2.4f * cVector3::length(flat) / rise : 0;
    const float back = std::max(1.0f, shadowLength / 3.5f);
    // From the side and a little behind, so the figure and the ground past it are in view.
    m_target = feet + away * (0.5f + shadowLength * 0.4f) + cVector3(0, 0.9f, 0);
    m_eye = m_target + side * (4.2f * back) - away * 1.2f + cVector3(0, 2.0f * back, 0);

    cObjectManager::instance()->setShadows(false);
    const sFrame lit = frame();
    cObjectManager::instance()->setShadows(true);
    // The volumes of a frame come from the shading of the frame before.
    frame();
    const sFrame shadowed = frame();

    // Everything a shadow could cover: the figure's box and its drop along the light onto the
    // ground, as a window rectangle.
    int left = WIDTH, right = -1, bottom = HEIGHT, top = -1;
    for (int corner = 0; corner < 8; ++corner) {
      const cVector3 p(at.x + (corner & 1 ? 0.7f : -0.7f), groundY + (corner & 2 ? 2.4f : 0.0f),
                       at.z + (corner & 4 ? 0.7f : -0.7f));
      const cVector3 drop = p + (p - m_light) * ((groundY - p.y) / (p.y - m_light.y));
      for (const cVector3& q : {p, drop}) {
        int x = 0, y = 0;
        project(q, &x, &y);
        left = std::min(left, x);
        right = std::max(right, x);
        bottom = std::min(bottom, y);
        top = std::max(top, y);
      }
    }

    ASSERT_GE(left, 0);
    ASSERT_LT(right, WIDTH);
    ASSERT_GE(bottom, 0);
    ASSERT_LT(top, HEIGHT) << "the figure and its shadow are in view";

    int darkened = 0, outside = 0, otherChange = 0;
    double sumX = 0, sumY = 0;
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) {
        const uint8_t* a = lit.at(x, y);
        const uint8_t* b = shadowed.at(x, y);
        if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2]) continue;
        bool quadShade = true;
        for (int k = 0; k < 3; ++k)
          quadShade = quadShade && std::abs(b[k] - a[k] * (255 - cObjectManager::SHADOW_ALPHA) / 255) <= 2;
        if (!quadShade) ++otherChange;
        ++darkened;
        sumX += x;
        sumY += y;
        if (x < left - 2 || x > right + 2 || y < bottom - 2 || y > top + 2) ++outside;
      }
    EXPECT_GT(darkened, 600) << "a figure-sized shadow on the ground";
    EXPECT_EQ(otherChange, 0) << "shadows only darken, by the quad's alpha";
    EXPECT_EQ(outside, 0) << "darkened pixels away from the figure, box " << left << ".." << right << " x "
                          << bottom << ".." << top;

    // The patch lies on the side away from the light.
    int fx = 0, fy = 0, ax = 0, ay = 0;
    ASSERT_TRUE(project(feet, &fx, &fy));
    ASSERT_TRUE(project(feet + away, &ax, &ay));
    if (darkened > 0) {
      const double cx = sumX / darkened - fx, cy = sumY / darkened - fy;
      EXPECT_GT(cx * (ax - fx) + cy * (ay - fy), 0.0) << "shadow centre " << cx << "," << cy;
    }

    auto changed = [&](const cVector3& p) {
      int x = 0, y = 0;
      const bool inView = project(p, &x, &y);
      EXPECT_TRUE(inView) << "at " << p.x << "," << p.z;
      return inView && lit.sum(x, y) != shadowed.sum(x, y);
    };
    for (float d : {0.3f, 0.6f, 0.9f}) EXPECT_TRUE(changed(feet + away * d)) << d << " past the feet";
    // The light's side of the figure and open meadow further off keep their light.
    // (Past the end of the shadow, however long the light makes it.)
    const float past = std::max(2.0f, shadowLength + 1.0f);
    for (const cVector3& p : {feet - away * 0.6f, feet + away * past, feet + away * (past + 1.5f), feet + side * 1.5f,
                              feet - side * 1.5f, feet + away * 1.0f + side * 1.5f})
      EXPECT_FALSE(changed(p)) << "at " << p.x << "," << p.z;
    // The figure stands over its own shadow in its own colours.
    EXPECT_FALSE(changed(at + cVector3(0, 0.2f, 0)));
  }
}

}  // namespace
