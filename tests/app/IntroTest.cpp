/*
 * Checks the intro from three sides: frameAt, which turns a time and a window size into phase,
 * alpha and cut-outs; the cIntro object, whose clock advances by the milliseconds passed to
 * step(); and the scene file in the game folder. The IntroTest fixture stands in for the session
 * with hooks that write down their calls, so a test can compare what was asked for and in which
 * order. prepare() loads the scene and starts its cinematic, and step() then draws the scene once
 * the clock has reached it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Intro.h"
#include "content/ContentFiles.h"
#include "render/Renderer.h"
#include "script/CmlNode.h"
#include "script/CmlScript.h"
#include "support/TempDir.h"

namespace {

using sCutOut = cIntro::sCutOut;

// Times are in milliseconds and the cases sit close to the switches. The black gaps own both their
// end points: 4000 and 16000 are still black, with pieces from 4001 and 16001, while 14000 and
// 22000 are black already. Scene and end begin exactly on 75500 and 152000.
TEST(IntroTimeline, PhasesFollowTheClock) {
  struct {
    uint64_t t;
    cIntro::ePhase phase;
  } cases[] = {
      {0, cIntro::PHASE_LOADING},   {2999, cIntro::PHASE_LOADING}, {3000, cIntro::PHASE_BLACK},
      {4000, cIntro::PHASE_BLACK},  {4001, cIntro::PHASE_PIECES},  {13999, cIntro::PHASE_PIECES},
      {14000, cIntro::PHASE_BLACK}, {16000, cIntro::PHASE_BLACK},  {16001, cIntro::PHASE_PIECES},
      {22000, cIntro::PHASE_BLACK}, {23500, cIntro::PHASE_BLACK},  {23501, cIntro::PHASE_TITLE},
      {75499, cIntro::PHASE_TITLE}, {75500, cIntro::PHASE_SCENE},  {151999, cIntro::PHASE_SCENE},
      {152000, cIntro::PHASE_END},  {400000, cIntro::PHASE_END},
  };
  for (const auto& c : cases) EXPECT_EQ(cIntro::frameAt(c.t, 800, 600).phase, c.phase) << c.t;
}

// Halfway through a ramp alpha is 127: 6000 lies midway between 4000 and 8000, and 12500 between
// 11000 and 14000. The title has risen to 255 by 24500 and keeps it through 75499, its last
// millisecond, so it does not fade out.
TEST(IntroTimeline, AlphasRiseAndFallInIntegerSteps) {
  struct {
    uint64_t t;
    int alpha;
  } cases[] = {
      {4001, 0},    {6000, 127},  {7999, 255}, {8000, 255}, {11000, 255}, {12500, 127}, {13999, 0},   {16001, 0},
      {17000, 127}, {19000, 255}, {21999, 0},  {23501, 0},  {24000, 127}, {24500, 255}, {50000, 255}, {75499, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(cIntro::frameAt(c.t, 800, 600).alpha, c.alpha) << c.t;
}

TEST(IntroTimeline, PiecesAndTitleAreCutAroundTheWindowCentre) {
  // The odd window size shows that the centre is rounded down, to 400 and 300. The first piece is
  // centred by half its own size, 235 / 2 = 117 and 165 / 2 = 82. The second is centred across
  // only, with a fixed 110 taken from the centre's y.
  const cIntro::sFrame first = cIntro::frameAt(9000, 801, 601);
  ASSERT_EQ(first.credits.size(), 2u);
  EXPECT_EQ(first.credits[0], (sCutOut{512, 425, 235, 165, 400 - 117, 300 - 82}));
  EXPECT_EQ(first.credits[1], (sCutOut{518, 383, 65, 29, 400 - 32, 300 - 110}));
  EXPECT_TRUE(first.title.empty());

  const cIntro::sFrame second = cIntro::frameAt(19000, 800, 600);
  ASSERT_EQ(second.credits.size(), 1u);
  EXPECT_EQ(second.credits[0], (sCutOut{514, 295, 169, 61, 400 - 84, 300 - 30}));

  const cIntro::sFrame title = cIntro::frameAt(30000, 1024, 768);
  ASSERT_EQ(title.title.size(), 1u);
  EXPECT_EQ(title.title[0], (sCutOut{4, 767, 696, 250, 512 - 348, 384 - 125}));
  EXPECT_TRUE(title.credits.empty());
}

// Six captions share the 76500 ms of the scene, 12750 ms each, so they change at 88250, 101000,
// 113750, 126500 and 139250. The last millisecond before a change, such as 88249, has no caption,
// and neither has 151999, the last one of the scene.
TEST(IntroTimeline, CaptionsChangeEveryTwelveAndAHalfSecondsWithGapsAtTheBoundaries) {
  struct {
    uint64_t t;
    int u, v, w, h;  // w 0: no caption
  } cases[] = {
      {75500, 39, 869, 318, 132},  {88248, 39, 869, 318, 132}, {88249, 0, 0, 0, 0},         {88250, 39, 718, 318, 135},
      {100999, 0, 0, 0, 0},        {101000, 41, 621, 377, 70}, {113749, 0, 0, 0, 0},        {120000, 41, 505, 295, 107},
      {130000, 43, 387, 297, 109}, {139249, 0, 0, 0, 0},       {151998, 42, 139, 209, 231}, {151999, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const cIntro::sFrame f = cIntro::frameAt(c.t, 800, 600);
    EXPECT_EQ(f.alpha, 255) << c.t;
    if (c.w == 0) {
      EXPECT_TRUE(f.credits.empty()) << c.t;
      continue;
    }
    ASSERT_EQ(f.credits.size(), 1u) << c.t;
    EXPECT_EQ(f.credits[0], (sCutOut{c.u, c.v, c.w, c.h, 10, 10})) << c.t;
  }
}

// The session as the intro sees it, recording what it is asked to do.
class IntroTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    cIntro::sHooks& h = intro.hooks();
    // The script stays owned by the fixture and the intro gets a plain pointer to it; null tells
    // it that there is no scene.
    h.loadLevelScript = [this](const char* file) -> cCmlScript* {
      calls.push_back(std::string("load ") + file);
      script.clear();
      return script.load(file) == 0 ? &script : nullptr;
    };
    h.loadEnvironmentIfChanged = [this](const std::string& file) { calls.push_back("environment " + file); };
    h.setupEnvironment = [this] {
      calls.push_back("setup");
      return 0;
    };
    h.runCinematic = [this](int32_t index) { calls.push_back("cinematic " + std::to_string(index)); };
    // The state written here differs from GS_INTRO, so it would show in a test if it leaked into
    // the caller's state.
    h.cinematicStep = [this](eGameState* state) {
      calls.push_back("step");
      *state = GS_CINEMATIC;
    };
    h.drawLevel = [this] { calls.push_back("level"); };
    h.updateEnvironment = [this] { calls.push_back("env update"); };
  }
  void TearDown() override {
    // The renderer is shared by the whole process and is destroyed here so that it does not reach
    // the next test.
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }

  cIntro intro;
  cCmlScript script;
  std::vector<std::string> calls;
};

TEST_F(IntroTest, PreparingLoadsTheSceneAndStartsItsCinematic) {
  writeFile("intro.xml",
            "<level><files appearance=\"a.oct\"/><cinematic name=\"other\" length=\"3\"/>"
            "<enviroment file=\"levels\\intro.env\"/><cinematic name=\"intro\" length=\"10\"/></level>");
  // The cinematic's index counts all children of the level: files is 0, the other cinematic 1,
  // enviroment 2 and intro 3. The environment has to be loaded before it is set up, and the
  // cinematic starts last.
  intro.prepare();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"load intro.xml", "environment levels\\intro.env", "setup", "cinematic 3"}));
  EXPECT_EQ(intro.time(), 0u);
  EXPECT_EQ(intro.creditsTexture(), -1) << "no window, no picture";
}

TEST_F(IntroTest, WithoutTheSceneFileTheTimelineStillRuns) {
  intro.prepare();
  EXPECT_EQ(calls, (std::vector<std::string>{"load intro.xml"}));
  eGameState state = GS_INTRO;
  // 100000 falls into the scene phase, so the clock has to run on there although no cinematic was
  // started.
  intro.step(100000, &state);
  EXPECT_EQ(state, GS_INTRO);
  EXPECT_EQ(intro.time(), 100000u);
}

TEST_F(IntroTest, TheSceneRunsOnACopyOfTheStateAndTheMenuComesAtTheEnd) {
  eGameState state = GS_INTRO;
  // The clock starts at 0, so this lands in the title phase, and the next 500 ms bring it to
  // 75500, the first moment of the scene.
  intro.step(75000, &state);
  EXPECT_TRUE(calls.empty()) << "the title phase draws no scene";
  intro.step(500, &state);
  EXPECT_EQ(calls, (std::vector<std::string>{"step", "level", "env update"}));
  EXPECT_EQ(state, GS_INTRO);

  // 16 ms frames up to 151999, then the first frame that reaches 152000 opens the menu.
  while (intro.time() + 16 < cIntro::END_TIME) {
    intro.step(16, &state);
    ASSERT_EQ(state, GS_INTRO) << intro.time();
  }
  const uint64_t last = intro.time();
  // The loop stops at 151996, after 4781 frames of 16 ms from 75500. The 152000 - 151996 - 1 = 3
  // ms added here reach 151999, still the intro, and one more opens the menu.
  intro.step(static_cast<uint32_t>(cIntro::END_TIME - last - 1), &state);
  EXPECT_EQ(state, GS_INTRO);
  intro.step(1, &state);
  EXPECT_EQ(state, GS_MENU);
}

TEST(IntroContent, TheShippedSceneIsAValidLevelWithItsCinematic) {
  cCmlScript script;
  ASSERT_EQ(script.load(gameDir() + "/intro.xml"), 0);
  const cCmlNode* level = script.root();
  ASSERT_NE(level, nullptr);
  const cCmlNode* env = level->firstChildOfKind(cCmlNode::KIND_ENVIROMENT);
  ASSERT_NE(env, nullptr);
  EXPECT_FALSE(env->attribute("file").empty());
  const int32_t index = level->childIndex(cCmlNode::KIND_CINEMATIC, "name", "intro");
  // A negative index means no match, and the test has to stop before it is turned into a size_t.
  ASSERT_GE(index, 0);
  const cCmlNode* cinematic = level->child(static_cast<size_t>(index));
  // 76500 / 16 is about 4781 frames. Text that does not begin with a number makes std::stoi throw,
  // which fails the test.
  const int length = std::stoi(cinematic->attribute("length"));
  // The flight fills the scene's 76.5 seconds at the game's 16 ms frames.
  EXPECT_NEAR(length, (cIntro::END_TIME - cIntro::SCENE_START) / 16, 10);
  const cCmlNode* camera = cinematic->firstChildOfKind(cCmlNode::KIND_CAMERA);
  ASSERT_NE(camera, nullptr);
  // Starting at -1 lets the first camera frame have number 0. The numbers must rise strictly, so a
  // repeated one fails.
  int previous = -1, frames = 0, filters = 0;
  for (size_t i = 0; i < camera->childCount(); ++i) {
    const int number = std::stoi(camera->child(i)->attribute("number"));
    EXPECT_GT(number, previous) << "camera frames in order";
    EXPECT_LE(number, length);
    previous = number;
    ++frames;
  }
  EXPECT_GE(frames, 6);
  for (size_t i = 0; i < cinematic->childCount(); ++i)
    if (cinematic->child(i)->kind == cCmlNode::KIND_FILTER) ++filters;
  EXPECT_GE(filters, 2) << "it fades in and out";
}

}  // namespace
