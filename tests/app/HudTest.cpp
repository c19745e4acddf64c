/*
 * Checks the arithmetic and the state of the player's status display: the health bar, the
 * crosshair picture, the timer of the stats panel, the reaction to damage and the fading message
 * list. The static helpers are called with tables of values, while the other tests build a cHud
 * after the fixture has written its configuration, from which maxHp and the panel time come. The
 * player's figure reaches the HUD through the playerModel hook. Clocks move by explicit calls, one
 * per frame, so no real time has to pass.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/Hud.h"
#include "render/AnimInstance.h"
#include "render/AnimTestFigure.h"
#include "script/CmlHash.h"
#include "support/TempDir.h"

namespace {

// Must equal SHOW_TIME in the inventory.cfg written by SetUp, since the tests compare the panel
// timer with it.
constexpr int SHOW_TIME = 250;

class HudTest : public cTempDirTest {
 protected:
  void SetUp() override {
    // The base class goes first because both configuration files belong in the working directory
    // it prepares.
    cTempDirTest::SetUp();
    writeFile("character.cfg", "MAX_HP 100\n");
    writeFile("inventory.cfg", "SHOW_TIME 250\nSTATS_X 12\nSTATS_Y 12\n");
  }
};

// A character whose legs and torso know the hurt and death animations.
std::shared_ptr<cAnimModel> hurtableFigure() {
  auto model = makeTestFigure();
  // Both halves get each name because damage sets legs and torso alike and the tests compare the
  // two. LEGS_IDLE is a starting pose for the fatal blow to replace.
  for (const char* name : {"BOTH_DEATH1", "BOTH_BODYHIT1", "BOTH_BODYHIT2", "LEGS_IDLE"}) {
    cAnimationRecord record;
    record.setName(name);
    record.firstFrame = 0;
    record.endFrame = 2;
    record.fps = 10;
    model->lower.addAnimation(record);
    model->upper.addAnimation(record);
  }
  return model;
}

// The expected edges follow 9 + 93 * hp / maxHp in integers: 50 of 100 gives 9 + 46 = 55, and 1 of
// 100 gives 9 + 0, the same as an empty bar. A maxHp of 0 has to give 9 as well instead of a
// division by zero.
TEST(HudBar, RunsFromNineToOneHundredAndTwoInPanelUnits) {
  struct {
    int hp, maxHp, right;
  } cases[] = {{100, 100, 102}, {0, 100, 9}, {50, 100, 55}, {99, 100, 101}, {1, 100, 9}, {30, 60, 55}, {40, 0, 9}};
  for (const auto& c : cases) EXPECT_EQ(cHud::healthBarRight(c.hp, c.maxHp), c.right) << c.hp << "/" << c.maxHp;
}

// Bit 0 moves u and bit 1 moves v by half the picture. Higher bits do not count, so 7 picks the
// same quarter as 3.
TEST(HudCrosshair, TypeBitsPickTheQuarterOfThePicture) {
  struct {
    uint8_t type;
    float u, v;
  } cases[] = {{0, 0.0f, 0.0f}, {1, 0.5f, 0.0f}, {2, 0.0f, 0.5f}, {3, 0.5f, 0.5f}, {7, 0.5f, 0.5f}};
  for (const auto& c : cases) {
    float u = -1, v = -1;
    cHud::crosshairQuarter(c.type, &u, &v);
    EXPECT_FLOAT_EQ(u, c.u) << int(c.type);
    EXPECT_FLOAT_EQ(v, c.v) << int(c.type);
  }
}

TEST_F(HudTest, StartsAtFullHealthFromTheCharacterTopic) {
  cHud hud;
  EXPECT_EQ(hud.maxHp(), 100);
  EXPECT_EQ(hud.hp(), 100);
  EXPECT_EQ(hud.statsTimer(), 0);
}

TEST_F(HudTest, DamageShowsThePanelButOnlyTheHealToOneBelowFullDoes) {
  cHud hud;
  hud.damagePlayer(30);
  EXPECT_EQ(hud.hp(), 70);
  EXPECT_EQ(hud.statsTimer(), SHOW_TIME);

  cHud healed;
  healed.setHp(90);
  // A negative amount heals: 90 + 20 is cut to 100 and the timer stays at 0, whereas 90 + 9 = 99
  // further down starts the panel.
  healed.damagePlayer(-20);
  EXPECT_EQ(healed.hp(), 100) << "a heal never goes past maxHp";
  EXPECT_EQ(healed.statsTimer(), 0) << "healing to full health keeps the panel hidden";
  healed.setHp(90);
  healed.damagePlayer(-9);
  EXPECT_EQ(healed.hp(), 99);
  EXPECT_EQ(healed.statsTimer(), SHOW_TIME);
}

TEST_F(HudTest, TheDeadAreNeitherHurtNorHealed) {
  cHud hud;
  auto figure = std::make_shared<cAnimInstance>(hurtableFigure());
  hud.hooks().playerModel = [&] { return figure.get(); };
  hud.setHp(0);
  hud.damagePlayer(10);
  hud.damagePlayer(-50);
  EXPECT_EQ(hud.hp(), 0);
  EXPECT_EQ(hud.statsTimer(), 0);
  // Animation 0 and a looping channel are what a figure has before an animation is set, so neither
  // call reached it.
  EXPECT_EQ(figure->legsAnimation(), 0);
  EXPECT_TRUE(figure->channel(0).loop);
}

TEST_F(HudTest, AFatalBlowStopsAtZeroAndPlaysTheDeathOnce) {
  cHud hud;
  auto figure = std::make_shared<cAnimInstance>(hurtableFigure());
  figure->setAnimation(cmlHash("LEGS_IDLE"), cmlHash("LEGS_IDLE"));
  hud.hooks().playerModel = [&] { return figure.get(); };
  hud.damagePlayer(250);
  EXPECT_EQ(hud.hp(), 0);
  EXPECT_EQ(figure->legsAnimation(), cmlHash("BOTH_DEATH1"));
  EXPECT_EQ(figure->torsoAnimation(), cmlHash("BOTH_DEATH1"));
  // Loop has to be off on each channel, or the death would start over.
  for (int i = 0; i < figure->channelCount(); ++i) EXPECT_FALSE(figure->channel(i).loop) << "channel " << i;
}

TEST_F(HudTest, AWoundPlaysOneOfTheTwoHitsOnLegsAndTorsoAlike) {
  const int32_t hit1 = cmlHash("BOTH_BODYHIT1"), hit2 = cmlHash("BOTH_BODYHIT2");
  // The hit is picked at random, so each round takes a fresh HUD and figure until both have come
  // up. With even chances, 64 rounds would miss one of them about once in 2^63 runs.
  bool seen1 = false, seen2 = false;
  for (int round = 0; round < 64 && !(seen1 && seen2); ++round) {
    cHud hud;
    auto figure = std::make_shared<cAnimInstance>(hurtableFigure());
    hud.hooks().playerModel = [&] { return figure.get(); };
    hud.damagePlayer(5);
    EXPECT_EQ(hud.hp(), 95);
    const int32_t legs = figure->legsAnimation();
    ASSERT_TRUE(legs == hit1 || legs == hit2) << legs;
    EXPECT_EQ(figure->torsoAnimation(), legs);
    EXPECT_FALSE(figure->channel(1).loop);
    seen1 = seen1 || legs == hit1;
    seen2 = seen2 || legs == hit2;
  }
  EXPECT_TRUE(seen1 && seen2) << "both hit animations come up";
}

TEST_F(HudTest, AHealPlaysNoAnimationAndNoPlayerModelIsFine) {
  cHud hud;
  hud.setHp(50);
  // No playerModel hook is set yet: the blow finds no figure to animate and still has to take 10
  // from hp.
  hud.damagePlayer(10);
  EXPECT_EQ(hud.hp(), 40);
  auto figure = std::make_shared<cAnimInstance>(hurtableFigure());
  hud.hooks().playerModel = [&] { return figure.get(); };
  hud.damagePlayer(-10);
  EXPECT_EQ(figure->legsAnimation(), 0);
  EXPECT_TRUE(figure->channel(0).loop);
}

// Full strength while 32 or more frames are left (40 down to 32), fading below that.
TEST_F(HudTest, AFortyFrameMessageIsFullUntilThirtyTwoFramesAreLeftThenFadesOut) {
  cHud hud;
  hud.addMessage("Picked up a lamp", 40);
  // lastShadow starts above any alpha so that the first fading frame passes the comparison.
  int full = 0, fading = 0, lastShadow = 1000;
  for (int frame = 0; frame < 40; ++frame) {
    const auto draws = hud.layoutMessages(700);
    ASSERT_EQ(draws.size(), 1u) << frame;
    EXPECT_EQ(draws[0].y, 700);
    if (draws[0].textAlpha == 192) {
      EXPECT_EQ(draws[0].shadowAlpha, 128);
      EXPECT_EQ(fading, 0) << "full strength comes first";
      ++full;
    } else {
      ++fading;
      // Layout runs before ageing, so f frames are left here. Frames 0 to 8 have 40 to 32 left and
      // count as full, which makes 9; frames 9 to 39 have 31 to 1 left, which makes 31. At f = 31
      // the alphas are 124 and 155.
      const int f = 40 - frame;
      EXPECT_EQ(draws[0].shadowAlpha, 4 * f);
      EXPECT_EQ(draws[0].textAlpha, 5 * f);
      EXPECT_LT(draws[0].shadowAlpha, lastShadow);
      lastShadow = draws[0].shadowAlpha;
    }
    hud.ageMessages();
  }
  EXPECT_EQ(full, 9);
  EXPECT_EQ(fading, 31);
  EXPECT_TRUE(hud.messages().empty());
}

TEST_F(HudTest, OldestMessageIsOnTopAndAFadingOneClosesItsGap) {
  cHud hud;
  hud.addMessage("first", 10);
  hud.addMessage("second", 100);
  hud.addMessage("third", 100);
  auto draws = hud.layoutMessages(500);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].message->text, "first");
  // A message takes up 16 units, or half its remaining frames once it fades. The first has 10 left
  // and shifts the second by 5, to 495; the second has 100 left and shifts the third by 16 more,
  // to 479.
  EXPECT_EQ(draws[1].y, 500 - 10 / 2);
  EXPECT_EQ(draws[2].y, 500 - 5 - 16);
  for (int i = 0; i < 10; ++i) hud.ageMessages();
  draws = hud.layoutMessages(500);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].message->text, "second");
  EXPECT_EQ(draws[0].y, 500);
  EXPECT_EQ(draws[1].y, 484);
}

TEST_F(HudTest, AutoHiddenPanelFadesOverItsLastThirtyFrames) {
  cHud hud;
  hud.setAutoHideStats(true);
  hud.showStats();
  int frames = 0;
  while (hud.statsTimer() > 0) {
    // The timer counts down before alpha is worked out, so the comparisons use its new value. At
    // 30 the fade starts from 30 * 5 = 150 without a jump, and the last of the 250 calls returns
    // 0.
    const int alpha = hud.advanceStatsPanel();
    ++frames;
    if (hud.statsTimer() >= 30)
      EXPECT_EQ(alpha, 150) << frames;
    else
      EXPECT_EQ(alpha, hud.statsTimer() * 5) << frames;
  }
  EXPECT_EQ(frames, SHOW_TIME);
}

TEST_F(HudTest, WithoutAutoHideThePanelStaysAtItsAlpha) {
  cHud hud;
  hud.setAutoHideStats(false);
  hud.showStats();
  // 400 calls outlast the 250 frames of the timer, so a countdown would show.
  for (int i = 0; i < 400; ++i) EXPECT_EQ(hud.advanceStatsPanel(), 150);
  EXPECT_EQ(hud.statsTimer(), SHOW_TIME);
}

TEST_F(HudTest, MissingPicturesAreRememberedAsFailed) {
  cHud hud;
  int catalogueLoads = 0;
  hud.hooks().ensureItemCatalogue = [&] { ++catalogueLoads; };
  EXPECT_EQ(hud.interfaceTexture(), cHud::TEXTURE_NOT_LOADED);
  hud.reloadTextures();
  EXPECT_EQ(catalogueLoads, 1);
  EXPECT_EQ(hud.interfaceTexture(), cHud::TEXTURE_FAILED);
  EXPECT_EQ(hud.crosshairTexture(), cHud::TEXTURE_FAILED);
  // Drawing without pictures (and without a window) must not age the hidden panel's clock.
  hud.showStats();
  hud.draw();
  EXPECT_EQ(hud.statsTimer(), SHOW_TIME);
}

}  // namespace
