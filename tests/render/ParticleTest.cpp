/*
 * Steps the fire, smoke and explosion systems by hand with fixed time steps and checks how their
 * particles move, fade, die and close the gaps they leave. Those tests build a system directly and
 * read it through particle() and liveCount(). The last test runs a whole explosion through the
 * shared manager and destroys it at the end, so that no effect is left for a later test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/ParticleMgr.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "support/TempDir.h"

namespace {

class ParticleTest : public cTempDirTest {};

// A fire burns on for as long as the level lasts: its flames rise from the emitter, fade and
// start again at the bottom, and it draws no numbers from the generator a demo replays.
TEST_F(ParticleTest, AFireBurnsOnWithItsFlamesRisingAndLeavesTheSharedGeneratorAlone) {
  cRenderer::instance();  // seeds the generator when it is made
  // The first number after this seed is noted and the seed is set again. A single draw by the fire
  // would move the sequence on, and the last check would get a later number.
  std::srand(7);
  const int expected = std::rand();
  std::srand(7);
  const cVector3 at(3, 1, -2);
  cFireSystem fire(at);
  float lowest = 1e9f, highest = -1e9f;
  int restarts = 0;
  for (int step = 0; step < 600; ++step) {
    const float before = fire.particle(0).position.y;
    fire.update(1.0f);
    if (fire.particle(0).position.y < before) ++restarts;
    ASSERT_EQ(fire.liveCount(), cFireSystem::FLAMES);
    for (int i = 0; i < fire.liveCount(); ++i) {
      const cParticle& p = fire.particle(i);
      lowest = std::min(lowest, p.position.y);
      highest = std::max(highest, p.position.y);
      ASSERT_LT(std::fabs(p.position.x - at.x), 0.6f);
      ASSERT_LT(std::fabs(p.position.z - at.z), 0.6f);
      ASSERT_GE(p.colour[3], 0.0f);
      ASSERT_LE(p.colour[3], 0.85f);
    }
  }
  EXPECT_FALSE(fire.finished());
  EXPECT_GT(lowest, at.y - 0.1f);
  EXPECT_GT(highest, at.y + 0.8f) << "the flames rise";
  EXPECT_LT(highest, at.y + 3.0f) << "and fade before they climb away";
  EXPECT_GE(restarts, 5) << "a flame that has faded starts again at the bottom";
  EXPECT_EQ(std::rand(), expected);
}

TEST_F(ParticleTest, FreshSmokeFadesOutWhileItsLifeLasts) {
  cSmokeSystem smoke(1, cVector3(0, 0, 0));
  const cParticle& p = smoke.particle(0);
  EXPECT_FLOAT_EQ(p.colour[3], 0.9f);
  EXPECT_FLOAT_EQ(p.life, 5.5f);
  EXPECT_NEAR(p.sizeChange, -p.size / 5.5f, 1e-6f);
  int updates = 0;
  float lifeAtEnd = 0;
  while (!smoke.finished() && updates < 1000) {
    // Read before the update, because the update that ends the particle also removes it. What is
    // kept is the life still left when fading finished it.
    lifeAtEnd = smoke.particle(0).life;
    smoke.update(0.15f);
    ++updates;
  }
  // An alpha of 0.9 used up in about 180 updates is a loss of 0.005 for each step of 0.15.
  EXPECT_GE(updates, 179);
  EXPECT_LE(updates, 182);
  EXPECT_GT(lifeAtEnd, 0.0f);
}

TEST_F(ParticleTest, SmokeWithAlmostNoAlphaGoesAtTheNextUpdate) {
  cSmokeSystem smoke(2, cVector3(0, 0, 0));
  // Less than one such update takes away, so a single step is enough to remove it.
  smoke.particle(0).colour[3] = 0.004f;
  smoke.update(0.15f);
  EXPECT_EQ(smoke.liveCount(), 1);
  EXPECT_GE(smoke.particle(0).colour[3], 0.0f);
}

TEST_F(ParticleTest, RemovalMovesTheLastParticleIntoTheHole) {
  cSmokeSystem smoke(10, cVector3(0, 0, 0));
  // The size marks each particle with its first index. Slot 3 holding 9 shows that the last one
  // was moved in; shifting them all down would leave 4 there.
  for (int i = 0; i < 10; ++i) smoke.particle(i).size = static_cast<float>(i);
  smoke.particle(3).life = 0.001f;  // dies this update
  smoke.update(0.15f);
  ASSERT_EQ(smoke.liveCount(), 9);
  EXPECT_FLOAT_EQ(smoke.particle(3).size, 9.0f);
}

TEST_F(ParticleTest, ExplosionStartsAroundItsPointAndIsGoneAfterEightyOneUpdates) {
  cExplosionSystem fire(100, cVector3(10, 20, 30));
  for (int i = 0; i < 100; ++i) {
    const cParticle& p = fire.particle(i);
    EXPECT_LE(std::abs(p.position.x - 10), 4.0f);
    EXPECT_LE(std::abs(p.position.y - 20), 3.0f);
    EXPECT_FLOAT_EQ(p.position.z, 30.0f);
    EXPECT_GT(p.extra, 3.0f);
    EXPECT_LT(p.extra, 5.0f);
  }
  int updates = 0;
  while (!fire.finished()) {
    fire.update(0.2f);
    ++updates;
    // Also ends the loop should the explosion never finish.
    ASSERT_LE(updates, 81);
  }
}

TEST_F(ParticleTest, OneEffectAtATimeUntilItsSmokeIsGone) {
  cParticleMgr* mgr = cParticleMgr::instance();
  EXPECT_FALSE(mgr->explosionActive());
  mgr->startExplosion(0, 0, 0);
  const cParticleSystem* first = mgr->smoke();
  mgr->startExplosion(5, 0, 0);
  EXPECT_NE(mgr->smoke(), first);
  // The counts are those of one effect: the second start replaced the first and did not add to it.
  EXPECT_EQ(mgr->fire()->liveCount(), cParticleMgr::FIRE_PARTICLES);
  EXPECT_EQ(mgr->smoke()->liveCount(), cParticleMgr::SMOKE_PARTICLES);
  int frames = 0;
  while (mgr->explosionActive() && frames < 400) {
    mgr->drawExplosion();
    ++frames;
  }
  EXPECT_FALSE(mgr->explosionActive());
  EXPECT_GT(frames, 150);
  EXPECT_TRUE(mgr->fire()->finished());
  cParticleMgr::destroy();
}

}  // namespace
