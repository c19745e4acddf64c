#ifndef MORROWGLEAM_MATH_COLLISIONBODY_H
#define MORROWGLEAM_MATH_COLLISIONBODY_H

#include <cstdint>

#include "math/Geometry.h"
#include "math/Vector3.h"

class cCollisionBody;
class cController;

// What the collision world needs from the object a body moves. The world object implements it;
// the body never owns it.
class cCollisionOwner {
 public:
  virtual ~cCollisionOwner() = default;
  // The world calls this whenever its array of bodies may have moved.
  virtual void linkCollisionBody(cCollisionBody* body) = 0;
  virtual float boundingRadius() const = 0;
  virtual void setBoundingRadius(float radius) = 0;
  // Position += delta; the owner rebuilds its matrix.
  virtual void moveBy(const cVector3& delta) = 0;
  // Whether the body takes part in body-against-body tests.
  virtual bool controllerEnabled() const = 0;
  // The controller's collision handler: a unit triangle normal, or the negated displacement of
  // a movement that ran into another body.
  virtual void collisionHit(const cVector3& vector) = 0;
  // Named in the touch events.
  virtual cController* controller() const = 0;
};

// A capsule that moves through the level: its start is the upper centre and its end the lower
// centre for characters. Controllers request a displacement; the collision world resolves it.
class cCollisionBody {
 public:
  static constexpr uint32_t FLAG_GRAVITY = 1;    // stays on the ground: steps up and down
  static constexpr uint32_t FLAG_CHARACTER = 2;  // resolved by sweeping and sliding
  static constexpr uint32_t FLAG_IGNORED = 4;    // other movers pass through without events
  static constexpr uint32_t FLAG_SOLID = 8;      // other bodies may not overlap it
  static constexpr uint32_t PLAYER_FLAGS = FLAG_GRAVITY | FLAG_CHARACTER | FLAG_SOLID;

  cCapsule capsule;
  cCollisionOwner* owner = nullptr;
  // Displacement of the start and of the end for this frame.
  cSegment movement;
  bool pending = false;
  uint32_t flags = 0;
  float snap = 0.0f;
  // Set by the character mover: no ground found within reach below.
  bool airborne = true;

  cCollisionBody(const cCapsule& shape, cCollisionOwner* owner);
  // A copy takes the shape and settings but no movement.
  cCollisionBody(const cCollisionBody& other);
  cCollisionBody& operator=(const cCollisionBody& other);
  // The world's array relocates bodies with everything they carry, pending movement included.
  cCollisionBody(cCollisionBody&& other) noexcept = default;
  cCollisionBody& operator=(cCollisionBody&& other) noexcept = default;

  // A later request in the same frame replaces an earlier one.
  void requestMove(const cVector3& displacement, uint32_t moveFlags, float snapDistance);
  void applyMove(const cSegment& move);
  void cancelMove() { pending = false; }
  void notifyOwner(const cVector3& vector) const;
  cController* controller() const;
};

#endif
