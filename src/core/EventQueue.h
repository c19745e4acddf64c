#ifndef MORROWGLEAM_CORE_EVENTQUEUE_H
#define MORROWGLEAM_CORE_EVENTQUEUE_H

#include "app/GameState.h"

class cEventQueue {
 public:
  static cEventQueue* instance();
  static void destroy();
  // Handles what was posted during the frame, after the collision step.
  void process(eGameState* state);
 private:
  cEventQueue() = default;
};

#endif
