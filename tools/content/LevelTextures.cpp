#include "LevelTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Canvas.h"
#include "FileWriter.h"
#include "Generator.h"
#include "Random.h"
#include "SkyLayout.h"

namespace {

float hashCell(int x, int y, unsigned seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}

float smooth(float t) { return t * t * (3 - 2 * t); }

// Octaves of tiling noise over a picture of the given size.
float fbm(float px, float py, int size, int cells, unsigned seed, int octaves = 4) {
  float sum = 0, weight = 0, amp = 1;
  for (int o = 0; o < octaves; ++o) {
    const int period = cells << o;
    sum += amp * tilingNoise(px / size * period, py / size * period, period, seed + o * 17);
    weight += amp;
    amp *= 0.5f;
  }
  return sum / weight;
}

sColour shade(sColour c, float k) {
  return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), 1};
}

using tTexel = std::function<sColour(int x, int y)>;

bool picture(const sContext& ctx, const std::string& name, int w, int h, const tTexel& texel, bool alpha = false) {
  cCanvas c(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) c.fillRect(x, y, x + 1, y + 1, solid(texel(x, y)));
  return writeTga(ctx.out("levels/" + name + ".tga"), c, alpha);
}

// Courses of stone blocks with mortar between them.
sColour blocks(int x, int y, int size, int rows, int cols, sColour stone, unsigned seed) {
  const float bh = static_cast<float>(size) / rows, bw = static_cast<float>(size) / cols;
  const int row = static_cast<int>(y / bh);
  const float shift = (row % 2) * bw * 0.5f;
  const float fx = std::fmod(x + shift, static_cast<float>(size));
  const int col = static_cast<int>(fx / bw);
  const float ex = std::min(fx - col * bw, (col + 1) * bw - fx), ey = std::min(y - row * bh, (row + 1) * bh - y);
  const float n = fbm(static_cast<float>(x), static_cast<float>(y), size, 8, seed);
  if (std::min(ex, ey) < 1.5f) return shade(stone, 0.45f + 0.1f * n);
  const float tone = 0.75f + 0.35f * hashCell(col, row, seed) + 0.3f * (n - 0.5f);
  return shade(stone, tone);
}

// ---- the sky ----

struct sSkyLook {
  sColour zenith, horizon, belowHorizon;
  skyLayout::sDirection light;
  bool moon = false;        // a moon disc at the light's direction (else a low sun's glow)
  sColour glow;             // the halo round the moon or the sun
  float glowWidth = 10.0f;  // degrees
  float stars = 0.0f;       // share of texels that hold a star
};

float degreesBetween(const skyLayout::sDirection& a, const skyLayout::sDirection& b) {
  const float d = (a.x * b.x + a.y * b.y + a.z * b.z) /
                  std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
  return std::acos(std::max(-1.0f, std::min(1.0f, d))) * 180.0f / skyLayout::PI;
}

sColour add(sColour a, sColour b, float k) {
  return {std::min(1.0f, a.r + b.r * k), std::min(1.0f, a.g + b.g * k), std::min(1.0f, a.b + b.b * k), 1};
}

// The moon's face: a pale disc with darker seas, darker towards its edge.
sColour moonFace(const skyLayout::sDirection& d, const skyLayout::sDirection& centre, float radius) {
  const float off = degreesBetween(d, centre) / radius;
  const float seas = fbm((d.x + 2) * 12000, (d.z + 2) * 12000 + d.y * 6000, 4096, 6, 131, 4);
  const float limb = 1 - 0.25f * off * off;
  const float dark = seas > 0.55f ? 0.78f : 1.0f;
  return shade(rgba(238, 236, 220), limb * dark * (0.92f + 0.1f * seas));
}

sColour skyTexel(const sSkyLook& look, float s, float t) {
  skyLayout::sDirection d;
  if (!skyLayout::fromPicture(s, t, &d)) return look.belowHorizon;
  const float elevation = std::asin(std::max(-1.0f, std::min(1.0f, d.y))) * 180.0f / skyLayout::PI;
  if (elevation < 0) return mix(look.horizon, look.belowHorizon, std::min(1.0f, -elevation / 6));
  sColour c = mix(look.zenith, look.horizon, std::pow(1 - elevation / 90, 2.4f));
  const float fromLight = degreesBetween(d, look.light);
  const float radius = skyLayout::MOON_RADIUS;
  if (look.moon && fromLight < radius + 0.3f) {
    const float edge = std::min(1.0f, (radius + 0.3f - fromLight) / 0.6f);
    return mix(c, moonFace(d, look.light, radius), edge);
  }
  c = add(c, look.glow, std::exp(-std::max(0.0f, fromLight - radius) / look.glowWidth));
  if (look.stars > 0 && elevation > 4) {
    const int x = static_cast<int>(s * 4096), y = static_cast<int>(t * 4096);
    const float h = hashCell(x, y, 141);
    if (h < look.stars) {
      // Fainter towards the horizon and near the moon, where the sky is brighter.
      const float k = (0.35f + 0.65f * hashCell(x, y, 143)) * std::min(1.0f, (elevation - 4) / 16) *
                      std::min(1.0f, fromLight / 25);
      c = add(c, hashCell(x, y, 147) > 0.7f ? rgba(255, 226, 190) : rgba(220, 230, 255), k);
    }
  }
  return c;
}

bool skyPicture(const sContext& ctx, const std::string& name, int size, const sSkyLook& look) {
  return picture(ctx, name, size, size, [&](int x, int y) {
    // Row 0 of the picture is its top edge: t = 1.
    return skyTexel(look, (x + 0.5f) / size, 1 - (y + 0.5f) / size);
  });
}

// Thin clouds, light on black: added to the sky.
bool cloudPicture(const sContext& ctx, const std::string& name, sColour tint, float cover) {
  return picture(ctx, name, 256, 256, [&](int x, int y) {
    const float n = fbm(static_cast<float>(x), static_cast<float>(y), 256, 4, 101, 5);
    const float k = std::max(0.0f, (n - cover) * 2.4f);
    return shade(tint, k);
  });
}

// The mountain ring: snow on the peaks (top of the picture) down to dark rock.
bool mountainPicture(const sContext& ctx, const std::string& name, sColour rock, sColour snow) {
  return picture(ctx, name, 256, 64, [&](int x, int y) {
    const float n = fbm(static_cast<float>(x), static_cast<float>(y), 256, 8, 111);
    const float onPeak = y < 18 + 10 * n ? 1.0f : 0.0f;
    return mix(shade(rock, 0.7f + 0.5f * n), snow, onPeak);
  });
}

bool writeSkyPictures(const sContext& ctx) {
  bool ok = true;
  sSkyLook night;
  night.zenith = rgba(4, 6, 20);
  night.horizon = rgba(26, 36, 70);
  night.belowHorizon = rgba(14, 18, 34);
  night.moon = true;
  night.glow = rgba(90, 110, 150);
  night.glowWidth = 9;
  night.stars = 0.006f;
  night.light = skyLayout::valleyMoon();
  ok = skyPicture(ctx, "sky_night", 1024, night) && ok;
  night.light = skyLayout::introMoon();
  ok = skyPicture(ctx, "sky_intro", 1024, night) && ok;
  sSkyLook dusk;
  dusk.zenith = rgba(26, 24, 66);
  dusk.horizon = rgba(226, 126, 80);
  dusk.belowHorizon = rgba(120, 70, 60);
  dusk.glow = rgba(255, 170, 90);
  dusk.glowWidth = 14;
  dusk.stars = 0.002f;
  dusk.light = skyLayout::ruinsSun();
  ok = skyPicture(ctx, "sky_dusk", 512, dusk) && ok;
  ok = cloudPicture(ctx, "clouds_night", rgba(40, 46, 66), 0.55f) && ok;
  ok = cloudPicture(ctx, "clouds_dusk", rgba(140, 84, 96), 0.5f) && ok;
  ok = mountainPicture(ctx, "mountains_night", rgba(30, 34, 54), rgba(96, 106, 136)) && ok;
  ok = mountainPicture(ctx, "mountains_dusk", rgba(70, 50, 62), rgba(214, 150, 130)) && ok;
  return ok;
}

}  // namespace

float tilingNoise(float x, float y, int period, unsigned seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float tx = smooth(x - x0), ty = smooth(y - y0);
  auto at = [&](int i, int j) {
    return hashCell(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  const float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

bool writeLevelTextures(const sContext& ctx) {
  const int S = 128;
  auto noisy = [&](sColour base, sColour dark, int cells, unsigned seed, float grain) {
    return [=](int x, int y) {
      const float n = fbm(static_cast<float>(x), static_cast<float>(y), S, cells, seed);
      const float g = hashCell(x, y, seed + 99) * grain;
      return shade(mix(dark, base, n), 0.9f + g);
    };
  };
  bool ok = true;
  ok = picture(ctx, "grass", S, S, noisy(rgba(96, 150, 60), rgba(50, 96, 36), 4, 3, 0.25f)) && ok;
  ok = picture(ctx, "dirt", S, S, noisy(rgba(150, 118, 80), rgba(104, 78, 52), 6, 5, 0.2f)) && ok;
  ok = picture(ctx, "sand", S, S, noisy(rgba(214, 196, 148), rgba(170, 150, 108), 8, 7, 0.15f)) && ok;
  ok = picture(ctx, "rock", S, S, noisy(rgba(150, 146, 140), rgba(84, 80, 78), 3, 9, 0.2f)) && ok;
  ok = picture(ctx, "gravel", S, S, noisy(rgba(160, 150, 136), rgba(90, 84, 76), 16, 13, 0.35f)) && ok;
  ok = picture(ctx, "leaves", S, S, noisy(rgba(70, 130, 50), rgba(30, 70, 26), 12, 15, 0.3f)) && ok;
  ok = picture(ctx, "thatch", S, S, [&](int x, int y) {
    const float n = fbm(static_cast<float>(x) * 4, static_cast<float>(y) * 0.5f, S * 4, 8, 21);
    return shade(mix(rgba(120, 92, 40), rgba(206, 170, 90), n), (y % 16) < 2 ? 0.7f : 1.0f);
  }) && ok;
  ok = picture(ctx, "wood", S, S, [&](int x, int y) {
    const int plank = x / 32;
    const float grain = fbm(static_cast<float>(x) * 6, static_cast<float>(y) * 0.4f, S * 6, 8, 31 + plank);
    const bool seam = (x % 32) < 2 || ((y + plank * 37) % 128) < 1;
    return shade(mix(rgba(110, 70, 36), rgba(170, 120, 70), grain), seam ? 0.5f : 1.0f);
  }) && ok;
  ok = picture(ctx, "bark", S, S, [&](int x, int y) {
    const float n = fbm(static_cast<float>(x) * 4, static_cast<float>(y) * 0.5f, S * 4, 6, 41);
    return mix(rgba(60, 40, 24), rgba(120, 86, 54), n);
  }) && ok;
  ok = picture(ctx, "stone", S, S, [&](int x, int y) { return blocks(x, y, S, 4, 2, rgba(170, 164, 150), 51); }) && ok;
  ok = picture(ctx, "ruinwall", S, S, [&](int x, int y) {
    const sColour c = blocks(x, y, S, 6, 3, rgba(150, 140, 120), 61);
    const float moss = fbm(static_cast<float>(x), static_cast<float>(y), S, 4, 63);
    return moss > 0.62f ? mix(c, rgba(70, 110, 50), (moss - 0.62f) * 3) : c;
  }) && ok;
  ok = picture(ctx, "flagstone", S, S, [&](int x, int y) { return blocks(x, y, S, 3, 3, rgba(136, 130, 124), 71); }) &&
       ok;
  ok = picture(ctx, "marble", S, S, [&](int x, int y) {
    const float n = fbm(static_cast<float>(x), static_cast<float>(y), S, 4, 81);
    const float vein = std::fabs(std::sin((x + y) * 0.05f + n * 9));
    return shade(rgba(220, 214, 204), 0.8f + 0.2f * vein);
  }) && ok;
  ok = picture(ctx, "metal", 64, 64, [&](int x, int y) {
    const bool rivet = (x % 16 - 8) * (x % 16 - 8) + (y % 16 - 8) * (y % 16 - 8) < 5;
    return rivet ? rgba(210, 210, 216) : shade(rgba(110, 112, 120), 0.9f + 0.2f * hashCell(x, y, 91));
  }) && ok;
  ok = picture(ctx, "cloth", 64, 64, noisy(rgba(150, 40, 40), rgba(110, 30, 30), 16, 93, 0.1f)) && ok;

  // A lantern's glowing panes between dark bars, and the dark wood of posts and fire stones.
  ok = picture(ctx, "lantern", 32, 32, [&](int x, int y) {
    const bool bar = x % 16 < 3 || y < 3 || y > 28;
    return bar ? rgba(40, 30, 22) : shade(rgba(255, 214, 130), 0.9f + 0.1f * hashCell(x, y, 151));
  }) && ok;
  ok = picture(ctx, "lanternpost", 64, 64, noisy(rgba(84, 70, 60), rgba(46, 38, 34), 8, 153, 0.2f)) && ok;
  // The dark inside a cave mouth or a chest, nearly black with a little blue.
  ok = picture(ctx, "cavedark", 16, 16, [&](int x, int y) { return shade(rgba(10, 10, 18), 0.8f + 0.4f * hashCell(x, y, 155)); }) &&
       ok;
  ok = picture(ctx, "boulder", S, S, noisy(rgba(150, 146, 140), rgba(84, 80, 78), 5, 157, 0.15f)) && ok;
  // Running water: dark blue with pale streaks along the flow (v).
  ok = picture(ctx, "stream", 64, 64, [&](int x, int y) {
    const float n = fbm(static_cast<float>(x) * 4, static_cast<float>(y) * 0.5f, 256, 8, 159);
    return n > 0.62f ? mix(rgba(40, 70, 120), rgba(150, 180, 220), (n - 0.62f) * 3) : mix(rgba(16, 30, 60), rgba(40, 70, 120), n);
  }) && ok;
  ok = writeSkyPictures(ctx) && ok;
  return ok;
}

