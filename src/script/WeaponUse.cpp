/*
 * Turns a weapon use into a hit test, a flying projectile or a melee blow. useItemElement()
 * resolves the aim point and the item from the level's elements, then useWeaponItem() picks the
 * routine by weapon type. Shots and blows find their victim at once and post a hit event, while a
 * projectile does its damage later, in the handler that registerProjectileEvents() must have
 * installed. Spread comes from std::rand(), so the number and order of draws are part of the
 * behaviour.
 */
#include "script/WeaponUse.h"

#include <cmath>
#include <cstdlib>

#include "audio/AudioSystem.h"
#include "core/EventQueue.h"
#include "core/LogMgr.h"
#include "script/CmlNode.h"
#include "script/CmlTargets.h"
#include "script/ItemDef.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/ObjectSpawn.h"
#include "world/ProjectileController.h"
#include "world/WorldEvents.h"
#include "world/WorldObject.h"

namespace {

constexpr float SHOT_SPREAD = 0.003f;
constexpr float LAUNCH_SPREAD = 0.001f;
constexpr int32_t STRAIGHT_SHOT_DELAY = 100;
constexpr float LAUNCH_CLEARANCE = 0.1f;
constexpr float LAUNCH_RAISE = 0.5f;
// The shortest flight a lob is planned for, so a target at the thrower's feet gives no
// infinite horizontal speed.
constexpr float SHORTEST_FLIGHT = 1.0f;

cVector3 spreadVector(int modulus, float scale) {
  // Three draws in a fixed order, so a seeded run repeats.
  const float x = spreadComponent(modulus, scale);
  // Written as constructor arguments, the draws would run in an order C++ leaves open.
  const float y = spreadComponent(modulus, scale);
  const float z = spreadComponent(modulus, scale);
  return cVector3(x, y, z);
}

void playAt(int32_t sound, const cVector3& at) {
  if (sound != 0) cAudioSystem::instance()->playSoundAt(sound, at);
}

}  // namespace

// Skill 100 gives 1, whose only remainder is 0, so there is no spread; skill 0 gives 101.
int spreadModulus(int skill) { return 101 - skill; }

// A modulus of 101 yields whole steps from -50 to 50, which at scale 0.003 is up to 0.15 either
// way. An even modulus leans one step to the negative side: 50 yields -25 to 24. A modulus of zero
// or less returns early, without a draw, since the remainder would be undefined.
float spreadComponent(int modulus, float scale) {
  if (modulus <= 0) return 0.0f;
  const int r = std::rand();
  return static_cast<float>((r % modulus) - modulus / 2) * scale;
}

cWorldObject* fireBallisticShot(cWorldObject* shooter, const cVector3& aim, const cItemDef& item, int skill) {
  const cVector3 start = shooter->position();
  cVector3 d = cVector3::normalized(aim - start);
  // The spread is added to a unit vector, so its angle does not depend on the target's distance;
  // the second normalizing keeps the segment exactly item.range long.
  d = cVector3::normalized(d + spreadVector(spreadModulus(skill), SHOT_SPREAD));
  const cSegment shot(start, start + d * static_cast<float>(item.range));
  cWorldObject* hit = cObjectManager::instance()->firstHitBySegment(shooter, shot);
  if (hit)
    cEventQueue::instance()->post(cEventQueue::EVENT_BALLISTIC_HIT, shooter->controller(), hit->controller(),
                                  static_cast<float>(item.damage));
  return hit;
}

cVector3 launchVelocity(const cVector3& start, const cVector3& aim, const cItemDef& item, float u) {
  if (item.duration > STRAIGHT_SHOT_DELAY) return cVector3::normalized(aim - start) * item.maxSpeed;
  const cVector3 e = aim - start;
  const float g = item.vector.y;
  cVector3 flat(e.x, 0.0f, e.z);
  // Without a downward pull there is no arc to plan: the throw goes straight.
  if (!(g < 0.0f)) return cVector3::normalized(e) * item.maxSpeed;
  // Solves e.y = u*t + g*t*t/2 for the flight time, rewritten as t*t + 2*k*t + c = 0. With g = -2,
  // u = 2 and e.y = 0.75, k is -1, c is 0.75 and the root is 0.5, so t is 1.5: the later crossing,
  // on the way down.
  const float k = u / g;
  const float c = -2.0f * e.y / g;
  // A target above the top of the arc cannot be reached; the throw then lands where the arc
  // comes back down to the thrower's height.
  const float root = k * k - c > 0.0f ? std::sqrt(k * k - c) : 0.0f;
  float t = -k + root;
  if (!(t > SHORTEST_FLIGHT)) t = SHORTEST_FLIGHT;
  // Covers the flat distance in exactly the flight time: 3 units in a t of 1.5 need a speed of 2.
  const float speed = std::fabs(cVector3::length(flat) / t);
  cVector3 v = cVector3::normalized(flat) * speed;
  v.y = u;
  return v;
}

cWorldObject* launchProjectile(cWorldObject* shooter, const cVector3& aim, const cItemDef& item, int skill) {
  const cVector3 from = shooter->position();
  cVector3 h = aim - from;
  h.y = 0.0f;
  // The two radii plus the clearance keep the new projectile from overlapping its shooter: radii
  // of 1 and 0.5 put it 1.6 away.
  cVector3 q = from + cVector3::normalized(h) * (shooter->bodyRadius() + item.radius + LAUNCH_CLEARANCE);
  const cVector3 straight = aim - q;
  q.y += LAUNCH_RAISE;
  cVector3 v;
  if (item.duration > STRAIGHT_SHOT_DELAY) {
    v = cVector3::normalized(straight) * item.maxSpeed;
  } else {
    const cVector3 e = aim - q;
    const float rise = cVector3::normalized(e).y;
    const float r = static_cast<float>(std::rand() % 100) * 0.001f;
    // The vertical speed stays above zero even for a target below: with r at 0.03, a rise of 0.02
    // gives 0.08 and a rise of 0.6 gives 0.33.
    const float u = rise < 0.05f ? r + 0.05f : rise * 0.5f + r;
    v = launchVelocity(q, aim, item, u);
  }
  const cVector3 spread = spreadVector(spreadModulus(skill), LAUNCH_SPREAD);
  // A spread pointing against the flight is dropped, but its random draws have been spent either
  // way.
  if (cVector3::dot(spread, v) > 0.0f) v += spread;
  return cObjectManager::instance()->spawnProjectile(&item, q, v);
}

cWorldObject* meleeBlow(cWorldObject* attacker, const cItemDef& item) {
  const cVector3 f = attacker->direction();
  const cVector3 u = attacker->up();
  const cVector3 x = cVector3::cross(u, f);
  const cVector3& offset = item.vector;
  // Forward is negative z in the item's offset: a z of -1 puts the sphere's centre one unit ahead
  // of the attacker.
  const cVector3 centre = attacker->position() - f * offset.z + u * offset.y - x * offset.x;
  const cSphere sphere(centre.x, centre.y, centre.z, item.radius);
  cWorldObject* hit = cObjectManager::instance()->findInSphere(attacker, sphere);
  if (hit)
    cEventQueue::instance()->post(cEventQueue::EVENT_MELEE_HIT, attacker->controller(), hit->controller(),
                                  static_cast<float>(item.damage));
  return hit;
}

void useWeaponItem(cWorldObject* user, const cVector3& aim, const cItemDef* item, int skill) {
  // Tested before the user, so a missing item is logged even when there is nobody to use it.
  if (!item) {
    cLogMgr::instance()->error("Object tried to use unexesting item!");
    return;
  }
  if (!user) return;
  switch (item->weaponType) {
    case cItemDef::WEAPON_BALLISTIC:
      fireBallisticShot(user, aim, *item, skill);
      break;
    case cItemDef::WEAPON_PROJECTILE:
      launchProjectile(user, aim, *item, skill);
      playAt(item->useSound, user->position());
      break;
    case cItemDef::WEAPON_MELEE:
      meleeBlow(user, *item);
      playAt(item->useSound, user->position());
      break;
    default:
      break;
  }
}

void useItemElement(cGameObject* user, int skill, int32_t itemElement, int32_t targetWord) {
  if (!user) return;
  const cVector3 aim = cmlUseItemAim(user, targetWord);
  // A missing element, a negative index or a child that is no item all end as a null item, which
  // useWeaponItem() reports.
  const cCmlNode* element =
      user->element && itemElement >= 0 ? user->element->child(static_cast<size_t>(itemElement)) : nullptr;
  const cItemDef* item = element && element->kind == cCmlNode::KIND_ITEM ? element->item : nullptr;
  useWeaponItem(user->worldObject(), aim, item, skill);
}

void registerProjectileEvents(tWeaponPlayerDamage damagePlayer) {
  cEventQueue::instance()->setHandler(
      cEventQueue::EVENT_PROJECTILE_HIT, [damagePlayer](const cEventRecord& record, eGameState*) {
        cController* first = record.first;
        // The kind must be tested before the static_cast below, which checks nothing itself.
        if (!first || first->kind() != cController::KIND_PROJECTILE || !first->worldObject()) return;
        const auto* projectile = static_cast<const cProjectileController*>(first);
        const cItemDef* item = projectile->item();
        const cVector3 at = projectile->position();
        cObjectManager::instance()->queueDestroy(first->worldObject());
        if (item) applyExplosion(at, item->damage, item->blastRadius, item->falloff, damagePlayer);
      });
}
