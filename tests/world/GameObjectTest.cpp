/*
 * Takes cGameObject through reading its definition from a level string, firing reactions,
 * switching actions and updating. A test records the nodes whose lists it cares about before
 * acting, and ran() then names those that ran, in order. One update counts down the timer, checks
 * the distance watches, steers and asks the body for a move, and it does so only during play and
 * cinematics. The hierarchy is static state shared by the whole process, so it is forgotten around
 * each test.
 */
#include <gtest/gtest.h>

#include "math/CollisionWorld.h"

#include "world/WorldTestFixture.h"

namespace {

// Each test reads the hierarchy of its own directory, whatever ran before it in the process.
class GameObjectTest : public cWorldTest {
 protected:
  void SetUp() override {
    // Whatever an earlier test left in the collision world is not this test's to relink.
    cCollisionWorld::destroy();
    cWorldTest::SetUp();
    cGameObject::forgetHierarchy();
  }
  void TearDown() override {
    // Forgotten here as well, so that a test with another fixture does not inherit these codes.
    cGameObject::forgetHierarchy();
    cWorldTest::TearDown();
  }
};

// Child 0 of the door is its physics, so the actions are children 1 (idle) and 2 (walk); the tests
// and setAction use these indices.
const char* const LEVEL =
    "<level name=l>"
    "<object name=door type=t race=r class=c default_action=idle on_set=\"set_speed(0)\">"
    "<physics gravity=\"1\" position=\"1,2,3\" direction=\"0,0,2\"><boundingvolume solid=\"2\"/></physics>"
    "<action name=idle on_set=\"set_speed(1)\">"
    "  <reaction type=timer do=\"set_speed(2)\">"
    "    <requirement test=\"active()\" do=\"set_speed(3)\"/>"
    "  </reaction>"
    "  <reaction type=context do=\"set_speed(4)\">"
    "    <requirement do=\"set_speed(5)\"/><requirement do=\"set_speed(6)\"/>"
    "  </reaction>"
    "  <reaction type=distance_falls_below point=self distance=1 do=\"set_speed(7)\"/>"
    "</action>"
    "<action name=walk on_set=\"set_speed(8)\"/>"
    "</object></level>";

TEST_F(GameObjectTest, ReadDefinitionTakesFlagsOriginAndDefaultAction) {
  cCmlNode& root = load(LEVEL);
  cCmlNode* object = root.child(0);
  record(object);
  record(object->child(1));
  cGameObject g;
  // This g belongs to no world object, so reading a definition must not need one.
  g.readDefinition(object);
  EXPECT_TRUE(g.active());
  // The gravity and solid attributes each end up as one bit in the same flags field.
  EXPECT_EQ(g.flags, cGameObject::FLAG_GRAVITY | cGameObject::FLAG_SOLID);
  EXPECT_EQ(g.origin, cVector3(1, 2, 3));
  // The level gives 0,0,2; the direction is stored at unit length.
  EXPECT_EQ(g.direction, cVector3(0, 0, 1));
  EXPECT_EQ(g.action, object->child(1));
  EXPECT_EQ(g.element, object);
  // The object's own list runs before its default action's.
  EXPECT_EQ(ran(), (std::vector<std::string>{"door", "idle"}));
  // No hierarchy.cfl here: every code stays "not found".
  EXPECT_EQ(g.typeCode, cController::HIERARCHY_NOT_FOUND);
  EXPECT_EQ(g.classCode, cController::HIERARCHY_NOT_FOUND);
}

TEST_F(GameObjectTest, HierarchyNamesBecomeCodes) {
  // Dashes give the depth, and a code is the position among siblings, counted from 0: t follows
  // animal and gets 1, r is the first under t and gets 0, c follows x and gets 1.
  writeFile("hierarchy.cfl", "animal\nt\n-r\n--x\n--c\n");
  cCmlNode& root = load(LEVEL);
  cGameObject g;
  g.readDefinition(root.child(0));
  EXPECT_EQ(g.typeCode, 1);
  EXPECT_EQ(g.raceCode, 0);
  EXPECT_EQ(g.classCode, 1);
}

TEST_F(GameObjectTest, UnknownDefaultActionLeavesNoAction) {
  // The walk action is there to show that an unknown name does not fall back to some other action.
  cCmlNode& root = load("<level><object name=a default_action=fly><physics/><action name=walk/></object></level>");
  cGameObject g;
  g.readDefinition(root.child(0));
  EXPECT_EQ(g.action, nullptr);
  g.fireReaction(REACTION_TIMER);  // nothing to fire, nothing breaks
}

TEST_F(GameObjectTest, TheFirstRequirementThatHoldsRunsAloneElseTheReactionsOwnList) {
  cCmlNode& root = load(LEVEL);
  cCmlNode* idle = root.child(0)->child(1);
  cCmlNode* timer = idle->reaction(REACTION_TIMER);
  cCmlNode* context = idle->reaction(REACTION_CONTEXT);
  ASSERT_NE(timer, nullptr);
  ASSERT_NE(context, nullptr);
  // Both reactions and all their requirements are recorded, so a list that ran in addition would
  // push ran() past two entries.
  record(timer);
  record(timer->child(0));
  record(context);
  record(context->child(0));
  record(context->child(1));
  // Conditions are tested through their handlers: make active() answer false.
  timer->child(0)->conditions[0].condition = [](cGameObject*, uint8_t, const int32_t*) { return false; };

  cGameObject g;
  g.element = root.child(0);
  g.action = idle;
  // Both requirements here have no test and so both hold; only the first may run.
  g.fireReaction(REACTION_CONTEXT);
  g.fireReaction(REACTION_TIMER);
  ASSERT_EQ(ran().size(), 2u);
  EXPECT_EQ(ran()[0], context->child(0)->attribute("name"));
  EXPECT_EQ(ran()[1], "timer");
}

TEST_F(GameObjectTest, TimerOfAThousandFiresOnThe63rdUpdateOfSixteen) {
  cCmlNode& root = load(LEVEL);
  cCmlNode* idle = root.child(0)->child(1);
  record(idle->reaction(REACTION_TIMER));
  // With its only requirement failing, the timer reaction runs its own list, which is the one
  // recorded above.
  idle->reaction(REACTION_TIMER)->child(0)->conditions[0].condition = [](cGameObject*, uint8_t, const int32_t*) {
    return false;
  };
  cWorldObject* object = addObject(cVector3(50, 0, 0), 1.0f);
  cGameObject* g = controllerOf(object);
  g->element = root.child(0);
  g->action = idle;
  g->timer = 1000;
  eGameState state = GS_PLAYING;
  // 62 updates take 62 * 16 = 992 off the timer and leave 8.
  for (int update = 1; update <= 62; ++update) g->update(16, &state);
  EXPECT_TRUE(ran().empty());
  EXPECT_EQ(g->timer, 8u);
  // 16 is more than the 8 left, so the timer must stop at 0 instead of wrapping around below it.
  g->update(16, &state);
  EXPECT_EQ(ran(), (std::vector<std::string>{"timer"}));
  EXPECT_EQ(g->timer, 0u);
  g->update(16, &state);
  EXPECT_EQ(ran().size(), 1u);  // a stopped timer never fires again
}

TEST_F(GameObjectTest, SettingAnActionArmsOnlyItsOwnDistanceWatches) {
  cCmlNode& root = load(LEVEL);
  cCmlNode* object = root.child(0);
  cWorldObject* world = addObject(cVector3(0, 0, 0), 1.0f);
  cGameObject* g = controllerOf(world);
  g->element = object;
  g->setAction(1);
  EXPECT_TRUE(g->watches[1].armed);
  // The watch keeps the squared distance; for a distance of 1 both are the same.
  EXPECT_FLOAT_EQ(g->watches[1].distance2, 1.0f);
  EXPECT_EQ(g->watches[1].point, POINT_SELF);
  // Idle has no reaction for this other watch, so it stays off.
  EXPECT_FALSE(g->watches[0].armed);

  // "self" is always at distance 0, so the watch fires on every update.
  record(object->child(1)->reaction(REACTION_DISTANCE_FALLS_BELOW));
  eGameState state = GS_PLAYING;
  g->update(16, &state);
  g->update(16, &state);
  EXPECT_EQ(ran().size(), 2u);

  // Walk has no distance reactions, so switching to it must also disarm what idle had armed.
  g->setAction(2);
  EXPECT_FALSE(g->watches[1].armed);
}

TEST_F(GameObjectTest, MovementIsOneSpeedPerUpdateWhateverTheTime) {
  cWorldObject* world = addObject(cVector3(0, 0, 0), 1.0f, 0.5f, 0);
  cGameObject* g = controllerOf(world);
  g->direction = cVector3(1, 0, 0);
  g->speed = 0.5f;
  eGameState state = GS_PLAYING;
  // A full second still moves the body by one step of 0.5. The update only leaves the move pending
  // on the body; it is not carried out here.
  g->update(1000, &state);
  ASSERT_NE(world->body, nullptr);
  EXPECT_TRUE(world->body->pending);
  EXPECT_EQ(world->body->movement.start, cVector3(0.5f, 0, 0));

  // Clears the first request, so that a pending move after the next update could only come from
  // that update.
  world->body->cancelMove();
  g->speed = 0.005f;  // |v|^2 = 0.000025: too small to ask for
  g->update(16, &state);
  EXPECT_FALSE(world->body->pending);
}

TEST_F(GameObjectTest, SteeringTurnsAddsSpeedAndStopsAtTheBodysDiameter) {
  cWorldObject* world = addObject(cVector3(0, 0, 0), 1.0f, 0.5f, 0);
  cGameObject* g = controllerOf(world);
  g->direction = cVector3(1, 0, 0);
  g->acceleration = cVector3(0, 0, 0.1f);
  g->accelerationLength = 0.1f;
  eGameState state = GS_PLAYING;
  g->update(16, &state);
  // The new direction is the old one plus the acceleration, brought back to unit length.
  const cVector3 turned = cVector3::normalized(cVector3(1, 0, 0.1f));
  EXPECT_TRUE(cVector3::approxEquals(g->direction, turned));
  // The speed gained depends on how far the acceleration points along the new direction: turned.z
  // is about 0.0995, which gives roughly 0.000995.
  EXPECT_NEAR(g->speed, 0.1f * 0.1f * turned.z, 1e-6f);
  EXPECT_TRUE(cVector3::approxEquals(world->direction(), turned));

  g->acceleration = cVector3(10, 0, 0);
  g->accelerationLength = 10.0f;
  for (int i = 0; i < 20; ++i) g->update(16, &state);
  // The body's radius is 0.5, so steering stops at 2 * 0.5 = 1 however strong the acceleration is.
  EXPECT_FLOAT_EQ(g->speed, 1.0f);

  // Only the vector is cleared, accelerationLength is still 10; a zero vector alone is enough to
  // count as not steering.
  g->acceleration = cVector3();
  g->speed = 3.0f;  // set by a script, not by steering: not limited
  g->update(16, &state);
  EXPECT_FLOAT_EQ(g->speed, 3.0f);
}

TEST_F(GameObjectTest, NothingRunsOutsidePlayAndCinematics) {
  cWorldObject* world = addObject(cVector3(0, 0, 0), 1.0f, 0.5f, 0);
  cGameObject* g = controllerOf(world);
  g->direction = cVector3(1, 0, 0);
  g->speed = 0.5f;
  g->timer = 10;
  // In each of these states both the timer and the movement must stand still.
  for (eGameState state : {GS_INVENTORY, GS_DIALOGUE, GS_MENU, GS_INTRO}) {
    g->update(16, &state);
    EXPECT_FALSE(world->body->pending) << state;
    EXPECT_EQ(g->timer, 10u) << state;
  }
  eGameState cinematic = GS_CINEMATIC;
  // 10 - 4 = 6: a cinematic runs timer and movement just as play does.
  g->update(4, &cinematic);
  EXPECT_EQ(g->timer, 6u);
  EXPECT_TRUE(world->body->pending);
}

TEST_F(GameObjectTest, FlyingObjectsPitchTheirUpVectorWithTheirDirection) {
  cWorldObject* world = addObject(cVector3(0, 0, 0), 1.0f);
  cGameObject* g = controllerOf(world);
  g->setDirection(cVector3(1, 0, 0));
  EXPECT_TRUE(cVector3::approxEquals(world->up(), cVector3(0, 1, 0)));
  g->setDirection(cVector3::normalized(cVector3(1, 1, 0)));
  // The up vector tilts back to stay at a right angle to the direction: (1,1,0) and (-1,1,0) have
  // a dot product of 0.
  EXPECT_TRUE(cVector3::approxEquals(world->up(), cVector3::normalized(cVector3(-1, 1, 0))));
  g->flags = cGameObject::FLAG_GRAVITY;
  g->setDirection(cVector3(0, 0, 1));
  // With gravity set, turning leaves the up vector alone, so the tilt from the previous call is
  // still there.
  EXPECT_TRUE(cVector3::approxEquals(world->up(), cVector3::normalized(cVector3(-1, 1, 0))));
}

}  // namespace
