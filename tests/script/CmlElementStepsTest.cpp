/*
 * Feeds small level documents to the script loader and checks what it works out for cinematic
 * frames, filters, dialogues and items. A test calls load, picks a node with at by its child
 * positions below the root, then compares the node's vectors, calls, text or log rows. The nodes
 * belong to the fixture's m_script and a second load replaces them, so a reference is taken after
 * the load it describes.
 */
#include <gtest/gtest.h>

#include <string>

#include "script/CmlHash.h"
#include "script/CmlProcedures.h"
#include "script/CmlTestFixture.h"

namespace {

using cCmlStepsTest = cCmlTest;

// Allows each component 1e-5 of rounding and carries on after a mismatch, so one run reports x, y
// and z together.
void expectVector(const cVector3& actual, const cVector3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

TEST_F(cCmlStepsTest, VectorsNeedCommas) {
  load(
      "<level><cinematic name=c><player_cin>"
      "<frame number=1 pos=\"1.5,0,-2\"/><frame number=2 pos=\"1.5 0 -2\"/>"
      "</player_cin></cinematic><filter frame=4 alpha=0.5 rgb=\"1,0.5,0\"/><filter rgb=\"1 0.5 0\"/></level>");
  expectVector(at({0, 0, 0}).vectors[0], cVector3(1.5f, 0.0f, -2.0f), "commas");
  // Blanks do not separate components: "1.5 0 -2" gives the default vector, not a partly read one
  // with x at 1.5.
  expectVector(at({0, 0, 1}).vectors[0], cVector3(), "blanks");
  const cCmlNode& filter = at({1});
  EXPECT_EQ(filter.key, 4);
  EXPECT_FLOAT_EQ(filter.alpha(), 0.5f);
  ASSERT_EQ(filter.vectors.size(), 2u);
  expectVector(filter.vectors[0], cVector3(1.0f, 0.5f, 0.0f), "rgb");
  expectVector(at({2}).vectors[0], cVector3(), "rgb with blanks");
}

// Where a view but no up is written, the expected up is the y axis with its part along the view
// removed, then normalised. For target 0,10,-10 the view is (0, 0.7071, -0.7071); taking 0.7071 of
// it from (0,1,0) leaves (0, 0.5, 0.5), which normalises to (0, 0.7071, 0.7071).
TEST_F(cCmlStepsTest, FrameUpVectorIsDerivedFromTheView) {
  const struct {
    const char* attributes;
    cVector3 target;
    cVector3 up;
  } cases[] = {
      {"pos=\"0,0,0\" target=\"0,0,-10\"", cVector3(0, 0, -10), cVector3(0, 1, 0)},
      {"pos=\"0,0,0\" target=\"10,0,0\"", cVector3(10, 0, 0), cVector3(0, 1, 0)},
      {"pos=\"0,0,0\" target=\"0,10,-10\"", cVector3(0, 10, -10), cVector3(0, 0.7071068f, 0.7071068f)},
      // A written up vector wins, normalised.
      {"pos=\"0,0,0\" target=\"0,0,-10\" up=\"0,0,3\"", cVector3(0, 0, -10), cVector3(0, 0, 1)},
      // With no target there is nothing to derive from; a zero up stays zero.
      {"pos=\"1,2,3\"", cVector3(), cVector3()},
      // A camera's direction is a point ahead of its position.
      {"pos=\"1,2,3\" dir=\"0,0,-1\"", cVector3(1, 2, 2), cVector3(0, 1, 0)},
      // "dir" outranks "target".
      {"pos=\"0,0,0\" target=\"5,5,5\" dir=\"0,0,-1\"", cVector3(0, 0, -1), cVector3(0, 1, 0)},
      // Attribute texts of four characters or fewer are ignored.
      {"pos=\"1,2\" target=\"1,,2\"", cVector3(), cVector3()},
  };
  for (const auto& c : cases) {
    load(std::string("<level><cinematic name=c><camera><frame number=7 ") + c.attributes +
         "/></camera></cinematic></level>");
    const cCmlNode& frame = at({0, 0, 0});
    // A camera frame keeps position, target and up in that order, and the size check must stop the
    // test before indexes 1 and 2 are read.
    ASSERT_EQ(frame.vectors.size(), 3u);
    expectVector(frame.vectors[1], c.target, std::string(c.attributes) + " target");
    expectVector(frame.vectors[2], c.up, std::string(c.attributes) + " up");
    EXPECT_EQ(frame.frameNumber(), 7);
  }
}

TEST_F(cCmlStepsTest, PlayerFramesNormaliseTheirDirection) {
  load(
      "<level><cinematic name=c length=300><camera/><player_cin>"
      "<frame number=12 pos=\"4,0,4\" dir=\"0,0,-5\" speed=1500 upper_anim=TORSO_STAND lower_anim=LEGS_WALK/>"
      "<frame number=13/>"
      "</player_cin><player_cin/></cinematic></level>");
  const cCmlNode& cinematic = at({0});
  EXPECT_EQ(cinematic.length(), 300);
  EXPECT_EQ(cinematic.cinematicCamera(), cinematic.child(0));
  // Two player_cin children are present; the first, at position 1, is the one returned.
  EXPECT_EQ(cinematic.cinematicPlayer(), cinematic.child(1));

  const cCmlNode& walk = at({0, 1, 0});
  // In a player frame the second vector is a unit direction, not a point as in a camera frame:
  // 0,0,-5 becomes (0,0,-1) and the position is not added.
  expectVector(walk.vectors[1], cVector3(0, 0, -1), "direction");
  // Speeds are written in thousandths, so 1500 reads as 1.5.
  EXPECT_FLOAT_EQ(walk.speed(), 1.5f);
  EXPECT_EQ(walk.upperAnimation(), cmlHash("TORSO_STAND"));
  EXPECT_EQ(walk.lowerAnimation(), cmlHash("LEGS_WALK"));

  const cCmlNode& bare = at({0, 1, 1});
  // A missing speed reads as -256 and not as 0, unlike the missing animations below.
  EXPECT_FLOAT_EQ(bare.speed(), -256.0f);
  EXPECT_EQ(bare.upperAnimation(), 0);
  EXPECT_EQ(bare.lowerAnimation(), 0);
}

TEST_F(cCmlStepsTest, CinematicHalvesMayBeMissing) {
  load("<level><cinematic name=c/></level>");
  EXPECT_EQ(at({0}).cinematicCamera(), nullptr);
  EXPECT_EQ(at({0}).cinematicPlayer(), nullptr);
  EXPECT_EQ(at({0}).length(), 0);
}

// Each ^9 marker swallows the call after it up to the closing bracket and leaves ^9 plus the
// call's index in the list, here 0, 1 and 2. Other codes such as ^1 stay as they are.
TEST_F(cCmlStepsTest, DialogueMarkersBecomeCallIndices) {
  load(
      "<level><object name=sage><dialogue name=talk>"
      "Greetings.^9set_local(met,1) Take this.^9get_object(key) ^1Farewell^9 sett_speed(2)"
      "</dialogue></object></level>");
  const cCmlNode& dialogue = at({0, 0});
  EXPECT_EQ(dialogue.text, "Greetings.^90 Take this.^91 ^1Farewell^92");
  ASSERT_EQ(dialogue.calls.size(), 3u);
  EXPECT_EQ(dialogue.calls[0].procedure, &cmlprocs::setLocal);
  // The name met has become the slot number that the enclosing object gave it.
  EXPECT_EQ(dialogue.calls[0].params[0], at({0}).localSlots.at("met"));
  EXPECT_EQ(dialogue.calls[0].params[1], 1);
  EXPECT_EQ(dialogue.calls[1].procedure, &cmlprocs::getObject);
  // Position 1 is key in the fixture's item names coin, key, pistol.
  EXPECT_EQ(dialogue.calls[1].params[0], 1);
  // The blank after the marker belongs to the call, which then has no such name.
  EXPECT_EQ(dialogue.calls[2].procedure, nullptr);
  EXPECT_TRUE(logHas("Unrecognised procedure \" sett_speed\" in CML file"));
}

TEST_F(cCmlStepsTest, DialogueMarkerWithoutClosingBracketTakesTheRest) {
  load("<level><object name=sage><dialogue name=talk>Bye^9destroy(</dialogue></object></level>");
  EXPECT_EQ(at({0, 0}).text, "Bye^90");
  ASSERT_EQ(at({0, 0}).calls.size(), 1u);
  EXPECT_EQ(at({0, 0}).calls[0].procedure, &cmlprocs::destroy);
}

TEST_F(cCmlStepsTest, DialoguesWithoutMarkersStayAsWritten) {
  load("<level><object name=sage><dialogue name=talk>^0Plain ^2text^9</dialogue></object></level>");
  // A marker at the very end still yields a call, made from empty text, so its index 0 is
  // appended.
  EXPECT_EQ(at({0, 0}).text, "^0Plain ^2text^90");
  EXPECT_EQ(at({0, 0}).calls.size(), 1u);
  load("<level><object name=sage><dialogue name=talk>No calls here</dialogue></object></level>");
  EXPECT_EQ(at({0, 0}).text, "No calls here");
  EXPECT_TRUE(at({0, 0}).calls.empty());
}

TEST_F(cCmlStepsTest, ItemsReadSkillAndCheckTheCatalogue) {
  load(
      "<level><object name=o><item name=gun src=pistol skill=75/><item name=gem src=ruby skill=250/></object></level>");
  EXPECT_EQ(at({0, 0}).skill(), 75);
  EXPECT_EQ(at({0, 1}).skill(), 250);  // only use_item clamps
  EXPECT_TRUE(logHas("CML item gem specified unexisting object \"ruby\""));
  EXPECT_FALSE(logHas("\"pistol\""));
}

}  // namespace
