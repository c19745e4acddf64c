#ifndef MORROWGLEAM_APP_GAMESTATE_H
#define MORROWGLEAM_APP_GAMESTATE_H

#include <cstdint>

// The one integer that decides which loop runs and what each frame step does. Every frame step
// that may change it receives its address.
typedef int32_t eGameState;

enum : int32_t {
  GS_PLAYING = 0,
  GS_QUIT = 1,
  GS_INVENTORY = 3,
  GS_DIALOGUE = 4,
  GS_MENU = 5,
  GS_CINEMATIC = 6,
  GS_INTRO = 7,
  GS_START_GAME = 8,
};

#endif
