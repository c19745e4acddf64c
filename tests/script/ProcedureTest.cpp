/*
 * Tests the procedures that level scripts call, by loading small levels whose on_set lists contain
 * them. The usual path is load() for the level text, spawn() for an object chosen by its position
 * among the level's children, which already runs the object's own list, and then runCalls() for
 * the list of one of its actions. Results are read from the object, its locals, the globals, or
 * hooks. Procedures that reach the inventory, sound, session or animation go through
 * scriptHooks(), so a test sets its hooks before the calls run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/EventQueue.h"
#include "math/CollisionBody.h"
#include "script/CmlProcedures.h"
#include "script/CmlTargets.h"
#include "script/CmlValue.h"
#include "script/WeaponUse.h"
#include "render/AnimInstance.h"
#include "render/AnimTestFigure.h"
#include "script/ProcedureTestFixture.h"

namespace {

class ProcedureTest : public cScriptTest {};

// Builds a level with one object, box, as child 0. The arguments are pasted in unchanged: onSet
// stands inside double quotes and so must not contain any, physics takes attributes, and extra
// takes whole elements.
std::string objectWith(const std::string& onSet, const std::string& extra = "", const std::string& physics = "") {
  return "<level name=l><object name=box on_set=\"" + onSet + "\"><physics " + physics + "/>" + extra +
         "</object></level>";
}

// The object's action whose name is given, to run its list again.
cCmlNode* actionNamed(cGameObject* object, const std::string& name) {
  return object->element->findChild(cCmlNode::KIND_ACTION, "name", name);
}

// Directions come from normalising and turning, so they are compared with a small tolerance.
// Checking each component by itself lets a failure name the axis.
void expectNear(const cVector3& actual, const cVector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(ProcedureTest, LocalsAreSetThenIncrementedInListOrder) {
  cCmlNode& root = load(objectWith("set_local(a,1);inc_local(a,2)"));
  // Spawning runs the list once: a is set to 1 and raised by 2.
  cGameObject* box = spawn(root, 0);
  EXPECT_EQ(local(box, "a"), 3);
  // Runs just the second call of the list, counted from 0, so a goes from 3 to 5. Running the
  // first as well would have set it back to 1.
  runCall(box->element, box, 1);
  EXPECT_EQ(local(box, "a"), 5);
}

TEST_F(ProcedureTest, LocalFormsWithParamAndAnotherVariable) {
  cCmlNode& root = load(objectWith("", "<action name=go on_set=\"set_local(a,10);set_local(b,3);"
                                       "inc_local(a,b);dec_local(a,1);set_local(c,param);inc_local(c,param);"
                                       "dec_local(b,a);set_local(d,a);dec_local(d,param)\"/>"));
  cGameObject* box = spawn(root, 0);
  // The word param is read when the call runs, so setting it after loading is early enough.
  box->param = 7;
  // a goes 10, 13 with b added, then 12. c takes the param of 7 and doubles to 14. b is 3 less the
  // new a, which is -9. d copies 12 and loses 7, leaving 5.
  runCalls(actionNamed(box, "go"), box);
  EXPECT_EQ(local(box, "a"), 12);
  EXPECT_EQ(local(box, "b"), -9);
  EXPECT_EQ(local(box, "c"), 14);
  EXPECT_EQ(local(box, "d"), 5);
}

TEST_F(ProcedureTest, GlobalFormsLiveInTheGlobalsAndDecrementByANegativeAdds) {
  cScriptGlobals globals;
  scriptHooks().globals = &globals;
  // g goes from 10 to 15, as taking away -5 adds, and to 17 with h added; k then takes that 17. p
  // becomes the param of 4, and h drops from 2 to -2.
  cCmlNode& root = load(objectWith("set_global(g,10);dec_global(g,-5);set_global(h,2);"
                                   "inc_global(g,h);set_global(p,param);dec_global(h,param);set_global(k,g)"));
  // The object is put together by hand instead of with spawn(), because param must be set before
  // readDefinition runs the on_set list.
  cWorldObject* object = addObject(cVector3(), 0.5f);
  cGameObject* box = controllerOf(object);
  box->param = 4;
  box->readDefinition(root.child(0));
  EXPECT_EQ(globals.value(m_services.globalSlot("g")), 17);
  EXPECT_EQ(globals.value(m_services.globalSlot("p")), 4);
  EXPECT_EQ(globals.value(m_services.globalSlot("h")), -2);
  EXPECT_EQ(globals.value(m_services.globalSlot("k")), 17);
}

TEST_F(ProcedureTest, ArithmeticWrapsInsteadOfOverflowing) {
  cCmlNode& root = load(objectWith("set_local(a,2147483647);inc_local(a,1)"));
  cGameObject* box = spawn(root, 0);
  // The lowest 32-bit value is written as a difference, because 2147483648 without its sign does
  // not fit an int.
  EXPECT_EQ(local(box, "a"), -2147483647 - 1);
}

TEST_F(ProcedureTest, RandomizeStaysBelowTheRangeAndARangeOfZeroKeepsTheValue) {
  // The range can be a number or the name of a local, so the second action tries a zero in both
  // forms.
  cCmlNode& root = load(objectWith("set_local(a,42);set_local(zero,0);set_global(g,9)",
                                   "<action name=roll on_set=\"randomize_local(r,7);randomize_global(q,3)\"/>"
                                   "<action name=none on_set=\"randomize_local(a,0);randomize_local(a,zero);"
                                   "randomize_global(g,0)\"/>"));
  cGameObject* box = spawn(root, 0);
  // A fixed seed makes the rolls the same on each run.
  std::srand(1);
  // The range itself is excluded: r may be 0 to 6 and q 0 to 2.
  for (int i = 0; i < 50; ++i) {
    runCalls(actionNamed(box, "roll"), box);
    EXPECT_GE(local(box, "r"), 0);
    EXPECT_LT(local(box, "r"), 7);
    EXPECT_GE(global("q"), 0);
    EXPECT_LT(global("q"), 3);
  }
  runCalls(actionNamed(box, "none"), box);
  EXPECT_EQ(local(box, "a"), 42);
  EXPECT_EQ(global("g"), 9);
}

TEST_F(ProcedureTest, ALocalOnAnotherObjectGrowsThatObjectsValues) {
  // box has three locals, so "z" is slot 2; lid has none of its own.
  cCmlNode& root = load("<level><object name=box on_set=\"set_local(x,1);set_local(y,2);lid.set_local(z,4)\">"
                        "<physics/></object><object name=lid><physics/></object></level>");
  // The lid must exist before the box is spawned, since the box's list addresses it at once.
  cGameObject* lid = spawn(root, 1);
  ASSERT_TRUE(lid->element->localValues.empty());
  cGameObject* box = spawn(root, 0);
  EXPECT_EQ(local(box, "x"), 1);
  // The slot number belongs to the name as the box's script knows it, so writing slot 2 grows the
  // lid's empty list to three entries, two of them fillers.
  ASSERT_EQ(lid->element->localValues.size(), 3u);
  EXPECT_EQ(lid->element->localValues[2], 4);
}

TEST_F(ProcedureTest, ACallAddressedToAMissingObjectIsSkipped) {
  cCmlNode& root = load(objectWith("ghost.set_speed(3000);set_speed(2000)"));
  cGameObject* box = spawn(root, 0);
  // The first call has no object to act on and is passed over without stopping the list; the
  // second sets 2000 thousandths.
  EXPECT_FLOAT_EQ(box->speed, 2.0f);
}

TEST_F(ProcedureTest, SpeedTimerActiveAndRadius) {
  // Speeds, radii and accelerations are written in thousandths, so 1500 is a speed of 1.5 and 750
  // a radius of 0.75. The timer's 250 is taken as it stands.
  cCmlNode& root = load(objectWith("set_speed(1500);set_timer(250);set_radius(750);set_acceleration(3000,0,4000)",
                                   "<action name=flip on_set=\"swap_active()\"/>"
                                   "<action name=off on_set=\"set_active(0)\"/>"));
  cGameObject* box = spawn(root, 0);
  EXPECT_FLOAT_EQ(box->speed, 1.5f);
  EXPECT_EQ(box->timer, 250u);
  EXPECT_FLOAT_EQ(box->worldObject()->boundingRadius(), 0.75f);
  expectNear(box->acceleration, cVector3(3, 0, 4));
  // The length is kept beside the vector: 3 and 4 at right angles give 5.
  EXPECT_FLOAT_EQ(box->accelerationLength, 5.0f);

  // swap_active turns the state over, so the checks after it rest on the object being active at
  // the start.
  ASSERT_TRUE(box->active());
  runCalls(actionNamed(box, "flip"), box);
  EXPECT_FALSE(box->active());
  runCalls(actionNamed(box, "flip"), box);
  EXPECT_TRUE(box->active());
  runCalls(actionNamed(box, "off"), box);
  EXPECT_FALSE(box->active());
}

// The collision capsule takes the radius, and the reach of the object queries follows it.
TEST_F(ProcedureTest, SetRadiusSizesTheCollisionBody) {
  cCmlNode& root = load(objectWith("", "<action name=grow on_set=\"set_radius(1250)\"/>"
                                       "<action name=vanish on_set=\"set_radius(-5)\"/>"));
  // The flag argument gives this object a collision body, which the boxes of the previous test do
  // not check for.
  cWorldObject* object = addObject(cVector3(), 0.3f, 0.3f, cCollisionBody::FLAG_SOLID);
  cGameObject* box = controllerOf(object);
  box->readDefinition(root.child(0));
  ASSERT_NE(object->body, nullptr);
  runCalls(actionNamed(box, "grow"), box);
  EXPECT_FLOAT_EQ(object->body->capsule.radius, 1.25f);
  EXPECT_FLOAT_EQ(object->boundingRadius(), 1.25f + 0.5f) << "radius plus half the capsule's length";
  // A negative radius ends up as 0 and does not reach the capsule as -0.005.
  runCalls(actionNamed(box, "vanish"), box);
  EXPECT_FLOAT_EQ(object->body->capsule.radius, 0.0f);
}

// An object that stands still never asks to move, so its body learns of the change at once.
TEST_F(ProcedureTest, PhysicsChangesReachTheBodyOfAStillObject) {
  cCmlNode& root = load(objectWith("", "<action name=off on_set=\"disable_physics()\"/>"
                                       "<action name=on on_set=\"enable_physics()\"/>"));
  cWorldObject* object = addObject(cVector3(), 0.5f, 0.5f, cCollisionBody::FLAG_SOLID);
  cGameObject* box = controllerOf(object);
  box->readDefinition(root.child(0));
  runCalls(actionNamed(box, "off"), box);
  // Masking with both flags checks that exactly one of the pair is set and leaves other flags out
  // of it. Disabling physics trades SOLID for IGNORED, and enabling trades them back.
  EXPECT_EQ(object->body->flags & (cCollisionBody::FLAG_SOLID | cCollisionBody::FLAG_IGNORED),
            cCollisionBody::FLAG_IGNORED);
  runCalls(actionNamed(box, "on"), box);
  EXPECT_EQ(object->body->flags & (cCollisionBody::FLAG_SOLID | cCollisionBody::FLAG_IGNORED),
            cCollisionBody::FLAG_SOLID);
}

// talker.set_action(open) was compiled where "open" is another child than in the talker: the
// talker takes its own action of that name, never its dialogue at the same position.
TEST_F(ProcedureTest, SetActionOnAnotherObjectTakesThatObjectsActionOfTheName) {
  cCmlNode& root = load(
      "<level><object name=talker default_action=idle><physics/>"
      "<dialogue name=hello>Hi ^9set_local(talked,1)</dialogue><action name=idle/>"
      "<action name=open on_set=\"set_local(opened,1)\"/></object>"
      "<object name=door><physics/><action name=a/><action name=b/><action name=open/>"
      "<action name=go on_set=\"talker.set_action(open)\"/>"
      "<action name=bad on_set=\"talker.set_action(b)\"/></object></level>");
  cGameObject* talker = spawn(root, 0);
  cGameObject* door = spawn(root, 1);
  // The door has an action b but the talker has none, so the talker must stay idle and not take
  // whatever lies at b's position.
  runCalls(actionNamed(door, "bad"), door);
  EXPECT_EQ(actionName(talker), "idle") << "the talker has no action b";
  EXPECT_EQ(local(talker, "talked"), 0);
  // The talker does have an action open. The local opened shows that the talker's own list ran, as
  // the door's action of that name has no list.
  runCalls(actionNamed(door, "go"), door);
  EXPECT_EQ(actionName(talker), "open");
  EXPECT_EQ(local(talker, "opened"), 1);
  EXPECT_EQ(local(talker, "talked"), 0) << "the dialogue's calls never ran";
  // A call made by hand with only an index is taken only when it lands on an action.
  const int32_t dialogueIndex[] = {0};
  // This index lands on something other than an action, so the talker keeps the action it has.
  cmlprocs::setAction(talker, 1, dialogueIndex);
  EXPECT_EQ(actionName(talker), "open");
}

// use_item turns its user as set_direction would and aims at the point the word stands for:
// the player half a unit above his feet, places at themselves, directions one unit ahead.
TEST_F(ProcedureTest, UseItemTurnsToItsAimAndAimsAtThePointOfTheWord) {
  cCmlNode& root = load("<level><object name=thief><physics position=\"0,0,-4\"/></object>"
                        "<object name=lamp><physics/></object>"
                        "<object name=shooter on_set=\"use_item(gun,player)\"><physics/>"
                        "<item name=gun src=nothing skill=30/></object></level>");
  // The thief stands at 0,0,0 although its physics element says 0,0,-4. That written position is
  // what the word origin means, so the two must differ for the test to tell them apart.
  cGameObject* thief = spawn(root, 0, cVector3(0, 0, 0));
  cGameObject* lamp = spawn(root, 1, cVector3(0, 4, 0));
  addPlayer(cVector3(3, 0, 0));
  // The word target stands for whatever is held here, so target and lamp lead to the same point.
  thief->target = lamp->worldObject();
  // Words for a place aim at the place itself, such as 0,4,0 for the lamp. The inverted words have
  // no place of their own, so their aim lies one unit ahead of the thief along the new facing.
  const struct {
    const char* word;
    cVector3 facing, aim;
  } cases[] = {
      {"player", {1, 0, 0}, {3, 0.5f, 0}},       {"target", {0, 1, 0}, {0, 4, 0}},
      {"origin", {0, 0, -1}, {0, 0, -4}},        {"lamp", {0, 1, 0}, {0, 4, 0}},
      {"invert_player", {-1, 0, 0}, {-1, 0, 0}}, {"invert_target", {0, -1, 0}, {0, -1, 0}},
      {"invert_origin", {0, 0, 1}, {0, 0, 1}},   {"inverted", {0, 0, 1}, {0, 0, 1}},
      {"ghost", {1, 0, 0}, {1, 0, 0}},  // nothing of that name: on along the facing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // Each aim starts facing along x, except where the word turns the facing itself.
    thief->setDirection(std::string(c.word) == "inverted" ? cVector3(0, 0, -1) : cVector3(1, 0, 0));
    // Working out the aim also turns the thief, so the call is made for both its result and its
    // effect.
    const cVector3 aim = cmlUseItemAim(thief, parseCmlValue(c.word));
    expectNear(thief->worldObject()->direction(), c.facing);
    // The facing is held by the script object and by the world object, and the two must agree.
    expectNear(thief->direction, c.facing);
    expectNear(aim, c.aim);
  }
  std::srand(3);
  thief->setDirection(cVector3(1, 0, 0));
  const cVector3 aim = cmlUseItemAim(thief, CML_RANDOM);
  // The thief stands at 0,0,0, so the length of the aim point is its distance from him, and the
  // point equals his facing.
  EXPECT_NEAR(cVector3::length(aim), 1.0f, 1e-5f);
  expectNear(aim, thief->worldObject()->direction());

  // Through the procedure: the thief turns to the player before his (unknown) item is used.
  scriptHooks().useItem = [](cGameObject* user, int32_t skill, int32_t element, int32_t word) {
    // Passes the call on to the real routine, so the path from the script's word to the turn is
    // run as a whole.
    useItemElement(user, skill, element, word);
  };
  // From 0,0,5 to the player at 3,0,0 the way is 3,0,-5, which is then brought to unit length.
  // Spawning is enough, as the call stands in the object's own list.
  cGameObject* shooter = spawn(root, 2, cVector3(0, 0, 5));
  expectNear(shooter->worldObject()->direction(), cVector3::normalized(cVector3(3, 0, -5)));
}

TEST_F(ProcedureTest, PhysicsFlagsSwapSolidAndTouchable) {
  cCmlNode& root = load(objectWith("disable_physics()", "<action name=on on_set=\"enable_physics()\"/>"));
  cGameObject* box = spawn(root, 0);
  // These are the flags of the script object, not those of a collision body: disabling physics
  // leaves NOT_TOUCHABLE set and SOLID clear.
  EXPECT_EQ(box->flags & (cGameObject::FLAG_SOLID | cGameObject::FLAG_NOT_TOUCHABLE), cGameObject::FLAG_NOT_TOUCHABLE);
  runCalls(actionNamed(box, "on"), box);
  EXPECT_EQ(box->flags & (cGameObject::FLAG_SOLID | cGameObject::FLAG_NOT_TOUCHABLE), cGameObject::FLAG_SOLID);
}

TEST_F(ProcedureTest, SetDirectionFollowsEveryTargetWord) {
  cCmlNode& root = load(
      "<level><object name=box><physics position=\"0,0,-4\"/>"
      "<action name=player on_set=\"set_direction(player)\"/>"
      "<action name=away on_set=\"set_direction(invert_player)\"/>"
      "<action name=origin on_set=\"set_direction(origin)\"/>"
      "<action name=five on_set=\"set_direction(5)\"/>"
      "<action name=fromorigin on_set=\"set_direction(invert_origin)\"/>"
      "<action name=back on_set=\"set_direction(inverted)\"/>"
      "<action name=target on_set=\"set_direction(target)\"/>"
      "<action name=untarget on_set=\"set_direction(invert_target)\"/>"
      "<action name=named on_set=\"set_direction(post)\"/>"
      "<action name=ghost on_set=\"set_direction(ghost)\"/>"
      "</object><object name=post><physics/></object></level>");
  // The player and the post must be in place before the lists that name them run.
  addPlayer(cVector3(3, 0, 0));
  cGameObject* post = spawn(root, 1, cVector3(0, 5, 0));
  cGameObject* box = spawn(root, 0);
  // The post is the target as well, so target and post both give the direction 0,1,0.
  box->target = post->worldObject();

  // The box stands at 0,0,0 and its written origin is 0,0,-4, so origin faces along -z. The plain
  // number 5 gives the same direction as the word.
  const struct {
    const char* action;
    cVector3 expected;
  } cases[] = {
      {"player", cVector3(1, 0, 0)},      {"away", cVector3(-1, 0, 0)},    {"origin", cVector3(0, 0, -1)},
      {"five", cVector3(0, 0, -1)},       {"fromorigin", cVector3(0, 0, 1)}, {"target", cVector3(0, 1, 0)},
      {"untarget", cVector3(0, -1, 0)},   {"named", cVector3(0, 1, 0)},
  };
  for (const auto& c : cases) {
    runCalls(actionNamed(box, c.action), box);
    SCOPED_TRACE(c.action);
    expectNear(box->direction, c.expected);
    expectNear(box->worldObject()->direction(), c.expected);
  }
  // Facing the player first gives a known start of 1,0,0 for the word inverted, which works from
  // the present direction and not from a place.
  runCalls(actionNamed(box, "player"), box);
  runCalls(actionNamed(box, "back"), box);
  expectNear(box->direction, cVector3(-1, 0, 0));
  // A name no object has keeps the direction it had.
  runCalls(actionNamed(box, "ghost"), box);
  expectNear(box->direction, cVector3(-1, 0, 0));
  // Without gravity the up vector turns with the direction.
  EXPECT_NEAR(cVector3::dot(box->worldObject()->up(), box->direction), 0.0f, 1e-5f);
}

TEST_F(ProcedureTest, AGravityObjectAimingUpALedgeStaysHorizontal) {
  cCmlNode& root = load(objectWith("", "<action name=aim on_set=\"set_direction(player)\"/>", "gravity=\"1\""));
  // The straight line to the player is 0.8,0.6,0. With gravity the height is dropped and the rest
  // brought back to unit length, giving 1,0,0.
  addPlayer(cVector3(4, 3, 0));
  cGameObject* box = spawn(root, 0);
  runCalls(actionNamed(box, "aim"), box);
  expectNear(box->direction, cVector3(1, 0, 0));
  expectNear(box->worldObject()->up(), cVector3(0, 1, 0));
}

TEST_F(ProcedureTest, RandomDirectionIsAUnitVector) {
  cCmlNode& root = load(objectWith("set_direction(random)"));
  // The seed is set before spawning, because the random direction is drawn while the object's own
  // list runs.
  std::srand(7);
  cGameObject* box = spawn(root, 0);
  EXPECT_NEAR(cVector3::length(box->direction), 1.0f, 1e-5f);
}

TEST_F(ProcedureTest, SetPositionGoesToPointsAndStaysForDirectionsAndMissingNames) {
  cCmlNode& root = load(
      "<level><object name=box><physics position=\"1,2,3\"/>"
      "<action name=player on_set=\"set_position(player)\"/>"
      "<action name=origin on_set=\"set_position(origin)\"/>"
      "<action name=named on_set=\"set_position(post)\"/>"
      "<action name=ghost on_set=\"set_position(ghost)\"/>"
      "<action name=random on_set=\"set_position(random)\"/>"
      "</object><object name=post><physics/></object></level>");
  addPlayer(cVector3(-5, 0, 0));
  spawn(root, 1, cVector3(0, 9, 0));
  // The box is not given its written position when spawned, so arriving at 1,2,3 shows that the
  // origin was looked up and gone to.
  cGameObject* box = spawn(root, 0);
  runCalls(actionNamed(box, "player"), box);
  EXPECT_EQ(box->worldObject()->position(), cVector3(-5, 0, 0));
  runCalls(actionNamed(box, "origin"), box);
  EXPECT_EQ(box->worldObject()->position(), cVector3(1, 2, 3));
  runCalls(actionNamed(box, "named"), box);
  EXPECT_EQ(box->worldObject()->position(), cVector3(0, 9, 0));
  runCalls(actionNamed(box, "ghost"), box);
  // The word random names a direction and not a place, and ghost names nothing, so the box stays
  // where the post put it.
  runCalls(actionNamed(box, "random"), box);
  EXPECT_EQ(box->worldObject()->position(), cVector3(0, 9, 0));
}

TEST_F(ProcedureTest, TurnAndLevel) {
  cCmlNode& root = load(objectWith("", "<action name=quarter on_set=\"turn(90)\"/><action name=flat on_set=\"level()\"/>"));
  cGameObject* box = spawn(root, 0);
  // A known start along -z is needed, since turn works from the present direction.
  box->setDirection(cVector3(0, 0, -1));
  runCalls(actionNamed(box, "quarter"), box);
  // A quarter turn about the vertical axis.
  EXPECT_NEAR(std::fabs(box->direction.x), 1.0f, 1e-5f);
  EXPECT_NEAR(box->direction.z, 0.0f, 1e-5f);
  // The sign after one quarter is left open above; a second one must complete the half turn to +z,
  // which shows that both go the same way round.
  runCalls(actionNamed(box, "quarter"), box);
  expectNear(box->direction, cVector3(0, 0, 1));

  // The start is 0.6,0.8,0. level() drops the height and brings the rest back to unit length, so
  // 1,0,0 remains and the up vector is vertical again.
  box->setDirection(cVector3::normalized(cVector3(3, 4, 0)));
  runCalls(actionNamed(box, "flat"), box);
  expectNear(box->direction, cVector3(1, 0, 0));
  expectNear(box->worldObject()->direction(), cVector3(1, 0, 0));
  expectNear(box->worldObject()->up(), cVector3(0, 1, 0));
}

TEST_F(ProcedureTest, SetActionWithAnUnknownActionKeepsTheCurrentOne) {
  m_script.setLogging(false);
  cCmlNode& root = load("<level><object name=box default_action=idle><physics/>"
                        "<action name=idle on_set=\"set_local(n,1)\"/>"
                        "<action name=go on_set=\"set_action(nowhere);set_local(n,2)\"/>"
                        "<action name=walk on_set=\"set_action(idle);set_local(after,1)\"/></object></level>");
  cGameObject* box = spawn(root, 0);
  EXPECT_EQ(actionName(box), "idle");
  // The action is chosen by index here: 2 is go, and 3 below is walk.
  box->setAction(2);
  // set_action(nowhere) changed nothing and the rest of the list ran.
  EXPECT_EQ(actionName(box), "go");
  EXPECT_EQ(local(box, "n"), 2);
  // The list goes on after the new action's own list, on the same object.
  box->setAction(3);
  EXPECT_EQ(actionName(box), "idle");
  // The value was 2 after go, so finding 1 shows that idle's own list ran again when walk chose
  // it.
  EXPECT_EQ(local(box, "n"), 1);
  EXPECT_EQ(local(box, "after"), 1);
}

TEST_F(ProcedureTest, ActionsThatChooseEachOtherInARingDoNotRecurseForever) {
  cCmlNode& root = load("<level><object name=box default_action=ping><physics/>"
                        "<action name=ping on_set=\"inc_local(n,1);set_action(pong)\"/>"
                        "<action name=pong on_set=\"set_action(ping)\"/></object></level>");
  cGameObject* box = spawn(root, 0);
  // Each pass through ping adds one to n. More than 1 shows that the two really chose each other,
  // and the upper bound of 40 that the nesting is cut off. The exact depth is not fixed by this
  // test.
  EXPECT_GT(local(box, "n"), 1);
  EXPECT_LE(local(box, "n"), 40);
  // Cutting the ring off must still leave the object with a current action.
  EXPECT_NE(box->action, nullptr);
}

TEST_F(ProcedureTest, DestroyQueuesTheObject) {
  cCmlNode& root = load(objectWith("", "<action name=bye on_set=\"destroy()\"/>"));
  cGameObject* box = spawn(root, 0);
  // The count is compared with itself, so other objects in the manager do not matter.
  const size_t before = cObjectManager::instance()->count();
  runCalls(actionNamed(box, "bye"), box);
  // The object goes inactive at once but stays in the manager until the next update, so the
  // running list does not lose its object. After the update box must not be used.
  EXPECT_FALSE(box->active());
  eGameState state = GS_PLAYING;
  cObjectManager::instance()->update(16, &state);
  EXPECT_EQ(cObjectManager::instance()->count(), before - 1);
}

// One recorded call of an inventory hook. Hooks without a count record 0, and the one without an
// item records -1.
struct sItemCall {
  const char* what;
  int32_t item;
  int32_t count;
  bool operator==(const sItemCall& o) const {
    // The text is compared by content, since two equal literals need not share an address.
    return std::string(what) == o.what && item == o.item && count == o.count;
  }
};

TEST_F(ProcedureTest, InventoryProceduresReachTheInventoryHooksWithTheirCounts) {
  std::vector<sItemCall> calls;
  sScriptHooks& hooks = scriptHooks();
  // The hooks catch calls by reference, so they are valid for as long as this test runs.
  hooks.giveItem = [&](int32_t item, int32_t n) { calls.push_back({"give", item, n}); };
  hooks.takeItem = [&](int32_t item, int32_t n) { calls.push_back({"take", item, n}); };
  hooks.takeAllOfItem = [&](int32_t item) { calls.push_back({"all", item, 0}); };
  hooks.takeSelectedItem = [&] { calls.push_back({"selected", -1, 0}); };
  hooks.selectItem = [&](int32_t item) { calls.push_back({"select", item, 0}); };
  hooks.giveSubItem = [&](int32_t item, int32_t n) { calls.push_back({"sub", item, n}); };
  load(objectWith("get_object(key);get_object(coin,5);take_single_object(coin);take_single_object(coin,2);"
                  "take_all_objects(key);take_selected_object();set_selected_object(pistol);get_subobject(pistol);"
                  "get_subobject(pistol,12)"));
  spawn(*m_script.root(), 0);
  // Items reach the hooks as indices: coin is 0, key 1 and pistol 2. A count left out of the
  // script arrives as 1.
  const std::vector<sItemCall> expected = {{"give", 1, 1},   {"give", 0, 5},   {"take", 0, 1},
                                           {"take", 0, 2},   {"all", 1, 0},    {"selected", -1, 0},
                                           {"select", 2, 0}, {"sub", 2, 1},    {"sub", 2, 12}};
  EXPECT_EQ(calls, expected);
}

TEST_F(ProcedureTest, UnwiredHooksDoNothing) {
  cCmlNode& root =
      load(objectWith("get_object(key);take_selected_object();use_item(gun,player);run_cinematic(intro);"
                      "swap_level();play_stream();intensity();set_animation(walk);halt_animation()",
                      "<item name=gun src=pistol skill=30/>") +
           "");
  (void)root;
  // No hook is set in this test, so each call in the list has to return without doing anything; an
  // active box at the end shows that the list got through.
  cGameObject* box = spawn(*m_script.root(), 0);
  EXPECT_TRUE(box->active());
}

TEST_F(ProcedureTest, SessionProceduresPassWhatTheScriptNamed) {
  // Starts at -1, so a hook that did not run cannot pass for the first cinematic, whose index is
  // 0.
  int cinematic = -1;
  std::string level, spawnPoint, stream;
  int actionMusic = 0;
  cGameObject* vehicle = nullptr;
  std::vector<int32_t> used;
  sScriptHooks& hooks = scriptHooks();
  hooks.runCinematic = [&](int32_t index) { cinematic = index; };
  hooks.swapLevel = [&](const std::string& file, const std::string& spawn) {
    level = file;
    spawnPoint = spawn;
  };
  hooks.playStream = [&](const std::string& file) { stream = file; };
  hooks.actionMusic = [&] { ++actionMusic; };
  hooks.enterVehicle = [&](cGameObject* v) {
    vehicle = v;
    return true;
  };
  hooks.useItem = [&](cGameObject*, int32_t skill, int32_t element, int32_t word) {
    used = {skill, element, word};
  };
  // swap_level, play_stream and the spawn point take no arguments in the script: they come from
  // the file and spawnpoint attributes of the object that makes the call.
  cCmlNode& root = load(
      "<level><cinematic name=intro/><cinematic name=outro/>"
      "<object name=car file=\"cave.xml\" spawnpoint=\"gate\" on_set=\"run_cinematic(outro);swap_level();"
      "play_stream();intensity();intensity();use_item(gun,invert_player);run_vehicle()\">"
      "<physics/><item name=gun src=pistol skill=30/></object></level>");
  // The two cinematics are counted among the level's children, so the car is child 2.
  cGameObject* car = spawn(root, 2);
  EXPECT_EQ(cinematic, 1);
  EXPECT_EQ(level, "cave.xml");
  EXPECT_EQ(spawnPoint, "gate");
  EXPECT_EQ(stream, "cave.xml");
  EXPECT_EQ(actionMusic, 2);
  // The skill of 30 comes from the item element, 1 is that element's place after physics among the
  // car's children, and 4 is the code for invert_player.
  EXPECT_EQ(used, (std::vector<int32_t>{30, 1, 4}));
  EXPECT_EQ(vehicle, car);
  // The hook returned true, so the vehicle was taken and stops running as an object.
  EXPECT_FALSE(car->active());
}

TEST_F(ProcedureTest, AVehicleThePlayerRefusesKeepsRunning) {
  // The player sits in one vehicle already and refuses every other.
  cGameObject* taken = nullptr;
  scriptHooks().enterVehicle = [&](cGameObject* v) {
    if (taken) return false;
    taken = v;
    return true;
  };
  cCmlNode& root = load(
      "<level><object name=cart on_set=\"run_vehicle()\"><physics/></object>"
      "<object name=boat on_set=\"run_vehicle()\"><physics/></object></level>");
  // The order decides who gets the player: the cart's list runs on spawning and takes the seat
  // before the boat asks.
  cGameObject* cart = spawn(root, 0);
  cGameObject* boat = spawn(root, 1);
  EXPECT_EQ(taken, cart);
  EXPECT_FALSE(cart->active());
  EXPECT_TRUE(boat->active());
  // With nobody to drive it, a vehicle stays as it is too.
  resetScriptHooks();
  // The hooks are cleared first, so this call finds no one to ask, which has the same result as a
  // refusal.
  runCalls(boat->element, boat);
  EXPECT_TRUE(boat->active());
}

TEST_F(ProcedureTest, PlaySoundWithAPercentSitsBetweenPlayerAndObject) {
  std::vector<cVector3> where;
  std::vector<int32_t> sounds;
  scriptHooks().playSoundAt = [&](int32_t hash, const cVector3& at) {
    sounds.push_back(hash);
    where.push_back(at);
  };
  // The percentage runs from the player to the object: 0 is at the player, 100 at the object, and
  // 50 halfway from 10,0,0 to 0,0,4, which is 5,0,2. Without one the sound sits at the object.
  cCmlNode& root = load(objectWith("play_sound(bell);play_sound(bell,0);play_sound(bell,100);play_sound(bell,50)"));
  addPlayer(cVector3(10, 0, 0));
  spawn(root, 0, cVector3(0, 0, 4));
  // Checked first, because the lines below index both lists up to 3.
  ASSERT_EQ(where.size(), 4u);
  EXPECT_EQ(sounds[0], cmlHash("bell"));
  expectNear(where[0], cVector3(0, 0, 4));
  expectNear(where[1], cVector3(10, 0, 0));
  expectNear(where[2], cVector3(0, 0, 4));
  expectNear(where[3], cVector3(5, 0, 2));
}

TEST_F(ProcedureTest, AnimationProceduresDriveTheObjectsCharacter) {
  cAnimInstance figure(makeTestFigure());
  // Both body parts need the same three records, as an animation is looked up by the hash of its
  // name and legs and torso are set apart from each other.
  for (int part = 0; part < 2; ++part) {
    for (const char* name : {"idle", "walk", "wave"}) {
      cAnimationRecord record;
      record.setName(name);
      record.nameHash = cmlHash(name);
      figure.channel(part).records.push_back(record);
    }
  }
  // Hands out the one figure whichever object asks; it lives on this test's stack.
  scriptHooks().animation = [&](cGameObject*) { return &figure; };
  cCmlNode& root = load(objectWith("", "<action name=a on_set=\"halt_animation();set_animation(walk)\"/>"
                                       "<action name=b on_set=\"set_animation_torso(wave);set_animation_type(single)\"/>"
                                       "<action name=c on_set=\"halt_animation();set_animation_legs(idle)\"/>"
                                       "<action name=d on_set=\"set_animation_type(loop);halt_animation()\"/>"
                                       "<action name=e on_set=\"play_animation()\"/>"));
  cGameObject* box = spawn(root, 0);
  // The list halts first and then chooses walk for both parts, so the figure playing afterwards
  // shows that choosing an animation starts it again.
  runCalls(actionNamed(box, "a"), box);
  EXPECT_EQ(figure.legsAnimation(), cmlHash("walk"));
  EXPECT_EQ(figure.torsoAnimation(), cmlHash("walk"));
  EXPECT_TRUE(figure.isPlaying());
  // Changing the torso leaves the legs on walk.
  runCalls(actionNamed(box, "b"), box);
  EXPECT_EQ(figure.legsAnimation(), cmlHash("walk"));
  EXPECT_EQ(figure.torsoAnimation(), cmlHash("wave"));
  EXPECT_FALSE(figure.channel(0).loop);
  runCalls(actionNamed(box, "c"), box);
  EXPECT_EQ(figure.legsAnimation(), cmlHash("idle"));
  EXPECT_TRUE(figure.isPlaying());
  // Here the halt comes last, so the figure stands still although its loop flag is set.
  runCalls(actionNamed(box, "d"), box);
  EXPECT_TRUE(figure.channel(1).loop);
  EXPECT_FALSE(figure.isPlaying());
  // Resumes without choosing an animation, in contrast to the first and third lists.
  runCalls(actionNamed(box, "e"), box);
  EXPECT_TRUE(figure.isPlaying());
}

TEST_F(ProcedureTest, RunDialogueStartsItAndTheEventSwitchesTheGameState) {
  cDialogueMgr::install();
  cCmlNode& root = load(objectWith("", "<dialogue name=hello>Good day</dialogue><action name=talk on_set=\"run_dialogue(hello)\"/>"));
  cGameObject* box = spawn(root, 0);
  cDialogueMgr* dialogue = cDialogueMgr::instance();
  // The dialogue manager is shared, so whatever it holds is ended before the test begins.
  dialogue->end();
  eGameState state = GS_PLAYING;
  runCalls(actionNamed(box, "talk"), box);
  ASSERT_NE(dialogue->text(), nullptr);
  EXPECT_EQ(*dialogue->text(), "Good day");
  EXPECT_TRUE(dialogue->isActive());
  // run_dialogue sets the text at once, but the game state changes only when the queued record is
  // processed.
  cEventQueue::instance()->process(&state);
  EXPECT_EQ(state, GS_DIALOGUE);
  // A start record whose dialogue has already ended changes nothing.
  runCalls(actionNamed(box, "talk"), box);
  // The record is already in the queue when the dialogue ends, so processing has to check that one
  // is still active before it switches the state.
  dialogue->end();
  // The first half left the state at GS_DIALOGUE, so it is set back to make a wrong switch
  // visible.
  state = GS_PLAYING;
  cEventQueue::instance()->process(&state);
  EXPECT_EQ(state, GS_PLAYING);
}

}  // namespace
