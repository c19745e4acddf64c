#ifndef MORROWGLEAM_RENDER_PARTICLESYSTEM_H
#define MORROWGLEAM_RENDER_PARTICLESYSTEM_H

#include <cstdint>
#include <functional>
#include <vector>

#include "math/Vector3.h"

struct cParticle {
  cVector3 position;
  cVector3 vectorA;
  cVector3 vectorB;
  float life = 0.0f;
  float extra = 0.0f;
  float size = 0.0f;
  float sizeChange = 0.0f;
  float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// A set of camera-facing textured quads drawn with one vertex-array call.
class cParticleSystem {
 public:
  static constexpr int DRIFT_COUNT = 8;

  virtual ~cParticleSystem();

  virtual void resetParticle(int index) = 0;
  virtual void update(float timeStep) = 0;
  virtual void draw();

  bool finished() const { return m_liveCount == 0; }
  int liveCount() const { return m_liveCount; }
  const cParticle& particle(int index) const { return m_particles[index]; }
  cParticle& particle(int index) { return m_particles[index]; }

 protected:
  cParticleSystem(int capacity, const cVector3& emitter, float parameter);
  // Fills every particle, loads the picture and makes the drift vectors; driftDivisor tells
  // how far the particles wander.
  void initialise(const char* textureFile, float driftDivisor);
  // Moves the last live particle into the slot; the caller examines that slot again.
  void removeParticle(int index);
  const cVector3& drift(int index) const { return m_drift[index % DRIFT_COUNT]; }

  std::vector<cParticle> m_particles;
  int m_liveCount = 0;
  cVector3 m_emitter;
  cVector3 m_second;
  float m_parameter = 0.0f;
  int m_texture = -1;

 private:
  std::vector<float> m_vertices;
  std::vector<float> m_texCoords;
  std::vector<float> m_colours;
  cVector3 m_drift[DRIFT_COUNT];
};

// A random spread in (-1, 1).
float randomSpread();

class cSmokeSystem : public cParticleSystem {
 public:
  cSmokeSystem(int capacity, const cVector3& emitter);
  void resetParticle(int index) override;
  void update(float timeStep) override;
};

class cExplosionSystem : public cParticleSystem {
 public:
  cExplosionSystem(int capacity, const cVector3& emitter);
  // Each explosion seeds the random generator afresh, from SDL's clock unless a source is set:
  // a demo sets its own clock, so an explosion played back draws the same numbers.
  static void setSeedSource(std::function<uint32_t()> source);
  void resetParticle(int index) override;
  void update(float timeStep) override;
};

// A fire that burns on: flames rise from the emitter, turn from yellow to red as they fade and
// start again at the bottom, so the system never finishes. Drawn added to what lies behind, so
// it glows at night. It draws its numbers from a generator of its own: the game's shared one
// belongs to what a demo replays.
class cFireSystem : public cParticleSystem {
 public:
  static constexpr int FLAMES = 48;
  explicit cFireSystem(const cVector3& emitter, uint32_t seed = 1);
  void resetParticle(int index) override;
  void update(float timeStep) override;
  void draw() override;

 private:
  float spread();
  uint32_t m_random;
};

#endif
