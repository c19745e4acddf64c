/*
 * Supplies the built-in settings, converts a settings record to and from its 214 stored bytes, and
 * compares two records. serialize and parse go through one table of offsets, so a change to the
 * layout has to be made in the table and in both of them. Numbers pass through small helpers that
 * fix the byte order, which keeps the stored form independent of the machine and of how the
 * compiler lays out the struct.
 */
#include "ui/Settings.h"

#include <cstring>

namespace {

// SDL 1.2 key codes of the default layout; 1 to 5 are the mouse buttons and wheel steps that
// the console marks in the key-state array.
constexpr int32_t KEY_TAB = 9;
constexpr int32_t KEY_SPACE = 32;
constexpr int32_t KEY_LSHIFT = 304;
constexpr int32_t MOUSE_LEFT = 1;
constexpr int32_t WHEEL_UP = 4;
constexpr int32_t WHEEL_DOWN = 5;

// Third-person bindings by command: forward, backward, left, right, run, use, jump, fire, two
// spares, zoom in, zoom out, inventory, next item, previous item, spare.
constexpr int32_t DEFAULT_KEYS[cSettings::COMMAND_COUNT] = {
    'w', 's', 'a', 'd', KEY_LSHIFT, 'e', KEY_SPACE, MOUSE_LEFT, 0, 0, WHEEL_UP, WHEEL_DOWN, KEY_TAB, 'r', 'q', 0};
// The run modifier is tested through its third-person slot in both views, which leaves its
// first-person slot free for the view switch.
constexpr int VIEW_SWITCH_SLOT = 20;
constexpr int32_t VIEW_SWITCH_KEY = 'v';

// Movement, running, firing and zooming report every frame; use, jump and the inventory keys
// once per press at a normal pace.
constexpr int32_t DEFAULT_DELAYS[cSettings::COMMAND_COUNT] = {0, 0, 0, 0, 0, 300, 200, 0, 0, 0, 0, 0, 250, 250, 250, 0};

// Lowest byte first on every machine: a delay of 300 is stored as 44, 1, 0, 0.
void putU32(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
  out[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t getU32(const uint8_t* in) {
  // Each byte is widened before its shift; left as a promoted int, a top byte of 128 or more would
  // be shifted into the sign bit.
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
         static_cast<uint32_t>(in[3]) << 24;
}

// Stores the float's bit pattern, so a value comes back exactly as it was. memcpy is used because
// reading a float through an integer pointer is undefined.
void putFloat(uint8_t* out, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  putU32(out, bits);
}

float getFloat(const uint8_t* in) {
  const uint32_t bits = getU32(in);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Each offset is the previous one plus that field's size: 32 bindings of 4 bytes end at 128, and
// 16 delays of 4 end at 192. The volumes start at 206 and 210, which are not multiples of 4, so
// they have to be read and written by bytes. The assertion below checks only the end of the
// record, not gaps or overlaps before it.
constexpr size_t OFFSET_BINDINGS = 0;
constexpr size_t OFFSET_DELAYS = 128;
constexpr size_t OFFSET_CAMERA_MODE = 192;
constexpr size_t OFFSET_WALK_DEFAULT = 194;
constexpr size_t OFFSET_RELATIVE = 195;
constexpr size_t OFFSET_SENSITIVITY = 196;
constexpr size_t OFFSET_OPTIONS = 200;
constexpr size_t OFFSET_CROSSHAIR = 201;
constexpr size_t OFFSET_EFFECTS = 206;
constexpr size_t OFFSET_MUSIC = 210;
static_assert(OFFSET_MUSIC + 4 == cSettings::RECORD_SIZE, "the record ends with the music volume");

}  // namespace

cSettings cSettings::builtInDefaults() {
  cSettings s;
  for (int c = 0; c < COMMAND_COUNT; ++c) {
    s.bindings[c] = DEFAULT_KEYS[c];
    // First person starts with the same keys, 16 slots further on.
    s.bindings[c + COMMAND_COUNT] = DEFAULT_KEYS[c];
    s.repeatDelays[c] = DEFAULT_DELAYS[c];
  }
  // Slot 20 is 16 + 4, the first-person slot of run. This has to follow the loop, which has just
  // put left shift there.
  s.bindings[VIEW_SWITCH_SLOT] = VIEW_SWITCH_KEY;
  s.cameraMode[VIEW_THIRD_PERSON] = CAMERA_MOUSE;
  s.cameraMode[VIEW_FIRST_PERSON] = CAMERA_MOUSE;
  s.walkDefault = 1;
  s.relativeToCamera = 1;
  s.sensitivity = 0.004f;
  s.options = OPTION_CROSSHAIR | OPTION_STAT_FADE | OPTION_SHADOWS;
  const uint8_t crosshair[5] = {0, 255, 255, 255, 200};
  std::memcpy(s.crosshairStyle, crosshair, sizeof crosshair);
  s.effectsVolume = 0.8f;
  s.musicVolume = 0.8f;
  return s;
}

// Fills all 214 bytes, so the caller's buffer needs no clearing first. The casts to unsigned keep
// the bits of a negative number, and parse turns them back.
void cSettings::serialize(uint8_t out[RECORD_SIZE]) const {
  for (int i = 0; i < BINDING_COUNT; ++i) putU32(out + OFFSET_BINDINGS + 4 * i, static_cast<uint32_t>(bindings[i]));
  for (int i = 0; i < COMMAND_COUNT; ++i) putU32(out + OFFSET_DELAYS + 4 * i, static_cast<uint32_t>(repeatDelays[i]));
  out[OFFSET_CAMERA_MODE] = cameraMode[0];
  out[OFFSET_CAMERA_MODE + 1] = cameraMode[1];
  out[OFFSET_WALK_DEFAULT] = walkDefault;
  out[OFFSET_RELATIVE] = relativeToCamera;
  putFloat(out + OFFSET_SENSITIVITY, sensitivity);
  out[OFFSET_OPTIONS] = options;
  std::memcpy(out + OFFSET_CROSSHAIR, crosshairStyle, sizeof crosshairStyle);
  putFloat(out + OFFSET_EFFECTS, effectsVolume);
  putFloat(out + OFFSET_MUSIC, musicVolume);
}

cSettings cSettings::parse(const uint8_t in[RECORD_SIZE]) {
  cSettings s;
  for (int i = 0; i < BINDING_COUNT; ++i) s.bindings[i] = static_cast<int32_t>(getU32(in + OFFSET_BINDINGS + 4 * i));
  for (int i = 0; i < COMMAND_COUNT; ++i) s.repeatDelays[i] = static_cast<int32_t>(getU32(in + OFFSET_DELAYS + 4 * i));
  s.cameraMode[0] = in[OFFSET_CAMERA_MODE];
  s.cameraMode[1] = in[OFFSET_CAMERA_MODE + 1];
  s.walkDefault = in[OFFSET_WALK_DEFAULT];
  s.relativeToCamera = in[OFFSET_RELATIVE];
  s.sensitivity = getFloat(in + OFFSET_SENSITIVITY);
  s.options = in[OFFSET_OPTIONS];
  std::memcpy(s.crosshairStyle, in + OFFSET_CROSSHAIR, sizeof s.crosshairStyle);
  s.effectsVolume = getFloat(in + OFFSET_EFFECTS);
  s.musicVolume = getFloat(in + OFFSET_MUSIC);
  return s;
}

// Compares field by field because the struct may hold padding, for instance before effectsVolume,
// whose bytes can differ between equal records. The arrays have none, so memcmp suits them. Floats
// are compared by value, so a NaN makes a record unequal even to its own copy.
bool cSettings::operator==(const cSettings& o) const {
  return std::memcmp(bindings, o.bindings, sizeof bindings) == 0 &&
         std::memcmp(repeatDelays, o.repeatDelays, sizeof repeatDelays) == 0 && cameraMode[0] == o.cameraMode[0] &&
         cameraMode[1] == o.cameraMode[1] && walkDefault == o.walkDefault && relativeToCamera == o.relativeToCamera &&
         sensitivity == o.sensitivity && options == o.options &&
         std::memcmp(crosshairStyle, o.crosshairStyle, sizeof crosshairStyle) == 0 &&
         effectsVolume == o.effectsVolume && musicVolume == o.musicVolume;
}
