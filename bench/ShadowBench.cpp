// Fifty villagers on the valley meadow under the valley's light, every one near enough to the
// camera to be cel-shaded and to cast a stencil shadow.
//
// BM_ShadowFrame is the whole frame as the GL sees it: the animations stepped, the valley
// drawn, the object manager's draw (two stencil passes of shadow volumes, the darkening, the
// figures), then glFinish. BM_ShadowEngineWork is the engine's own CPU share of that frame
// with no GL call at all: the same steps, frustum tests, light transforms, poses with their
// normals, ramp coordinates and both passes' silhouette quads (extruded in the first, kept for
// the second). The difference between the two is what the GL driver (llvmpipe here) costs.
// shadow_kfrag counts the fragments the shadows add to a frame (GL_ARB_occlusion_query), and
// ground:1 traces the valley's collision ground for the volumes' length as the game does.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "math/CollisionWorld.h"
#include "render/AnimInstance.h"
#include "render/AnimMesh.h"
#include "render/AnimModel.h"
#include "render/AnimPart.h"
#include "render/Frustum.h"
#include "render/Model.h"
#include "render/Octree.h"
#include "render/Renderer.h"
#include "world/AnimatedObject.h"
#include "world/Environment.h"
#include "world/ObjectManager.h"
#include "world/StaticObject.h"

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int COLUMNS = 10;
// One game frame of the wall clock the animations follow.
constexpr float FRAME_MS = 1000.0f / 60.0f;

// The generated game next to the benchmark program; only read, never written.
class cShadowRig {
 public:
  // ground: the valley's collision octree is loaded too, so that every volume reaches only as
  // far past the ground as the game's volumes do; without it they keep their full length.
  explicit cShadowRig(int characters, bool ground = false) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(self).parent_path().parent_path() / "game");
    if (!std::getenv("DISPLAY") || cRenderer::instance()->openWindow(WIDTH, HEIGHT, false) != 0) return;
    uint8_t texels[cModel::SHADE_RAMP_WIDTH * 3];
    cModel::shadeRampTexels(texels);
    cModel::setShadeRamp(cRenderer::instance()->createTexture1D(texels, cModel::SHADE_RAMP_WIDTH));
    if (m_valley->load("levels\\valley.oct", true) != 0) return;
    if (ground) cCollisionWorld::instance()->loadGeometry("levels\\valley_collision.oct");
    cEnvironment environment;
    if (environment.load("levels\\valley.env") != 0) return;
    m_light = environment.lightPosition;

    auto model = std::make_shared<cAnimModel>();
    if (!model->loadCFF("models\\villager", "villager")) return;
    model->loadTextures();
    cObjectManagerHooks hooks;
    hooks.sceneLight = [this] { return m_light; };
    hooks.cameraPosition = [this] { return m_eye; };
    cObjectManager::instance()->setHooks(hooks);
    // A ten by five crowd on the meadow, half walking and half idle, facing every way.
    for (int i = 0; i < characters; ++i) {
      m_instances.push_back(std::make_unique<cAnimInstance>(model, i));
      cAnimInstance* instance = m_instances.back().get();
      const char* legs = i % 2 ? "LEGS_WALK" : "LEGS_IDLE";
      instance->setAnimation(animationNameHash(legs), animationNameHash("TORSO_STAND"));
      for (int k = 0; k < instance->channelCount(); ++k) instance->channel(k).lastChange = -7.0f * i;
      auto object = std::make_unique<cAnimatedObject>(instance);
      object->setBoundingRadius(1.2f);
      object->setPosition(cVector3(6.0f + 2.0f * (i % COLUMNS), 1.3f, -2.0f - 2.0f * (i / COLUMNS)));
      object->turn(37.0f * i);
      cObjectManager::instance()->add(std::move(object));
    }
    // The model's shadow data are shared by every instance and prepared once.
    if (!m_instances.empty()) m_instances.front()->prepareShadows(m_light);
    setView();
    m_ready = true;
  }

  ~cShadowRig() {
    cObjectManager::destroy();
    cCollisionWorld::destroy();
    m_instances.clear();
    m_valley.reset();
    cFrustum::destroy();
    cModel::setShadeRamp(0);
    cRenderer::destroy();
    std::filesystem::current_path(m_previous);
  }

  bool ready() const { return m_ready; }
  const cVector3& light() const { return m_light; }
  const cVector3& eye() const { return m_eye; }

  // What the session does first in a game frame: every model's animation a frame on.
  void stepAnimations() {
    m_now += FRAME_MS;
    for (auto& instance : m_instances) instance->step(m_now);
  }

  void drawFrame(bool shadows) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    setView();
    m_valley->setFrustum(cFrustum::instance());
    m_valley->draw();
    cObjectManager::instance()->setShadows(shadows);
    cObjectManager::instance()->draw(true);
    glFinish();
  }

 private:
  void setView() {
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, static_cast<double>(WIDTH) / HEIGHT, 0.1, 1100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(m_eye.x, m_eye.y, m_eye.z, 15, 0, -7, 0, 1, 0);
    glEnable(GL_DEPTH_TEST);
    cFrustum::instance()->update();
  }

  std::unique_ptr<cOctree> m_valley = std::make_unique<cOctree>();
  std::vector<std::unique_ptr<cAnimInstance>> m_instances;
  cVector3 m_light = cVector3(0, -50, 0);
  cVector3 m_eye = cVector3(15, 5, 8);
  float m_now = 0.0f;
  bool m_ready = false;
  std::filesystem::path m_previous;
};

// The fragments a frame's shadows add: what passes the depth test with the shadows on (both
// stencil passes and the darkening) less what passes with them off, in the same poses.
double shadowKiloFragments(cShadowRig& rig) {
  GLuint query = 0;
  glGenQueries(1, &query);
  double passed[2] = {0, 0};
  for (int shadows = 0; shadows < 2; ++shadows) {
    glBeginQuery(GL_SAMPLES_PASSED, query);
    rig.drawFrame(shadows != 0);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
    passed[shadows] = samples;
  }
  glDeleteQueries(1, &query);
  return (passed[1] - passed[0]) / 1000.0;
}

void BM_ShadowFrame(benchmark::State& state) {
  cShadowRig rig(static_cast<int>(state.range(0)), state.range(2) != 0);
  if (!rig.ready()) {
    state.SkipWithError("needs a display and the generated game next to the program");
    return;
  }
  const bool shadows = state.range(1) != 0;
  // A few frames first, so the volumes come from shaded frames and the driver has warmed up.
  for (int i = 0; i < 3; ++i) {
    rig.stepAnimations();
    rig.drawFrame(shadows);
  }
  double stepSeconds = 0.0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    rig.stepAnimations();
    stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rig.drawFrame(shadows);
  }
  state.counters["step_ms"] = benchmark::Counter(stepSeconds * 1000.0, benchmark::Counter::kAvgIterations);
  if (shadows) state.counters["shadow_kfrag"] = shadowKiloFragments(rig);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShadowFrame)
    ->Args({50, 1, 0})
    ->Args({50, 1, 1})
    ->Args({50, 0, 0})
    ->Args({0, 1, 0})
    ->ArgNames({"characters", "shadows", "ground"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The figure walk as the cel-shaded draw makes it, without handing anything to GL.
class cShadeVisitor : public cAnimInstance::cVisitor {
 public:
  explicit cShadeVisitor(cVector3* pose) : m_pose(pose) {}
  void part(cAnimPart& part, const cAnimChannel& ch, const cVector3& light) override {
    for (cAnimMesh& mesh : part.meshes) {
      mesh.pose(ch.currentFrame, ch.nextFrame, ch.blend, m_pose, true);
      mesh.computeShade(m_pose, light, false);
    }
  }

 private:
  cVector3* m_pose;
};

// The figure walk as a stencil pass makes it: the instance's silhouette quads, extruded when
// the pose or the light changed and kept for the other pass.
class cVolumeVisitor : public cAnimInstance::cVisitor {
 public:
  explicit cVolumeVisitor(cAnimInstance& instance) : m_instance(instance) {}
  void part(cAnimPart& part, const cAnimChannel& ch, const cVector3& light) override {
    for (cAnimMesh& mesh : part.shadowCasters()) corners += m_instance.shadowQuads(m_next++, mesh, ch, light).size();
  }
  size_t corners = 0;

 private:
  cAnimInstance& m_instance;
  size_t m_next = 0;
};

void BM_ShadowEngineWork(benchmark::State& state) {
  cShadowRig rig(static_cast<int>(state.range(0)));
  if (!rig.ready()) {
    state.SkipWithError("needs a display and the generated game next to the program");
    return;
  }
  cObjectManager* manager = cObjectManager::instance();
  const float nearSquared = cStaticObject::NEAR_DISTANCE * cStaticObject::NEAR_DISTANCE;
  size_t drawn = 0, corners = 0;
  for (auto _ : state) {
    rig.stepAnimations();
    for (size_t i = 0; i < manager->count(); ++i) {
      auto* object = static_cast<cAnimatedObject*>(manager->object(i));
      if (!cFrustum::instance()->sphereVisible(object->position(), object->boundingRadius())) continue;
      const cVector3 toCamera = manager->cameraPosition() - object->position();
      if (cVector3::dot(toCamera, toCamera) >= nearSquared) continue;
      ++drawn;
      const cVector3 objectLight = object->matrix().transformPoint(manager->sceneLight());
      cShadeVisitor shade(object->model()->poseBuffer());
      object->model()->walk(cAnimInstance::WALK_CEL_SHADED, objectLight, shade);
      // The count up and the count down each walk the volume.
      for (int pass = 0; pass < 2; ++pass) {
        cVolumeVisitor volumes(*object->model());
        object->model()->walk(cAnimInstance::WALK_SHADOW_VOLUME, objectLight, volumes);
        corners += volumes.corners;
      }
    }
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["shaded"] = static_cast<double>(drawn) / frames;
  state.counters["quads"] = static_cast<double>(corners) / 4.0 / frames;
}
BENCHMARK(BM_ShadowEngineWork)->Arg(50)->ArgName("characters")->Unit(benchmark::kMillisecond);

}  // namespace
