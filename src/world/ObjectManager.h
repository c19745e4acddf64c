#ifndef MORROWGLEAM_WORLD_OBJECTMANAGER_H
#define MORROWGLEAM_WORLD_OBJECTMANAGER_H

#include <cstdint>

#include "app/GameState.h"

class cObjectManager {
 public:
  static cObjectManager* instance();
  static void destroy();
  void update(uint32_t frameTime, eGameState* state);
  void draw(bool drawPlayer);
 private:
  cObjectManager() = default;
};

#endif
