// A level script's character that selects a once-played torso attack under its looping idle
// plays the attack once to its end and then rests again, as the thief does when he shoots.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/HeldItems.h"
#include "render/AnimInstance.h"
#include "render/AnimTestFigure.h"
#include "world/GameObject.h"
#include "world/WorldObject.h"

namespace {

cAnimationRecord record(const char* name, int first, int frames, bool loop) {
  cAnimationRecord r;
  r.setName(name);
  r.firstFrame = first;
  r.endFrame = first + frames;
  r.loopFrames = loop ? frames : 0;
  r.fps = 10;
  return r;
}

class CharacterAttacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::shared_ptr<cAnimModel> model = makeTestFigure();
    model->lower.animations = {record("LEGS_IDLE", 0, 2, true)};
    model->upper.animations = {record("TORSO_STAND2", 0, 2, true), record("TORSO_ATTACK", 2, 4, false)};
    figure = std::make_unique<cAnimInstance>(model);
    controller = std::make_unique<cGameObject>(&object);
    figure->setOwner(controller.get());
    // What the script's waiting action does: legs and torso of their own, looping, playing.
    figure->setAnimation(animationNameHash("LEGS_IDLE"), animationNameHash("TORSO_STAND2"));
    figure->setLoop(true);
    figure->setPlaying(true);
  }

  // One game frame of 50 ms on the animation clock, as cGame::animateModels steps it.
  void frame() {
    now += 50.0f;
    attacks.beforeStep(*figure, now);
    figure->step(now);
    attacks.afterStep(*figure, now);
  }

  // The script's shot: select the attack on the torso and set every channel playing.
  void shoot() {
    figure->selectAnimation(1, animationNameHash("TORSO_ATTACK"));
    figure->setPlaying(true);
  }

  cWorldObject object;
  std::unique_ptr<cGameObject> controller;
  std::unique_ptr<cAnimInstance> figure;
  cCharacterAttacks attacks;
  float now = 0.0f;
};

TEST_F(CharacterAttacksTest, TheAttackPlaysOnceThenTheTorsoRestsAgain) {
  for (int i = 0; i < 6; ++i) frame();
  const int32_t attack = animationNameHash("TORSO_ATTACK");
  const int32_t rest = animationNameHash("TORSO_STAND2");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    shoot();
    std::vector<int> attackFrames;
    int restFrames = 0;
    for (int i = 0; i < 30; ++i) {
      frame();
      const cAnimChannel& torso = figure->channel(1);
      if (figure->torsoAnimation() == attack) {
        attackFrames.push_back(torso.currentFrame);
      } else {
        ASSERT_EQ(figure->torsoAnimation(), rest);
        EXPECT_TRUE(torso.playing);
        EXPECT_TRUE(torso.loop);
        EXPECT_GE(torso.currentFrame, 0);
        EXPECT_LT(torso.currentFrame, 2);
        ++restFrames;
      }
      // The legs go on with their idle all the while.
      EXPECT_EQ(figure->legsAnimation(), animationNameHash("LEGS_IDLE"));
      EXPECT_TRUE(figure->channel(0).loop);
    }
    ASSERT_FALSE(attackFrames.empty());
    // Every frame of the attack was shown, in order, and only once.
    EXPECT_EQ(attackFrames.front(), 2);
    std::vector<int> distinct;
    for (int f : attackFrames)
      if (distinct.empty() || distinct.back() != f) distinct.push_back(f);
    EXPECT_EQ(distinct, (std::vector<int>{2, 3, 4, 5}));
    EXPECT_GT(restFrames, 15);
    EXPECT_FALSE(attacks.attacking(figure.get()));
  }
}

// A script that asks for the attack to be played once itself keeps the channel's own rules:
// the torso stops on its end (and the animation_end reaction can take over).
TEST_F(CharacterAttacksTest, AnAttackTheScriptPlaysOnceIsLeftToIt) {
  frame();
  shoot();
  figure->setLoop(false);
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_EQ(figure->torsoAnimation(), animationNameHash("TORSO_ATTACK"));
  EXPECT_FALSE(figure->channel(1).playing);
}

}  // namespace
