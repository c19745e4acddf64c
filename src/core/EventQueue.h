#ifndef MORROWGLEAM_CORE_EVENTQUEUE_H
#define MORROWGLEAM_CORE_EVENTQUEUE_H

#include <functional>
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

// Collisions, hits, explosions and dialogue starts and ends are posted where they are detected
// and handled once a frame, after the collision step, newest first. What each type does belongs
// to the subsystem that registers its handler; a type without one is dropped.
class cEventQueue {
 public:
  enum eType {
    EVENT_MESH_COLLISION = 0,
    EVENT_BODY_COLLISION = 1,
    EVENT_DIALOGUE_START = 2,
    EVENT_DIALOGUE_END = 3,
    EVENT_BALLISTIC_HIT = 4,
    EVENT_PROJECTILE_HIT = 5,
    EVENT_MELEE_HIT = 6,
    // Switches the game to the state carried as the value (the session's way back to the menu,
    // whose frame steps own the state).
    EVENT_GAME_STATE = 7,
    EVENT_TYPES = 8
  };
  typedef std::function<void(const cEventRecord& record, eGameState* state)> tHandler;

  static cEventQueue* instance();
  static void destroy();

  void post(int type, cController* first, cController* second, float value);
  void process(eGameState* state);
  void setHandler(int type, tHandler handler);
  // Forgets the records that name a controller that is going away, and tells whoever still
  // holds on to it (a dialogue with its speaker).
  void dropEventsOf(const cController* controller);
  void setDepartureHandler(std::function<void(const cController* controller)> handler) {
    m_departureHandler = std::move(handler);
  }
  size_t pending() const { return m_records.size(); }

 private:
  cEventQueue();

  std::vector<cEventRecord> m_records;
  tHandler m_handlers[EVENT_TYPES];
  std::function<void(const cController* controller)> m_departureHandler;
};

#endif
