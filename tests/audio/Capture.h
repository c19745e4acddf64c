#ifndef MORROWGLEAM_TESTS_AUDIO_CAPTURE_H
#define MORROWGLEAM_TESTS_AUDIO_CAPTURE_H

// What the wave backend of OpenAL wrote: the samples of the capture file and a few measures a
// listener would notice (when a sound starts and stops, how loud it is, its pitch).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct sCapture {
  int channels = 0;
  int rate = 0;
  std::vector<float> samples;  // interleaved, -1..1

  size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  float at(size_t frame, int channel) const { return samples[frame * channels + channel]; }
  double seconds(size_t frame) const { return static_cast<double>(frame) / rate; }
  size_t frameAt(double seconds) const {
    const double f = seconds * rate;
    return f <= 0 ? 0 : (f >= frames() ? frames() : static_cast<size_t>(f));
  }
};

inline uint32_t readU32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

inline uint16_t readU16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Reads a 16-bit PCM capture; an empty result when the file is not one.
inline sCapture readCapture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string b = s.str();
  sCapture capture;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return capture;
  int bits = 0;
  for (size_t at = 12; at + 8 <= b.size();) {
    const std::string tag = b.substr(at, 4);
    size_t size = readU32(b, at + 4);
    const size_t body = at + 8;
    if (size > b.size() - body) size = b.size() - body;
    if (tag == "fmt " && size >= 16) {
      capture.channels = readU16(b, body + 2);
      capture.rate = static_cast<int>(readU32(b, body + 4));
      bits = readU16(b, body + 14);
    } else if (tag == "data" && bits == 16) {
      for (size_t i = 0; i + 1 < size; i += 2)
        capture.samples.push_back(static_cast<int16_t>(readU16(b, body + i)) / 32768.0f);
    }
    at = body + size + (size % 2);
  }
  return capture;
}

// First frame from `from` on whose level passes the threshold; frames() when none does.
inline size_t firstLoud(const sCapture& c, int channel, float threshold, size_t from = 0) {
  for (size_t f = from; f < c.frames(); ++f)
    if (std::fabs(c.at(f, channel)) > threshold) return f;
  return c.frames();
}

inline size_t lastLoud(const sCapture& c, int channel, float threshold) {
  for (size_t f = c.frames(); f > 0; --f)
    if (std::fabs(c.at(f - 1, channel)) > threshold) return f - 1;
  return 0;
}

inline float peak(const sCapture& c, int channel, size_t from, size_t to) {
  float p = 0.0f;
  for (size_t f = from; f < to && f < c.frames(); ++f) p = std::fmax(p, std::fabs(c.at(f, channel)));
  return p;
}

// Pitch from the rising zero crossings in a stretch of the capture.
inline double frequency(const sCapture& c, int channel, size_t from, size_t to) {
  int crossings = 0;
  size_t first = 0, last = 0;
  for (size_t f = from + 1; f < to && f < c.frames(); ++f) {
    if (c.at(f - 1, channel) < 0.0f && c.at(f, channel) >= 0.0f) {
      if (crossings == 0) first = f;
      last = f;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * static_cast<double>(c.rate) / static_cast<double>(last - first);
}

// One stretch of sound between silences.
struct sBurst {
  size_t start = 0;
  size_t end = 0;
};

// Stretches of sound separated by at least `gapSeconds` of silence.
inline std::vector<sBurst> bursts(const sCapture& c, int channel, float threshold, double gapSeconds) {
  std::vector<sBurst> found;
  const size_t gap = static_cast<size_t>(gapSeconds * c.rate);
  for (size_t f = 0; f < c.frames(); ++f) {
    if (std::fabs(c.at(f, channel)) <= threshold) continue;
    if (!found.empty() && f - found.back().end <= gap) {
      found.back().end = f;
    } else {
      found.push_back({f, f});
    }
  }
  return found;
}

// What sox says about a stretch of a sound file: its peak and rough frequency.
struct sSoxStat {
  double maximumAmplitude = -1.0;
  double roughFrequency = -1.0;
};

inline sSoxStat soxStat(const std::string& path, double start, double duration) {
  char command[1024];
  std::snprintf(command, sizeof command, "sox '%s' -n trim %.3f %.3f stat 2>&1", path.c_str(), start, duration);
  sSoxStat stat;
  FILE* pipe = popen(command, "r");
  if (pipe == nullptr) return stat;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    double value = 0.0;
    if (std::sscanf(line, "Maximum amplitude: %lf", &value) == 1) stat.maximumAmplitude = value;
    if (std::sscanf(line, "Rough frequency: %lf", &value) == 1) stat.roughFrequency = value;
  }
  pclose(pipe);
  return stat;
}

#endif
