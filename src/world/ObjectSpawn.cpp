#include "world/ObjectSpawn.h"

#include "math/CollisionBody.h"
#include "world/ObjectManager.h"
#include "world/PlayerController.h"
#include "world/WorldObject.h"

namespace {

constexpr float CAPSULE_TOP = 0.35f;
constexpr float CAPSULE_BOTTOM = -0.85f;
constexpr float CAPSULE_RADIUS = 0.4f;

}  // namespace

cPlayerController* createPlayerCharacter(std::unique_ptr<cWorldObject> object, const cVector3& position,
                                         cCamera* camera) {
  if (!object) object = std::make_unique<cWorldObject>();
  cWorldObject* raw = object.get();
  raw->setPosition(position);
  cCapsule capsule(cSegment(position + cVector3(0.0f, CAPSULE_TOP, 0.0f), position + cVector3(0.0f, CAPSULE_BOTTOM, 0.0f)),
                   CAPSULE_RADIUS);
  capsule.update();
  cCollisionBody body(capsule, raw);
  body.flags = cCollisionBody::PLAYER_FLAGS;
  raw->addBody(body);
  auto controller = std::make_unique<cPlayerController>(raw, camera);
  cPlayerController* player = controller.get();
  raw->setController(std::move(controller));
  cObjectManager* manager = cObjectManager::instance();
  manager->add(std::move(object));
  manager->setPlayer(raw);
  return player;
}
