#ifndef MORROWGLEAM_MATH_COLLISIONWORLD_H
#define MORROWGLEAM_MATH_COLLISIONWORLD_H

#include <cstdint>

#include "app/GameState.h"

class cCollisionWorld {
 public:
  static cCollisionWorld* instance();
  static void destroy();
  // Resolves every movement requested during the frame and posts the touch events.
  void step(uint32_t frameTime, eGameState state);
 private:
  cCollisionWorld() = default;
};

#endif
