#ifndef MORROWGLEAM_RENDER_PARTICLEMGR_H
#define MORROWGLEAM_RENDER_PARTICLEMGR_H

#include <memory>

#include "render/ParticleSystem.h"

// Holds the one explosion effect of the game: a fire burst and a smoke plume started together.
// A new explosion replaces the old one.
class cParticleMgr {
 public:
  static constexpr int FIRE_PARTICLES = 100;
  static constexpr int SMOKE_PARTICLES = 30;

  static cParticleMgr* instance();
  static void destroy();

  void startExplosion(float x, float y, float z);
  // Once a frame, at the frame end: steps and draws the effect while it lasts.
  void drawExplosion();

  bool explosionActive() const { return m_active; }
  const cParticleSystem* smoke() const { return m_smoke.get(); }
  const cParticleSystem* fire() const { return m_fire.get(); }

 private:
  cParticleMgr() = default;

  std::unique_ptr<cParticleSystem> m_fire;
  std::unique_ptr<cParticleSystem> m_smoke;
  bool m_active = false;
};

#endif
