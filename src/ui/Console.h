#ifndef MORROWGLEAM_UI_CONSOLE_H
#define MORROWGLEAM_UI_CONSOLE_H

#include <cstdint>

#include "app/GameState.h"

// The program's only reader of SDL events: keys, mouse and quit are routed from here.
class cConsole {
 public:
  static cConsole* instance();
  static void destroy();

  void update(uint32_t frameTime, eGameState* state);
  void openMainMenu();
  // Whether the command bound in slot c reports this frame.
  bool isCommandActive(int slot);

 private:
  cConsole() = default;
};

#endif
