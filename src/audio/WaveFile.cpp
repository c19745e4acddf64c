/*
 * Turns the bytes of a RIFF WAVE file into sample data for OpenAL, or gives a reason for refusing
 * them. The reader first walks the chunk list to find the format and the data, then checks the
 * format fields, and fills the result last, so a refusal leaves the caller's structure untouched.
 * Samples of 8 and 16 bits are copied as they stand, while wider ones and floats pass through a
 * conversion to 16 bits.
 */
#include "audio/WaveFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_FLOAT = 3;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

// The result is 32 bits wide and unsigned so that le32 can shift the upper half left by 16 without
// overflowing a signed int.
uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t le32(const uint8_t* p) { return le16(p) | le16(p + 2) << 16; }

// The format must use %lu for its numbers, since both arguments arrive as unsigned long.
std::string text(const char* format, unsigned long a, unsigned long b = 0) {
  char buffer[200];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

const char* formatName(uint32_t tag) {
  switch (tag) {
    case 2: return "Microsoft ADPCM";
    case 6: return "A-law";
    case 7: return "mu-law";
    case 0x11: return "IMA ADPCM";
    case 0x55: return "MP3";
    default: return "compressed";
  }
}

int16_t clampTo16(double v) {
  // The test is negated because comparisons with NaN are false; both bounds must be handled before
  // the cast, which could not hold a larger value.
  if (!(v > -32768.0)) return -32768;  // NaN as well
  if (v > 32767.0) return 32767;
  return static_cast<int16_t>(std::lround(v));
}

// Samples wider than 16 bits keep their top 16; floats are scaled from [-1, 1].
void toSixteen(const uint8_t* in, size_t count, int bits, bool isFloat, std::vector<uint8_t>& out) {
  out.resize(count * 2);
  for (size_t i = 0; i < count; ++i) {
    int16_t s;
    if (isFloat) {
      float f;
      std::memcpy(&f, in + 4 * i, 4);
      s = clampTo16(static_cast<double>(f) * 32767.0);
    } else if (bits == 24) {
      // Skips the lowest of three little-endian bytes: 56 34 12 (hex) becomes 0x1234.
      s = static_cast<int16_t>(le16(in + 3 * i + 1));
    } else {
      s = static_cast<int16_t>(le16(in + 4 * i + 2));
    }
    out[2 * i] = static_cast<uint8_t>(s & 0xFF);
    out[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xFF);
  }
}

}  // namespace

bool readWaveFile(const std::vector<uint8_t>& bytes, sWaveData& out, std::string& reason) {
  const uint8_t* f = bytes.data();
  const size_t size = bytes.size();
  if (size < 12 || std::memcmp(f, "RIFF", 4) != 0 || std::memcmp(f + 8, "WAVE", 4) != 0) {
    reason = "not a RIFF WAVE file";
    return false;
  }
  const uint8_t* fmt = nullptr;
  uint32_t fmtSize = 0;
  const uint8_t* data = nullptr;
  uint32_t dataSize = 0;
  for (size_t at = 12; at + 8 <= size;) {
    const uint32_t length = le32(f + at + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within size, so this subtraction cannot wrap, while adding
    // length to body could on a 32-bit size_t.
    if (length > size - body) {
      reason = std::string("its \"") + std::string(reinterpret_cast<const char*>(f + at), 4) + "\" chunk declares " +
               std::to_string(length) + " bytes but only " + std::to_string(size - body) + " follow";
      return false;
    }
    // The first chunk of each name wins; later duplicates are passed over.
    if (std::memcmp(f + at, "fmt ", 4) == 0 && !fmt) {
      fmt = f + body;
      fmtSize = length;
    } else if (std::memcmp(f + at, "data", 4) == 0 && !data) {
      data = f + body;
      dataSize = length;
    }
    // Chunks start at even offsets, so an odd length is followed by a pad byte: a 5-byte chunk at
    // 12 leads to 12 + 8 + 5 + 1 = 26.
    at = body + length + (length & 1);
  }
  // The fields read below reach up to byte 15 of the chunk.
  if (!fmt || fmtSize < 16) {
    reason = "it has no format chunk";
    return false;
  }
  if (!data) {
    reason = "it has no data chunk";
    return false;
  }
  uint32_t tag = le16(fmt);
  const uint32_t channels = le16(fmt + 2);
  const uint32_t frequency = le32(fmt + 4);
  const uint32_t blockAlign = le16(fmt + 12);
  const uint32_t bits = le16(fmt + 14);
  // The extensible header names the real format in the first two bytes of its sub-format.
  if (tag == FORMAT_EXTENSIBLE && fmtSize >= 40) tag = le16(fmt + 24);
  if (tag != FORMAT_PCM && tag != FORMAT_FLOAT) {
    reason = std::string(formatName(tag)) + " (format " + std::to_string(tag) +
             ") is not read: PCM of 8, 16, 24 or 32 bits and 32-bit float are";
    return false;
  }
  const bool isFloat = tag == FORMAT_FLOAT;
  if ((isFloat && bits != 32) || (!isFloat && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
    reason = text(isFloat ? "%lu-bit float samples are not read: 32-bit float is"
                          : "%lu-bit samples are not read: 8, 16, 24 and 32 bits are",
                  bits);
    return false;
  }
  if (channels < 1 || channels > 2) {
    reason = text("%lu channels are not played: mono and stereo are", channels);
    return false;
  }
  if (frequency < 1 || frequency > 384000) {
    reason = text("a sample rate of %lu Hz is not played", frequency);
    return false;
  }
  // The checks above leave 1 or 2 channels and 1 to 4 bytes per sample, so the divisor below is
  // never zero.
  const uint32_t frameBytes = channels * (bits / 8);
  if (blockAlign != 0 && blockAlign != frameBytes) {
    reason = text("its block size %lu does not fit %lu-byte frames", blockAlign, frameBytes);
    return false;
  }
  // The division drops an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes a frame,
  // give 2 frames.
  const size_t frames = dataSize / frameBytes;
  if (frames == 0) {
    reason = "its data chunk holds no sound";
    return false;
  }
  out.channels = static_cast<int>(channels);
  out.frequency = static_cast<int>(frequency);
  const size_t samples = frames * channels;
  if (bits <= 16) {
    out.bits = static_cast<int>(bits);
    out.samples.assign(data, data + frames * frameBytes);
  } else {
    out.bits = 16;
    toSixteen(data, samples, static_cast<int>(bits), isFloat, out.samples);
  }
  return true;
}
