#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "SessionRig.h"

// What one layer of pixels over the whole window costs the driver, for each kind of layer the
// valley's frame is made of: the floor under any frame that draws the valley's picture. Run it
// the way the frame budget is set:
//   taskset -c 0,1 env LP_NUM_THREADS=2 scripts/with-display build/bench/benchmarks
//     --benchmark_filter=FillFloor
// layer_ms is the time a layer adds to a frame (the frame with LAYERS layers less the frame of
// only the clear and the swap, over LAYERS); base_ms is that clear and swap.

namespace {

constexpr int WIDTH = 1024, HEIGHT = 768;
constexpr int LAYERS = 4;

enum eLayer {
  // Untextured, depth tested and written: the least a visible surface costs.
  LAYER_FLAT,
  // One texture, as the backdrops and the characters are drawn.
  LAYER_ONE_TEXTURE,
  // The level's look: a 128x128 base texture times a 256x256 light map.
  LAYER_TWO_TEXTURES,
  // The level's look behind what is already drawn: every fragment fails the depth test, as
  // the sky and the backdrops do behind the level.
  LAYER_HIDDEN,
  // A stencil-only layer with colour writes off, as the shadow volumes are drawn.
  LAYER_STENCIL,
  // Blended and untextured without depth, as the shadows' darkening is drawn.
  LAYER_BLENDED,
  // The level's look cut into 64x64 quads (8,192 triangles): the same pixels in the small
  // triangles of distant ground.
  LAYER_TWO_TEXTURES_SMALL_TRIANGLES,
  LAYER_COUNT
};
const char* const LAYER_NAMES[LAYER_COUNT] = {"flat",   "one_texture", "two_textures", "hidden",
                                              "stencil", "blended",     "two_textures_8k_triangles"};

unsigned makeTexture(int size, int seed) {
  std::vector<unsigned char> texels(static_cast<size_t>(size) * size * 3);
  for (size_t i = 0; i < texels.size(); ++i)
    texels[i] = static_cast<unsigned char>((i * 37 + static_cast<size_t>(seed) * 101) ^ (i >> 5));
  return cRenderer::instance()->createTexture2D(size, size, 24, texels.data());
}

// A rectangle exactly filling the window at depth z, in n x n quads.
void windowQuads(float z, int n, bool twoUnits) {
  glBegin(GL_TRIANGLES);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const float x0 = -1 + 2.0f * i / n, x1 = -1 + 2.0f * (i + 1) / n;
      const float y0 = -1 + 2.0f * j / n, y1 = -1 + 2.0f * (j + 1) / n;
      const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
      for (const int k : {0, 1, 2, 0, 2, 3}) {
        // About the texel density of the meadow in front of the hero: a base texture repeat
        // every 40 pixels or so and a light-map texel every 8.
        const float u = corners[k][0] * 12.0f, v = corners[k][1] * 9.0f;
        glMultiTexCoord2f(GL_TEXTURE0, u, v);
        if (twoUnits) glMultiTexCoord2f(GL_TEXTURE1, u / 10.0f, v / 10.0f);
        glVertex3f(corners[k][0], corners[k][1], z);
      }
    }
  glEnd();
}

void drawLayers(int kind, int layers, unsigned base, unsigned light) {
  glActiveTexture(GL_TEXTURE1);
  glDisable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_TEXTURE_2D);
  const bool textured = kind == LAYER_ONE_TEXTURE || kind == LAYER_TWO_TEXTURES || kind == LAYER_HIDDEN ||
                        kind == LAYER_TWO_TEXTURES_SMALL_TRIANGLES;
  const bool twoUnits = textured && kind != LAYER_ONE_TEXTURE;
  if (textured) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, base);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  if (twoUnits) {
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, light);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glActiveTexture(GL_TEXTURE0);
  }
  glColor4ub(255, 255, 255, 128);
  if (kind == LAYER_HIDDEN) {
    // A near layer first, so that the measured ones all lie behind it.
    windowQuads(-0.9f, 1, true);
  }
  if (kind == LAYER_STENCIL) {
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  }
  if (kind == LAYER_BLENDED) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  for (int l = 0; l < layers; ++l) {
    // Each layer nearer than the last, so that all of its fragments are shaded; the hidden
    // ones lie behind the near layer.
    const float z = kind == LAYER_HIDDEN ? 0.5f + 0.1f * l : 0.8f - 0.1f * l;
    windowQuads(z, kind == LAYER_TWO_TEXTURES_SMALL_TRIANGLES ? 64 : 1, twoUnits);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glActiveTexture(GL_TEXTURE1);
  glDisable(GL_TEXTURE_2D);
  glActiveTexture(GL_TEXTURE0);
}

double frameMs(int kind, int layers, unsigned base, unsigned light) {
  const auto start = std::chrono::steady_clock::now();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  drawLayers(kind, layers, base, light);
  cRenderer::instance()->present();
  glFinish();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_FillFloor(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  cSessionRig rig(WIDTH, HEIGHT);
  if (!rig.windowed()) {
    state.SkipWithError("needs a display");
    return;
  }
  cRenderer::instance()->setFrameLimit(false);
  const unsigned base = makeTexture(128, 1), light = makeTexture(256, 2);
  // Identity matrices: the quads are given in the window's own coordinates.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  for (int i = 0; i < 3; ++i) {
    frameMs(kind, 0, base, light);
    frameMs(kind, LAYERS, base, light);
  }
  double bare = 0, layered = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    // The bare and the layered frame in turns, so that a machine that slows down for a while
    // slows both.
    bare += frameMs(kind, 0, base, light);
    layered += frameMs(kind, LAYERS, base, light);
    ++frames;
  }
  const double n = static_cast<double>(frames > 0 ? frames : 1);
  state.SetLabel(LAYER_NAMES[kind]);
  state.counters["base_ms"] = bare / n;
  state.counters["layer_ms"] = (layered - bare) / n / LAYERS;
}
BENCHMARK(BM_FillFloor)->DenseRange(0, LAYER_COUNT - 1)->ArgName("layer")->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace
