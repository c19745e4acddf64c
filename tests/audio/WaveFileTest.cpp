// The WAV reader on hand-made bytes: sample conversion to 16 bits checked against hand-written
// blocks, and headers that lie about their sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "audio/WaveFile.h"

namespace {

typedef std::vector<uint8_t> tBytes;

// Low byte first, because RIFF fields are little-endian whatever the host's byte order.
void put16(tBytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(tBytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

tBytes floatBytes(std::initializer_list<float> values) {
  tBytes out;
  for (float f : values) {
    uint32_t raw;
    // memcpy takes the float's bit pattern without breaking aliasing rules; put32 then fixes the
    // byte order.
    std::memcpy(&raw, &f, 4);
    put32(out, raw);
  }
  return out;
}

// A WAV with the given format fields and data; extensible puts the tag into a sub-format.
tBytes wave(uint16_t tag, int channels, int bits, const tBytes& data, bool extensible = false,
            int64_t declaredData = -1) {
  // The format body is built first because its length is written ahead of it: 16 bytes for a plain
  // header, 40 for an extensible one.
  tBytes fmt;
  put16(fmt, extensible ? 0xFFFE : tag);
  put16(fmt, channels);
  put32(fmt, 8000);
  put32(fmt, 8000 * channels * bits / 8);
  put16(fmt, channels * bits / 8);
  put16(fmt, bits);
  if (extensible) {
    put16(fmt, 22);
    put16(fmt, bits);
    put32(fmt, channels == 2 ? 3 : 4);
    // In an extensible header the real tag is the first two bytes of the 16-byte sub-format, so
    // the 14 bytes below must follow it directly.
    put16(fmt, tag);
    const uint8_t guid[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), guid, guid + 14);
  }
  tBytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  put32(out, static_cast<uint32_t>(fmt.size()));
  out.insert(out.end(), fmt.begin(), fmt.end());
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  // A negative declaredData means the true size. The parameter is 64 bits wide so that 0xFFFFFFFF
  // can be declared and still differ from -1.
  put32(out, declaredData < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(declaredData));
  out.insert(out.end(), data.begin(), data.end());
  // The RIFF size counts the bytes really present, so a false declaredData leaves the data chunk's
  // length as the only lie.
  const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
  return out;
}

struct sConversion {
  const char* label;
  tBytes file;
  int channels;
  int bits;
  tBytes samples;  // little-endian, as handed to OpenAL
};

// Integer samples lose their low bytes: 99 34 12 becomes 34 12. Floats are scaled by 32767 and
// rounded, so 0.5 gives 16384 (00 40), -1.0 gives -32767 (01 80), and 2.0 is held at 32767 (FF
// 7F).
TEST(WaveFile, WideAndFloatSamplesBecomeSixteenBits) {
  const std::vector<sConversion> cases = {
      {"16-bit as it is", wave(1, 1, 16, {0x34, 0x12, 0xFF, 0xFF}), 1, 16, {0x34, 0x12, 0xFF, 0xFF}},
      {"8-bit as it is", wave(1, 2, 8, {0x80, 0x7F}), 2, 8, {0x80, 0x7F}},
      {"24-bit keeps its top 16", wave(1, 1, 24, {0x99, 0x34, 0x12, 0x00, 0x00, 0x80}), 1, 16, {0x34, 0x12, 0x00, 0x80}},
      {"24-bit stereo", wave(1, 2, 24, {1, 2, 3, 4, 5, 6}), 2, 16, {2, 3, 5, 6}},
      {"32-bit keeps its top 16", wave(1, 1, 32, {0x11, 0x22, 0x34, 0x12, 0, 0, 0xFF, 0x7F}), 1, 16,
       {0x34, 0x12, 0xFF, 0x7F}},
      {"float scaled and clamped", wave(3, 1, 32, floatBytes({0.5f, -1.0f, 2.0f, 0.0f})), 1, 16,
       {0x00, 0x40, 0x01, 0x80, 0xFF, 0x7F, 0x00, 0x00}},
      {"extensible float", wave(3, 2, 32, floatBytes({1.0f, -0.25f}), true), 2, 16, {0xFF, 0x7F, 0x00, 0xE0}},
      {"extensible 24-bit", wave(1, 1, 24, {0, 0xCD, 0xAB}, true), 1, 16, {0xCD, 0xAB}},
  };
  for (const sConversion& c : cases) {
    SCOPED_TRACE(c.label);
    sWaveData data;
    std::string reason;
    ASSERT_TRUE(readWaveFile(c.file, data, reason)) << reason;
    EXPECT_EQ(data.channels, c.channels);
    EXPECT_EQ(data.bits, c.bits);
    EXPECT_EQ(data.frequency, 8000);
    EXPECT_EQ(data.samples, c.samples);
  }
}

TEST(WaveFile, SizesThatTheFileCannotBackAreRefusedNamingThem) {
  // 60 bytes whose data chunk declares 4 GB.
  tBytes huge = wave(1, 1, 16, tBytes(16, 0), false, 0xFFFFFFFFu);
  ASSERT_EQ(huge.size(), 60u);
  tBytes lyingFmt = wave(1, 1, 16, {0, 0});
  // Byte 16 is the low byte of the length, so 16 becomes 240. The file has 46 bytes and the
  // chunk's body starts at byte 20, which leaves 26.
  lyingFmt[16] = 0xF0;  // the format chunk's length
  tBytes badBlock = wave(1, 2, 16, {0, 0, 0, 0});
  // Byte 32 is the low byte of the block size; two 16-bit channels need 4.
  badBlock[32] = 3;
  tBytes noData = wave(1, 1, 16, {});
  // Drops the 8-byte header of the empty data chunk, leaving a file that ends after its format
  // chunk.
  noData.resize(noData.size() - 8);
  struct sCase {
    const char* label;
    tBytes file;
    const char* reason;
  };
  const std::vector<sCase> cases = {
      {"4 GB data chunk", huge, "its \"data\" chunk declares 4294967295 bytes but only 16 follow"},
      {"format chunk past the end", lyingFmt, "its \"fmt \" chunk declares 240 bytes but only 26 follow"},
      {"block size", badBlock, "its block size 3 does not fit 4-byte frames"},
      {"no data", noData, "it has no data chunk"},
      {"empty data", wave(1, 1, 16, {}), "its data chunk holds no sound"},
      {"short", {'R', 'I', 'F', 'F'}, "not a RIFF WAVE file"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.label);
    sWaveData data;
    std::string reason;
    EXPECT_FALSE(readWaveFile(c.file, data, reason));
    EXPECT_EQ(reason, c.reason);
    // A refusal must leave no samples behind in the caller's structure.
    EXPECT_TRUE(data.samples.empty());
  }
}

}  // namespace
