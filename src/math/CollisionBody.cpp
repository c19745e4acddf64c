/*
 * Holds a displacement from its request until a resolved one is applied to the capsule and its
 * owner together, or the request is cancelled. A body may have no owner: the calls through that
 * pointer are then skipped.
 */
#include "math/CollisionBody.h"

cCollisionBody::cCollisionBody(const cCapsule& shape, cCollisionOwner* bodyOwner) : capsule(shape), owner(bodyOwner) {
  capsule.update();
}

cCollisionBody::cCollisionBody(const cCollisionBody& other)
    : capsule(other.capsule), owner(other.owner), flags(other.flags), snap(other.snap), airborne(other.airborne) {}

cCollisionBody& cCollisionBody::operator=(const cCollisionBody& other) {
  capsule = other.capsule;
  owner = other.owner;
  // Assignment also discards a request already pending on the target.
  movement = cSegment();
  pending = false;
  flags = other.flags;
  snap = other.snap;
  airborne = other.airborne;
  return *this;
}

void cCollisionBody::requestMove(const cVector3& displacement, uint32_t moveFlags, float snapDistance) {
  movement.start = displacement;
  movement.end = displacement;
  flags = moveFlags;
  snap = snapDistance;
  pending = true;
}

void cCollisionBody::applyMove(const cSegment& move) {
  // The owner follows the start's displacement only; the capsule's cached direction and length are
  // not refreshed here.
  if (owner) owner->moveBy(move.start);
  capsule.start += move.start;
  capsule.end += move.end;
  pending = false;
}

void cCollisionBody::notifyOwner(const cVector3& vector) const {
  if (owner) owner->collisionHit(vector);
}

cController* cCollisionBody::controller() const { return owner ? owner->controller() : nullptr; }
