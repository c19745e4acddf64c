/*
 * Checks the loader from document text or file to finished tree: element kinds and keys, reaction
 * tables, compiled call and condition lists, child lookups, paths and problem rows. The fixture's
 * load expects a result of 0, so tests of failing documents call m_script directly and compare the
 * returned code. Nodes are mostly reached through at, which walks child positions from the root.
 * Unknown elements make a load fail, whereas an unrecognised procedure leaves a problem row and a
 * call without a procedure.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/CmlConditions.h"
#include "script/CmlHash.h"
#include "script/CmlProcedures.h"
#include "script/CmlTestFixture.h"

namespace {

using cCmlScriptTest = cCmlTest;

TEST_F(cCmlScriptTest, ClassifiesEveryElementAndHashesItsKey) {
  const struct {
    const char* element;
    int32_t kind;
    const char* keyAttribute;
  } kinds[] = {
      {"files", 1, nullptr},       {"object", 2, "name"},     {"appearance", 3, "type"},
      {"model", 4, "file"},        {"physics", 5, nullptr},   {"boundingvolume", 6, nullptr},
      {"action", 7, "name"},       {"reaction", 8, "type"},   {"requirement", 9, nullptr},
      {"dialogue", 10, "name"},    {"item", 11, "name"},      {"player", 12, nullptr},
      {"enviroment", 13, nullptr}, {"cinematic", 14, "name"}, {"camera", 15, nullptr},
      {"player_cin", 17, nullptr}, {"fog", 19, nullptr},
  };
  // Every element carries all three attributes, so only the right one may make the key.
  std::string doc = "<level name=\"first\">\n";
  for (const auto& k : kinds) {
    doc += std::string("<") + k.element + " name=\"n_" + k.element + "\" type=\"t_" + k.element + "\" file=\"f_" +
           k.element + "\"/>\n";
  }
  doc += "</level>";
  cCmlNode& root = load(doc);
  EXPECT_EQ(root.kind, cCmlNode::KIND_LEVEL);
  EXPECT_EQ(root.key, cmlHash("first"));
  EXPECT_EQ(root.parent, nullptr);
  // Children are compared with the table by position, so the counts must agree before the loop
  // runs.
  ASSERT_EQ(root.childCount(), std::size(kinds));
  for (size_t i = 0; i < std::size(kinds); ++i) {
    const cCmlNode& node = *root.child(i);
    EXPECT_EQ(node.kind, kinds[i].kind) << kinds[i].element;
    EXPECT_EQ(node.parent, &root);
    // Kinds without a key attribute must keep key 0 even though the document gives them a name,
    // type and file.
    const int32_t expected = kinds[i].keyAttribute ? cmlHash(node.attribute(kinds[i].keyAttribute)) : 0;
    EXPECT_EQ(node.key, expected) << kinds[i].element;
  }
}

// The format's own word is enviroment; the usual spelling counts as an unknown element and fails
// the whole load.
TEST_F(cCmlScriptTest, TheEnvironmentElementIsSpeltWithoutN) {
  load("<level><enviroment file=\"valley.env\"/></level>");
  EXPECT_EQ(m_script.root()->child(0)->kind, cCmlNode::KIND_ENVIROMENT);
  // The fixture's logHas keeps the first non-empty log it reads and does not refresh it, so asking
  // before the second load works only while nothing has been logged.
  EXPECT_FALSE(logHas("CML file contains errors!"));

  EXPECT_EQ(m_script.loadFromMemory("<level><environment file=\"valley.env\"/></level>", &m_services),
            cCmlScript::LOAD_INVALID);
  EXPECT_TRUE(logHas("CML file contains errors!"));
}

TEST_F(cCmlScriptTest, EveryUnknownElementIsListedButLoggedOnce) {
  const int result = m_script.loadFromMemory(
      "<level><object name=door><acton name=open/></object><sound file=x/><files/></level>", &m_services);
  EXPECT_LT(result, 0);
  ASSERT_EQ(m_script.problems().size(), 3u);
  // Steps are labelled with the name attribute even when the element is unknown; sound has no name
  // and shows bare.
  EXPECT_EQ(m_script.problems()[0].path, "level/object[door]/acton[open]");
  EXPECT_EQ(m_script.problems()[0].message, "Unknown element \"acton\"");
  EXPECT_EQ(m_script.problems()[1].path, "level/sound");
  EXPECT_EQ(m_script.problems()[2].message, "CML file contains errors!");
  const std::string log = finishedLog();
  // First and last match coincide when the summary occurs once. Element names go to problems()
  // alone, so acton must not turn up in the log.
  EXPECT_EQ(log.find("CML file contains errors!"), log.rfind("CML file contains errors!"));
  EXPECT_EQ(log.find("acton"), std::string::npos);
}

TEST_F(cCmlScriptTest, UnreadableFilesFailWithARow) {
  EXPECT_EQ(m_script.load("missing.xml", &m_services), cCmlScript::LOAD_UNREADABLE);
  EXPECT_TRUE(logHas("Unable to read CML file missing.xml"));
}

TEST_F(cCmlScriptTest, LoadsFromFileWithDataPathSpelling) {
  writeFile("levels/Door.xml", "<level name=l><object name=door on_set=\"set_active(1)\"/></level>");
  // Neither the backslash nor the different letter case stops the file from being found.
  ASSERT_EQ(m_script.load("LEVELS\\door.xml", &m_services), 0);
  EXPECT_EQ(m_script.root()->child(0)->calls.size(), 1u);
}

// A final semicolon ends the last call without adding an empty one, so the first row gives 2
// calls. An empty piece that is itself ended by a semicolon does count: ";;" yields an extra call
// in the middle and a lone ";" yields one, both without a procedure.
TEST_F(cCmlScriptTest, CallListsSplitAtSemicolons) {
  const struct {
    const char* onSet;
    size_t calls;
    int unrecognised;  // index of the empty piece, -1 for none
  } cases[] = {
      {"set_timer(10);set_speed(1500);", 2, -1},
      {"set_timer(10);;set_speed(1500)", 3, 1},
      {"set_timer(10)", 1, -1},
      {"", 0, -1},
      {";", 1, 0},
  };
  for (const auto& c : cases) {
    load(std::string("<level><object name=o on_set=\"") + c.onSet + "\"/></level>");
    const cCmlNode& object = at({0});
    ASSERT_EQ(object.calls.size(), c.calls) << c.onSet;
    for (size_t i = 0; i < c.calls; ++i) {
      EXPECT_EQ(object.calls[i].procedure == nullptr, static_cast<int>(i) == c.unrecognised) << c.onSet << " #" << i;
    }
  }
  EXPECT_TRUE(logHas("Unrecognised procedure \"\" in CML file"));
}

// An action's table slot holds its own reaction if it has one and otherwise the object's. Here
// patrol takes both from the object, while alert keeps its timer and borrows just the context
// reaction.
TEST_F(cCmlScriptTest, ObjectReactionsFillActionsThatLackThem) {
  load(
      "<level><object name=guard>"
      "<action name=patrol/>"
      "<action name=alert><reaction type=timer do=\"set_speed(1)\"/></action>"
      "<reaction type=timer do=\"set_speed(2)\"/>"
      "<reaction type=context do=\"set_speed(3)\"/>"
      "</object></level>");
  const cCmlNode& guard = at({0});
  const cCmlNode& patrol = at({0, 0});
  const cCmlNode& alert = at({0, 1});
  const cCmlNode* ownTimer = alert.child(0);
  const cCmlNode* objectTimer = guard.child(2);
  const cCmlNode* objectContext = guard.child(3);

  EXPECT_EQ(guard.reaction(REACTION_TIMER), objectTimer);
  EXPECT_EQ(patrol.reaction(REACTION_TIMER), objectTimer);
  EXPECT_EQ(alert.reaction(REACTION_TIMER), ownTimer);
  EXPECT_EQ(patrol.reaction(REACTION_CONTEXT), objectContext);
  EXPECT_EQ(alert.reaction(REACTION_CONTEXT), objectContext);
  EXPECT_EQ(patrol.reaction(REACTION_MELEE_HIT), nullptr);
  // Overriding does not merge lists: alert's timer still has its single call with 1, not the
  // object's 2.
  ASSERT_EQ(ownTimer->calls.size(), 1u);
  EXPECT_EQ(ownTimer->calls[0].params[0], 1);
}

TEST_F(cCmlScriptTest, ReactionTableTakesTheFirstOfEachType) {
  load(
      "<level><object name=o><action name=a>"
      "<reaction type=melee_hit do=\"set_speed(1)\"/>"
      "<reaction type=melee_hit do=\"set_speed(2)\"/>"
      "<reaction type=Timer do=\"set_speed(3)\"/>"
      "<reaction type=animation_end/>"
      "</action></object></level>");
  const cCmlNode& action = at({0, 0});
  // The table has ten slots, one for each reaction type, so 0 to 9 are valid and the lookups of -1
  // and 10 below read as null.
  ASSERT_EQ(action.reactions.size(), 10u);
  EXPECT_EQ(action.reaction(REACTION_MELEE_HIT), action.child(0));
  EXPECT_EQ(action.reaction(REACTION_TIMER), nullptr);  // type words are case-sensitive
  EXPECT_EQ(action.reaction(REACTION_ANIMATION_END), action.child(3));
  EXPECT_EQ(action.reaction(-1), nullptr);
  EXPECT_EQ(action.reaction(10), nullptr);
}

// A point that names an object, such as door, or is left out falls back to the origin; a missing
// distance reads as 0.
TEST_F(cCmlScriptTest, DistanceReactionsReadPointAndThreshold) {
  load(
      "<level><object name=o><action name=a>"
      "<reaction type=distance_exceeds point=player distance=10.5/>"
      "<reaction type=distance_falls_below point=self distance=2/>"
      "</action><action name=b>"
      "<reaction type=distance_exceeds point=door distance=3/>"
      "<reaction type=distance_falls_below/>"
      "<reaction type=timer point=player distance=7/>"
      "</action></object></level>");
  const struct {
    std::initializer_list<size_t> at;
    int32_t point;
    float distance;
  } cases[] = {
      {{0, 0, 0}, POINT_PLAYER, 10.5f}, {{0, 0, 1}, POINT_SELF, 2.0f}, {{0, 1, 0}, POINT_ORIGIN, 3.0f},
      {{0, 1, 1}, POINT_ORIGIN, 0.0f},  {{0, 1, 2}, 0, 0.0f},  // not a distance reaction: nothing read
  };
  for (const auto& c : cases) {
    const cCmlNode& reaction = at(c.at);
    EXPECT_EQ(reaction.distancePoint(), c.point) << reaction.path();
    EXPECT_FLOAT_EQ(reaction.distance(), c.distance) << reaction.path();
  }
}

// The attribute is in degrees: cos 60 is 0.5, cos 180 is -1, and a missing fov counts as 0
// degrees, whose cosine is 1.
TEST_F(cCmlScriptTest, FieldOfViewIsStoredAsItsCosine) {
  load("<level><object name=a fov=60/><object name=b/><object name=c fov=180/></level>");
  EXPECT_NEAR(at({0}).fovCosine(), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(at({1}).fovCosine(), 1.0f);
  EXPECT_NEAR(at({2}).fovCosine(), -1.0f, 1e-5f);
}

TEST_F(cCmlScriptTest, RequirementsCompileBothLists) {
  load(
      "<level><object name=door><action name=shut>"
      "<reaction type=context do=\"set_speed(1)\">"
      "<requirement test=\"local_equals(open,1);active()\" do=\"set_active(0);destroy()\"/>"
      "</reaction></action></object></level>");
  const cCmlNode& requirement = at({0, 0, 0, 0});
  ASSERT_EQ(requirement.conditions.size(), 2u);
  ASSERT_EQ(requirement.calls.size(), 2u);
  // The two attributes become separate lists: entries from test fill condition and leave procedure
  // null, entries from do fill procedure.
  EXPECT_EQ(requirement.conditions[0].condition, lookupCondition("local_equals"));
  EXPECT_EQ(requirement.conditions[0].procedure, nullptr);
  EXPECT_EQ(requirement.conditions[1].condition, lookupCondition("active"));
  EXPECT_EQ(requirement.conditions[1].count, 0);
  // A condition without parameters is complete as it stands and can run.
  EXPECT_TRUE(requirement.conditions[1].runnable());
  EXPECT_EQ(requirement.calls[1].procedure, &cmlprocs::destroy);
  // The variable belongs to the object the requirement sits in.
  EXPECT_EQ(at({0}).localSlots.count("open"), 1u);
}

TEST_F(cCmlScriptTest, CallsOutsideObjectsStayUncompiled) {
  load("<level name=valley><reaction type=timer do=\"set_speed(5)\"/><action name=loose on_set=destroy()/></level>");
  const CmlCall& call = at({0}).calls.at(0);
  // The name is still resolved, which is why procedure is set, but the call is not compiled and
  // runnable() is false. A procedure alone therefore does not tell whether a call may run.
  EXPECT_EQ(call.procedure, &cmlprocs::setSpeed);
  EXPECT_FALSE(call.compiled);
  EXPECT_FALSE(call.runnable());
  EXPECT_FALSE(at({1}).calls.at(0).runnable());
  EXPECT_TRUE(logHas("CML object valley has actions outside objects"));
}

TEST_F(cCmlScriptTest, ClearAndReloadStartFresh) {
  load("<level><object name=o on_set=\"nope()\"/></level>");
  // An unknown procedure costs one problem row but not the load, which still returns 0.
  EXPECT_EQ(m_script.problems().size(), 1u);
  m_script.clear();
  EXPECT_EQ(m_script.root(), nullptr);
  EXPECT_TRUE(m_script.problems().empty());
  load("<level><object name=p on_set=\"destroy()\"/></level>");
  EXPECT_TRUE(m_script.problems().empty());
  EXPECT_EQ(at({0}).attribute("name"), "p");
}

TEST_F(cCmlScriptTest, ChildLookups) {
  load(
      "<level><object name=o>"
      "<appearance type=static/><action name=a/><dialogue name=d/><action name=b/><action/>"
      "</object></level>");
  const cCmlNode& o = at({0});
  // The index counts children of every kind: b is the second action but the fourth child, hence 3.
  // Kind and attribute must both match, so asking for an action named d gives -1.
  EXPECT_EQ(o.childIndex(cCmlNode::KIND_ACTION, "name", "b"), 3);
  EXPECT_EQ(o.childIndex(cCmlNode::KIND_ACTION, "name", "d"), -1);
  EXPECT_EQ(o.childIndex(cCmlNode::KIND_DIALOGUE, "name", "d"), 2);
  EXPECT_EQ(o.findChild(cCmlNode::KIND_ACTION, "name", "a"), o.child(1));
  EXPECT_EQ(o.findChild(cCmlNode::KIND_ACTION, "name", "zz"), nullptr);
  // A missing attribute reads as empty.
  EXPECT_EQ(o.childIndex(cCmlNode::KIND_ACTION, "name", ""), 4);
  EXPECT_EQ(o.firstChildOfKind(cCmlNode::KIND_APPEARANCE), o.child(0));
  EXPECT_EQ(o.firstChildOfKind(cCmlNode::KIND_FOG), nullptr);
  EXPECT_EQ(o.child(5), nullptr);
  EXPECT_EQ(o.attribute("absent"), "");
}

TEST_F(cCmlScriptTest, PathsNameEachStep) {
  load(
      "<level name=l><object name=door><action name=open><reaction type=context>"
      "<requirement/><requirement/></reaction></action></object>"
      "<cinematic name=intro><camera><frame number=3/></camera></cinematic><files/></level>");
  EXPECT_EQ(at({0, 0, 0}).path(), "level/object[door]/action[open]/reaction[context]");
  // Siblings without a key are told apart by a number counted from one, so the requirement at
  // position 1 is #2. A reaction shows its type and a frame its number, while the lone camera and
  // files show nothing extra.
  EXPECT_EQ(at({0, 0, 0, 1}).path(), "level/object[door]/action[open]/reaction[context]/requirement#2");
  EXPECT_EQ(at({1, 0, 0}).path(), "level/cinematic[intro]/camera/frame[3]");
  EXPECT_EQ(at({2}).path(), "level/files");
}

}  // namespace
