/*
 * Builds the player at a level start: createPlayerCharacter() places the object, has
 * attachPlayer() add the body and controller, then hands ownership to the object manager.
 */
#include "world/ObjectSpawn.h"

#include "math/CollisionBody.h"
#include "world/ObjectManager.h"
#include "world/PlayerController.h"
#include "world/WorldObject.h"

namespace {

// These are the centres of the end caps, so the body reaches 0.35 + 0.4 = 0.75 above the position
// and 0.85 + 0.4 = 1.25 below it.
constexpr float CAPSULE_TOP = 0.35f;
constexpr float CAPSULE_BOTTOM = -0.85f;
constexpr float CAPSULE_RADIUS = 0.4f;

}  // namespace

cPlayerController* attachPlayer(cWorldObject* object, const cCapsule& capsule, cCamera* camera) {
  cCapsule shape = capsule;
  shape.update();
  cCollisionBody body(shape, object);
  body.flags = cCollisionBody::PLAYER_FLAGS;
  object->addBody(body);
  auto controller = std::make_unique<cPlayerController>(object, camera);
  cPlayerController* player = controller.get();
  object->setController(std::move(controller));
  return player;
}

cPlayerController* createPlayerCharacter(std::unique_ptr<cWorldObject> object, const cVector3& position,
                                         cCamera* camera) {
  if (!object) object = std::make_unique<cWorldObject>();
  cWorldObject* raw = object.get();
  raw->setPosition(position);
  const cCapsule capsule(
      cSegment(position + cVector3(0.0f, CAPSULE_TOP, 0.0f), position + cVector3(0.0f, CAPSULE_BOTTOM, 0.0f)),
      CAPSULE_RADIUS);
  cPlayerController* player = attachPlayer(raw, capsule, camera);
  cObjectManager* manager = cObjectManager::instance();
  // Has to happen before other objects join, since cObjectManager::draw() takes index 0 for the
  // player.
  manager->add(std::move(object));
  manager->setPlayer(raw);
  return player;
}
