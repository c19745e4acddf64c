/*
 * Plays one explosion from a fire and a smoke system that share an emitter. Each drawExplosion
 * call makes one update, and the smoke, which fades in about 180 updates against the fire's 80,
 * decides when the effect ends.
 */
#include "render/ParticleMgr.h"

namespace {
std::unique_ptr<cParticleMgr> g_instance;
}

cParticleMgr* cParticleMgr::instance() {
  if (!g_instance) g_instance.reset(new cParticleMgr());
  return g_instance.get();
}

void cParticleMgr::destroy() { g_instance.reset(); }

void cParticleMgr::startExplosion(float x, float y, float z) {
  const cVector3 at(x, y, z);
  m_fire = std::make_unique<cExplosionSystem>(FIRE_PARTICLES, at);
  m_smoke = std::make_unique<cSmokeSystem>(SMOKE_PARTICLES, at);
  m_active = true;
}

void cParticleMgr::drawExplosion() {
  if (!m_active) return;
  if (m_smoke->finished()) {
    m_active = false;
    return;
  }
  m_smoke->update(0.15f);
  m_smoke->draw();
  if (!m_fire->finished()) {
    m_fire->update(0.2f);
    m_fire->draw();
  }
}
