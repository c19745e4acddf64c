#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "BenchTerrain.h"
#include "math/CollisionWorld.h"

namespace {

class cBenchOwner : public cCollisionOwner {
 public:
  void linkCollisionBody(cCollisionBody* b) override { body = b; }
  float boundingRadius() const override { return radius; }
  void setBoundingRadius(float r) override { radius = r; }
  void moveBy(const cVector3& delta) override { position += delta; }
  bool controllerEnabled() const override { return true; }
  void collisionHit(const cVector3&) override {}
  cController* controller() const override { return nullptr; }

  cCollisionBody* body = nullptr;
  cVector3 position;
  float radius = 0;
};

// The collision tree of a level is built with its own dropOctree parameters: finer cells than
// the drawing tree mean fewer triangles per query. Arguments: minFaces, maxGenerations.
cCollisionWorld* worldWithTerrain(const benchmark::State& state) {
  cCollisionWorld::destroy();
  cCollisionWorld* world = cCollisionWorld::instance();
  world->setEventSink(nullptr);
  world->geometry().build(benchTerrain(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), false);
  return world;
}

// A player-sized walker going round a circle over the hills, one moveCharacter per iteration.
void BM_MoveCharacterWalking(benchmark::State& state) {
  cCollisionWorld* world = worldWithTerrain(state);
  cBenchOwner owner;
  const float ground = benchHeight(0, 0);
  const cVector3 foot(0, ground + 0.45f, 0);
  world->addBody(cCollisionBody(cCapsule(cSegment(foot + cVector3(0, 1.2f, 0), foot), 0.4f), &owner));
  const uint32_t flags = cCollisionBody::PLAYER_FLAGS;
  float angle = 0, fall = 0;
  for (auto _ : state) {
    cCollisionBody* b = owner.body;
    fall = b->airborne ? fall - 0.01f : 0;
    angle += 0.002f;
    b->requestMove(cVector3(std::cos(angle) * 0.05f, fall, std::sin(angle) * 0.05f), flags, 0.1f);
    world->moveCharacter(0);
  }
  cCollisionWorld::destroy();
}
BENCHMARK(BM_MoveCharacterWalking)->Args({450, 4})->Args({100, 5})->Args({50, 6})->Unit(benchmark::kMicrosecond);

// Camera-length segments from above the ground to points around it: 10,000 per iteration.
void BM_TraceSegment10000(benchmark::State& state) {
  cCollisionWorld* world = worldWithTerrain(state);
  std::srand(7);
  std::vector<cSegment> segments;
  for (int i = 0; i < 10000; ++i) {
    const float x = static_cast<float>(std::rand() % 180 - 90), z = static_cast<float>(std::rand() % 180 - 90);
    const cVector3 from(x, benchHeight(x, z) + 2.0f, z);
    const cVector3 to =
        from + cVector3(static_cast<float>(std::rand() % 9 - 4), -3.0f, static_cast<float>(std::rand() % 9 - 4));
    segments.push_back(cSegment(from, to));
  }
  for (auto _ : state) {
    float sum = 0;
    for (const cSegment& s : segments) sum += traceSegment(s, world->geometry());
    benchmark::DoNotOptimize(sum);
  }
  cCollisionWorld::destroy();
}
BENCHMARK(BM_TraceSegment10000)->Args({450, 4})->Args({100, 5})->Args({50, 6})->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The shipped valley's collision file beside the benchmark program (build/game).
std::string valleyCollisionFile() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return std::string();
  self[n] = '\0';
  std::string dir(self);
  dir = dir.substr(0, dir.rfind('/'));
  return dir.substr(0, dir.rfind('/')) + "/game/levels/valley_collision.oct";
}

// A body walking circles on the meadow in front of the hut, on the real level geometry.
void BM_MoveCharacterValley(benchmark::State& state) {
  cCollisionWorld::destroy();
  cCollisionWorld* world = cCollisionWorld::instance();
  world->setEventSink(nullptr);
  world->loadGeometry(valleyCollisionFile());
  if (world->geometry().leafCount() == 0) {
    state.SkipWithError("no valley collision file beside the benchmark");
    return;
  }
  cBenchOwner owner;
  const cVector3 centre(-4, 1.35f, -6);
  world->addBody(cCollisionBody(cCapsule(cSegment(centre + cVector3(0, 0.35f, 0), centre + cVector3(0, -0.85f, 0)), 0.4f),
                                &owner));
  float angle = 0, fall = 0;
  for (auto _ : state) {
    cCollisionBody* b = owner.body;
    fall = b->airborne ? fall - 0.01f : 0;
    angle += 0.01f;
    b->requestMove(cVector3(std::cos(angle) * 0.05f, fall, std::sin(angle) * 0.05f), cCollisionBody::PLAYER_FLAGS, 0.1f);
    world->moveCharacter(0);
  }
  cCollisionWorld::destroy();
}
BENCHMARK(BM_MoveCharacterValley)->Unit(benchmark::kMicrosecond);

// A crowd of walkers spread over a field that grows with it (one body per 25 square units, as
// in a level copied many times), each asking to move every frame, without level geometry: the
// cost of the bodies meeting each other. Arguments: bodies, broad phase on or off.
void BM_CrowdStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  cCollisionWorld::destroy();
  cCollisionWorld* world = cCollisionWorld::instance();
  world->setEventSink(nullptr);
  world->setBroadPhase(state.range(1) != 0);
  std::vector<cBenchOwner> owners(static_cast<size_t>(count));
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
  for (int i = 0; i < count; ++i) {
    const cVector3 foot(5.0f * static_cast<float>(i % side), 0.0f, 5.0f * static_cast<float>(i / side));
    owners[static_cast<size_t>(i)].position = foot;
    cCollisionBody body(cCapsule(cSegment(foot + cVector3(0, 1.4f, 0), foot), 0.4f), &owners[static_cast<size_t>(i)]);
    body.flags = cCollisionBody::FLAG_SOLID | ((i % 3 == 0) ? cCollisionBody::FLAG_CHARACTER : 0u);
    world->addBody(body);
  }
  int frame = 0;
  for (auto _ : state) {
    const float a = 0.05f * static_cast<float>(frame++);
    for (int i = 0; i < count; ++i) {
      cCollisionBody* body = owners[static_cast<size_t>(i)].body;
      body->requestMove(cVector3(0.05f * std::cos(a + static_cast<float>(i)), 0.0f, 0.05f * std::sin(a + static_cast<float>(i))),
                        body->flags, 0.0f);
    }
    world->step();
  }
  state.counters["per_body_us"] = benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                                                   benchmark::Counter::kInvert);
  cCollisionWorld::destroy();
}
BENCHMARK(BM_CrowdStep)
    ->ArgNames({"bodies", "grid"})
    ->Args({20, 0})
    ->Args({20, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({4000, 0})
    ->Args({4000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
