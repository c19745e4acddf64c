#include "world/ProjectileController.h"

#include "audio/AudioSystem.h"
#include "core/EventQueue.h"
#include "render/ParticleMgr.h"
#include "script/ItemDef.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

cProjectileController::cProjectileController(cWorldObject* worldObject, const cItemDef* item,
                                             const cVector3& position, const cVector3& velocity)
    : cController(worldObject), m_velocity(velocity), m_position(position), m_item(item), m_delay(item->duration) {
  m_active = true;
}

void cProjectileController::accelerate() {
  m_velocity += m_item->vector;
  // Never more than one diameter a step, or a fast projectile would pass through a thin object.
  const float limit = 2.0f * m_item->radius;
  if (cVector3::dot(m_velocity, m_velocity) > m_item->radius * m_item->radius * 4.0f)
    m_velocity = cVector3::normalized(m_velocity) * limit;
}

void cProjectileController::faceAlong(const cVector3& velocity) {
  if (cVector3::dot(velocity, velocity) <= 0.0f) return;
  const cVector3 d = cVector3::normalized(velocity);
  const cVector3 flatSide(d.z, 0.0f, -d.x);
  // Straight up or down has no side of its own; the last up vector stays.
  if (cVector3::dot(flatSide, flatSide) <= 1e-12f) {
    m_worldObject->setDirection(d);
    return;
  }
  const cVector3 side = cVector3::normalized(flatSide);
  m_worldObject->setDirection(d);
  m_worldObject->setUp(cVector3::normalized(cVector3::cross(d, side)));
}

void cProjectileController::update(uint32_t elapsedMs, eGameState*) {
  if (!m_worldObject || !m_item) return;
  if (m_delay > 0)
    m_delay -= static_cast<int32_t>(elapsedMs);
  else
    accelerate();
  m_position += m_velocity;
  m_worldObject->setPosition(m_position);
  faceAlong(m_velocity);
  const cSphere sphere(m_position.x, m_position.y, m_position.z, m_item->radius);
  if (cObjectManager::instance()->sphereBlocked(sphere, m_worldObject)) impact();
}

void cProjectileController::impact() {
  cEventQueue::instance()->post(cEventQueue::EVENT_PROJECTILE_HIT, this, nullptr, 0.0f);
  if (m_item->hitSound != 0) cAudioSystem::instance()->playSoundAt(m_item->hitSound, m_position);
  if (m_item->explodes) cParticleMgr::instance()->startExplosion(m_position.x, m_position.y, m_position.z);
  // One impact per projectile: it stops here and waits for the hit handler to remove it.
  m_active = false;
}
