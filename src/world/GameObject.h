#ifndef MORROWGLEAM_WORLD_GAMEOBJECT_H
#define MORROWGLEAM_WORLD_GAMEOBJECT_H

#include <cstdint>

#include "math/Vector3.h"
#include "world/Controller.h"

class cCmlNode;

// The controller of every object a level script defines: its script state (current action,
// timer, distance watches, target and param) and its scripted movement.
class cGameObject : public cController {
 public:
  static constexpr uint32_t FLAG_GRAVITY = 1;
  static constexpr uint32_t FLAG_NOT_TOUCHABLE = 4;
  static constexpr uint32_t FLAG_SOLID = 8;

  struct cWatch {
    bool armed = false;
    float distance2 = 0.0f;
    int32_t point = 0;  // 0 origin, 1 self, 2 player
  };

  cGameObject();
  explicit cGameObject(cWorldObject* worldObject);

  void update(uint32_t elapsedMs, eGameState* gameState) override;
  int32_t kind() const override { return KIND_SCRIPTED; }

  // Fills the object from its element of the level script; makes it active, runs the element's
  // own "on_set" list and sets the default action.
  void readDefinition(cCmlNode* definition);
  // Makes the element's child at that index the current action (-1: no action), runs its
  // "on_set" list and arms or disarms the distance watches.
  void setAction(int32_t index);
  void setDirection(const cVector3& d);
  // Changes the movement flags and hands the touch and solid flags to the collision body now.
  void setFlags(uint32_t value);
  // Runs the current action's reaction of that type, choosing the first requirement that holds.
  void fireReaction(int32_t type);

  const cVector3& position() const;

  // The object hierarchy is read from hierarchy.cfl on first use and kept; after this the next
  // object reads the file again (a test that writes its own file, a modder's new hierarchy).
  static void forgetHierarchy();

  cVector3 origin;
  cVector3 direction;
  float speed = 0.0f;
  cVector3 acceleration;
  float accelerationLength = 0.0f;
  uint32_t flags = 0;
  cCmlNode* element = nullptr;
  cCmlNode* action = nullptr;
  uint32_t timer = 0;
  cWorldObject* target = nullptr;
  int32_t param = 0;
  cWatch watches[2];

 private:
  void timerStep(uint32_t elapsedMs);
  void checkWatches();
  cVector3 watchReference(const cWatch& watch) const;
  void steer();
  void updateUpVector();
  void addDebugLine() const;
};

#endif
