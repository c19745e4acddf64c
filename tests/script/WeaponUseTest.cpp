/*
 * Tests the weapon code in an otherwise empty level: characters are added at known positions, a
 * shot, blow or projectile is set going, and the outcome is read from object state or from the
 * event queue. Hits are posted as events, which drain() collects as records once the action is
 * over. Projectiles move only when a test runs an update, so their positions can be checked
 * against exact numbers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/EventQueue.h"
#include "math/CollisionWorld.h"
#include "render/Model.h"
#include "script/ItemTestFixture.h"
#include "script/WeaponUse.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/ObjectSpawn.h"
#include "world/ProjectileController.h"
#include "world/WorldObject.h"

// Scripted characters in an empty level using the catalogue's weapons.
class WeaponUseTest : public cItemTest {
 protected:
  // These three are shared instances, so objects, collision data and queued events left in them
  // would carry over into the next test.
  void TearDown() override {
    cObjectManager::destroy();
    cCollisionWorld::destroy();
    cEventQueue::destroy();
    cItemTest::TearDown();
  }

  // The raw pointer is taken first because ownership passes to the object manager at the end.
  // Controller, radius and position are set before add(), so the manager receives a complete
  // object.
  cWorldObject* addCharacter(const cVector3& at, float radius) {
    auto object = std::make_unique<cWorldObject>();
    cWorldObject* raw = object.get();
    auto controller = std::make_unique<cGameObject>(raw);
    controller->setActive(true);
    raw->setController(std::move(controller));
    raw->setBoundingRadius(radius);
    raw->setPosition(at);
    return cObjectManager::instance()->add(std::move(object));
  }

  // Puts a recording handler on each event type and then processes the queue, so the result holds
  // the pending events in the order they were handled.
  std::vector<cEventRecord> drain() {
    std::vector<cEventRecord> seen;
    for (int type = 0; type < cEventQueue::EVENT_TYPES; ++type)
      cEventQueue::instance()->setHandler(type, [&seen](const cEventRecord& r, eGameState*) { seen.push_back(r); });
    eGameState state = GS_PLAYING;
    cEventQueue::instance()->process(&state);
    return seen;
  }

  static void stepObjects(uint32_t ms) {
    eGameState state = GS_PLAYING;
    cObjectManager::instance()->update(ms, &state);
  }

  // The name must exist in the catalogue, as the lookup result is dereferenced directly.
  const cItemDef& def(const char* name) { return *cItemCatalogue::instance()->findItem(name); }
};

// A radius of 0.02 at distance 50 leaves room for an error of only about 0.0004 radians, so 50
// hits out of 50 mean that skill 100 adds no visible spread.
TEST_F(WeaponUseTest, FullSkillShootsAlongTheExactAimLine) {
  std::srand(7);
  cWorldObject* shooter = addCharacter(cVector3(0, 0, 0), 0.5f);
  cWorldObject* target = addCharacter(cVector3(0, 0, -50), 0.02f);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(fireBallisticShot(shooter, target->position(), def("pistol"), 100), target);
  const std::vector<cEventRecord> seen = drain();
  ASSERT_EQ(seen.size(), 50u);
  EXPECT_EQ(seen[0].type, cEventQueue::EVENT_BALLISTIC_HIT);
  EXPECT_EQ(seen[0].first, shooter->controller());
  EXPECT_EQ(seen[0].second, target->controller());
  EXPECT_EQ(seen[0].value, 25.0f);
}

TEST_F(WeaponUseTest, LowSkillSpreadsTheShots) {
  std::srand(7);
  cWorldObject* shooter = addCharacter(cVector3(0, 0, 0), 0.5f);
  cWorldObject* target = addCharacter(cVector3(0, 0, -50), 0.02f);
  int hits = 0;
  for (int i = 0; i < 50; ++i) hits += fireBallisticShot(shooter, target->position(), def("pistol"), 0) == target;
  EXPECT_LT(hits, 50);
  // The bound 0.15 is 50 steps of 0.003, the widest offset allowed at skill 0. The value is
  // random, so many draws are checked.
  for (int i = 0; i < 1000; ++i) {
    const float c = spreadComponent(spreadModulus(0), 0.003f);
    ASSERT_GE(c, -0.15f);
    ASSERT_LE(c, 0.15f);
  }
}

TEST_F(WeaponUseTest, ExplosionDamageFallsOffWithDistance) {
  std::vector<int> playerDamage;
  registerProjectileEvents([&playerDamage](int d) { playerDamage.push_back(d); });
  cWorldObject* atOne = addCharacter(cVector3(1, 0, 0), 0.5f);
  cWorldObject* atFour = addCharacter(cVector3(0, 0, 4), 0.5f);
  cWorldObject* atSix = addCharacter(cVector3(-6, 0, 0), 0.5f);
  // Damage is never -1 here, so a controller still holding it afterwards was not reached by the
  // explosion.
  for (cWorldObject* o : {atOne, atFour, atSix}) static_cast<cGameObject*>(o->controller())->param = -1;
  cWorldObject* grenade = cObjectManager::instance()->spawnProjectile(&def("grenade"), cVector3(0, 0, 0), cVector3());
  stepObjects(0);
  // Counted after one update and compared after another, so the difference of one is the exploded
  // grenade leaving the level while the three characters stay.
  const size_t before = cObjectManager::instance()->count();
  cEventQueue::instance()->post(cEventQueue::EVENT_PROJECTILE_HIT, grenade->controller(), nullptr, 0.0f);
  eGameState state = GS_PLAYING;
  cEventQueue::instance()->process(&state);
  EXPECT_EQ(static_cast<cGameObject*>(atOne->controller())->param, 60);
  EXPECT_EQ(static_cast<cGameObject*>(atFour->controller())->param, 30);
  EXPECT_EQ(static_cast<cGameObject*>(atSix->controller())->param, -1);
  stepObjects(0);
  EXPECT_EQ(cObjectManager::instance()->count(), before - 1);
}

TEST_F(WeaponUseTest, ProjectileSpeedIsCappedAfterItsDelay) {
  cWorldObject* bolt = cObjectManager::instance()->spawnProjectile(&def("bolt"), cVector3(0, 0, 0), cVector3(0, 0, -0.4f));
  stepObjects(0);
  auto* flight = static_cast<cProjectileController*>(bolt->controller());
  eGameState state = GS_PLAYING;
  // Velocity is a distance per update, not per millisecond: a whole second in one call still moves
  // the bolt by just 0.4.
  flight->update(1000, &state);
  EXPECT_EQ(flight->velocity(), cVector3(0, 0, -0.4f));  // no gravity while the delay runs
  EXPECT_NEAR(bolt->position().z, -0.4f, 1e-6f);
  flight->update(1000, &state);
  flight->update(16, &state);
  // Gravity now pulls, and the speed never exceeds one diameter (0.4) per update.
  EXPECT_LT(flight->velocity().y, 0.0f);
  EXPECT_NEAR(cVector3::length(flight->velocity()), 0.4f, 1e-5f);
  // The direction follows the velocity scaled to unit length, hence the division by the speed of
  // 0.4.
  EXPECT_NEAR(bolt->direction().y, flight->velocity().y / 0.4f, 1e-5f);
}

TEST_F(WeaponUseTest, ProjectileImpactPostsItsHitOnce) {
  cWorldObject* wall = addCharacter(cVector3(0, 0, -3), 0.5f);
  (void)wall;
  cWorldObject* bolt = cObjectManager::instance()->spawnProjectile(&def("bolt"), cVector3(0, 0, 0), cVector3(0, 0, -0.4f));
  stepObjects(0);
  // Unhindered, 20 updates of 0.4 would carry the bolt to z = -8, well past the wall at -3. The
  // queue is drained only after all of them, so a second hit posted by a later update would show
  // up in the count.
  for (int i = 0; i < 20; ++i) stepObjects(16);
  const std::vector<cEventRecord> seen = drain();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, cEventQueue::EVENT_PROJECTILE_HIT);
  EXPECT_EQ(seen[0].first, bolt->controller());
  EXPECT_GT(bolt->position().z, -3.0f);
}

TEST_F(WeaponUseTest, LobbedThrowComesDownAtTheTarget) {
  const cItemDef& grenade = def("grenade");
  const cVector3 start(0, 0.5f, 0);
  const cVector3 aim(6, 0, -8);
  const cVector3 v0 = launchVelocity(start, aim, grenade, 0.12f);
  EXPECT_FLOAT_EQ(v0.y, 0.12f);
  // Fly it the way the projectile controller does (its speed cap aside).
  cVector3 p = start;
  cVector3 v = v0;
  // Gravity is added before the move, and the flight ends on the first update that is both falling
  // and at or below the target's height. The limit of 1000 keeps the loop finite if that never
  // happens.
  for (int i = 0; i < 1000 && !(v.y < 0 && p.y <= aim.y); ++i) {
    v += grenade.vector;
    p += v;
  }
  // The landing point falls on a whole update rather than on the exact crossing of the target's
  // height, so the tolerances are wide against a horizontal throw of 10.
  EXPECT_NEAR(p.x, aim.x, 0.3f);
  EXPECT_NEAR(p.z, aim.z, 0.4f);
}

TEST_F(WeaponUseTest, StraightLaunchStartsBesideTheShooter) {
  cWorldObject* shooter = addCharacter(cVector3(0, 0, 0), 0.5f);
  cWorldObject* bolt = launchProjectile(shooter, cVector3(0, 0, -10), def("bolt"), 100);
  ASSERT_NE(bolt, nullptr);
  // The bolt starts 0.3 along the aim from the shooter's centre and, below, 0.5 above it.
  EXPECT_NEAR(bolt->position().z, -(0.0f + 0.2f + 0.1f), 1e-5f);
  EXPECT_NEAR(bolt->position().y, 0.5f, 1e-5f);
  const auto* flight = static_cast<const cProjectileController*>(bolt->controller());
  EXPECT_NEAR(cVector3::length(flight->velocity()), 0.4f, 1e-5f);
}

TEST_F(WeaponUseTest, MeleeBlowHitsInFrontOfTheAttacker) {
  cWorldObject* attacker = addCharacter(cVector3(0, 0, 0), 0.5f);
  // Both neighbours are 1.2 away with equal radii, so only the facing direction can decide which
  // one is hit.
  attacker->setDirection(cVector3(1, 0, 0));
  cWorldObject* ahead = addCharacter(cVector3(1.2f, 0, 0), 0.3f);
  addCharacter(cVector3(-1.2f, 0, 0), 0.3f);
  EXPECT_EQ(meleeBlow(attacker, def("knife")), ahead);
  const std::vector<cEventRecord> seen = drain();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, cEventQueue::EVENT_MELEE_HIT);
  EXPECT_EQ(seen[0].value, 20.0f);
}

TEST_F(WeaponUseTest, UsingNoItemIsLogged) {
  cWorldObject* user = addCharacter(cVector3(0, 0, 0), 0.5f);
  useWeaponItem(user, cVector3(0, 0, -1), nullptr, 50);
  EXPECT_NE(finishedLog().find("Object tried to use unexesting item!"), std::string::npos);
}
