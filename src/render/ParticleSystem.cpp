/*
 * Simulates groups of particles and draws them as textured squares that face the camera. A
 * concrete system's constructor fills its particles through resetParticle; after that the caller
 * alternates update, which moves and fades them, with draw, which hands them to OpenGL. Slots
 * below m_liveCount hold the live particles: smoke and explosion shrink that count to zero, while
 * the fire restarts its flames in place. The update methods ignore their time step, so speed
 * follows the number of calls.
 */
#include "render/ParticleSystem.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdlib>
#include <functional>

#include "render/Renderer.h"

// The spread is meant to stay inside (-1, 1) whatever the C library's RAND_MAX is.
float randomSpread() { return static_cast<float>(std::rand() - std::rand()) / static_cast<float>(RAND_MAX); }

cParticleSystem::cParticleSystem(int capacity, const cVector3& emitter, float parameter)
    : m_particles(static_cast<size_t>(capacity)),
      m_liveCount(capacity),
      m_emitter(emitter),
      m_parameter(parameter),
      m_vertices(static_cast<size_t>(capacity) * 4 * 3),
      m_texCoords(static_cast<size_t>(capacity) * 4 * 2),
      m_colours(static_cast<size_t>(capacity) * 4 * 4) {}

cParticleSystem::~cParticleSystem() = default;

// Must be called from the derived constructor: resetParticle is pure virtual here, and its
// override can be reached only once the base part is built.
void cParticleSystem::initialise(const char* textureFile, float driftDivisor) {
  for (int i = 0; i < static_cast<int>(m_particles.size()); ++i) resetParticle(i);
  m_texture = cRenderer::instance()->loadTexture(textureFile);
  for (cVector3& d : m_drift) {
    d.x = randomSpread() / driftDivisor;
    d.y = randomSpread() / driftDivisor;
    d.z = randomSpread() / driftDivisor;
  }
}

// Needs at least one live particle. With 5 live, removing slot 1 copies slot 4 over it, and the
// moved particle takes on the drift vector of its new index from then on.
void cParticleSystem::removeParticle(int index) {
  --m_liveCount;
  m_particles[index] = m_particles[m_liveCount];
}

void cParticleSystem::draw() {
  if (!cRenderer::instance()->hasWindow()) return;
  float mv[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  // OpenGL stores the matrix by columns, so these elements are its first two rows: the camera's
  // right and up axes in world space, as long as the view only rotates and moves.
  const cVector3 right(mv[0], mv[4], mv[8]);
  const cVector3 up(mv[1], mv[5], mv[9]);
  const cVector3 a = right - up;
  const cVector3 b = right + up;
  static const float CORNER_UV[8] = {0, 0, 1, 0, 1, 1, 0, 1};

  int quads = 0;
  for (int i = 0; i < m_liveCount; ++i) {
    const cParticle& p = m_particles[i];
    if (p.colour[3] < 0.0f) continue;
    const float h = p.size / 2.0f;
    const cVector3 corners[4] = {p.position + b * h, p.position - a * h, p.position - b * h, p.position + a * h};
    for (int c = 0; c < 4; ++c) {
      const size_t v = static_cast<size_t>(quads) * 4 + c;
      m_vertices[v * 3] = corners[c].x;
      m_vertices[v * 3 + 1] = corners[c].y;
      m_vertices[v * 3 + 2] = corners[c].z;
      m_texCoords[v * 2] = CORNER_UV[c * 2];
      m_texCoords[v * 2 + 1] = CORNER_UV[c * 2 + 1];
      for (int k = 0; k < 4; ++k) m_colours[v * 4 + k] = p.colour[k];
    }
    ++quads;
  }

  // The pushed enable bits do not cover the depth mask, so it is switched back by hand below. With
  // depth writes off, overlapping quads do not cut holes in each other.
  glPushAttrib(GL_ENABLE_BIT);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  if (m_texture >= 0) glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, m_vertices.data());
  glTexCoordPointer(2, GL_FLOAT, 0, m_texCoords.data());
  glColorPointer(4, GL_FLOAT, 0, m_colours.data());
  glDrawArrays(GL_QUADS, 0, quads * 4);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDepthMask(GL_TRUE);
  glPopAttrib();
}

cSmokeSystem::cSmokeSystem(int capacity, const cVector3& emitter) : cParticleSystem(capacity, emitter, 1.0f) {
  initialise("particles/smoke04.tga", 60.0f);
}

void cSmokeSystem::resetParticle(int index) {
  cParticle& p = m_particles[index];
  p.position = m_emitter;
  p.size = 8.0f + 1.5f * 10.0f * randomSpread();
  const float ax = randomSpread(), ay = randomSpread(), az = randomSpread();
  p.vectorA = cVector3(0.0f * ax, 2.0f * ay, 0.0f * az) + cVector3(0.0f, 2.0f, 0.0f);
  p.vectorB = cVector3(0.0f, 0.2f, 0.0f);
  p.colour[0] = p.colour[1] = p.colour[2] = 0.7f;
  p.colour[3] = 0.9f;
  p.life = 5.5f;
  p.sizeChange = -p.size / p.life;
}

// Alpha decides the end: 0.9 falling by 0.005 lasts about 180 updates, while 5.5 of life falling
// by 0.008 would last nearly 690.
void cSmokeSystem::update(float) {
  for (int i = 0; i < m_liveCount;) {
    cParticle& p = m_particles[i];
    const cVector3& d = drift(i);
    p.position.x += d.x / 2.0f;
    p.position.y += d.y;
    p.position.z += d.z / 2.0f;
    for (int k = 0; k < 3; ++k) p.colour[k] -= 0.001f;
    if (p.colour[3] >= 0.0f) p.colour[3] -= 0.005f;
    p.life -= 0.008f;
    if (p.life < 0.0f || p.colour[3] < 0.0f) {
      removeParticle(i);
    } else {
      ++i;
    }
  }
}

namespace {
std::function<uint32_t()> g_explosionSeed;
}

void cExplosionSystem::setSeedSource(std::function<uint32_t()> source) { g_explosionSeed = std::move(source); }

cExplosionSystem::cExplosionSystem(int capacity, const cVector3& emitter) : cParticleSystem(capacity, emitter, 16.0f) {
  // Seeding has to come before initialise, whose particle and drift values are drawn from
  // std::rand.
  std::srand(g_explosionSeed ? g_explosionSeed() : SDL_GetTicks());
  initialise("particles/explo32x32.tga", 80.0f);
}

void cExplosionSystem::resetParticle(int index) {
  cParticle& p = m_particles[index];
  const float rx = randomSpread(), rx2 = randomSpread();
  const float ry = randomSpread(), ry2 = randomSpread();
  p.position = cVector3(m_emitter.x + 3.0f * rx + rx2, m_emitter.y + 2.0f * ry + ry2, m_emitter.z);
  // Four numbers are drawn and dropped; without them the later values from the same seed would
  // change.
  for (int k = 0; k < 4; ++k) std::rand();
  p.size = 3.5f + 5.5f * randomSpread();
  p.colour[0] = p.colour[1] = 1.0f;
  p.colour[2] = 0.5f;
  p.colour[3] = 0.8f;
  p.extra = 4.0f + randomSpread();
}

void cExplosionSystem::update(float) {
  for (int i = 0; i < m_liveCount;) {
    cParticle& p = m_particles[i];
    p.position += drift(i);
    for (float& c : p.colour) c -= 0.01f;
    p.size += 0.01f;
    // Changes extra by at most 0.001 an update, so a start between 3 and 5 outlasts the alpha,
    // which falls from 0.8 in about 80 updates. The call still takes two numbers from the shared
    // generator.
    p.extra -= randomSpread() / 20.0f * 0.02f;
    if (p.extra > 0.0f && p.colour[3] >= 0.0f) {
      ++i;
    } else {
      removeParticle(i);
    }
  }
}

// ---- the fire

namespace {
constexpr float FLAME_LIFE = 1.0f;
constexpr float FLAME_FADE = 0.022f;  // life lost per update, before the random part
}  // namespace

cFireSystem::cFireSystem(const cVector3& emitter, uint32_t seed)
    : cParticleSystem(FLAMES, emitter, 1.0f), m_random(seed * 2654435761u + 12345u) {
  // Not the base's initialise: its drift vectors would draw from the shared generator.
  for (int i = 0; i < FLAMES; ++i) resetParticle(i);
  m_texture = cRenderer::instance()->loadTexture("particles/explo32x32.tga");
  // Spread the first flames over their lives, so the fire burns from its first frame.
  for (int i = 0; i < FLAMES; ++i) {
    cParticle& p = m_particles[i];
    // Flame 24 of 48 gets age 0.5: half its life is left and it starts 0.55 higher.
    const float age = static_cast<float>(i) / FLAMES;
    p.life = FLAME_LIFE * (1 - age);
    p.position.y += age * 1.1f;
  }
}

float cFireSystem::spread() {
  // Unsigned overflow gives the wrap modulo 2^32 the generator needs. The top 24 bits fit a float
  // exactly, and dividing by 2^23 and taking 1 off maps them to [-1, 1): 0 gives -1, 8388608 gives
  // 0.
  m_random = m_random * 1664525u + 1013904223u;
  return static_cast<float>(m_random >> 8) / 8388608.0f - 1.0f;
}

void cFireSystem::resetParticle(int index) {
  cParticle& p = m_particles[index];
  p.position = m_emitter + cVector3(0.3f * spread(), 0.05f * spread(), 0.3f * spread());
  // Rise per update, and a sideways lean that the flame keeps.
  p.vectorA = cVector3(0.004f * spread(), 0.022f + 0.008f * spread(), 0.004f * spread());
  p.size = 0.75f + 0.2f * spread();
  // Here sizeChange is the life lost per update, from 0.011 to 0.0242, so a flame lasts roughly 41
  // to 91 updates.
  p.sizeChange = FLAME_FADE * (0.8f + 0.3f * spread());
  p.life = FLAME_LIFE;
  p.colour[0] = 1.0f;
  p.colour[1] = 0.8f;
  p.colour[2] = 0.35f;
  p.colour[3] = 0.85f;
}

void cFireSystem::update(float) {
  for (int i = 0; i < m_liveCount; ++i) {
    cParticle& p = m_particles[i];
    p.position += p.vectorA;
    // Flames draw in towards the middle as they rise.
    p.position.x += (m_emitter.x - p.position.x) * 0.02f;
    p.position.z += (m_emitter.z - p.position.z) * 0.02f;
    p.life -= p.sizeChange;
    if (p.life <= 0.0f) {
      resetParticle(i);
      continue;
    }
    p.size = (0.35f + 0.5f * p.life) * (1.0f + 0.1f * spread());
    p.colour[1] = 0.25f + 0.6f * p.life;
    p.colour[2] = 0.08f + 0.3f * p.life * p.life;
    p.colour[3] = 0.85f * p.life;
  }
}

void cFireSystem::draw() {
  if (!cRenderer::instance()->hasWindow()) return;
  // The base draw uses whatever blend function is set and restores just the enable bits, so the
  // old function is read first and put back afterwards.
  GLint source = GL_SRC_ALPHA, destination = GL_ONE_MINUS_SRC_ALPHA;
  glGetIntegerv(GL_BLEND_SRC, &source);
  glGetIntegerv(GL_BLEND_DST, &destination);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  cParticleSystem::draw();
  glBlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
}
