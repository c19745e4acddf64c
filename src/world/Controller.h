#ifndef MORROWGLEAM_WORLD_CONTROLLER_H
#define MORROWGLEAM_WORLD_CONTROLLER_H

#include <cstdint>

#include "app/GameState.h"
#include "math/Vector3.h"

class cWorldObject;

// What makes a world object act. The world object owns its controller; the object manager
// updates every active one once a frame, and the controller asks the collision world to move
// its object rather than moving it itself.
class cController {
 public:
  enum eKind : int32_t { KIND_PASSIVE = 0, KIND_PLAYER = 1, KIND_SCRIPTED = 2, KIND_PROJECTILE = 3 };
  static constexpr uint16_t HIERARCHY_NOT_FOUND = 65535;

  explicit cController(cWorldObject* worldObject = nullptr) : m_worldObject(worldObject) {}
  virtual ~cController() = default;
  cController(const cController&) = delete;
  cController& operator=(const cController&) = delete;

  virtual void update(uint32_t elapsedMs, eGameState* gameState) = 0;
  virtual int32_t kind() const = 0;
  // The collision world reports what the object ran into: a unit triangle normal, or the
  // negated displacement when it was stopped by another body.
  virtual void onCollision(const cVector3& normal) { (void)normal; }

  cWorldObject* worldObject() const { return m_worldObject; }
  void setWorldObject(cWorldObject* object) { m_worldObject = object; }
  bool active() const { return m_active; }
  void setActive(bool active) { m_active = active; }

  uint16_t typeCode = 0;
  uint16_t raceCode = 0;
  uint16_t classCode = 0;

 protected:
  cWorldObject* m_worldObject;
  bool m_active = false;
};

// Props that only stand there.
class cPassiveController : public cController {
 public:
  explicit cPassiveController(cWorldObject* worldObject) : cController(worldObject) {}
  void update(uint32_t, eGameState*) override {}
  int32_t kind() const override { return KIND_PASSIVE; }
};

#endif
