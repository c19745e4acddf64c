/*
 * Runs scripted objects through spawn, update and fireReaction and checks when reactions fire and
 * how conditions are judged. The scripts record what happened in local variables, which the tests
 * read back with local. Some conditions are also called straight as functions with a parameter
 * count and array. Spawning applies the object's default action, so the on_set calls of that
 * action have run before the first step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "math/CollisionTestMeshes.h"
#include "render/Octree.h"
#include "script/CmlConditions.h"
#include "script/CmlValue.h"
#include "script/ProcedureTestFixture.h"

namespace {

// Adds a fixed-step update to the script fixture, so that elapsed time in a test is the number of
// steps times 16.
class ConditionTest : public cScriptTest {
 protected:
  // Updates the object as the game loop does while playing.
  static void step(cGameObject* object, uint32_t elapsed = 16) {
    // A fresh state for each step keeps a change made by one update from reaching the next.
    eGameState state = GS_PLAYING;
    object->update(elapsed, &state);
  }
};

TEST_F(ConditionTest, ATimerOf1000FiresOnThe63rdUpdateOf16) {
  cCmlNode& root = load("<level><object name=box default_action=wait><physics/>"
                        "<action name=wait on_set=\"set_timer(1000)\">"
                        "<reaction type=timer do=\"inc_local(fired,1)\"/></action></object></level>");
  cGameObject* box = spawn(root, 0);
  // 62 updates of 16 take 992 off the 1000 and leave 8. The 63rd takes more than is left, and the
  // timer must stop at 0 instead of wrapping round.
  for (int i = 0; i < 62; ++i) step(box);
  EXPECT_EQ(box->timer, 8u);
  EXPECT_EQ(local(box, "fired"), 0);
  step(box);
  EXPECT_EQ(local(box, "fired"), 1);
  EXPECT_EQ(box->timer, 0u);
  // A run-down timer stays quiet.
  for (int i = 0; i < 100; ++i) step(box);
  EXPECT_EQ(local(box, "fired"), 1);
}

TEST_F(ConditionTest, SettingTheTimerToZeroStopsIt) {
  cCmlNode& root = load("<level><object name=box default_action=wait><physics/>"
                        "<action name=wait on_set=\"set_timer(100)\">"
                        "<reaction type=timer do=\"inc_local(fired,1)\"/></action>"
                        "<action name=stop on_set=\"set_timer(0)\"/></object></level>");
  cGameObject* box = spawn(root, 0);
  step(box);
  // Runs the on_set calls of stop without switching to it, so wait and its timer reaction stay
  // current and the silence can only come from the timer. After one step 84 is left, which would
  // otherwise run out within the next 20 steps.
  runCalls(root.child(0)->child(2), box);
  for (int i = 0; i < 20; ++i) step(box);
  EXPECT_EQ(local(box, "fired"), 0);
}

// Requirements are tried in document order. For context both hold, yet ran ends as 1, so neither
// the second one nor the reaction's own do has run after it. For melee_hit x is 1, not 2, so the
// reaction's own do runs and gives 7.
TEST_F(ConditionTest, TheFirstRequirementThatHoldsRunsAloneAndAFalseOneFallsBack) {
  cCmlNode& root = load(
      "<level><object name=box default_action=idle on_set=\"set_local(x,1)\"><physics/><action name=idle>"
      "<reaction type=context do=\"set_local(ran,9)\">"
      "  <requirement test=\"local_equals(x,1)\" do=\"set_local(ran,1)\"/>"
      "  <requirement test=\"active()\" do=\"set_local(ran,2)\"/>"
      "</reaction>"
      "<reaction type=melee_hit do=\"set_local(ran,7)\">"
      "  <requirement test=\"local_equals(x,2)\" do=\"set_local(ran,3)\"/>"
      "</reaction></action></object></level>");
  cGameObject* box = spawn(root, 0);
  box->fireReaction(REACTION_CONTEXT);
  EXPECT_EQ(local(box, "ran"), 1);
  box->fireReaction(REACTION_MELEE_HIT);
  EXPECT_EQ(local(box, "ran"), 7);
}

TEST_F(ConditionTest, DistanceExceedsFiresOnlyWhileMovingAwayBeyondTheDistance) {
  cCmlNode& root = load("<level><object name=box default_action=roam><physics/><action name=roam>"
                        "<reaction type=distance_exceeds point=player distance=10 do=\"inc_local(fired,1)\"/>"
                        "</action></object></level>");
  addPlayer(cVector3());
  cGameObject* box = spawn(root, 0, cVector3(12, 0, 0));
  // The box starts 12 from the player with a limit of 10, so distance alone would already satisfy
  // the reaction and the direction decides the cases that follow.
  ASSERT_TRUE(box->watches[0].armed);
  // Beyond the distance but standing still.
  box->direction = cVector3();
  step(box);
  EXPECT_EQ(local(box, "fired"), 0);
  // Beyond and heading back towards the player.
  box->direction = cVector3(-1, 0, 0);
  step(box);
  EXPECT_EQ(local(box, "fired"), 0);
  // Beyond and heading away: fires on every update.
  box->direction = cVector3(1, 0, 0);
  step(box);
  step(box);
  EXPECT_EQ(local(box, "fired"), 2);
  // Heading away but still inside.
  box->worldObject()->setPosition(cVector3(5, 0, 0));
  step(box);
  EXPECT_EQ(local(box, "fired"), 2);
}

TEST_F(ConditionTest, DistanceFallsBelowSelfFiresOnEveryUpdate) {
  cCmlNode& root = load("<level><object name=box default_action=stay><physics/><action name=stay>"
                        "<reaction type=distance_falls_below point=self distance=1 do=\"inc_local(fired,1)\"/>"
                        "</action><action name=other/></object></level>");
  cGameObject* box = spawn(root, 0, cVector3(4, 0, 4));
  // The distance to itself is 0, below 1 at each update, so the count equals the number of steps.
  for (int i = 0; i < 5; ++i) step(box);
  EXPECT_EQ(local(box, "fired"), 5);
  // Another action without the reaction disarms the watch.
  box->setAction(2);
  step(box);
  EXPECT_EQ(local(box, "fired"), 5);
}

// A distance reaction declared on the object itself serves every action without one of its
// own, so it watches the distance as the action's own would.
TEST_F(ConditionTest, DistanceReactionsOfTheObjectItselfWatchInEachActionWithoutItsOwn) {
  cCmlNode& root = load("<level><object name=box default_action=stay><physics/>"
                        "<reaction type=distance_falls_below point=self distance=1 do=\"inc_local(fired,1)\"/>"
                        "<action name=stay/>"
                        "<action name=busy><reaction type=distance_falls_below point=self distance=1 "
                        "do=\"inc_local(own,1)\"/></action></object></level>");
  cGameObject* box = spawn(root, 0, cVector3(4, 0, 4));
  for (int i = 0; i < 3; ++i) step(box);
  EXPECT_EQ(local(box, "fired"), 3);
  // Positions count every child: physics is 0, the object's reaction 1, stay 2 and busy 3.
  box->setAction(3);
  for (int i = 0; i < 2; ++i) step(box);
  EXPECT_EQ(local(box, "fired"), 3);
  EXPECT_EQ(local(box, "own"), 2) << "an action's own reaction overrides the object's";
}

// Type, race and class are nested. With equal, a class matches only if race and type match as
// well, so class 3 of race 2 under type 1 differs from the same under type 4. A plain number is
// compared with that one code, so race 2 matches despite the types.
TEST_F(ConditionTest, TargetHierarchyConditions) {
  cCmlNode& root = load(
      "<level><object name=box><physics/><action name=a>"
      "<reaction type=timer><requirement test=\"target_class(equal)\" do=\"set_local(r,1)\"/></reaction>"
      "<reaction type=context><requirement test=\"target_class(not_equal)\" do=\"set_local(r,2)\"/></reaction>"
      "</action></object></level>");
  cCmlNode* timer = root.child(0)->child(1)->reaction(REACTION_TIMER);
  ASSERT_NE(timer, nullptr);
  cGameObject* box = spawn(root, 0);
  cWorldObject* other = addObject(cVector3(), 0.5f);
  box->target = other;
  cController* them = other->controller();
  box->typeCode = 1;
  box->raceCode = 2;
  box->classCode = 3;
  them->typeCode = 4;
  them->raceCode = 2;
  them->classCode = 3;

  const struct {
    tCmlCondition condition;
    int32_t word;
    bool expected;
  } cases[] = {
      // Same class and race, different type: not the same class.
      {cmlconds::targetClass, CML_EQUAL, false},
      {cmlconds::targetClass, CML_NOT_EQUAL, true},
      {cmlconds::targetRace, CML_EQUAL, false},
      {cmlconds::targetType, CML_NOT_EQUAL, true},
      {cmlconds::targetType, 4, true},
      {cmlconds::targetRace, 2, true},
      {cmlconds::targetClass, 3, true},
      {cmlconds::targetClass, 2, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.condition(box, 1, &c.word), c.expected) << c.word;
  }
  them->typeCode = 1;
  const int32_t equal = CML_EQUAL;
  EXPECT_TRUE(cmlconds::targetClass(box, 1, &equal));
  EXPECT_TRUE(cmlconds::targetRace(box, 1, &equal));
  // Reactions are looked up in the current action. The box has no default action, so nothing runs
  // until setAction.
  box->fireReaction(REACTION_TIMER);
  EXPECT_EQ(local(box, "r"), 0);  // no current action
  box->setAction(1);
  box->fireReaction(REACTION_TIMER);
  EXPECT_EQ(local(box, "r"), 1);
  // A target that has left the level is no target at all.
  cWorldObject* gone = addObject(cVector3(), 0.5f);
  gone->controller()->typeCode = 1;
  gone->controller()->raceCode = 2;
  gone->controller()->classCode = 3;
  box->target = gone;
  EXPECT_TRUE(cmlconds::targetClass(box, 1, &equal));
  cObjectManager::instance()->destroyObject(gone);
  // The test has not reassigned box->target, so the condition itself has to notice that the object
  // is gone. The matching codes rule out any other cause for the false result.
  EXPECT_FALSE(cmlconds::targetClass(box, 1, &equal));
}

TEST_F(ConditionTest, VariableComparisons) {
  cScriptGlobals globals;
  // Must be in place before spawn, whose on_set calls write g and h through set_global.
  scriptHooks().globals = &globals;
  cCmlNode& root = load(
      "<level><object name=box on_set=\"set_local(a,5);set_local(b,7);set_global(g,5);set_global(h,-3)\">"
      "<physics/><action name=a>"
      "<reaction type=timer><requirement test=\"local_equals(a,5);local_more_than(a,4);local_less_than(a,6);"
      "local_less_than(a,b);local_more_than(b,a);local_equals(a,param);global_equals(g,a_b_c);"
      "global_more_than(g,h);global_less_than(h,-2);global_equals(g,param);global_more_than(g,4)\""
      " do=\"set_local(r,1)\"/></reaction>"
      "<reaction type=context><requirement test=\"local_more_than(a,param)\" do=\"set_local(r,2)\"/></reaction>"
      "<reaction type=collision_mesh><requirement test=\"global_less_than(g,param)\" do=\"set_local(r,3)\"/>"
      "</reaction></action></object></level>");
  cGameObject* box = spawn(root, 0);
  // All conditions in a list must hold. Here a is 5, b 7, g 5 and h -3, so with param 5 the first
  // list lacks only the match of g with a_b_c. A name as second value means a variable of the same
  // sort: b is a local, a_b_c a global.
  box->param = 5;
  box->setAction(1);
  // global_equals(g, a_b_c) compares with another global that reads 0: false.
  box->fireReaction(REACTION_TIMER);
  EXPECT_EQ(local(box, "r"), 0);
  globals.setValue(m_services.globalSlot("a_b_c"), 5);
  box->fireReaction(REACTION_TIMER);
  EXPECT_EQ(local(box, "r"), 1);
  // The comparison is strict: 5 is not above param 5, so r keeps 1. With param 4 it holds, and
  // with param 6 the global g at 5 is below it.
  box->fireReaction(REACTION_CONTEXT);
  EXPECT_EQ(local(box, "r"), 1);
  box->param = 4;
  box->fireReaction(REACTION_CONTEXT);
  EXPECT_EQ(local(box, "r"), 2);
  box->param = 6;
  box->fireReaction(REACTION_COLLISION_MESH);
  EXPECT_EQ(local(box, "r"), 3);
}

TEST_F(ConditionTest, InventoryConditionsAskTheInventory) {
  // The key is held three times; the pistol is carried with no ammunition left.
  scriptHooks().itemCount = [](int32_t item) { return item == 1 ? 3 : 0; };
  // Ownership is asked separately from the count: item 2 is owned although its count is 0.
  scriptHooks().ownsItem = [](int32_t item) { return item == 1 || item == 2; };
  scriptHooks().equippedItem = [] { return 2; };
  cCmlNode& root = load("<level><object name=box><physics/></object></level>");
  cGameObject* box = spawn(root, 0);
  // Items are numbered by catalogue position: coin 0, key 1, pistol 2.
  const int32_t key3[] = {1, 3};
  const int32_t key2[] = {1, 2};
  const int32_t key4[] = {1, 4};
  const int32_t coin[] = {0, 0};
  const int32_t pistol[] = {2};
  EXPECT_TRUE(cmlconds::objectOwned(box, 1, key3));
  EXPECT_TRUE(cmlconds::objectOwned(box, 1, pistol));
  EXPECT_FALSE(cmlconds::objectOwned(box, 1, coin));
  // With three keys held, neither more than 3 nor less than 3 is true, since both comparisons are
  // strict.
  EXPECT_TRUE(cmlconds::objectHasMoreThan(box, 2, key2));
  EXPECT_FALSE(cmlconds::objectHasMoreThan(box, 2, key3));
  EXPECT_TRUE(cmlconds::objectHasLessThan(box, 2, key4));
  EXPECT_FALSE(cmlconds::objectHasLessThan(box, 2, key3));
  EXPECT_TRUE(cmlconds::objectEquipped(box, 1, pistol));
  EXPECT_FALSE(cmlconds::objectEquipped(box, 1, key3));
}

TEST_F(ConditionTest, DistanceConditionsMeasureToEachKindOfPoint) {
  cCmlNode& root = load("<level><object name=box><physics position=\"0,0,6\"/></object>"
                        "<object name=post><physics/></object></level>");
  // Seen from the box at 0,0,0 the player is exactly 5 away and the post 2. Both comparisons are
  // strict, so at 5 neither holds.
  addPlayer(cVector3(3, 4, 0));
  spawn(root, 1, cVector3(0, 2, 0));
  cGameObject* box = spawn(root, 0);
  const int32_t post = cmlHash("post");
  // No object is called ghost and the box has no target. Both conditions are then false, so one
  // cannot be taken as the opposite of the other.
  const int32_t ghost = cmlHash("ghost");
  const struct {
    int32_t point;
    int32_t distance;
    bool less;
    bool more;
  } cases[] = {
      {CML_PLAYER, 6, true, false}, {CML_PLAYER, 4, false, true}, {CML_PLAYER, 5, false, false},
      {CML_ORIGIN, 7, true, false}, {post, 1, false, true},        {post, 3, true, false},
      {ghost, 100, false, false},   {CML_TARGET, 100, false, false},
  };
  for (const auto& c : cases) {
    const int32_t params[] = {c.point, c.distance};
    EXPECT_EQ(cmlconds::distanceLessThan(box, 2, params), c.less) << c.point << " " << c.distance;
    EXPECT_EQ(cmlconds::distanceMoreThan(box, 2, params), c.more) << c.point << " " << c.distance;
  }
}

TEST_F(ConditionTest, InFovNeedsAClearLineAndTheFacing) {
  cMesh wall;
  // The wall stands at z = -3, between the eye at 0,0,0 and the first player position at -6. The
  // later positions are on the eye's side of it, so there the angle alone decides.
  testmesh::addQuad(wall, cVector3(-5, -5, -3), cVector3(5, -5, -3), cVector3(5, 5, -3), cVector3(-5, 5, -3));
  cCollisionWorld::instance()->geometry().build(testmesh::modelOf(wall), 100, 1, false);
  cCmlNode& root = load("<level><object name=eye fov=\"45\"><physics/></object>"
                        "<object name=blind><physics/></object></level>");
  cGameObject* eye = spawn(root, 0);
  eye->worldObject()->setDirection(cVector3(0, 0, -1));
  const int32_t player[] = {CML_PLAYER};

  cWorldObject* hero = addPlayer(cVector3(0, 0, -6));
  EXPECT_FALSE(cmlconds::inFov(eye, 1, player)) << "behind the wall";
  hero->setPosition(cVector3(0, 0, -2));
  EXPECT_TRUE(cmlconds::inFov(eye, 1, player)) << "in front of the wall";
  // The angle off the -z axis is atan(2.5 / 2), about 51 degrees, so its cosine of 0.62 is below
  // the 0.71 stored for 45.
  hero->setPosition(cVector3(2.5f, 0, -2));
  EXPECT_FALSE(cmlconds::inFov(eye, 1, player)) << "outside the 45 degrees";
  hero->setPosition(cVector3(0, 0, 2));
  EXPECT_FALSE(cmlconds::inFov(eye, 1, player)) << "behind the eye";
  // Without a field of view nothing is seen.
  cGameObject* blind = spawn(root, 1);
  blind->worldObject()->setDirection(cVector3(0, 0, -1));
  hero->setPosition(cVector3(0, 0, -2));
  // A missing fov is stored as cosine 1, and even a player dead ahead, whose cosine is 1 as well,
  // does not count as seen.
  EXPECT_FALSE(cmlconds::inFov(blind, 1, player));
}

TEST_F(ConditionTest, AConditionOnANamedObjectFailsTheRequirementAndOnAMissingNameIsSkipped) {
  cCmlNode& root = load(
      "<level><object name=box default_action=a><physics/><action name=a>"
      "<reaction type=timer do=\"set_local(r,9)\">"
      "<requirement test=\"lamp.active()\" do=\"set_local(r,1)\"/></reaction>"
      "<reaction type=context do=\"set_local(r,8)\">"
      "<requirement test=\"ghost.active();local_equals(r,8)\" do=\"set_local(r,2)\"/></reaction>"
      "</action></object><object name=lamp><physics/></object></level>");
  cGameObject* lamp = spawn(root, 1);
  cGameObject* box = spawn(root, 0);
  // The prefix asks the lamp, not the box, so with the lamp off the reaction's own do sets 9.
  lamp->setActive(false);
  box->fireReaction(REACTION_TIMER);
  EXPECT_EQ(local(box, "r"), 9);
  lamp->setActive(true);
  box->fireReaction(REACTION_TIMER);
  EXPECT_EQ(local(box, "r"), 1);
  // The ghost condition is passed over, leaving local_equals(r,8) to decide. On the first firing r
  // is 1, so the fallback sets 8; on the second it is 8 and the requirement sets 2. Were the
  // missing name a failure, r would stay 8.
  box->fireReaction(REACTION_CONTEXT);
  EXPECT_EQ(local(box, "r"), 8);
  box->fireReaction(REACTION_CONTEXT);
  EXPECT_EQ(local(box, "r"), 2);
}

}  // namespace
