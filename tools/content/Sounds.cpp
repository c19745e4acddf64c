// Sound effects: 16-bit mono PCM WAV at 22050 Hz, synthesised from noise, filters and
// swept oscillators. Mono, so that the audio system can place them in the world.
#include "Sounds.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileWriter.h"
#include "Generator.h"
#include "Random.h"
#include "Synth.h"

namespace {

const int RATE = 22050;
const float TWO_PI = 6.28318531f;

using tVoice = std::function<float(float t, cRandom& rng)>;

// Voices keep filter and phase state, so samples must be asked for once each and in order. The
// generator is built here from the seed, which makes the same seed and voice give the same samples
// again.
std::vector<float> render(float seconds, uint64_t seed, const tVoice& voice) {
  cRandom rng(seed);
  std::vector<float> out(static_cast<size_t>(seconds * RATE));
  for (size_t i = 0; i < out.size(); ++i) out[i] = voice(static_cast<float>(i) / RATE, rng);
  // Short fades at both ends keep the edges free of clicks.
  for (size_t i = 0; i < 64 && i < out.size(); ++i) {
    // The first and last samples become exactly 0 and the gain climbs by 1/64 a sample, about 3 ms
    // in all at 22050 Hz.
    out[i] *= i / 64.0f;
    out[out.size() - 1 - i] *= i / 64.0f;
  }
  return out;
}

// Filtered noise whose cut-off follows a curve over time.
tVoice sweptNoise(std::function<float(float)> cutoff, std::function<float(float)> amp, float resonance) {
  // The filter sits behind a shared pointer because the closure is const and std::function may
  // copy it: copies go on sharing one filter state. A voice that has been rendered therefore
  // cannot start afresh; build a new one.
  auto filter = std::make_shared<cFilter>();
  return [=](float t, cRandom& rng) { return filter->lowpass(rng.spread(), cutoff(t), resonance, RATE) * amp(t); };
}

// The voices draw from the same generator in list order, so adding or moving a noise voice changes
// the noise the others get.
tVoice mixOf(std::vector<tVoice> voices) {
  return [=](float t, cRandom& rng) {
    float s = 0;
    for (const tVoice& v : voices) s += v(t, rng);
    return s;
  };
}

// The phase adds up in cycles, freq / RATE per sample, so a sweep stays smooth and has the pitch
// asked for. With 90 - 40t, the pitch at 0.4 s is 74 Hz; putting that formula straight into
// sin(TWO_PI * f * t) would sound 58 Hz there.
tVoice tone(std::function<float(float)> freq, std::function<float(float)> amp) {
  auto phase = std::make_shared<float>(0.0f);
  return [=](float t, cRandom&) {
    *phase += freq(t) / RATE;
    return std::sin(TWO_PI * *phase) * amp(t);
  };
}

// The rate is per second: at 14 the level is down to 37% after 1/14 s, about 71 ms. A negative t
// gives more than 1, which is why delayed sounds below need a gate or fabs.
float expDecay(float t, float rate) { return std::exp(-t * rate); }

// make builds a new voice on each call, so a rendering never inherits filter or phase state from
// an earlier one.
struct sEffect {
  const char* name;
  float seconds;
  std::function<tVoice()> make;
};

// A row's position sets its noise seed, so inserting a row changes the noise of the rows after it
// and of the ambient loops. The final peak is set later by finishMono; levels here settle the
// balance between the voices and how hard the soft clip bites.
const sEffect EFFECTS[] = {
    {"hopp", 0.35f,
     [] {
       return mixOf({sweptNoise([](float t) { return 600 + 3000 * t; },
                                [](float t) { return std::sin(3.14159f * std::min(1.0f, t / 0.3f)) * 0.6f; }, 1.2f),
                     tone([](float t) { return 150 + 120 * t; }, [](float t) { return expDecay(t, 14) * 0.5f; })});
     }},
    {"landa", 0.4f,
     [] {
       return mixOf({tone([](float t) { return 90 - 40 * t; }, [](float t) { return expDecay(t, 12) * 0.9f; }),
                     sweptNoise([](float) { return 1800.0f; }, [](float t) { return expDecay(t, 18) * 0.8f; }, 0.8f)});
     }},
    {"pistol", 0.6f,
     [] {
       // cFilter caps the cut-off at a sixth of the rate, 3675 Hz here. This sweep starts at 6300
       // Hz, so the filter only begins to close after about 0.07 s.
       return mixOf(
           {sweptNoise([](float t) { return 6000 * expDecay(t, 8) + 300; },
                       [](float t) { return expDecay(t, 14) * 1.2f; }, 0.7f),
            tone([](float t) { return 60 + 140 * expDecay(t, 30); }, [](float t) { return expDecay(t, 9) * 0.9f; })});
     }},
    {"rifle", 1.2f,
     [] {
       return mixOf(
           {sweptNoise([](float t) { return 8000 * expDecay(t, 6) + 200; },
                       [](float t) {
                         // The second term is an echo, gated by the comparison acting as 0 or 1.
                         // It enters at 0.3 s with about 0.2, peaks at 0.25 at 0.32 s and dies
                         // away; fabs turns the stretch before the peak into a short rise.
                         return (expDecay(t, 10) + 0.25f * expDecay(std::fabs(t - 0.32f), 12) * (t > 0.3f)) * 1.2f;
                       },
                       0.7f),
            tone([](float t) { return 50 + 120 * expDecay(t, 25); }, [](float t) { return expDecay(t, 5) * 1.0f; })});
     }},
    {"crossbow", 0.7f,
     [] {
       // The second tone stays at exactly twice the first, an octave above, while both sag. The 30
       // Hz term makes the lower one's level tremble between 0.7 and 1.3 times its decay.
       return mixOf({tone([](float t) { return 220 - 30 * t; },
                          [](float t) { return expDecay(t, 7) * 0.5f * (1 + 0.3f * std::sin(TWO_PI * 30 * t)); }),
                     tone([](float t) { return 440 - 60 * t; }, [](float t) { return expDecay(t, 10) * 0.25f; }),
                     sweptNoise([](float) { return 2500.0f; }, [](float t) { return expDecay(t, 40) * 0.8f; }, 1.0f)});
     }},
    {"throw", 0.45f,
     [] {
       // Half a sine spans the clip, so cut-off and level both rise and fall once. The 0.45 must
       // match the row's length: a longer clip would run into the sine's negative half.
       return sweptNoise([](float t) { return 400 + 2600 * std::sin(3.14159f * t / 0.45f); },
                         [](float t) { return std::sin(3.14159f * t / 0.45f) * 0.8f; }, 2.5f);
     }},
    {"swing", 0.35f,
     [] {
       return sweptNoise([](float t) { return 700 + 4000 * std::sin(3.14159f * t / 0.35f); },
                         [](float t) { return std::pow(std::sin(3.14159f * t / 0.35f), 2.0f) * 0.9f; }, 3.0f);
     }},
    {"explosion", 2.5f,
     [] {
       return mixOf(
           {sweptNoise([](float t) { return 3000 * expDecay(t, 3) + 120; },
                       [](float t) { return expDecay(t, 1.8f) * 1.5f * std::min(1.0f, t / 0.01f); }, 0.9f),
            tone([](float t) { return 40 + 60 * expDecay(t, 6); }, [](float t) { return expDecay(t, 2.5f) * 1.0f; })});
     }},
    {"bolthit", 0.4f,
     [] {
       return mixOf({tone([](float t) { return 180 - 60 * t; }, [](float t) { return expDecay(t, 18) * 0.8f; }),
                     sweptNoise([](float) { return 1200.0f; }, [](float t) { return expDecay(t, 30) * 0.9f; }, 2.0f)});
     }},
    {"rockhit", 0.35f,
     [] {
       return mixOf({tone([](float) { return 900.0f; }, [](float t) { return expDecay(t, 35) * 0.4f; }),
                     tone([](float) { return 1370.0f; }, [](float t) { return expDecay(t, 45) * 0.3f; }),
                     sweptNoise([](float) { return 3500.0f; }, [](float t) { return expDecay(t, 40) * 0.8f; }, 1.5f)});
     }},
    {"pickup", 0.5f,
     [] {
       // At 0 Hz the second tone's phase stands still, so at 0.09 s it starts from the sine's zero
       // without a click. The notes are about 784 and 1047 Hz.
       return mixOf({tone([](float) { return midiToHz(79); }, [](float t) { return expDecay(t, 8) * 0.5f; }),
                     tone([](float t) { return t > 0.09f ? midiToHz(84) : 0.0f; },
                          [](float t) { return t > 0.09f ? expDecay(t - 0.09f, 6) * 0.5f : 0.0f; })});
     }},
    {"coin", 0.6f,
     [] {
       return mixOf({tone([](float) { return 2637.0f; }, [](float t) { return expDecay(t, 9) * 0.4f; }),
                     tone([](float) { return 3951.0f; }, [](float t) { return expDecay(t, 12) * 0.25f; }),
                     tone([](float t) { return t > 0.07f ? 3136.0f : 0.0f; },
                          [](float t) { return t > 0.07f ? expDecay(t - 0.07f, 8) * 0.35f : 0.0f; })});
     }},
    {"heal", 1.0f,
     [] {
       // The pitch climbs four semitones every 0.12 s: notes 72, 76, 80 and so on up to 104 in the
       // last step. The second tone keeps seven semitones above it.
       return mixOf({tone([](float t) { return midiToHz(72 + std::floor(t / 0.12f) * 4); },
                          [](float t) { return expDecay(t, 2.5f) * 0.45f; }),
                     tone([](float t) { return midiToHz(79 + std::floor(t / 0.12f) * 4); },
                          [](float t) { return expDecay(t, 3) * 0.2f; })});
     }},
    {"unlock", 0.5f,
     [] {
       return mixOf({sweptNoise([](float) { return 4000.0f; },
                                [](float t) {
                                  // Two clicks, at 0 and 0.18 s. The gate makes the second start
                                  // at full strength; without it fabs would let it swell up
                                  // beforehand.
                                  return (expDecay(t, 60) + expDecay(std::fabs(t - 0.18f), 80) * (t > 0.18f)) * 0.9f;
                                },
                                3.0f),
                     tone([](float) { return 1200.0f; },
                          [](float t) { return t > 0.18f ? expDecay(t - 0.18f, 30) * 0.3f : 0.0f; })});
     }},
    {"door", 1.4f,
     [] {
       return mixOf(
           {tone([](float t) { return 300 + 120 * std::sin(TWO_PI * 1.3f * t) + 40 * std::sin(TWO_PI * 11 * t); },
                 [](float t) {
                   // The creak lasts one second, then the thump below takes over. The 37 Hz factor
                   // swings between 0 and 2, cutting the creak into a rattle; the gate keeps the
                   // sine's negative half from bringing it back.
                   return (t < 1.0f ? std::sin(3.14159f * t) : 0.0f) * 0.18f * (1 + std::sin(TWO_PI * 37 * t));
                 }),
            tone([](float t) { return 70 - 20 * (t - 1.0f); },
                 [](float t) { return t > 1.0f ? expDecay(t - 1.0f, 12) * 0.9f : 0.0f; })});
     }},
};

// ---- ambient loops: the level scripts play them again each time one has run out, at the
// place they belong to, so each must join its own start without a seam.

// Renders a little more than the loop and folds the extra tail over the start.
std::vector<float> renderLoop(float seconds, uint64_t seed, const tVoice& voice) {
  // The overlap is a quarter of a second, 5512 samples. render's end fades are left out here,
  // since they would put a gap of silence at the join.
  const size_t length = static_cast<size_t>(seconds * RATE), overlap = RATE / 4;
  cRandom rng(seed);
  std::vector<float> out(length + overlap);
  for (size_t i = 0; i < out.size(); ++i) out[i] = voice(static_cast<float>(i) / RATE, rng);
  for (size_t i = 0; i < overlap; ++i) {
    const float k = static_cast<float>(i) / overlap;
    // At i = 0 the result is out[length], the sample that followed the loop's last one, so the end
    // runs straight into the start. The weight then moves over to the start's own samples.
    out[i] = out[i] * k + out[length + i] * (1 - k);
  }
  out.resize(length);
  return out;
}

// Water lapping at a shore: low rushing noise in slow swells, with small bright splashes.
tVoice lapping(float seconds) {
  auto body = std::make_shared<cFilter>(), splash = std::make_shared<cFilter>();
  auto drops = std::make_shared<float>(0.0f);
  return [=](float t, cRandom& rng) {
    // Whole cycles per loop, 3 and 2, make the swell at t + seconds equal the swell at t, so the
    // folded tail matches the start. It stays between 0.1 and 1.
    const float swell = 0.55f + 0.45f * std::sin(TWO_PI * t * 3 / seconds) * std::sin(TWO_PI * t * 2 / seconds + 1);
    const float cutoff = 500 + 500 * swell;
    const float wash = body->lowpass(rng.spread(), cutoff, 0.6f, RATE) * (0.3f + 0.7f * swell);
    // If uniform() is spread evenly over 0 to 1, this starts about 13 splashes a second. Setting
    // the level to 1 instead of adding keeps close splashes from piling up; each fades to 37% in
    // some 57 ms.
    if (rng.uniform() < 0.0006f) *drops = 1.0f;
    *drops *= 0.9992f;
    const float plink = splash->lowpass(rng.spread(), 2500, 2.5f, RATE) * *drops * 0.5f;
    return wash + plink;
  };
}

// Wind over open ground: a band of noise whose pitch and strength rise and fall in gusts.
tVoice gusts(float seconds) {
  auto filter = std::make_shared<cFilter>();
  return [=](float t, cRandom& rng) {
    const float gust = 0.5f + 0.3f * std::sin(TWO_PI * t * 2 / seconds) + 0.2f * std::sin(TWO_PI * t * 5 / seconds + 2);
    // The call is made for its effect on the filter: bandpass() reads the state this step leaves,
    // so it has to come after.
    filter->lowpass(rng.spread(), 250 + 700 * gust, 4.0f, RATE);
    return filter->bandpass() * (0.25f + 0.75f * gust);
  };
}

// A wood fire: a soft roar under sharp crackles and the odd pop.
tVoice crackle() {
  auto roar = std::make_shared<cFilter>(), snap = std::make_shared<cFilter>();
  auto spark = std::make_shared<float>(0.0f);
  return [=](float, cRandom& rng) {
    const float low = roar->lowpass(rng.spread(), 300, 0.5f, RATE) * 0.35f;
    // A spark fades to 37% in about 66 samples, 3 ms, which makes it a snap where the water's
    // splash is a plink.
    if (rng.uniform() < 0.0012f) *spark = 0.4f + 0.6f * rng.uniform();
    *spark *= 0.985f;
    snap->lowpass(rng.spread(), 3500, 1.5f, RATE);
    return low + snap->highpass() * *spark * 1.6f;
  };
}

struct sAmbient {
  const char* name;
  float seconds;
  float peak;  // quieter than the effects: they go on all the time
  std::function<tVoice()> make;
};

// The length passed to lapping and gusts must equal the row's seconds, or their swells no longer
// close on themselves at the join.
const sAmbient AMBIENT[] = {
    {"water", 6.0f, 0.45f, [] { return lapping(6.0f); }},
    {"wind", 8.0f, 0.4f, [] { return gusts(8.0f); }},
    {"fire", 4.0f, 0.5f, [] { return crackle(); }},
};

}  // namespace

std::vector<std::string> effectFiles() {
  std::vector<std::string> files;
  for (const sEffect& e : EFFECTS) files.push_back(std::string("sounds/") + e.name + ".wav");
  for (const sAmbient& a : AMBIENT) files.push_back(std::string("sounds/") + a.name + ".wav");
  return files;
}

bool makeSounds(const sContext& ctx) {
  bool ok = true;
  uint64_t seed = 500;
  for (const sEffect& e : EFFECTS) {
    std::vector<float> samples = render(e.seconds, seed++, e.make());
    finishMono(samples, 0.85f);
    // The write stands left of &&, so one failed file does not stop the others from being written,
    // yet the result stays false.
    ok = writeWav(ctx.out(std::string("sounds/") + e.name + ".wav"), samples, 1, RATE) && ok;
  }
  for (const sAmbient& a : AMBIENT) {
    std::vector<float> samples = renderLoop(a.seconds, seed++, a.make());
    finishMono(samples, a.peak);
    ok = writeWav(ctx.out(std::string("sounds/") + a.name + ".wav"), samples, 1, RATE) && ok;
  }
  return ok;
}
