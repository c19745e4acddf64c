// The two particle pictures of the explosion effect: a hot fire burst and a soft smoke puff.
// Both are tinted by the particle colours, so they are drawn light.
#include <cmath>

#include "Canvas.h"
#include "FileWriter.h"
#include "Generator.h"
#include "Random.h"

namespace {

// Smooth value noise on a wrapping grid.
class cNoise {
 public:
  // Fills the grid from the seed alone, so equal seeds give the same picture on each run.
  cNoise(uint64_t seed, int grid) : size(grid), values(static_cast<size_t>(grid) * grid) {
    cRandom rng(seed);
    for (float& v : values) v = rng.uniform();
  }
  // Blends the four surrounding grid values. The eased fractions flatten the slope at each grid
  // line, which hides the cells.
  float at(float x, float y) const {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = smooth(x - x0), fy = smooth(y - y0);
    const float a = cell(x0, y0), b = cell(x0 + 1, y0), c = cell(x0, y0 + 1), d = cell(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
  }
  // The weights add up to 1, so the sum stays within the range of the grid values.
  float fractal(float x, float y) const { return at(x, y) * 0.5f + at(x * 2, y * 2) * 0.3f + at(x * 4, y * 4) * 0.2f; }

 private:
  static float smooth(float t) { return t * t * (3 - 2 * t); }
  float cell(int x, int y) const {
    // The double remainder wraps negative coordinates as well: with a size of 8, -1 becomes 7.
    return values[static_cast<size_t>(((y % size) + size) % size) * size + ((x % size) + size) % size];
  }
  int size;
  std::vector<float> values;
};

}  // namespace

bool makeParticlePictures(const sContext& ctx) {
  cCanvas fire(32, 32);
  const cNoise fireNoise(77, 8);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const float dx = (x + 0.5f - 16) / 16, dy = (y + 0.5f - 16) / 16;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float n = fireNoise.fractal(x / 6.0f, y / 6.0f);
      // Noise decides where the flame ends, giving a ragged edge: at n = 0.5 it fades out at r =
      // 0.91, at n = 0 only at 1.18.
      float body = 1 - r * (0.85f + 0.5f * n);
      body = body < 0 ? 0 : (body > 1 ? 1 : body);
      // Squaring keeps the pale colour near the centre: a body of 0.5 gives a heat of 0.25.
      const float heat = body * body;
      const sColour c = mix(rgba(255, 120, 30), rgba(255, 250, 210), heat * 1.6f);
      fire.blend(x, y, withAlpha(c, std::pow(body, 0.8f)), 1);
    }
  }
  cCanvas smoke(64, 64);
  const cNoise smokeNoise(91, 8);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const float dx = (x + 0.5f - 32) / 32, dy = (y + 0.5f - 32) / 32;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float n = smokeNoise.fractal(x / 9.0f, y / 9.0f);
      // Fades to nothing at r = 1, while the noise makes thick and thin patches. Corners lie
      // beyond that and are clamped to 0.
      float density = (1 - r) * (0.55f + 0.9f * n);
      density = density < 0 ? 0 : (density > 1 ? 1 : density);
      const float shade = 0.8f + 0.2f * n;
      smoke.blend(x, y, sColour{shade, shade, shade, density * 0.85f}, 1);
    }
  }
  return writeTga(ctx.out("particles/explo32x32.tga"), fire, true) &&
         writeTga(ctx.out("particles/smoke04.tga"), smoke, true);
}
