/*
 * Checks the fixed-size binary form of one settings record, with serialize and parse tested apart
 * before they are tested together. Serialized bytes are compared with literal offsets, and parse
 * is given bytes built by hand, so a mistake made alike in both directions cannot cancel out. The
 * last test looks at the values a player starts with.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/Settings.h"

namespace {

uint32_t u32At(const uint8_t* bytes, size_t at) {
  // Each byte is widened before the shift; a plain byte would become a signed int, and a high one
  // shifted by 24 would run into the sign bit.
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

float floatAt(const uint8_t* bytes, size_t at) {
  // Goes through the integer because floats sit at offsets such as 206, which are not aligned for
  // a direct read.
  const uint32_t bits = u32At(bytes, at);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Every field different from every other, so a field written at a neighbour's offset shows.
cSettings distinctiveRecord() {
  cSettings s;
  for (int i = 0; i < cSettings::BINDING_COUNT; ++i) s.bindings[i] = 1000 + i;
  // Negative values show that the sign survives as well.
  for (int i = 0; i < cSettings::COMMAND_COUNT; ++i) s.repeatDelays[i] = -(2000 + i);
  s.cameraMode[0] = 2;
  s.cameraMode[1] = 3;
  s.walkDefault = 0x11;
  s.relativeToCamera = 0x22;
  s.sensitivity = 0.0035f;
  s.options = 5;
  const uint8_t style[5] = {3, 10, 20, 30, 40};
  std::memcpy(s.crosshairStyle, style, 5);
  s.effectsVolume = 0.25f;
  s.musicVolume = 0.75f;
  return s;
}

TEST(SettingsRecord, FieldsSitAtTheirFileOffsets) {
  uint8_t bytes[cSettings::RECORD_SIZE];
  // A byte that serialize leaves unwritten stays 0xEE instead of passing as a zero.
  std::memset(bytes, 0xEE, sizeof bytes);
  distinctiveRecord().serialize(bytes);

  for (int i = 0; i < cSettings::BINDING_COUNT; ++i) EXPECT_EQ(u32At(bytes, 4 * i), 1000u + i) << "binding " << i;
  for (int i = 0; i < cSettings::COMMAND_COUNT; ++i)
    EXPECT_EQ(static_cast<int32_t>(u32At(bytes, 128 + 4 * i)), -(2000 + i)) << "delay " << i;
  const struct {
    size_t offset;
    uint8_t value;
  } bytesAt[] = {{192, 2}, {193, 3},  {194, 0x11}, {195, 0x22}, {200, 5},
                 {201, 3}, {202, 10}, {203, 20},   {204, 30},   {205, 40}};
  for (const auto& b : bytesAt) EXPECT_EQ(bytes[b.offset], b.value) << "offset " << b.offset;
  EXPECT_FLOAT_EQ(floatAt(bytes, 196), 0.0035f);
  EXPECT_FLOAT_EQ(floatAt(bytes, 206), 0.25f);
  EXPECT_FLOAT_EQ(floatAt(bytes, 210), 0.75f);
}

TEST(SettingsRecord, ReadsHandBuiltBytes) {
  std::vector<uint8_t> bytes(cSettings::RECORD_SIZE, 0);
  bytes[0] = 0x30;  // binding 0: 0x130 = 304, left shift
  bytes[1] = 0x01;
  bytes[31 * 4] = 5;      // binding 31: the wheel step down
  bytes[128 + 4] = 0xFA;  // delay 1: 250
  bytes[192] = 1;
  bytes[194] = 1;
  const float sensitivity = 0.01f;
  // Copies the float in the machine's own byte order, which is low byte first on a little-endian
  // host.
  std::memcpy(&bytes[196], &sensitivity, 4);
  bytes[200] = 2;
  // Above 127, so reading it as a signed byte would give -128.
  bytes[205] = 128;
  const float music = 1.0f;
  std::memcpy(&bytes[210], &music, 4);

  const cSettings s = cSettings::parse(bytes.data());
  EXPECT_EQ(s.bindings[0], 304);
  EXPECT_EQ(s.bindings[31], 5);
  EXPECT_EQ(s.repeatDelays[1], 250);
  EXPECT_EQ(s.cameraMode[0], 1);
  EXPECT_EQ(s.cameraMode[1], 0);
  EXPECT_EQ(s.walkDefault, 1);
  EXPECT_EQ(s.relativeToCamera, 0);
  EXPECT_FLOAT_EQ(s.sensitivity, 0.01f);
  EXPECT_EQ(s.options, 2);
  EXPECT_EQ(s.crosshairStyle[4], 128);
  EXPECT_FLOAT_EQ(s.effectsVolume, 0.0f);
  EXPECT_FLOAT_EQ(s.musicVolume, 1.0f);
}

TEST(SettingsRecord, RoundTripKeepsEveryField) {
  const cSettings original = distinctiveRecord();
  uint8_t bytes[cSettings::RECORD_SIZE];
  original.serialize(bytes);
  EXPECT_TRUE(cSettings::parse(bytes) == original);
  cSettings changed = original;
  // Changes the last element of the array by one, to show that the comparison above really looks
  // at it and does not pass for lack of checking.
  changed.crosshairStyle[4] = 41;
  EXPECT_FALSE(changed == original);
}

// The third-person bindings start at index 0 and the first-person ones 16 higher, so command 4 is
// bound at 4 and at 20.
TEST(SettingsRecord, BuiltInDefaultsBindEveryPlayedCommand) {
  const cSettings s = cSettings::builtInDefaults();
  // Every command the player controller tests; 8, 9 and 15 are spares.
  for (int c : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14}) {
    EXPECT_GT(s.bindings[c], 0) << "third-person command " << c;
    EXPECT_GT(s.bindings[c + 16], 0) << "first-person command " << c;
  }
  EXPECT_EQ(s.bindings[12], 9) << "Tab opens the inventory";
  EXPECT_EQ(s.bindings[7], 1) << "mouse button 1 fires";
  EXPECT_NE(s.bindings[20], s.bindings[4]) << "the view switch needs a key of its own";
  EXPECT_GE(s.sensitivity, 0.0001f);
  EXPECT_LE(s.sensitivity, 0.01f);
  EXPECT_FLOAT_EQ(s.effectsVolume, 0.8f);
  EXPECT_TRUE(s.options & cSettings::OPTION_CROSSHAIR);
}

}  // namespace
