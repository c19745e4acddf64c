#ifndef MORROWGLEAM_CORE_EVENTQUEUE_H
#define MORROWGLEAM_CORE_EVENTQUEUE_H

#include <vector>

#include "app/GameState.h"

class cController;

// Something that happened during a frame, handled after the collision step.
struct cEventRecord {
  cController* first = nullptr;
  cController* second = nullptr;
  int type = 0;
  float value = 0.0f;
};

class cEventQueue {
 public:
  static cEventQueue* instance();
  static void destroy();
  void post(int type, cController* first, cController* second, float value);
  // Handles what was posted during the frame, after the collision step.
  void process(eGameState* state);

 private:
  cEventQueue() = default;

  std::vector<cEventRecord> m_records;
};

#endif
