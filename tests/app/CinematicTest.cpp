/*
 * Checks how a cinematic plays from a small XML text: letterbox, camera path, colour filter,
 * player track and the game state it gives back. Each test parses its markup, calls start() with
 * the node and then step() once per frame, watching the results through hooks, the fade array and
 * the state variable. A cinematic of length N takes N steps to show its frames and one more to
 * hand the state back, and the expected counts rest on that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/Cinematic.h"
#include "script/CmlScript.h"
#include "support/TempDir.h"

namespace {

class CinematicTest : public cTempDirTest {
 protected:
  // The script is a member of the fixture so that the parsed tree outlives this call; the
  // cinematic plays from the node returned here.
  const cCmlNode* load(const std::string& cinematic) {
    EXPECT_EQ(m_script.loadFromMemory("<level>" + cinematic + "</level>"), 0);
    return m_script.root()->child(0);
  }

  // Runs steps until the cinematic gives the state back.
  void runAll(eGameState* state) {
    // The first step stands outside the loop because the state turns to GS_CINEMATIC in step(),
    // not in start(). The guard ends the loop if the state never comes back.
    m_cinematic.step(state, m_fade);
    for (int guard = 0; guard < 1000 && *state == GS_CINEMATIC; ++guard) m_cinematic.step(state, m_fade);
  }

  cCmlScript m_script;
  cCinematic m_cinematic;
  // Starts at a value no test expects at the end, so a fade of zero shows that step() wrote it.
  float m_fade[4] = {0.5f, 0.5f, 0.5f, 0.5f};
};

TEST_F(CinematicTest, ZeroLengthEndsOnItsFirstStepAndRestoresTheState) {
  m_cinematic.start(load("<cinematic length=\"0\"/>"));
  // start() is not told the game's state, so GS_CINEMATIC stands here for nothing remembered yet;
  // the first step takes the state over from its caller.
  EXPECT_EQ(m_cinematic.rememberedState(), GS_CINEMATIC);
  eGameState state = GS_DIALOGUE;
  m_cinematic.step(&state, m_fade);
  EXPECT_EQ(state, GS_DIALOGUE);
  EXPECT_EQ(m_cinematic.frame(), 0);
  for (float c : m_fade) EXPECT_EQ(c, 0.0f);
}

TEST_F(CinematicTest, LetterboxSlidesInOverTwentyFramesAndOutBeforeTheEnd) {
  EXPECT_EQ(m_cinematic.letterbox(), 0.0f) << "nothing started";
  m_cinematic.start(load("<cinematic length=\"100\"/>"));
  EXPECT_EQ(m_cinematic.letterbox(), 0.0f) << "started but not yet drawn";
  eGameState state = GS_PLAYING;
  std::vector<float> shares;
  for (int guard = 0; guard < 200; ++guard) {
    m_cinematic.step(&state, m_fade);
    shares.push_back(m_cinematic.letterbox());
    if (state != GS_CINEMATIC) break;
  }
  // One hundred drawn frames and the step that gives the state back.
  ASSERT_EQ(shares.size(), 101u);
  // The samples fit the least of 1, (i + 1) / 20 and (100 - i) / 20: frame 0 gives 1/20, frame 9
  // gives 10/20, frame 19 the full bar, and frame 99 is down to 1/20 again.
  EXPECT_FLOAT_EQ(shares[0], 1.0f / 20.0f);
  EXPECT_FLOAT_EQ(shares[9], 0.5f);
  EXPECT_FLOAT_EQ(shares[19], 1.0f);
  EXPECT_FLOAT_EQ(shares[50], 1.0f);
  EXPECT_FLOAT_EQ(shares[99], 1.0f / 20.0f) << "the last drawn frame";
  EXPECT_EQ(shares[100], 0.0f) << "gone once the state is given back";
}

TEST_F(CinematicTest, CameraInterpolatesBetweenKeyFrames) {
  std::vector<cVector3> eyes, targets;
  // The hook collects one view per drawn frame, so the index into eyes and targets is the frame
  // number. The step that ends the cinematic sets no view, which is why 30 are expected and not
  // 31.
  m_cinematic.hooks().setView = [&](const cVector3& eye, const cVector3& target, const cVector3&) {
    eyes.push_back(eye);
    targets.push_back(target);
  };
  m_cinematic.start(load("<cinematic length=\"30\"><camera>"
                         "<frame number=\"0\" pos=\"0,0,0\" target=\"0,0,-10\" up=\"0,1,0\"/>"
                         "<frame number=\"10\" pos=\"10,0,0\" target=\"10,0,-10\" up=\"0,1,0\"/>"
                         "<frame number=\"20\" pos=\"10,20,0\" target=\"10,0,-10\" up=\"0,1,0\"/>"
                         "</camera></cinematic>"));
  eGameState state = GS_PLAYING;
  runAll(&state);
  EXPECT_EQ(state, GS_PLAYING);
  ASSERT_EQ(eyes.size(), 30u);
  // Frame 5 is halfway from key 0 to key 10, so x is 5; frame 15 is halfway from key 10 to key 20,
  // so y is 10. Frame 29 lies after the last key and holds its view.
  struct sCase {
    size_t frame;
    cVector3 eye;
  } cases[] = {{0, {0, 0, 0}},   {5, {5, 0, 0}},    {10, {10, 0, 0}},
               {15, {10, 10, 0}}, {20, {10, 20, 0}}, {29, {10, 20, 0}}};
  for (const sCase& c : cases) {
    EXPECT_FLOAT_EQ(eyes[c.frame].x, c.eye.x) << c.frame;
    EXPECT_FLOAT_EQ(eyes[c.frame].y, c.eye.y) << c.frame;
  }
  EXPECT_FLOAT_EQ(targets[5].x, 5.0f);
  // The last view can still be read after the cinematic has ended.
  EXPECT_FLOAT_EQ(m_cinematic.eye().y, 20.0f);
}

TEST_F(CinematicTest, FilterFadesFromItsStartColourAndClearsAtTheEnd) {
  std::vector<float> alphas, reds;
  m_cinematic.start(load("<cinematic length=\"40\">"
                         "<filter frame=\"0\" rgb=\"1,0,0\" alpha=\"1\"/>"
                         "<filter frame=\"10\" rgb=\"0,0,0\" alpha=\"0\"/>"
                         "<filter frame=\"30\" rgb=\"0,0,0\" alpha=\"1\"/>"
                         "</cinematic>"));
  eGameState state = GS_PLAYING;
  // One step per pass, so the vectors are indexed by frame. Colour and alpha run in a straight
  // line between keys: frame 5 is half of the way from 0 to 10, and frame 20 half of the way from
  // 10 to 30, both giving an alpha of 0.5. After key 30 the value holds.
  for (int i = 0; i < 40; ++i) {
    m_cinematic.step(&state, m_fade);
    reds.push_back(m_fade[0]);
    alphas.push_back(m_fade[3]);
  }
  EXPECT_FLOAT_EQ(alphas[0], 1.0f);
  EXPECT_FLOAT_EQ(reds[0], 1.0f);
  EXPECT_FLOAT_EQ(alphas[5], 0.5f);
  EXPECT_FLOAT_EQ(reds[5], 0.5f);
  EXPECT_FLOAT_EQ(alphas[10], 0.0f);
  EXPECT_FLOAT_EQ(alphas[20], 0.5f);
  EXPECT_FLOAT_EQ(alphas[30], 1.0f);
  EXPECT_FLOAT_EQ(alphas[39], 1.0f);
  // The fortieth step still shows frame 39; the step after it restores the state and clears the
  // filter, although the last key had left it opaque.
  EXPECT_EQ(state, GS_CINEMATIC);
  m_cinematic.step(&state, m_fade);
  EXPECT_EQ(state, GS_PLAYING);
  EXPECT_FLOAT_EQ(m_fade[3], 0.0f);
}

TEST_F(CinematicTest, PlayerFramesAreAppliedOnTheirFramesAfterTheMotionStops) {
  std::vector<std::string> events;
  // Captured by reference and used as the loop counter below, so the hook can note the step in
  // which a key frame arrived. An entry such as "4@4" is the key's number and that step.
  int frameNow = 0;
  m_cinematic.hooks().stopPlayer = [&] { events.push_back("stop"); };
  m_cinematic.hooks().applyPlayerFrame = [&](const cCmlNode* frame) {
    events.push_back(std::to_string(frame->frameNumber()) + "@" + std::to_string(frameNow));
  };
  m_cinematic.start(load("<cinematic length=\"12\"><player_cin>"
                         "<frame number=\"0\" pos=\"1,0,0\"/><frame number=\"4\" pos=\"2,0,0\"/>"
                         "<frame number=\"9\" pos=\"3,0,0\"/></player_cin></cinematic>"));
  eGameState state = GS_PLAYING;
  for (frameNow = 0; frameNow < 13; ++frameNow) m_cinematic.step(&state, m_fade);
  // The player is stopped once, ahead of the key on frame 0; in the other order the stop could
  // undo what that key had set going.
  EXPECT_EQ(events, (std::vector<std::string>{"stop", "0@0", "4@4", "9@9"}));
  EXPECT_EQ(state, GS_PLAYING);
}

// A script may start a cinematic while another plays (an object reached during the flight):
// the second takes over and the game still gets back the state it was in before the first.
TEST_F(CinematicTest, ACinematicStartedWhileOneRunsGivesBackTheFirstOnesState) {
  // Both cinematics come from one document, so the two nodes are alive together.
  ASSERT_EQ(m_script.loadFromMemory("<level><cinematic name=a length=\"20\"/><cinematic name=b length=\"10\"/></level>"), 0);
  const cCmlNode* first = m_script.root()->child(0);
  const cCmlNode* second = m_script.root()->child(1);
  // Two different states show that the one given back is really the remembered one. The same
  // object plays both rounds, so the state kept in the first must not leak into the second.
  for (const eGameState before : {GS_PLAYING, GS_DIALOGUE}) {
    SCOPED_TRACE(before);
    eGameState state = before;
    m_cinematic.start(first);
    for (int i = 0; i < 5; ++i) m_cinematic.step(&state, m_fade);
    ASSERT_EQ(state, GS_CINEMATIC);
    // The state is GS_CINEMATIC at this point. Were it remembered afresh for the second cinematic,
    // the game would be given GS_CINEMATIC back and never leave it.
    m_cinematic.start(second);
    int frames = 0;
    for (; frames < 100 && state == GS_CINEMATIC; ++frames) m_cinematic.step(&state, m_fade);
    EXPECT_EQ(state, before);
    EXPECT_EQ(frames, 11) << "the second cinematic's ten frames, then the hand-back";
    EXPECT_NE(m_cinematic.rememberedState(), GS_CINEMATIC);
  }
  // Two starts before the first step count as one.
  eGameState state = GS_PLAYING;
  m_cinematic.start(first);
  m_cinematic.start(second);
  runAll(&state);
  EXPECT_EQ(state, GS_PLAYING);
}

// Key frame numbers are whatever the level file says, up to the ends of the 32-bit range: the
// camera, the player track and the filter still play without overflowing.
TEST_F(CinematicTest, KeyFramesAtTheEndsOfTheNumberRangeStillPlay) {
  // The camera keys stand out of order and span the whole 32-bit range, so the distance between
  // the two outer ones does not fit an int.
  std::vector<cVector3> eyes;
  m_cinematic.hooks().setView = [&](const cVector3& eye, const cVector3&, const cVector3&) { eyes.push_back(eye); };
  int applied = 0;
  m_cinematic.hooks().applyPlayerFrame = [&](const cCmlNode*) { ++applied; };
  m_cinematic.start(load("<cinematic length=\"3\"><camera>"
                         "<frame number=\"0\" pos=\"0,0,0\" target=\"0,0,-1\"/>"
                         "<frame number=\"-2147483648\" pos=\"10,0,0\" target=\"0,0,-1\"/>"
                         "<frame number=\"2147483647\" pos=\"20,0,0\" target=\"0,0,-1\"/>"
                         "</camera><player_cin><frame number=\"0\" pos=\"1,0,0\"/></player_cin>"
                         "<filter frame=\"2147483647\" rgb=\"1,1,1\" alpha=\"1\"/></cinematic>"));
  eGameState state = GS_PLAYING;
  runAll(&state);
  EXPECT_EQ(state, GS_PLAYING);
  ASSERT_EQ(eyes.size(), 3u);
  // Frame 1 lies a tiny step from frame 0 towards a key frame 2^31 frames back.
  for (const cVector3& eye : eyes) {
    // The step from frame 0 is about 10 / 2^31, some 5e-9, far below the tolerance; an overflowing
    // difference could throw the eye far off or make it not finite.
    EXPECT_TRUE(std::isfinite(eye.x));
    EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
  }
  EXPECT_EQ(applied, 1);

  // A track whose last frame leaves no frame number after the length.
  applied = 0;
  m_cinematic.start(load("<cinematic length=\"2147483647\"><player_cin><frame number=\"0\"/></player_cin></cinematic>"));
  // Five steps are enough: the key on frame 0 must be applied once and not again while the frame
  // number moves on to 5.
  for (int i = 0; i < 5; ++i) m_cinematic.step(&state, m_fade);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(m_cinematic.frame(), 5);
}

}  // namespace
