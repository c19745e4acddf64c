// settings.cfl with the program's two reserved entries, DEFAULT and LATEST, both holding
// the default controls, so that a first start has working keys. Written only when the
// file does not exist: after that it holds the player's own settings.
#include <cstdio>
#include <string>

#include "FileWriter.h"
#include "Generator.h"

namespace {

// SDL 1.2 key codes; 1 to 5 are the mouse buttons and wheel steps as the console marks them.
const int MOUSE_LEFT = 1, WHEEL_UP = 4, WHEEL_DOWN = 5;
const int KEY_TAB = 9, KEY_SPACE = 32, KEY_LSHIFT = 304;

int letter(char c) { return c; }

// Commands in slot order: forward, backward, left, right, run (its first-person slot
// switches the view), use, jump, fire, two spares, zoom in, zoom out, inventory, next
// item, previous item, spare.
void defaultBindings(int thirdPerson[16], int firstPerson[16]) {
  const int keys[16] = {
      letter('w'), letter('s'), letter('a'), letter('d'), KEY_LSHIFT, letter('e'), KEY_SPACE,   MOUSE_LEFT,
      0,           0,           WHEEL_UP,    WHEEL_DOWN,  KEY_TAB,    letter('r'), letter('q'), 0};
  for (int c = 0; c < 16; ++c) {
    thirdPerson[c] = keys[c];
    firstPerson[c] = keys[c];
  }
  firstPerson[4] = letter('v');
}

}  // namespace

std::vector<uint8_t> defaultSettingsRecord() {
  int third[16], first[16];
  defaultBindings(third, first);
  // Milliseconds a held key waits before its command reports again. Movement, running,
  // firing and zooming report every frame; the rest once per press at a normal pace.
  const int delays[16] = {0, 0, 0, 0, 0, 300, 200, 0, 0, 0, 0, 0, 250, 250, 250, 0};
  cByteWriter r;
  for (int c = 0; c < 16; ++c) r.i32(third[c]);
  for (int c = 0; c < 16; ++c) r.i32(first[c]);
  for (int c = 0; c < 16; ++c) r.i32(delays[c]);
  r.u8(0);  // third-person camera: mouse
  r.u8(0);  // first-person camera: mouse
  r.u8(1);  // walking is the default pace, the run key runs
  r.u8(1);  // third-person movement is relative to the camera
  r.f32(0.004f);
  r.u8(1 | 2 | 4);  // crosshair, stat fading, shadows
  const uint8_t crosshair[5] = {0, 255, 255, 255, 200};
  r.raw(crosshair, sizeof crosshair);
  r.f32(0.8f);
  r.f32(0.8f);
  return r.data();
}

bool makeSettingsList(const sContext& ctx) {
  const std::string path = ctx.out("settings.cfl");
  if (FILE* existing = std::fopen(path.c_str(), "rb")) {
    std::fclose(existing);
    return true;
  }
  const std::vector<uint8_t> record = defaultSettingsRecord();
  cByteWriter file;
  file.u32(2);
  file.fixedText(
      "\xa3"
      "DEFAULT",
      10);
  file.fixedText(
      "\xa3"
      "LATEST",
      10);
  file.raw(record.data(), record.size());
  file.raw(record.data(), record.size());
  return writeFile(path, file.data());
}
