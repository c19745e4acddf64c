/*
 * Mixes one note at a time into a stereo buffer, building it sample by sample from oscillators,
 * filtered noise and decay curves. The entry point bundles the note's data with a freshly seeded
 * random generator and picks a voice by instrument; the voice works out how many samples it needs
 * and adds them from the note's start onwards. Phases and filters live inside a single voice call,
 * so notes share only the buffer and can be rendered in any order.
 */
#include "Instruments.h"

#include <cmath>
#include <vector>

namespace {

const float TWO_PI = 6.28318531f;

// Phase counts cycles, not radians, and need not be wrapped by the caller: 1.25 gives 2 * 0.25 - 1
// = -0.5.
float saw(float phase) { return 2.0f * (phase - std::floor(phase)) - 1.0f; }

// Holds the buffer by reference, so it must not outlive it. Voices take the note as non-const
// because drawing noise advances its generator.
struct sNote {
  cStereo& out;
  double start;
  double length;
  float freq;
  float velocity;
  float pan;
  cRandom rng;
  float rate() const { return static_cast<float>(out.sampleRate()); }
  // Drops the fraction of a sample; the start must not be negative, since the result is unsigned.
  size_t first() const { return static_cast<size_t>(start * out.sampleRate()); }
};

void pad(sNote& n) {
  const sEnvelope env{0.9f, 0.5f, 0.8f, 1.6f};
  const float total = static_cast<float>(n.length) + env.release;
  const size_t count = static_cast<size_t>(total * n.rate());
  const float detune[3] = {0.996f, 1.0f, 1.004f};
  // Random starting points keep the three saws from jumping together on the first cycle. The
  // detuning then makes them drift: at 250 Hz each outer saw beats against the middle one once a
  // second.
  float phase[3] = {n.rng.uniform(), n.rng.uniform(), n.rng.uniform()};
  cFilter filter;
  for (size_t i = 0; i < count; ++i) {
    const float t = i / n.rate();
    float s = 0;
    for (int k = 0; k < 3; ++k) {
      phase[k] += n.freq * detune[k] / n.rate();
      s += saw(phase[k]);
    }
    s += 0.8f * std::sin(TWO_PI * n.freq * 0.5f * t);
    // The cutoff swings between 200 and 1200 Hz about every 6.7 seconds. The pitch is added as an
    // angle so that the notes of a chord do not sweep in step.
    const float cutoff = 700 + 500 * std::sin(TWO_PI * 0.15f * t + n.freq);
    const float v = filter.lowpass(s, cutoff, 0.8f, n.rate()) * env.at(t, static_cast<float>(n.length));
    n.out.add(n.first() + i, v * n.velocity * 0.12f, n.pan);
  }
}

// A plucked string as a delay line: one period of noise is played round and round, and each pass
// averages neighbouring samples, so high partials die first. At 22050 Hz a 441 Hz note gets a line
// of 50 samples.
void pluck(sNote& n) {
  const size_t period = static_cast<size_t>(n.rate() / n.freq);
  // Averaging needs two different samples, so a pitch above half the sample rate stays silent.
  if (period < 2) return;
  std::vector<float> line(period);
  float prev = 0;
  for (float& s : line) {
    // Smoothing the noise takes the harshest edge off the attack.
    prev = prev * 0.5f + n.rng.spread() * 0.5f;
    s = prev;
  }
  const float total = static_cast<float>(n.length) + 0.25f;
  const size_t count = static_cast<size_t>(total * n.rate());
  size_t pos = 0;
  const float decay = 0.994f;
  for (size_t i = 0; i < count; ++i) {
    const float t = i / n.rate();
    const size_t next = (pos + 1) % period;
    const float v = line[pos];
    line[pos] = (line[pos] + line[next]) * 0.5f * decay;
    pos = next;
    // The 0.25 seconds match the tail added to the total, so the fade reaches zero just as the
    // loop ends.
    const float damp = t > n.length ? 1 - (t - static_cast<float>(n.length)) / 0.25f : 1.0f;
    n.out.add(n.first() + i, v * damp * n.velocity * 0.5f, n.pan);
  }
}

void flute(sNote& n) {
  const sEnvelope env{0.07f, 0.15f, 0.8f, 0.18f};
  const float total = static_cast<float>(n.length) + env.release;
  const size_t count = static_cast<size_t>(total * n.rate());
  cFilter breath;
  float phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = i / n.rate();
    // Vibrato grows to its full half percent over 0.4 seconds. Because the pitch moves, the phase
    // is summed step by step; multiplying the changing pitch by t would make the swings widen with
    // time.
    const float vibrato = 1 + 0.005f * std::min(1.0f, t / 0.4f) * std::sin(TWO_PI * 5.2f * t);
    phase += n.freq * vibrato / n.rate();
    const float p = TWO_PI * phase;
    float s = std::sin(p) + 0.18f * std::sin(2 * p) + 0.06f * std::sin(3 * p);
    // Called for its effect on the filter: the band-pass output is read from it afterwards. The
    // noise is centred an octave above the note.
    breath.lowpass(n.rng.spread(), n.freq * 2, 3, n.rate());
    s += breath.bandpass() * 0.25f;
    n.out.add(n.first() + i, s * env.at(t, static_cast<float>(n.length)) * n.velocity * 0.22f, n.pan);
  }
}

// Two-sine frequency modulation. A ratio of 3.5 puts partials off the harmonic series, as in a
// bell, while 1.0 keeps them on it. The index decays separately from the loudness, so the tone
// starts bright and turns into a plain sine.
void fm(sNote& n, float ratio, float index, float indexDecay, float ampDecay, float gain) {
  const float total = static_cast<float>(n.length) + 1.5f;
  const size_t count = static_cast<size_t>(total * n.rate());
  for (size_t i = 0; i < count; ++i) {
    const float t = i / n.rate();
    const float mod = std::sin(TWO_PI * n.freq * ratio * t) * index * std::exp(-t * indexDecay);
    float amp = std::exp(-t * ampDecay) * std::min(1.0f, t / 0.003f);
    // Fades what is still ringing to zero over the 1.5 seconds of tail.
    if (t > n.length) amp *= std::max(0.0f, 1 - (t - static_cast<float>(n.length)) / 1.5f);
    n.out.add(n.first() + i, std::sin(TWO_PI * n.freq * t + mod) * amp * n.velocity * gain, n.pan);
  }
}

void bass(sNote& n) {
  const sEnvelope env{0.008f, 0.25f, 0.65f, 0.12f};
  const float total = static_cast<float>(n.length) + env.release;
  const size_t count = static_cast<size_t>(total * n.rate());
  cFilter filter;
  float phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = i / n.rate();
    phase += n.freq / n.rate();
    const float s = std::sin(TWO_PI * phase) + 0.5f * saw(phase);
    // Opens at 1150 Hz and falls towards 250, passing about 370 after a quarter of a second, which
    // gives the note its pluck.
    const float cutoff = 250 + 900 * std::exp(-t * 8);
    const float v = filter.lowpass(s, cutoff, 1.2f, n.rate()) * env.at(t, static_cast<float>(n.length));
    n.out.add(n.first() + i, v * n.velocity * 0.42f, n.pan);
  }
}

void strings(sNote& n, float attack, float cutoffBase, float gain) {
  const sEnvelope env{attack, 0.2f, 0.75f, 0.35f};
  const float total = static_cast<float>(n.length) + env.release;
  const size_t count = static_cast<size_t>(total * n.rate());
  cFilter filter;
  float p1 = n.rng.uniform(), p2 = n.rng.uniform();
  for (size_t i = 0; i < count; ++i) {
    const float t = i / n.rate();
    const float vib = 1 + 0.003f * std::sin(TWO_PI * 5.5f * t);
    p1 += n.freq * 1.003f * vib / n.rate();
    p2 += n.freq * 0.997f * vib / n.rate();
    const float e = env.at(t, static_cast<float>(n.length));
    // The envelope drives both cutoff and level, so a swelling note also grows brighter: with a
    // base of 500 the filter reaches 2300 Hz at full level.
    const float v = filter.lowpass(saw(p1) + saw(p2), cutoffBase + 1800 * e, 0.9f, n.rate()) * e;
    n.out.add(n.first() + i, v * n.velocity * gain, n.pan);
  }
}

void brass(sNote& n) {
  const sEnvelope env{0.05f, 0.2f, 0.7f, 0.15f};
  const float total = static_cast<float>(n.length) + env.release;
  const size_t count = static_cast<size_t>(total * n.rate());
  cFilter filter;
  float phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = i / n.rate();
    phase += n.freq / n.rate();
    const float e = env.at(t, static_cast<float>(n.length));
    // The middle term is the blare of the attack: it climbs for 0.08 seconds, adding about 2200 Hz
    // at its height, then dies away while the envelope term holds.
    const float cutoff = 500 + 2600 * std::min(1.0f, t / 0.08f) * std::exp(-t * 2) + 700 * e;
    const float v = filter.lowpass(saw(phase) + 0.3f * saw(phase * 2.001f), cutoff, 1.4f, n.rate()) * e;
    n.out.add(n.first() + i, v * n.velocity * 0.16f, n.pan);
  }
}

// Drums ignore the note's length, and only the tom follows its pitch.
void drum(sNote& n, eInstrument kind) {
  const float length = kind == eInstrument::KICK    ? 0.45f
                       : kind == eInstrument::TOM   ? 0.6f
                       : kind == eInstrument::SNARE ? 0.3f
                                                    : 0.12f;
  const size_t count = static_cast<size_t>(length * n.rate());
  cFilter filter;
  float phase = 0;
  for (size_t i = 0; i < count; ++i) {
    const float t = i / n.rate();
    float v = 0;
    switch (kind) {
      case eInstrument::KICK: {
        // The pitch drops from 135 Hz towards 45, which is heard as the thump; the noise in the
        // next line is gone within some 20 milliseconds and gives the beater's click.
        phase += (45 + 90 * std::exp(-t * 30)) / n.rate();
        v = std::sin(TWO_PI * phase) * std::exp(-t * 7) + n.rng.spread() * std::exp(-t * 200) * 0.3f;
        v *= 0.9f;
        break;
      }
      case eInstrument::TOM: {
        phase += n.freq * (1 + 0.5f * std::exp(-t * 12)) / n.rate();
        v = std::sin(TWO_PI * phase) * std::exp(-t * 6) * 0.7f;
        break;
      }
      case eInstrument::SNARE: {
        filter.lowpass(n.rng.spread(), 3000, 1.0f, n.rate());
        phase += 190 / n.rate();
        v = (filter.bandpass() * 1.4f + 0.4f * std::sin(TWO_PI * phase) * std::exp(-t * 25)) * std::exp(-t * 14) * 0.6f;
        break;
      }
      case eInstrument::HAT: {
        filter.lowpass(n.rng.spread(), 7000, 1.0f, n.rate());
        v = filter.highpass() * std::exp(-t * 45) * 0.25f;
        break;
      }
      default: {  // shaker
        filter.lowpass(n.rng.spread(), 6000, 1.0f, n.rate());
        v = filter.highpass() * std::min(1.0f, t / 0.02f) * std::exp(-t * 30) * 0.18f;
        break;
      }
    }
    n.out.add(n.first() + i, v * n.velocity, n.pan);
  }
}

}  // namespace

void renderNote(cStereo& out, eInstrument instrument, double start, double length, float midi, float velocity,
                float pan, uint64_t seed) {
  sNote n{out, start, length, midiToHz(midi), velocity, pan, cRandom(seed)};
  switch (instrument) {
    case eInstrument::PAD:
      pad(n);
      break;
    case eInstrument::PLUCK:
      pluck(n);
      break;
    case eInstrument::FLUTE:
      flute(n);
      break;
    case eInstrument::BELL:
      fm(n, 3.5f, 2.2f, 2.5f, 1.6f, 0.16f);
      break;
    case eInstrument::EPIANO:
      fm(n, 1.0f, 1.4f, 3.0f, 1.3f, 0.2f);
      break;
    case eInstrument::BASS:
      bass(n);
      break;
    case eInstrument::STRINGS:
      strings(n, 0.25f, 500, 0.09f);
      break;
    case eInstrument::BRASS:
      brass(n);
      break;
    // The drums arrive here. An instrument added to the enum without a case of its own would also
    // land here and sound as the shaker.
    default:
      drum(n, instrument);
      break;
  }
}
