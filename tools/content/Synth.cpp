/*
 * Turns note numbers, envelopes and filters into sound values, and finishes whole buffers with
 * reverb and levelling. Filters, combs and all-passes carry state from sample to sample, so each
 * signal needs its own and must be fed in order. Reverb belongs before the finishing step, which
 * fixes the peak.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

// Note 69 is 440 Hz and 12 steps double it, so 81 gives 880; fractions of a note work too.
float midiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

float sEnvelope::at(float t, float hold) const {
  if (t < 0) return 0;
  auto held = [&](float x) {
    if (x < attack) return x / attack;
    if (x < attack + decay) return 1 - (1 - sustain) * (x - attack) / decay;
    return sustain;
  };
  if (t < hold) return held(t);
  // The release starts from the level reached at hold, so a short note does not jump. With the
  // default values and a hold of 0.06 that is 1 - 0.3 * 0.05 / 0.1 = 0.85; halfway through the
  // release a quarter of it is left.
  const float level = held(hold);
  const float r = t - hold;
  return r >= release ? 0 : level * (1 - r / release) * (1 - r / release);
}

float cFilter::lowpass(float in, float cutoffHz, float resonance, float sampleRate) {
  // The cap at a sixth of the rate keeps f at 1 or below.
  float f = 2 * std::sin(3.14159265f * std::min(cutoffHz, sampleRate / 6) / sampleRate);
  const float q = 1 / std::max(0.5f, resonance);
  // Two passes per sample keep the filter stable at high cut-offs.
  for (int i = 0; i < 2; ++i) {
    low += f * 0.5f * band;
    high = in - low - q * band;
    band += f * 0.5f * high;
  }
  return low;
}

namespace {

class cComb {
 public:
  explicit cComb(size_t length) : buffer(length, 0.0f) {}
  float process(float in, float feedback, float damp) {
    const float out = buffer[pos];
    store = out * (1 - damp) + store * damp;
    buffer[pos] = in + store * feedback;
    pos = (pos + 1) % buffer.size();
    return out;
  }

 private:
  std::vector<float> buffer;
  size_t pos = 0;
  float store = 0;
};

class cAllPass {
 public:
  explicit cAllPass(size_t length) : buffer(length, 0.0f) {}
  float process(float in) {
    const float delayed = buffer[pos];
    const float out = delayed - in;
    buffer[pos] = in + delayed * 0.5f;
    pos = (pos + 1) % buffer.size();
    return out;
  }

 private:
  std::vector<float> buffer;
  size_t pos = 0;
};

void reverbChannel(std::vector<float>& data, int rate, float wet, float roomSize, float damping, int spread) {
  const float scale = rate / 44100.0f;
  const int combLengths[6] = {1116, 1188, 1277, 1356, 1422, 1491};
  const int allPassLengths[3] = {556, 441, 341};
  std::vector<cComb> combs;
  // The lengths are meant for 44100 Hz; scaling keeps the delay times, so 1116 becomes 558 at
  // 22050.
  for (int len : combLengths) combs.emplace_back(static_cast<size_t>((len + spread) * scale));
  std::vector<cAllPass> allPasses;
  for (int len : allPassLengths) allPasses.emplace_back(static_cast<size_t>((len + spread) * scale));
  // Room sizes 0 to 1 give 0.7 to 0.98. Feedback must stay below 1 or the echoes grow.
  const float feedback = 0.7f + 0.28f * roomSize;
  for (float& s : data) {
    const float in = s * 0.015f;
    float out = 0;
    for (cComb& c : combs) out += c.process(in, feedback, damping);
    for (cAllPass& a : allPasses) out = a.process(out);
    s = s * (1 - wet * 0.5f) + out * wet * 3.0f;
  }
}

}  // namespace

void addReverb(cStereo& dry, float wet, float roomSize, float damping) {
  reverbChannel(dry.left, dry.sampleRate(), wet, roomSize, damping, 0);
  reverbChannel(dry.right, dry.sampleRate(), wet, roomSize, damping, 23);
}

namespace {
void normalise(std::vector<float>* channels[], int count, float peak) {
  float maxAbs = 0;
  for (int c = 0; c < count; ++c)
    for (float& s : *channels[c]) {
      s = std::tanh(s);
      maxAbs = std::max(maxAbs, std::fabs(s));
    }
  if (maxAbs <= 0) return;
  // One gain for all channels keeps the stereo balance.
  const float gain = peak / maxAbs;
  for (int c = 0; c < count; ++c)
    for (float& s : *channels[c]) s *= gain;
}
}  // namespace

void finishMix(cStereo& mix, float peak) {
  std::vector<float>* channels[2] = {&mix.left, &mix.right};
  normalise(channels, 2, peak);
}

void finishMono(std::vector<float>& samples, float peak) {
  std::vector<float>* channels[1] = {&samples};
  normalise(channels, 1, peak);
}
