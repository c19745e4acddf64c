/*
 * Checks how records posted to cEventQueue reach their handlers, and how cCamera turns a target, a
 * pivot offset and a view vector into an eye and a direction. The event tests load a small level,
 * tie objects to its elements, post records between controllers and look at the outcome once
 * process() has run. The queue and the object manager are singletons, so the fixture installs the
 * world handlers again for each test. Tests that depend on camera limits or offsets write
 * camera.cfg before the camera computes anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/EventQueue.h"
#include "world/Camera.h"
#include "world/WorldEvents.h"
#include "world/WorldTestFixture.h"

namespace {

// Installs the world's event handlers on top of the base fixture and keeps the damage they report
// for the player, so a test can tell a hit on the player from a hit on a scripted object.
class WorldEventsTest : public cWorldTest {
 protected:
  void SetUp() override {
    cWorldTest::SetUp();
    // The callback captures this, so it is only valid while the current fixture lives; SetUp
    // replaces it for the next test.
    registerWorldEvents([this](int damage) { m_playerDamage.push_back(damage); });
  }
  // An object whose current action reacts to collisions and hits.
  cWorldObject* reactingObject(const cVector3& at, size_t element) {
    cWorldObject* object = addObject(at, 1.0f);
    cGameObject* g = controllerOf(object);
    g->element = m_script.root()->child(element);
    // Element and action are set by hand instead of through readDefinition. This needs the action
    // to be the object's first child, as it is in REACTING.
    g->action = g->element->child(0);
    return object;
  }
  std::vector<int> m_playerDamage;
};

// Object a reacts to collisions and to both kinds of hit, b to collisions only. None of the
// reactions has a requirement, so firing one runs its own do list.
const char* const REACTING =
    "<level><object name=a><action name=idle>"
    "<reaction type=collision_chr do=\"set_speed(1)\"/><reaction type=ballistic_hit do=\"set_speed(1)\"/>"
    "<reaction type=projectile_hit do=\"set_speed(1)\"/>"
    "</action></object>"
    "<object name=b><action name=idle><reaction type=collision_chr do=\"set_speed(1)\"/></action></object></level>";

TEST_F(WorldEventsTest, OverlappingScriptedObjectsBothReactWithTheOtherAsTarget) {
  load(REACTING);
  cWorldObject* a = reactingObject(cVector3(0, 0, 0), 0);
  cWorldObject* b = reactingObject(cVector3(1, 0, 0), 1);
  record(a->controller() ? controllerOf(a)->action->reaction(REACTION_COLLISION_CHR) : nullptr);
  // One record names both parties, and handling it has to set a target on each side; no second
  // post with the roles swapped is needed.
  cEventQueue::instance()->post(cEventQueue::EVENT_BODY_COLLISION, a->controller(), b->controller(), 0);
  eGameState state = GS_PLAYING;
  cEventQueue::instance()->process(&state);
  EXPECT_EQ(controllerOf(a)->target, b);
  EXPECT_EQ(controllerOf(b)->target, a);
  EXPECT_EQ(ran().size(), 1u);  // only a's reaction list is recorded
}

TEST_F(WorldEventsTest, HitsTruncateDamageIntoParamAndReachThePlayer) {
  load(REACTING);
  cWorldObject* a = reactingObject(cVector3(0, 0, 0), 0);
  auto player = std::make_unique<cWorldObject>();
  struct cFakePlayer : cController {
    using cController::cController;
    void update(uint32_t, eGameState*) override {}
    // The kind is what marks this controller as the player's: a hit on it shows up in
    // m_playerDamage, while a hit on a shows up in its param.
    int32_t kind() const override { return KIND_PLAYER; }
  };
  // The controller keeps a raw pointer to its object. Moving the unique_ptr into the manager
  // afterwards does not move the object, so that pointer stays good.
  player->setController(std::make_unique<cFakePlayer>(player.get()));
  cWorldObject* p = cObjectManager::instance()->add(std::move(player));

  cEventQueue* queue = cEventQueue::instance();
  // The first controller deals the hit and the second takes it. 12.9 is cut to 12, where rounding
  // would give 13.
  queue->post(cEventQueue::EVENT_BALLISTIC_HIT, p->controller(), a->controller(), 12.9f);
  // Roles reversed: a hits the player, and 7.5 becomes 7.
  queue->post(cEventQueue::EVENT_MELEE_HIT, a->controller(), p->controller(), 7.5f);
  eGameState state = GS_PLAYING;
  queue->process(&state);
  EXPECT_EQ(controllerOf(a)->param, 12);
  EXPECT_EQ(controllerOf(a)->target, p);
  EXPECT_EQ(m_playerDamage, (std::vector<int>{7}));
}

TEST_F(WorldEventsTest, RecordsAreHandledNewestFirstAndUnknownTypesDropped) {
  std::vector<int> order;
  cEventQueue* queue = cEventQueue::instance();
  for (int type : {2, 3}) {
    queue->setHandler(type, [&order, type](const cEventRecord& r, eGameState*) {
      // Type and value are packed into one number, so type 3 with value 2 is logged as 32.
      order.push_back(type * 10 + static_cast<int>(r.value));
    });
  }
  queue->post(2, nullptr, nullptr, 1);
  queue->post(3, nullptr, nullptr, 2);
  // No handler is set for type 7, so this record leaves no entry between 23 and 32, yet it must
  // still leave the queue for pending() to reach 0.
  queue->post(7, nullptr, nullptr, 0);
  queue->post(2, nullptr, nullptr, 3);
  eGameState state = GS_PLAYING;
  queue->process(&state);
  EXPECT_EQ(order, (std::vector<int>{23, 32, 21}));
  EXPECT_EQ(queue->pending(), 0u);
}

TEST_F(WorldEventsTest, ExplosionsFallOffLinearlyPastTheBlastRadius) {
  // Full damage holds up to and including the radius of 2; beyond it the damage shrinks to nothing
  // over the next 4 units.
  EXPECT_EQ(explosionDamage(1.0f, 50, 2.0f, 4.0f), 50);
  EXPECT_EQ(explosionDamage(2.0f, 50, 2.0f, 4.0f), 50);
  EXPECT_EQ(explosionDamage(3.0f, 50, 2.0f, 4.0f), 37);  // 50 * 3 / 4 = 37.5
  // 0.1 of the 4 falloff units is left: 50 * 0.1 / 4 = 1.25, cut to 1.
  EXPECT_EQ(explosionDamage(5.9f, 50, 2.0f, 4.0f), 1);

  load(REACTING);
  cWorldObject* nearby = reactingObject(cVector3(3, 0, 0), 0);
  cWorldObject* far = reactingObject(cVector3(6.5f, 0, 0), 0);
  // Takes effect at once, without process(). The object at 3 gets the same 37 as above; the one at
  // 6.5 lies past 2 + 4 = 6 and gets nothing.
  applyExplosion(cVector3(0, 0, 0), 50, 2.0f, 4.0f, nullptr);
  EXPECT_EQ(controllerOf(nearby)->param, 37);
  EXPECT_EQ(controllerOf(far)->param, 0);
}

TEST_F(WorldEventsTest, DestroyedControllersLoseTheirPendingRecords) {
  cWorldObject* a = addObject(cVector3(0, 0, 0), 1.0f);
  int handled = 0;
  cEventQueue::instance()->setHandler(0, [&handled](const cEventRecord&, eGameState*) { ++handled; });
  cEventQueue::instance()->post(0, a->controller(), nullptr, 0);
  // The record posted above still names this controller, so it has to go with it; otherwise
  // process() would hand the handler a dangling pointer.
  cObjectManager::instance()->destroyObject(a);
  eGameState state = GS_PLAYING;
  cEventQueue::instance()->process(&state);
  EXPECT_EQ(handled, 0);
}

class CameraTest : public cWorldTest {};

TEST_F(CameraTest, ThirdPersonOrbitsThePivotAndZoomStaysInItsLimits) {
  writeFile("camera.cfg", "MAX_DISTANCE 8.0\nMIN_DISTANCE 2.0\nFREE_SPEED 0.5\n");
  cWorldObject* target = addObject(cVector3(0, 0, 0), 1.0f);
  cCamera camera;
  camera.target = target;
  camera.pivotOffset = cVector3(0, 1.5f, 0);
  camera.viewVector = cVector3(0, 2, 4);
  camera.computeEye();
  // The eye is target plus pivot offset plus view vector, here 0 + 1.5 + 2 = 3.5 in height, and
  // the camera looks back against the view vector.
  EXPECT_TRUE(cVector3::approxEquals(camera.eye(), cVector3(0, 3.5f, 4)));
  EXPECT_TRUE(cVector3::approxEquals(camera.viewDirection(), cVector3::normalized(cVector3(0, -2, -4))));

  // Zoom changes the view vector's length, about 4.47 here, and clamps it to the configured 2 to
  // 8.
  camera.zoom(100.0f);
  EXPECT_FLOAT_EQ(cVector3::length(camera.viewVector), 8.0f);
  camera.zoom(-100.0f);
  EXPECT_FLOAT_EQ(cVector3::length(camera.viewVector), 2.0f);

  camera.firstPerson = true;
  const cVector3 before = camera.viewVector;
  camera.zoom(3.0f);
  EXPECT_EQ(camera.viewVector, before);
}

TEST_F(CameraTest, SwitchingModeTwiceRestoresBothViewVectors) {
  cCamera camera;
  camera.viewVector = cVector3(0, 2, 4);
  camera.spareVector = cVector3(0, -0.1f, 0);
  // The two modes swap viewVector and spareVector, so each keeps its own view while the other is
  // active. No target is set, so the switch must work without one.
  camera.toggleMode();
  EXPECT_TRUE(camera.firstPerson);
  EXPECT_EQ(camera.viewVector, cVector3(0, -0.1f, 0));
  camera.toggleMode();
  EXPECT_FALSE(camera.firstPerson);
  EXPECT_EQ(camera.viewVector, cVector3(0, 2, 4));
  EXPECT_EQ(camera.spareVector, cVector3(0, -0.1f, 0));
}

TEST_F(CameraTest, ThirdPersonMouseLookKeepsTheDistance) {
  cWorldObject* target = addObject(cVector3(0, 0, 0), 1.0f);
  cCamera camera;
  camera.target = target;
  camera.viewVector = cVector3(0, 2, 4);
  camera.computeEye();
  camera.mouseLook(0.3f, 0.1f);
  EXPECT_NEAR(cVector3::length(camera.viewVector), cVector3::length(cVector3(0, 2, 4)), 1e-4f);
  // Guards the length check above, which would also pass if the mouse had not turned the view at
  // all.
  EXPECT_FALSE(cVector3::approxEquals(camera.viewVector, cVector3(0, 2, 4)));
}

TEST(CameraObstructionTest, TheEyeKeepsTheMarginBeforeAWallAndNeverPassesItsPlace) {
  const cVector3 pivot(0, 2, 0), eye(0, 2, 6);
  struct sCase {
    float freeFraction, margin, expectedZ;
  } cases[] = {
      {1.0f, 0.5f, 6.0f},                 // nothing in the way: the eye stays where it was asked
      {6.2f / 6.5f, 0.5f, 5.7f},          // a wall just behind the eye still pulls it in
      {3.0f / 6.5f, 0.5f, 2.5f},          // a wall halfway: half a unit in front of it
      {0.2f / 6.5f, 0.5f, 0.0f},          // a wall at the hero's head: the eye is at the pivot
      {0.5f, 0.0f, 3.0f},                 // no margin: on the wall
      {-1.0f, 0.5f, 0.0f},                // out-of-range fractions are clamped
  };
  for (const sCase& c : cases) {
    // The fraction covers the path from pivot to eye lengthened by the margin, 6 + 0.5 = 6.5. The
    // eye ends at fraction * 6.5 - margin, held between 0 and 6: 6.2 - 0.5 = 5.7, while 0.2 - 0.5
    // falls below zero and gives the pivot.
    const cVector3 got = eyeBeforeObstruction(pivot, eye, c.freeFraction, c.margin);
    EXPECT_NEAR(got.z, c.expectedZ, 1e-4f) << "fraction " << c.freeFraction << " margin " << c.margin;
    EXPECT_FLOAT_EQ(got.y, 2.0f);
  }
  // With eye and pivot in one place there is no direction to normalise; the pivot must come back
  // unchanged.
  EXPECT_EQ(eyeBeforeObstruction(pivot, pivot, 0.5f, 0.5f), pivot);
}

class CameraFramingTest : public cWorldTest {
 protected:
  void SetUp() override {
    cWorldTest::SetUp();
    writeFile("camera.cfg",
              "MAX_DISTANCE 8.0\nMIN_DISTANCE 2.0\nFREE_SPEED 0.5\nCOLLIDE_MARGIN 0.3\nSHOULDER_OFFSET 0.5\n"
              "DIALOGUE_BACK 1.3\nDIALOGUE_SIDE 1.1\nDIALOGUE_RISE 0.3\n");
    hero = addObject(cVector3(0, 1, 0), 1.0f);
    camera.target = hero;
    // Puts the pivot at 1 + 0.5 = 1.5, the height the dialogue test uses for the hero's head.
    camera.pivotOffset = cVector3(0, 0.5f, 0);
    camera.viewVector = cVector3(0, 0.9f, 5.2f);
  }
  cVector3 eyeAndDirection(cVector3* direction) {
    cVector3 eye, up, side;
    camera.computeView(&eye, direction, &up, &side);
    return eye;
  }
  cWorldObject* hero = nullptr;
  // Constructed before SetUp writes camera.cfg, so the values in that file cannot be picked up in
  // the constructor.
  cCamera camera;
};

TEST_F(CameraFramingTest, ThirdPersonLooksPastTheRightShoulderAlongTheViewVector) {
  cVector3 direction;
  const cVector3 eye = eyeAndDirection(&direction);
  // The shoulder offset shifts the eye only; the direction stays exactly opposite to the view
  // vector.
  EXPECT_TRUE(cVector3::approxEquals(direction, cVector3::normalized(cVector3(0, -0.9f, -5.2f))));
  // Looking along -z the hero's right is +x: the eye sits half a unit that way.
  EXPECT_TRUE(cVector3::approxEquals(eye, cVector3(0.5f, 2.4f, 5.2f)));
  // Looking down by less than half the 45-degree field of view leaves the horizon in the picture.
  EXPECT_LT(std::asin(-direction.y) * 180.0f / 3.14159265f, 22.5f);
}

// The speaker stands in front of the hero, wherever the hero happens to look.
TEST_F(CameraFramingTest, ADialogueTurnsTheViewOntoTheSpeakerAndBackAfterwards) {
  const cVector3 heroHead(0, 1.5f, 0);
  // One speaker close in front, one to the side and one diagonally behind, as seen from the
  // camera's starting view along -z.
  const cVector3 speakers[] = {cVector3(0, 1.5f, -0.8f), cVector3(2.0f, 1.5f, 0), cVector3(-1, 1.5f, 1)};
  const cVector3 before = camera.viewVector;
  for (const cVector3& speaker : speakers) {
    camera.setFocus(speaker);
    cVector3 direction;
    const cVector3 eye = eyeAndDirection(&direction);
    const cVector3 toSpeaker = cVector3::normalized(speaker - eye);
    const cVector3 toHero = cVector3::normalized(heroHead - eye);
    // Rounding can push the dot product of two unit vectors just above 1, where acos gives NaN,
    // hence the min. The factor turns radians into degrees.
    const float speakerOff = std::acos(std::min(1.0f, cVector3::dot(toSpeaker, direction))) * 57.2958f;
    const float apart = std::acos(std::min(1.0f, cVector3::dot(toSpeaker, toHero))) * 57.2958f;
    EXPECT_LT(speakerOff, 15.0f) << "speaker at " << speaker.x << "," << speaker.z;
    // Far enough from the hero's head, seen from the eye, that the head does not cover the face.
    EXPECT_GT(apart, 8.0f) << "speaker at " << speaker.x << "," << speaker.z;
    EXPECT_GT(cVector3::length(heroHead - eye), 1.0f);
  }
  camera.clearFocus();
  cVector3 direction;
  eyeAndDirection(&direction);
  // Compared exactly: a focus must leave the stored view vector alone, so that clearing it is
  // enough to get the old view back.
  EXPECT_EQ(camera.viewVector, before);
  EXPECT_TRUE(cVector3::approxEquals(direction, cVector3::normalized(-before)));
}

TEST_F(CameraFramingTest, FirstPersonLooksStraightAtTheSpeaker) {
  camera.toggleMode();
  camera.setFocus(cVector3(3, 1.5f, -4));
  cVector3 direction;
  const cVector3 eye = eyeAndDirection(&direction);
  // Measured from the returned eye, so the test does not depend on where first person places it.
  // Unlike third person, no angle off the speaker is allowed.
  EXPECT_TRUE(cVector3::approxEquals(direction, cVector3::normalized(cVector3(3, 1.5f, -4) - eye)));
}

}  // namespace
