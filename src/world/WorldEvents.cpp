/*
 * Turns collision and hit records from the event queue, and explosions, into script reactions and
 * player damage. registerWorldEvents() installs one handler for each of four event kinds; the
 * handlers look for a scripted object behind a controller, store the other party or the damage on
 * it where the event has one, and fire the reaction. applyExplosion() does not go through the
 * queue but works directly on the characters in reach.
 */
#include "world/WorldEvents.h"

#include <vector>

#include "core/EventQueue.h"
#include "script/CmlNode.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

// The kind check is what makes the static_cast valid; a null controller or one of another kind
// gives null.
cGameObject* scripted(cController* controller) {
  return controller && controller->kind() == cController::KIND_SCRIPTED ? static_cast<cGameObject*>(controller)
                                                                        : nullptr;
}

void onMeshCollision(const cEventRecord& record) {
  if (cGameObject* mover = scripted(record.first)) mover->fireReaction(REACTION_COLLISION_MESH);
}

void onBodyCollision(const cEventRecord& record) {
  cGameObject* first = scripted(record.first);
  cGameObject* second = scripted(record.second);
  if (first) {
    first->target = record.second ? record.second->worldObject() : nullptr;
    first->fireReaction(REACTION_COLLISION_CHR);
  }
  if (second) {
    second->target = record.first ? record.first->worldObject() : nullptr;
    second->fireReaction(REACTION_COLLISION_CHR);
  }
}

// The record's second party is the one hit, its first the one who struck. param and target are set
// before the reaction fires, so the reaction finds them in place. The value is cut toward zero,
// 7.9 giving 7.
void onHit(const cEventRecord& record, int reaction, const tPlayerDamage& damagePlayer) {
  const int damage = static_cast<int>(record.value);
  if (cGameObject* victim = scripted(record.second)) {
    victim->param = damage;
    victim->target = record.first ? record.first->worldObject() : nullptr;
    victim->fireReaction(reaction);
  } else if (record.second && record.second->kind() == cController::KIND_PLAYER && damagePlayer) {
    damagePlayer(damage);
  }
}

}  // namespace

void registerWorldEvents(tPlayerDamage damagePlayer) {
  cEventQueue* queue = cEventQueue::instance();
  queue->setHandler(cEventQueue::EVENT_MESH_COLLISION,
                    [](const cEventRecord& record, eGameState*) { onMeshCollision(record); });
  queue->setHandler(cEventQueue::EVENT_BODY_COLLISION,
                    [](const cEventRecord& record, eGameState*) { onBodyCollision(record); });
  queue->setHandler(cEventQueue::EVENT_BALLISTIC_HIT, [damagePlayer](const cEventRecord& record, eGameState*) {
    onHit(record, REACTION_BALLISTIC_HIT, damagePlayer);
  });
  queue->setHandler(cEventQueue::EVENT_MELEE_HIT, [damagePlayer](const cEventRecord& record, eGameState*) {
    onHit(record, REACTION_MELEE_HIT, damagePlayer);
  });
}

// With damage 100, blastRadius 5 and falloff 10, a distance of 9 lies 4 beyond the blast and gives
// 100 * 6 / 10 = 60. Past blastRadius + falloff the result would turn negative, so
// applyExplosion() checks the reach first.
int explosionDamage(float distance, int damage, float blastRadius, float falloff) {
  const float beyond = distance - blastRadius;
  if (beyond <= 0.0f) return damage;
  return static_cast<int>(static_cast<float>(damage) * (falloff - beyond) / falloff);
}

void applyExplosion(const cVector3& at, int damage, float blastRadius, float falloff,
                    const tPlayerDamage& damagePlayer) {
  std::vector<cController*> characters;
  cObjectManager::instance()->collectCharacters(characters);
  const float reach = blastRadius + falloff;
  for (cController* character : characters) {
    const cWorldObject* object = character->worldObject();
    if (!object) continue;
    const cVector3 offset = object->position() - at;
    const float d2 = cVector3::dot(offset, offset);
    // Comparing squares spares a root for characters out of reach; written as a negation, the test
    // also skips a distance that is not a number.
    if (!(d2 < reach * reach)) continue;
    const int dealt = explosionDamage(cVector3::length(offset), damage, blastRadius, falloff);
    if (cGameObject* victim = scripted(character)) {
      victim->param = dealt;
      victim->fireReaction(REACTION_PROJECTILE_HIT);
    } else if (damagePlayer) {
      damagePlayer(dealt);
    }
  }
}
