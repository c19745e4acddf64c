/*
 * Loads small CML levels and checks what their call texts were compiled into: the handler, the
 * target, the numeric parameters and whether the call can run. No call is executed here; the tests
 * look up a node with at() and read its calls or conditions. Names are turned into slots, child
 * positions, catalogue numbers or hashes, depending on the call. A call that cannot be compiled
 * stays in its list without being runnable, and the log says why, so the later calls keep their
 * places.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/CmlConditions.h"
#include "script/CmlHash.h"
#include "script/CmlProcedures.h"
#include "script/CmlTestFixture.h"

namespace {

using cCmlCompilerTest = cCmlTest;

// An object "door" whose on_set list is the given text, with a few children to refer to.
std::string doorWith(const std::string& onSet, const std::string& extra = "") {
  // The positions matter to the tests. The level's children are opening 0, door 1 and ending 2;
  // the door's are shut 0, hello 1, open 2, gun 3 and blade 4, with the extra text from 5 on. So
  // at({1}) is the door, and at({1, 5, 0, 0}) is the requirement in the reaction of an extra
  // action.
  return "<level name=valley><cinematic name=opening/><object name=door on_set=\"" + onSet +
         "\"><action name=shut/><dialogue name=hello>Hi</dialogue><action name=open/>"
         "<item name=gun src=pistol skill=250/><item name=blade src=coin skill=40/>" +
         extra + "</object><cinematic name=ending/></level>";
}

// Copied into a plain vector so that a whole parameter list, its length included, can be compared
// in one check.
std::vector<int32_t> params(const CmlCall& call) {
  return std::vector<int32_t>(call.params.begin(), call.params.end());
}

TEST_F(cCmlCompilerTest, TargetPrefixAddressesAnotherObject) {
  load(doorWith("door.set_active(1);set_active(0)"));
  const CmlCall& call = at({1}).calls.at(0);
  EXPECT_EQ(call.target, cmlHash("door"));
  EXPECT_EQ(call.procedure, &cmlprocs::setActive);
  EXPECT_EQ(call.count, 1);
  EXPECT_EQ(params(call), std::vector<int32_t>{1});
  EXPECT_TRUE(call.runnable());
  // Without a prefix the target is 0.
  EXPECT_EQ(at({1}).calls.at(1).target, 0);
}

TEST_F(cCmlCompilerTest, PlainParametersUseTheValueRules) {
  // A number is taken as it is, even after a space; a word with a fixed meaning gives its number,
  // as origin gives 5; any other word, such as lamp, gives its hash. Empty brackets give no
  // parameters, and the call can still run.
  load(doorWith("set_acceleration(100,-20,3);set_direction(origin);set_direction(lamp);turn( 90);destroy()"));
  const std::vector<CmlCall>& calls = at({1}).calls;
  EXPECT_EQ(params(calls[0]), (std::vector<int32_t>{100, -20, 3}));
  EXPECT_EQ(params(calls[1]), std::vector<int32_t>{5});
  EXPECT_EQ(params(calls[2]), std::vector<int32_t>{cmlHash("lamp")});
  EXPECT_EQ(params(calls[3]), std::vector<int32_t>{90});
  EXPECT_EQ(calls[4].count, 0);
  EXPECT_TRUE(calls[4].runnable());
}

TEST_F(cCmlCompilerTest, LocalVariantsFollowTheSecondParameter) {
  // The second parameter picks the handler: a number the plain one, the word param the P one with
  // 0 stored in its place, and another name the R one with that variable's slot. The first
  // parameter is a slot in all three.
  load(doorWith("inc_local(counter,1);inc_local(counter,param);inc_local(counter,other);inc_local(counter,-3)"));
  const cCmlNode& door = at({1});
  const int32_t counter = door.localSlots.at("counter");
  const int32_t other = door.localSlots.at("other");
  const struct {
    tCmlProcedure handler;
    int32_t second;
  } expected[] = {
      {&cmlprocs::incLocal, 1}, {&cmlprocs::incLocalP, 0}, {&cmlprocs::incLocalR, other}, {&cmlprocs::incLocal, -3}};
  ASSERT_EQ(door.calls.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(door.calls[i].procedure, expected[i].handler) << i;
    EXPECT_EQ(door.calls[i].count, 2) << i;
    EXPECT_EQ(door.calls[i].params[0], counter) << i;
    EXPECT_EQ(door.calls[i].params[1], expected[i].second) << i;
    EXPECT_TRUE(door.calls[i].runnable()) << i;
  }
  EXPECT_NE(counter, other);
  // Two slots, both starting at 0: other gets one although it is only read, while the word param
  // takes none.
  EXPECT_EQ(door.localValues, (std::vector<int32_t>{0, 0}));
}

TEST_F(cCmlCompilerTest, GlobalVariantsUseTheSessionSlots) {
  // The same three variants as for locals, but the slots come from the services and not from the
  // object, so the door's own slot table stays empty.
  load(doorWith("set_global(score,5);dec_global(score,param);set_global(best,score)"));
  const std::vector<CmlCall>& calls = at({1}).calls;
  const int32_t score = m_services.globals().at("score");
  const int32_t best = m_services.globals().at("best");
  EXPECT_EQ(calls[0].procedure, &cmlprocs::setGlobal);
  EXPECT_EQ(params(calls[0]), (std::vector<int32_t>{score, 5}));
  EXPECT_EQ(calls[1].procedure, &cmlprocs::decGlobalP);
  EXPECT_EQ(calls[2].procedure, &cmlprocs::setGlobalR);
  EXPECT_EQ(params(calls[2]), (std::vector<int32_t>{best, score}));
  EXPECT_TRUE(at({1}).localSlots.empty());
}

TEST_F(cCmlCompilerTest, AVariantTheLanguageLacksIsReported) {
  // The word param makes the compiler look for the name with _p added, which is why the log shows
  // a name that the level text does not contain.
  load(doorWith("randomize_local(roll,param)"));
  const CmlCall& call = at({1}).calls.at(0);
  EXPECT_EQ(call.procedure, nullptr);
  EXPECT_FALSE(call.runnable());
  EXPECT_TRUE(logHas("Unrecognised procedure \"randomize_local_p\" in CML file"));
}

TEST_F(cCmlCompilerTest, VariableCallsWithOneParameterAreNeutralised) {
  load(doorWith("set_local(counter);set_global(score)",
                "<action name=check><reaction type=timer><requirement test=\"global_more_than(score)\"/>"
                "</reaction></action>"));
  // The calls remain in the list, but with no handler they cannot run. The condition below goes
  // through the same check.
  for (const CmlCall& call : at({1}).calls) {
    EXPECT_EQ(call.procedure, nullptr);
    EXPECT_FALSE(call.runnable());
  }
  const CmlCall& condition = at({1, 5, 0, 0}).conditions.at(0);
  EXPECT_EQ(condition.condition, nullptr);
  EXPECT_TRUE(logHas("CML call \"set_local\" needs 2 parameters"));
  EXPECT_TRUE(logHas("CML call \"set_global\" needs 2 parameters"));
  EXPECT_TRUE(logHas("CML call \"global_more_than\" needs 2 parameters"));
}

TEST_F(cCmlCompilerTest, ConditionsPickTheirVariantsToo) {
  // Covers the variants, the words with their own numbers and an unknown name in one list. The key
  // becomes 1, its number in the item catalogue, player becomes 0 and equal becomes 10000, while
  // lamp has no number of its own and is hashed.
  load(doorWith("",
                "<action name=check><reaction type=context><requirement test=\""
                "local_equals(open,param);local_more_than(open,keys);global_less_than(score,-2);"
                "object_has_more_than(key,2);distance_less_than(player,4);in_fov(lamp);target_class(equal);"
                "nosuch(1)\"/></reaction></action>"));
  const std::vector<CmlCall>& conditions = at({1, 5, 0, 0}).conditions;
  ASSERT_EQ(conditions.size(), 8u);
  const cCmlNode& door = at({1});
  EXPECT_EQ(conditions[0].condition, &cmlconds::localEqualsP);
  EXPECT_EQ(conditions[1].condition, &cmlconds::localMoreThanR);
  EXPECT_EQ(params(conditions[1]), (std::vector<int32_t>{door.localSlots.at("open"), door.localSlots.at("keys")}));
  EXPECT_EQ(conditions[2].condition, &cmlconds::globalLessThan);
  EXPECT_EQ(conditions[2].params[1], -2);
  EXPECT_EQ(conditions[3].condition, &cmlconds::objectHasMoreThan);
  EXPECT_EQ(params(conditions[3]), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(params(conditions[4]), (std::vector<int32_t>{0, 4}));
  EXPECT_EQ(params(conditions[5]), std::vector<int32_t>{cmlHash("lamp")});
  EXPECT_EQ(params(conditions[6]), std::vector<int32_t>{10000});
  EXPECT_EQ(conditions[7].condition, nullptr);
  EXPECT_TRUE(logHas("Unrecognised function \"nosuch\" in CML file"));
  // Conditions are looked up apart from procedures, and an unknown one is logged as a function.
  EXPECT_FALSE(logHas("Unrecognised procedure"));
}

TEST_F(cCmlCompilerTest, SetActionCompilesToTheActionsPosition) {
  // The on_set text comes before the actions it names, so the positions can only be found once the
  // object's children have been read.
  load(doorWith("set_action(open);set_action(shut);set_action(hello);set_action()"));
  const std::vector<CmlCall>& calls = at({1}).calls;
  // The position among the object's children, and the name for an object the call may reach.
  EXPECT_EQ(params(calls[0]), (std::vector<int32_t>{2, cmlHash("open")}));
  EXPECT_EQ(params(calls[1]), (std::vector<int32_t>{0, cmlHash("shut")}));
  // A dialogue is no action: -1, which the runtime reads as "stay in the current action".
  EXPECT_EQ(params(calls[2]), (std::vector<int32_t>{-1, cmlHash("hello")}));
  EXPECT_TRUE(calls[2].runnable());
  // A missing name stops the call from running, unlike an unknown name, which still runs with -1.
  EXPECT_FALSE(calls[3].runnable());
  EXPECT_TRUE(logHas("CML object door has no action \"hello\""));
  EXPECT_TRUE(logHas("CML call \"set_action\" needs 1 parameter"));
}

TEST_F(cCmlCompilerTest, SetActionAddressedToAnotherObjectUsesThatObjectsActions) {
  // "open" is the door's third child but the talker's second; the talker has no "shut".
  const std::string level =
      "<level><object name=door on_set=\"talker.set_action(open);talker.set_action(shut);ghost.set_action(open)\">"
      "<action name=shut/><dialogue name=d>Hi</dialogue><action name=open/></object>"
      "<object name=talker><dialogue name=hello>Hi ^9set_local(a,1)</dialogue><action name=open/></object></level>";
  // The talker comes after the door, so its actions must be known before the door's calls are
  // resolved. There is no cinematic in front here, which makes the door child 0. The call inside
  // the talker's dialogue text does not shift the position of open.
  load(level);
  const std::vector<CmlCall>& calls = at({0}).calls;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(params(calls[0]), (std::vector<int32_t>{1, cmlHash("open")}));
  EXPECT_EQ(params(calls[1]), (std::vector<int32_t>{-1, cmlHash("shut")}));
  EXPECT_TRUE(logHas("CML object talker has no action \"shut\""));
  EXPECT_TRUE(logHas("CML object door sets an action of ghost, which this level does not have"));
}

TEST_F(cCmlCompilerTest, CinematicsAndDialoguesAreFoundOrReported) {
  // A cinematic is looked up among the level's children and a dialogue among the object's own, so
  // ending is 2 and hello is 1. An unknown name leaves the call unable to run.
  load(doorWith("run_cinematic(ending);run_cinematic(finale);run_dialogue(hello);run_dialogue(bye)"));
  const std::vector<CmlCall>& calls = at({1}).calls;
  EXPECT_EQ(params(calls[0]), std::vector<int32_t>{2});  // counted among all the level's children
  EXPECT_TRUE(calls[0].runnable());
  EXPECT_FALSE(calls[1].runnable());
  EXPECT_EQ(params(calls[2]), std::vector<int32_t>{1});
  EXPECT_TRUE(calls[2].runnable());
  EXPECT_FALSE(calls[3].runnable());
  EXPECT_TRUE(logHas("CML object door tries to run unknown cinematic \"finale\""));
  EXPECT_TRUE(logHas("CML object door does not include dialogue object \"bye\""));
}

TEST_F(cCmlCompilerTest, ItemCallsNameCatalogueItems) {
  // Items are given by their catalogue number, key being 1 and pistol 2. take_selected_object
  // needs no parameter, but get_object without one cannot run.
  load(doorWith("get_object(key,3);take_all_objects(pistol);get_subobject(gem,2);take_selected_object();get_object()"));
  const std::vector<CmlCall>& calls = at({1}).calls;
  EXPECT_EQ(params(calls[0]), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(params(calls[1]), std::vector<int32_t>{2});
  // An unknown item falls back to the first one, and says so.
  EXPECT_EQ(params(calls[2]), (std::vector<int32_t>{0, 2}));
  EXPECT_TRUE(calls[2].runnable());
  EXPECT_TRUE(calls[3].runnable());
  EXPECT_EQ(calls[3].count, 0);
  EXPECT_FALSE(calls[4].runnable());
  EXPECT_TRUE(logHas("CML object object specified unexisting object \"gem\""));
}

TEST_F(cCmlCompilerTest, UseItemClampsTheSkill) {
  // Two written parameters become three: the skill, the item's number and the target. The gun's
  // skill of 250 is cut to 100, while the blade's 40 stays. The numbers 3 and 4 are the places of
  // gun and blade among the door's children, whereas pistol is 2 in the catalogue. The target is 0
  // for player and a hash for another object.
  load(doorWith("use_item(gun,player);use_item(blade,lamp);use_item(bow,player);use_item(gun)"));
  const std::vector<CmlCall>& calls = at({1}).calls;
  EXPECT_EQ(calls[0].count, 3);
  EXPECT_EQ(params(calls[0]), (std::vector<int32_t>{100, 3, 0}));
  EXPECT_EQ(params(calls[1]), (std::vector<int32_t>{40, 4, cmlHash("lamp")}));
  EXPECT_EQ(calls[2].procedure, nullptr);
  EXPECT_EQ(calls[3].procedure, nullptr);
  EXPECT_TRUE(logHas("CML object door carries no item \"bow\" to use"));
  EXPECT_TRUE(logHas("CML call \"use_item\" needs 2 parameters"));
}

TEST_F(cCmlCompilerTest, PlaySoundPreparesTheSound) {
  load(doorWith("play_sound(creak);play_sound(bang,50)"));
  const std::vector<CmlCall>& calls = at({1}).calls;
  EXPECT_EQ(params(calls[0]), std::vector<int32_t>{cmlHash("creak")});
  EXPECT_EQ(params(calls[1]), (std::vector<int32_t>{cmlHash("bang"), 50}));
  // The sounds are asked for while the level loads, in the order of the calls, though neither call
  // has run.
  EXPECT_EQ(m_services.preloadedSounds(), (std::vector<std::string>{"creak", "bang"}));
}

TEST_F(cCmlCompilerTest, CallTextEdgeForms) {
  // The list is split at the semicolons first, so the unclosed bracket of the second call does not
  // swallow the third. The spare bracket in the third does not spoil its 2.
  load(doorWith("destroy;set_speed(1500;set_speed(1,2));a.b.set_active(1)"));
  const std::vector<CmlCall>& calls = at({1}).calls;
  EXPECT_EQ(calls[0].procedure, &cmlprocs::destroy);  // no brackets at all: no parameters
  EXPECT_EQ(calls[0].count, 0);
  EXPECT_EQ(params(calls[1]), std::vector<int32_t>{1500});    // unclosed: the rest is the argument
  EXPECT_EQ(params(calls[2]), (std::vector<int32_t>{1, 2}));  // up to the last ")"
  // Only the first point separates the object.
  EXPECT_EQ(calls[3].target, cmlHash("a"));
  EXPECT_EQ(calls[3].procedure, nullptr);
  EXPECT_TRUE(logHas("Unrecognised procedure \"b.set_active\" in CML file"));
}

TEST_F(cCmlCompilerTest, TooManyParametersAreCutAndReported) {
  // Attributes are cut by the reader long before this; a dialogue's text is not.
  std::string many = "set_acceleration(";
  // Each number equals its own position, so finding 254 at place 254 shows that the first 255 were
  // kept in order and the last 45 dropped.
  for (int i = 0; i < 300; ++i) many += std::to_string(i) + (i < 299 ? "," : ")");
  load("<level><object name=o><dialogue name=d>^9" + many + "</dialogue></object></level>");
  // A call written after ^9 in a dialogue's text is stored on the dialogue node, here child 0 of
  // object 0.
  const CmlCall& call = at({0, 0}).calls.at(0);
  EXPECT_EQ(call.count, 255);
  EXPECT_EQ(call.params.size(), 255u);
  EXPECT_EQ(call.params[254], 254);
  EXPECT_TRUE(logHas("has more than 255 parameters"));
}

}  // namespace
