#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SessionRig.h"
#include "render/AnimInstance.h"
#include "render/Frustum.h"
#include "render/ParticleSystem.h"
#include "world/AnimatedObject.h"
#include "world/Environment.h"

// Frames of the valley as a player sees them, in a 1024x768 window, along a scripted camera
// path over the meadow with the hut, the elder, Mira and the hero in view. Run it on two cores
// the way the frame budget is set:
//   taskset -c 0,1 env LP_NUM_THREADS=2 scripts/with-display build/bench/benchmarks
//     --benchmark_filter=Valley
// MORROWGLEAM_BENCH_SHOTS=DIR also writes the still pictures of the path (PPM) into DIR, for
// comparing what is drawn before and after a change. MORROWGLEAM_BENCH_PASSES=1 times and
// counts each drawing step of the frame (with the level's triangles before and after clipping
// where the driver counts them); with MORROWGLEAM_BENCH_ALONE=1 as well, each step is
// drawn once more on its own (the alone_ figures) and the pixels the level covers are counted.
// MORROWGLEAM_BENCH_QUALITY=low, medium or high draws at that graphics quality.

namespace {

// MORROWGLEAM_BENCH_SIZE=WxH draws another window size, to tell fill from vertex work.
int sizeFromEnvironment(int which, int fallback) {
  const char* size = std::getenv("MORROWGLEAM_BENCH_SIZE");
  int w = 0, h = 0;
  if (!size || std::sscanf(size, "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 4096 || h > 4096) return fallback;
  return which == 0 ? w : h;
}
const int WIDTH = sizeFromEnvironment(0, 1024);
const int HEIGHT = sizeFromEnvironment(1, 768);
constexpr int PATH_FRAMES = 240;
constexpr int WARM_UP_FRAMES = 20;

struct sKey {
  cVector3 eye;
  cVector3 target;
};

// Behind the hero at the hut where the game's own camera starts (filled in once the level is
// up), round to the south-west over the meadow, across to the east
// with Mira and the target board, and back.
sKey PATH[] = {
    {cVector3(-10, 2.9f, 5.0f), cVector3(-10, 1.6f, 0.0f)},
    {cVector3(-16, 5.5f, 13), cVector3(-2, 1.5f, 2)},
    {cVector3(-1, 8, 21), cVector3(-1, 1.3f, 2)},
    {cVector3(12, 5.5f, 14), cVector3(-4, 1.5f, 2)},
    {cVector3(-10, 2.9f, 5.0f), cVector3(-10, 1.6f, 0.0f)},
};
constexpr int KEYS = sizeof PATH / sizeof PATH[0];

sKey pathAt(int frame) {
  const float t = static_cast<float>(frame % PATH_FRAMES) / PATH_FRAMES * (KEYS - 1);
  const int k = std::min(static_cast<int>(t), KEYS - 2);
  const float f = t - static_cast<float>(k);
  return {PATH[k].eye + (PATH[k + 1].eye - PATH[k].eye) * f, PATH[k].target + (PATH[k + 1].target - PATH[k].target) * f};
}

void placeCamera(const sKey& key) {
  cCamera& camera = cGame::instance()->camera();
  camera.target = nullptr;
  camera.pivotOffset = key.eye;
  camera.viewVector = cVector3::normalized(key.target - key.eye);
}

// Every object block of the level, copied `copies` times over the valley (the first copy is
// the level itself), and `extraCharacters` more villagers standing round the meadow.
std::string grownLevel(const std::string& level, int copies, int extraCharacters) {
  std::vector<std::string> blocks;
  for (size_t pos = level.find("\n  <object "); pos != std::string::npos; pos = level.find("\n  <object ", pos + 1)) {
    const size_t end = level.find("\n  </object>", pos);
    if (end == std::string::npos) break;
    blocks.push_back(level.substr(pos, end + 12 - pos));
  }
  std::string added;
  for (int c = 1; c < copies; ++c) {
    const float dx = static_cast<float>((c % 7) - 3) * 5.0f;
    const float dz = static_cast<float>((c / 7) % 7 - 3) * 5.0f;
    for (std::string block : blocks) {
      const size_t name = block.find("name=\"");
      if (name != std::string::npos) block.insert(block.find('"', name + 6), "_" + std::to_string(c));
      const size_t position = block.find(" position=\"");
      if (position != std::string::npos) {
        const size_t open = position + 11;
        const size_t close = block.find('"', open);
        float x = 0, y = 0, z = 0;
        if (std::sscanf(block.substr(open, close - open).c_str(), "%f,%f,%f", &x, &y, &z) == 3) {
          char moved[96];
          std::snprintf(moved, sizeof moved, "%g,%g,%g", x + dx, y + 2.0f, z + dz);
          block.replace(open, close - open, moved);
        }
      }
      added += block;
    }
  }
  for (int i = 0; i < extraCharacters; ++i) {
    const float angle = static_cast<float>(i) * 6.2831853f / static_cast<float>(extraCharacters);
    const float radius = 3.0f + static_cast<float>(i % 3) * 1.5f;
    char object[640];
    std::snprintf(object, sizeof object,
                  "\n  <object name=\"villager_%d\" type=\"character\" race=\"human\" class=\"villager\" "
                  "default_action=\"stand\">\n"
                  "    <appearance type=\"animated\"><model file=\"models\\villager\\villager\"/></appearance>\n"
                  "    <physics gravity=\"1\" position=\"%g,2.5,%g\" direction=\"0,0,1\" up=\"0,1,0\">\n"
                  "      <boundingvolume start=\"0,0.35,0\" end=\"0,-0.85,0\" radius=\"0.4\" solid=\"1\"/>\n"
                  "    </physics>\n"
                  "    <action name=\"stand\" on_set=\"set_animation_legs(LEGS_IDLE);set_animation_torso(TORSO_STAND);"
                  "set_animation_type(loop);play_animation()\"/>\n"
                  "  </object>",
                  i, -2.0f + radius * std::cos(angle), 3.0f + radius * std::sin(angle));
    added += object;
  }
  std::string grown = level;
  grown.insert(grown.rfind("</level>"), added + "\n");
  return grown;
}

void writeShot(const std::string& path) {
  std::vector<unsigned char> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << WIDTH << " " << HEIGHT << "\n255\n";
  for (int row = HEIGHT - 1; row >= 0; --row)
    out.write(reinterpret_cast<const char*>(&pixels[static_cast<size_t>(row) * WIDTH * 3]), WIDTH * 3);
}

// With MORROWGLEAM_BENCH_PASSES set, every drawing step is finished before the next starts,
// and the milliseconds of each are summed here: what the rasteriser spends where.
// The fragments that pass each step are counted too (per frame, in thousands).
struct sPassTimes {
  bool enabled = false;
  double clear = 0, level = 0, objects = 0, environment = 0, swap = 0;
  double levelFragments = 0, objectFragments = 0, environmentFragments = 0, levelRasterised = 0;
  // The level's triangles that reach the clipper and those it keeps, where the driver counts them.
  double levelClipIn = 0, levelClipOut = 0;
  GLuint query = 0;
  GLuint clipQueries[2] = {0, 0};
};
sPassTimes g_passes;

// Each drawing step of the frame once more on its own, into cleared buffers with every fragment
// kept: what it would cost if nothing in front of it hid anything (milliseconds and thousands of
// fragments per frame). The environment's parts come from a copy of the level's own file.
struct sAlone {
  const char* name;
  double ms = 0, kfrag = 0, ktriangles = 0;
};
enum { ALONE_LEVEL, ALONE_LAYERED, ALONE_FLAT, ALONE_WATER, ALONE_FIRES, ALONE_COUNT };
sAlone g_alone[ALONE_COUNT] = {{"level"}, {"sky"}, {"backdrop"}, {"water"}, {"fires"}};
double g_levelUncovered = 0;
std::unique_ptr<cEnvironment> g_environmentCopy;
std::vector<std::unique_ptr<cFireSystem>> g_firesCopy;
// Milliseconds of the engine's own steps (animation, objects, collision, events), no GL.
double g_engineMs = 0;
// The level's pieces (one display list each) drawn, summed over the frames.
double g_levelPieces = 0;

void beginCount() {
  if (!g_passes.enabled) return;
  if (!g_passes.query) glGenQueries(1, &g_passes.query);
  glBeginQuery(GL_SAMPLES_PASSED, g_passes.query);
}

double endCount() {
  if (!g_passes.enabled) return 0;
  glEndQuery(GL_SAMPLES_PASSED);
  GLuint samples = 0;
  glGetQueryObjectuiv(g_passes.query, GL_QUERY_RESULT, &samples);
  return samples / 1000.0;
}

bool beginClipCount() {
  if (!g_passes.enabled) return false;
  static const bool counted = [] {
    const char* names = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return names && std::strstr(names, "GL_ARB_pipeline_statistics_query ") != nullptr;
  }();
  if (!counted) return false;
  if (!g_passes.clipQueries[0]) glGenQueries(2, g_passes.clipQueries);
  glBeginQuery(GL_CLIPPING_INPUT_PRIMITIVES_ARB, g_passes.clipQueries[0]);
  glBeginQuery(GL_CLIPPING_OUTPUT_PRIMITIVES_ARB, g_passes.clipQueries[1]);
  return true;
}

void endClipCount() {
  glEndQuery(GL_CLIPPING_INPUT_PRIMITIVES_ARB);
  glEndQuery(GL_CLIPPING_OUTPUT_PRIMITIVES_ARB);
  GLuint in = 0, out = 0;
  glGetQueryObjectuiv(g_passes.clipQueries[0], GL_QUERY_RESULT, &in);
  glGetQueryObjectuiv(g_passes.clipQueries[1], GL_QUERY_RESULT, &out);
  g_passes.levelClipIn += in / 1000.0;
  g_passes.levelClipOut += out / 1000.0;
}

double finishedSince(std::chrono::steady_clock::time_point& mark) {
  if (!g_passes.enabled) return 0;
  glFinish();
  const auto now = std::chrono::steady_clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
  mark = now;
  return ms;
}

void drawAlone(int part) {
  cEnvironment& environment = *g_environmentCopy;
  switch (part) {
    case ALONE_LEVEL:
      cGame::instance()->drawLevel();
      break;
    case ALONE_LAYERED:
      environmentMesh::drawLayeredAdditive(environment.layeredBackdrop);
      break;
    case ALONE_FLAT:
      environment.backdrop.drawArraysFlat();
      break;
    case ALONE_WATER:
      if (!environment.hasWater) break;
      glEnable(GL_BLEND);
      environmentMesh::drawVertexColoured(environment.water, environment.waterColours());
      glDisable(GL_BLEND);
      break;
    case ALONE_FIRES:
      for (auto& fire : g_firesCopy) fire->draw();
      break;
  }
}

void measureAlone() {
  if (!g_environmentCopy) {
    g_environmentCopy = std::make_unique<cEnvironment>();
    g_environmentCopy->load("levels\\valley.env");
    for (size_t k = 0; k < g_environmentCopy->fires.size(); ++k) {
      g_firesCopy.push_back(std::make_unique<cFireSystem>(g_environmentCopy->fires[k], static_cast<uint32_t>(k + 1)));
      for (int i = 0; i < 60; ++i) g_firesCopy.back()->update(1.0f);
    }
  }
  static GLuint primitives = 0;
  if (!primitives) glGenQueries(1, &primitives);
  glDepthFunc(GL_ALWAYS);
  for (int part = 0; part < ALONE_COUNT; ++part) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glFinish();
    auto mark = std::chrono::steady_clock::now();
    beginCount();
    glBeginQuery(GL_PRIMITIVES_GENERATED, primitives);
    drawAlone(part);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    g_alone[part].kfrag += endCount();
    g_alone[part].ms += finishedSince(mark);
    GLuint triangles = 0;
    glGetQueryObjectuiv(primitives, GL_QUERY_RESULT, &triangles);
    g_alone[part].ktriangles += triangles / 1000.0;
  }
  // The pixels the level covers: those left at the cleared depth after it are counted by a
  // window-sized quad at the far plane that passes only where the depth is still cleared.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glDepthFunc(GL_LEQUAL);
  drawAlone(ALONE_LEVEL);
  glDepthFunc(GL_EQUAL);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  beginCount();
  glBegin(GL_QUADS);
  glVertex3f(-1, -1, 1);
  glVertex3f(1, -1, 1);
  glVertex3f(1, 1, 1);
  glVertex3f(-1, 1, 1);
  glEnd();
  g_levelUncovered += endCount();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// The characters' poses on a clock of the benchmark's own, so that two builds draw the same.
void poseAt(float milliseconds) {
  cObjectManager* objects = cObjectManager::instance();
  for (size_t i = 0; i < objects->count(); ++i) {
    cWorldObject* object = objects->object(i);
    if (object->nodeKind() != cWorldNode::NODE_ANIMATED) continue;
    if (cAnimInstance* model = static_cast<cAnimatedObject*>(object)->model()) model->step(milliseconds);
  }
}

// One game frame as the game loop runs it, with the camera on the path. `still` leaves the
// world unmoved and unanimated, so that pictures of two builds show the same poses.
void frame(int pathFrame, bool still, eGameState* state) {
  cRenderer* renderer = cRenderer::instance();
  cGame* game = cGame::instance();
  auto mark = std::chrono::steady_clock::now();
  renderer->beginFrame();
  g_passes.clear += finishedSince(mark);
  cFrustum::instance()->update();
  if (!still) {
    const auto engineStart = std::chrono::steady_clock::now();
    game->animateModels(16, *state);
    cObjectManager::instance()->update(16, state);
    cCollisionWorld::instance()->step();
    cEventQueue::instance()->process(state);
    g_engineMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - engineStart).count();
  }
  placeCamera(pathAt(pathFrame));
  game->viewStep(16, state);
  cFrustum::instance()->update();
  if (g_passes.enabled) {
    // Every fragment the level rasterises, hidden or not, then the frame as it is.
    glDepthFunc(GL_ALWAYS);
    beginCount();
    game->drawLevel();
    g_passes.levelRasterised += endCount();
    glDepthFunc(GL_LEQUAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  }
  mark = std::chrono::steady_clock::now();
  const bool clipCounts = beginClipCount();
  beginCount();
  game->drawLevel();
  g_passes.levelFragments += endCount();
  if (clipCounts) endClipCount();
  g_passes.level += finishedSince(mark);
  g_levelPieces += game->levelGeometry().lastPieces();
  beginCount();
  cObjectManager::instance()->draw(game->drawPlayerModel());
  g_passes.objectFragments += endCount();
  g_passes.objects += finishedSince(mark);
  beginCount();
  game->updateEnvironment(16);
  g_passes.environmentFragments += endCount();
  g_passes.environment += finishedSince(mark);
  if (g_passes.enabled && std::getenv("MORROWGLEAM_BENCH_ALONE")) measureAlone();
}

void BM_ValleyCameraPath(benchmark::State& state) {
  const bool shadows = state.range(0) != 0;
  const int copies = static_cast<int>(state.range(1));
  const int extra = static_cast<int>(state.range(2));
  cSessionRig rig(WIDTH, HEIGHT);
  if (!rig.windowed()) {
    state.SkipWithError("needs a display");
    return;
  }
  cRenderer* renderer = cRenderer::instance();
  renderer->setFrameLimit(false);
  cGame* game = cGame::instance();
  if (copies > 1 || extra > 0) {
    // The scratch folder's first level becomes the grown one, so that New Game starts it.
    std::ifstream in("testlevel.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::filesystem::remove("testlevel.xml");
    std::ofstream("testlevel.xml", std::ios::binary) << grownLevel(text.str(), copies, extra);
  }
  game->newGame("bench", "keys");
  {
    // The game's third-person camera as the level starts, pulled in front of the hut's roof.
    eGameState playing = GS_PLAYING;
    game->viewStep(16, &playing);
    const sKey start = {game->camera().eye(), game->camera().eye() + game->camera().viewDirection() * 5.0f};
    PATH[0] = start;
    PATH[KEYS - 1] = start;
  }
  cObjectManager::instance()->setShadows(shadows);
  if (const char* level = std::getenv("MORROWGLEAM_BENCH_QUALITY")) {
    // The graphics quality a level of the video screen gives (low, medium or high), with
    // MORROWGLEAM_BENCH_SCALE=50%, 75% or 100% for another share of the window; the shadows
    // stay as the case has them.
    int32_t chosen = -1;
    for (int32_t l = 0; l < cQuality::LEVEL_COUNT; ++l)
      if (std::strcmp(level, cQuality::levelName(l)) == 0) chosen = l;
    if (chosen < 0) {
      state.SkipWithError("MORROWGLEAM_BENCH_QUALITY is not low, medium or high");
      return;
    }
    cQuality quality = cQuality::forLevel(chosen);
    if (const char* scale = std::getenv("MORROWGLEAM_BENCH_SCALE"))
      for (int32_t k = 0; k < cQuality::SCALE_COUNT; ++k)
        if (std::strcmp(scale, cQuality::scaleName(k)) == 0) quality.scale = k;
    renderer->setQuality(quality);
  }
  std::srand(1);
  eGameState gameState = GS_PLAYING;

  if (const char* shots = std::getenv("MORROWGLEAM_BENCH_SHOTS")) {
    // A few frames first put every character on the ground and into its animation.
    for (int i = 0; i < 10; ++i) {
      frame(0, true, &gameState);
      cObjectManager::instance()->update(16, &gameState);
      cCollisionWorld::instance()->step();
      cEventQueue::instance()->process(&gameState);
      renderer->present();
    }
    poseAt(1e6f);
    for (int key = 0; key < KEYS - 1; ++key) {
      // Twice: the shadow pass uses what the previous frame's draw left.
      for (int twice = 0; twice < 2; ++twice) frame(key * PATH_FRAMES / (KEYS - 1), true, &gameState);
      char name[512];
      std::snprintf(name, sizeof name, "%s/valley_s%d_c%d_e%d_k%d.ppm", shots, shadows ? 1 : 0, copies, extra, key);
      writeShot(name);
      renderer->present();
    }
  }

  for (int i = 0; i < WARM_UP_FRAMES; ++i) {
    frame(i, false, &gameState);
    renderer->present();
  }
  g_passes = sPassTimes();
  for (sAlone& part : g_alone) part.ms = part.kfrag = part.ktriangles = 0;
  g_levelUncovered = 0;
  g_engineMs = 0;
  g_levelPieces = 0;
  g_passes.enabled = std::getenv("MORROWGLEAM_BENCH_PASSES") != nullptr;
  using tClock = std::chrono::steady_clock;
  int pathFrame = 0;
  double worst = 0;
  double engine = 0;
  auto last = tClock::now();
  timespec cpuStart{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
  for (auto _ : state) {
    const auto begin = tClock::now();
    frame(pathFrame++, false, &gameState);
    const auto drawn = tClock::now();
    auto swapMark = tClock::now();
    renderer->present();
    g_passes.swap += finishedSince(swapMark);
    const auto now = tClock::now();
    worst = std::max(worst, std::chrono::duration<double, std::milli>(now - last).count());
    engine += std::chrono::duration<double, std::milli>(drawn - begin).count();
    last = now;
  }
  timespec cpuEnd{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
  // CPU of every thread of the process, the rasteriser's included: steadier than the wall clock
  // on a machine that others load too.
  const double cpuMs = (static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 +
                        static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6);
  state.counters["cpu_ms"] = cpuMs / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["worst_ms"] = worst;
  state.counters["submit_ms"] = engine / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  if (g_passes.enabled) {
    const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.counters["clear_ms"] = g_passes.clear / n;
    state.counters["level_ms"] = g_passes.level / n;
    state.counters["objects_ms"] = g_passes.objects / n;
    state.counters["environment_ms"] = g_passes.environment / n;
    state.counters["overlay_swap_ms"] = g_passes.swap / n;
    state.counters["level_kfrag"] = g_passes.levelFragments / n;
    state.counters["level_all_kfrag"] = g_passes.levelRasterised / n;
    if (g_passes.levelClipIn > 0) {
      state.counters["level_clip_in_ktri"] = g_passes.levelClipIn / n;
      state.counters["level_clip_out_ktri"] = g_passes.levelClipOut / n;
    }
    state.counters["objects_kfrag"] = g_passes.objectFragments / n;
    state.counters["environment_kfrag"] = g_passes.environmentFragments / n;
    if (g_levelUncovered > 0) state.counters["level_covered_kfrag"] = WIDTH * HEIGHT / 1000.0 - g_levelUncovered / n;
    g_levelUncovered = 0;
    for (sAlone& part : g_alone) {
      if (part.ms <= 0) continue;
      state.counters[std::string("alone_") + part.name + "_ms"] = part.ms / n;
      state.counters[std::string("alone_") + part.name + "_kfrag"] = part.kfrag / n;
      state.counters[std::string("alone_") + part.name + "_ktri"] = part.ktriangles / n;
      part.ms = part.kfrag = part.ktriangles = 0;
    }
  }
  state.counters["engine_ms"] = g_engineMs / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["objects"] = static_cast<double>(cObjectManager::instance()->count());
  state.counters["level_pieces"] = g_levelPieces / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  g_passes.enabled = false;
  // Its textures and arrays belong to this session's window.
  g_firesCopy.clear();
  g_environmentCopy.reset();
}
BENCHMARK(BM_ValleyCameraPath)
    ->ArgNames({"shadows", "copies", "extra"})
    ->Args({1, 1, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 20})
    ->Args({0, 1, 20})
    ->Args({1, 50, 0})
    ->Args({0, 50, 0})
    ->Iterations(PATH_FRAMES)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The engine's own steps alone at a level's normal size and at 50 copies of it, each step
// timed on its own: the CPU the game spends a frame before it draws anything.
void BM_EngineFrame(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  cSessionRig rig(WIDTH, HEIGHT);
  if (!rig.windowed()) {
    state.SkipWithError("needs a display");
    return;
  }
  cGame* game = cGame::instance();
  if (copies > 1) {
    std::ifstream in("testlevel.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::filesystem::remove("testlevel.xml");
    std::ofstream("testlevel.xml", std::ios::binary) << grownLevel(text.str(), copies, 0);
  }
  game->newGame("bench", "keys");
  std::srand(1);
  eGameState gameState = GS_PLAYING;
  for (int i = 0; i < WARM_UP_FRAMES; ++i) {
    game->animateModels(16, gameState);
    cObjectManager::instance()->update(16, &gameState);
    cCollisionWorld::instance()->step();
    cEventQueue::instance()->process(&gameState);
  }
  using tClock = std::chrono::steady_clock;
  double animate = 0, objects = 0, collision = 0, events = 0;
  auto since = [](tClock::time_point& mark) {
    const auto now = tClock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
    mark = now;
    return ms;
  };
  for (auto _ : state) {
    auto mark = tClock::now();
    game->animateModels(16, gameState);
    animate += since(mark);
    cObjectManager::instance()->update(16, &gameState);
    objects += since(mark);
    cCollisionWorld::instance()->step();
    collision += since(mark);
    cEventQueue::instance()->process(&gameState);
    events += since(mark);
    // Messages the steps leave for the overlay would pile up without a drawn frame.
    cRenderer::instance()->beginFrame();
  }
  const double n = static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["animate_ms"] = animate / n;
  state.counters["objects_ms"] = objects / n;
  state.counters["collision_ms"] = collision / n;
  state.counters["events_ms"] = events / n;
  state.counters["objects"] = static_cast<double>(cObjectManager::instance()->count());
  state.counters["bodies"] = static_cast<double>(cCollisionWorld::instance()->bodies().size());
}
BENCHMARK(BM_EngineFrame)->ArgName("copies")->Arg(1)->Arg(50)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace
