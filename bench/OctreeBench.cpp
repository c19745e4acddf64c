/*
 * Times building an octree over the bench terrain, with the last build argument false and then
 * true, and walking a finished tree against a fixed frustum. The terrain is made before each timed
 * loop. Every build pass starts from a new tree, while the walk reuses one tree and the shared
 * frustum, which must be set before the first draw.
 */
#include <benchmark/benchmark.h>

#include "BenchTerrain.h"
#include "render/Frustum.h"
#include "render/Octree.h"

namespace {

void BM_OctreeBuildCorners(benchmark::State& state) {
  const cModel terrain = benchTerrain();
  for (auto _ : state) {
    cOctree tree;
    tree.build(terrain, 450, 4, false);
    benchmark::DoNotOptimize(tree.leafCount());
  }
  state.counters["faces"] = terrain.faceTotal();
}
BENCHMARK(BM_OctreeBuildCorners)->Unit(benchmark::kMillisecond);

void BM_OctreeBuildTriangles(benchmark::State& state) {
  const cModel terrain = benchTerrain();
  for (auto _ : state) {
    cOctree tree;
    tree.build(terrain, 450, 4, true);
    benchmark::DoNotOptimize(tree.leafCount());
  }
}
BENCHMARK(BM_OctreeBuildTriangles)->Unit(benchmark::kMillisecond);

// The culling walk of one frame looking across part of the landscape (no window: the leaves'
// lists are not called, only the cube tests run).
void BM_OctreeFrustumCulling(benchmark::State& state) {
  const cModel terrain = benchTerrain();
  cOctree tree;
  tree.build(terrain, 450, 4, false);
  // gluPerspective(60, 4/3, 0.5, 500) from (0, 5, 60) looking along -z.
  const float f = 1.7320508f, n = 0.5f, far = 500;
  // Column by column, as OpenGL stores it. f is 1 / tan(30 degrees), so the first entry is about
  // 1.299.
  const float projection[16] = {f / (4.0f / 3.0f),       0, 0, 0, 0, f, 0, 0, 0, 0, (far + n) / (n - far), -1, 0, 0,
                                2 * far * n / (n - far), 0};
  const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -5, -60, 1};
  cFrustum::instance()->setFromMatrices(projection, view);
  for (auto _ : state) {
    tree.draw();
    benchmark::DoNotOptimize(tree.lastDrawn());
  }
  // Tree and frustum stay unchanged, so the last pass stands for all.
  state.counters["drawn"] = tree.lastDrawn();
  state.counters["leaves"] = tree.leafCount();
}
BENCHMARK(BM_OctreeFrustumCulling)->Unit(benchmark::kMicrosecond);

}  // namespace
