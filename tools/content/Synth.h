#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Random.h"

// Building blocks for the generated music and effects.

float midiToHz(float note);

// Attack, decay, sustain level and release, in seconds; the value at time t of a note
// held for `hold` seconds.
struct sEnvelope {
  float attack = 0.01f, decay = 0.1f, sustain = 0.7f, release = 0.2f;
  float at(float t, float hold) const;
};

// State-variable filter (Chamberlin form), good for sweeps.
class cFilter {
 public:
  float lowpass(float in, float cutoffHz, float resonance, float sampleRate);
  float bandpass() const { return band; }
  float highpass() const { return high; }

 private:
  float low = 0, band = 0, high = 0;
};

// A stereo buffer that instruments add notes into.
class cStereo {
 public:
  cStereo(size_t frames, int sampleRate) : left(frames), right(frames), rate(sampleRate) {}
  size_t frames() const { return left.size(); }
  int sampleRate() const { return rate; }
  void add(size_t frame, float value, float pan) {
    if (frame >= left.size()) return;
    left[frame] += value * (1 - pan) * 0.5f * 1.41f;
    right[frame] += value * (1 + pan) * 0.5f * 1.41f;
  }
  std::vector<float> left, right;

 private:
  int rate;
};

// Stereo room: parallel combs into series all-passes, with different lengths per side.
void addReverb(cStereo& dry, float wet, float roomSize, float damping);
// Soft clip and bring the peak to `peak`.
void finishMix(cStereo& mix, float peak);
void finishMono(std::vector<float>& samples, float peak);
