// Footsteps: one short mono sound per surface the hero can walk on (grass, stone, wood), two
// of each so that the left and the right foot do not sound quite alike. Each is a heel strike:
// the body of the sound begins at once, so that it lies on the frame the heel meets the ground.
// 16-bit mono PCM WAV at 22050 Hz like every effect, placed at the hero's feet by the game.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FileWriter.h"
#include "Generator.h"
#include "Random.h"
#include "Synth.h"

namespace {

const int RATE = 22050;
const float TWO_PI = 6.28318531f;
// A little softer than the other effects, which come to 0.85.
const float PEAK = 0.75f;

float decay(float t, float rate) { return std::exp(-t * rate); }

// A quick rise over the first milliseconds keeps the start free of a click.
float onset(float t, float seconds) { return t < seconds ? t / seconds : 1.0f; }

struct sVariant {
  uint64_t seed;
  // Pitch and length of this foot against the other.
  float pitch;
  float length;
};

// Grass: a soft thud of the heel, then blades and earth rustling as the foot rolls over.
std::vector<float> grassStep(const sVariant& v) {
  cRandom rng(v.seed);
  cFilter thud, rustle, crunch;
  std::vector<float> out(static_cast<size_t>(0.16f * v.length * RATE));
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / RATE;
    const float n = rng.spread();
    const float body = thud.lowpass(n, 180.0f * v.pitch, 0.4f, RATE) * decay(t, 30) * 2.6f;
    rustle.lowpass(n, 3200.0f * v.pitch, 1.2f, RATE);
    const float blades = rustle.bandpass() * (decay(t, 22) + 0.35f * decay(std::fabs(t - 0.06f), 40)) * 0.9f;
    const float grit = crunch.lowpass(rng.spread() * (rng.uniform() < 0.08f ? 1.0f : 0.1f), 5200.0f, 0.5f, RATE);
    out[i] = (body + blades + grit * decay(t, 18) * 0.6f) * onset(t, 0.003f);
  }
  return out;
}

// Stone: a hard, short click of the heel with a ringing tap, and a scuff of grit after it.
std::vector<float> stoneStep(const sVariant& v) {
  cRandom rng(v.seed);
  cFilter click, scuff;
  std::vector<float> out(static_cast<size_t>(0.12f * v.length * RATE));
  float phase = 0, phase2 = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / RATE;
    const float n = rng.spread();
    click.lowpass(n, 6500.0f * v.pitch, 0.6f, RATE);
    const float hit = click.highpass() * decay(t, 70) * 1.4f;
    phase += 1450.0f * v.pitch / RATE;
    phase2 += 2330.0f * v.pitch / RATE;
    const float ring = (std::sin(TWO_PI * phase) * 0.5f + std::sin(TWO_PI * phase2) * 0.3f) * decay(t, 55);
    scuff.lowpass(n, 4200.0f, 1.0f, RATE);
    const float grit = scuff.bandpass() * decay(std::fabs(t - 0.05f), 45) * (t > 0.03f ? 0.5f : 0.0f);
    out[i] = (hit + ring * 0.45f + grit) * onset(t, 0.001f);
  }
  return out;
}

// Wood: a hollow knock of the board under the heel, its two lowest modes ringing out, and a
// creak of the plank.
std::vector<float> woodStep(const sVariant& v) {
  cRandom rng(v.seed);
  cFilter knock;
  std::vector<float> out(static_cast<size_t>(0.15f * v.length * RATE));
  float low = 0, mid = 0, creak = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const float t = static_cast<float>(i) / RATE;
    knock.lowpass(rng.spread(), 1400.0f * v.pitch, 1.8f, RATE);
    const float strike = knock.bandpass() * decay(t, 60) * 1.5f;
    low += 165.0f * v.pitch / RATE;
    mid += 410.0f * v.pitch / RATE;
    creak += (610.0f + 40.0f * std::sin(TWO_PI * 23.0f * t)) * v.pitch / RATE;
    const float modes = std::sin(TWO_PI * low) * decay(t, 24) * 0.9f + std::sin(TWO_PI * mid) * decay(t, 38) * 0.5f;
    const float plank = std::sin(TWO_PI * creak) * 0.08f * decay(std::fabs(t - 0.09f), 30) * (t > 0.05f);
    out[i] = (strike + modes + plank) * onset(t, 0.002f);
  }
  return out;
}

struct sSurface {
  const char* name;
  std::vector<float> (*make)(const sVariant&);
};

const sSurface SURFACES[] = {{"grass", grassStep}, {"stone", stoneStep}, {"wood", woodStep}};
const sVariant VARIANTS[] = {{900, 1.0f, 1.0f}, {901, 0.9f, 1.08f}};

}  // namespace

bool makeFootstepSounds(const sContext& ctx) {
  bool ok = true;
  uint64_t seedOffset = 0;
  for (const sSurface& surface : SURFACES) {
    for (int foot = 0; foot < 2; ++foot) {
      sVariant variant = VARIANTS[foot];
      variant.seed += seedOffset;
      std::vector<float> samples = surface.make(variant);
      // The tail fades to nothing.
      for (size_t i = 0; i < 96 && i < samples.size(); ++i) samples[samples.size() - 1 - i] *= i / 96.0f;
      finishMono(samples, PEAK);
      const std::string file = std::string("sounds/footstep_") + surface.name + "_" + std::to_string(foot + 1) + ".wav";
      ok = writeWav(ctx.out(file), samples, 1, RATE) && ok;
    }
    seedOffset += 10;
  }
  return ok;
}
