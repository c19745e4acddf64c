#ifndef MORROWGLEAM_UI_SETTINGS_H
#define MORROWGLEAM_UI_SETTINGS_H

#include <cstddef>
#include <cstdint>

// The player's control and display choices: one fixed-size record, stored by name in
// settings.cfl. The file layout is the field order below, little-endian, without padding.
struct cSettings {
  static constexpr size_t RECORD_SIZE = 214;
  static constexpr int COMMAND_COUNT = 16;
  static constexpr int BINDING_COUNT = 32;

  // Bits of options.
  static constexpr uint8_t OPTION_CROSSHAIR = 1;
  static constexpr uint8_t OPTION_STAT_FADE = 2;
  static constexpr uint8_t OPTION_SHADOWS = 4;

  // Values of cameraMode.
  static constexpr uint8_t CAMERA_MOUSE = 0;
  static constexpr uint8_t CAMERA_INVERT_MOUSE = 1;
  static constexpr uint8_t CAMERA_ARROWKEYS = 2;
  static constexpr uint8_t CAMERA_INVERT_ARROWKEYS = 3;

  static constexpr int VIEW_THIRD_PERSON = 0;
  static constexpr int VIEW_FIRST_PERSON = 1;

  // Slot c: key of command c in third-person view; slot c + 16: the same command in first person.
  int32_t bindings[BINDING_COUNT] = {};
  int32_t repeatDelays[COMMAND_COUNT] = {};
  uint8_t cameraMode[2] = {};
  uint8_t walkDefault = 0;
  uint8_t relativeToCamera = 0;
  float sensitivity = 0.0f;
  uint8_t options = 0;
  // Crosshair type 0-3, then red, green, blue, alpha.
  uint8_t crosshairStyle[5] = {};
  float effectsVolume = 0.0f;
  float musicVolume = 0.0f;

  // The values a first start plays with when settings.cfl carries neither the LATEST nor the
  // DEFAULT entry; the content step writes its DEFAULT entry from these same values.
  static cSettings builtInDefaults();

  void serialize(uint8_t out[RECORD_SIZE]) const;
  // Reads exactly RECORD_SIZE bytes.
  static cSettings parse(const uint8_t in[RECORD_SIZE]);

  bool operator==(const cSettings& other) const;
  bool operator!=(const cSettings& other) const { return !(*this == other); }
};

#endif
