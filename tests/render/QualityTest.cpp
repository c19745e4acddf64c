/*
 * Checks the video settings from file to use: saving and loading them, falling back to defaults
 * for a missing file or a bad value, and choosing them from the measured speed. In that choice
 * cQualityChooser turns frame times into a mean, levelForFrameTime() turns the mean into a level,
 * and forLevel() and shadowsForLevel() turn the level into settings. The file tests write
 * video.cfg in the test's temporary directory.
 */
#include "render/Quality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/TempDir.h"

namespace {

class QualityTest : public cTempDirTest {};

TEST_F(QualityTest, WhatIsSavedIsReadBackForEveryValue) {
  for (int32_t filter = 0; filter < cQuality::FILTER_COUNT; ++filter) {
    for (int32_t distance = 0; distance < cQuality::DISTANCE_COUNT; ++distance) {
      for (int32_t scale = 0; scale < cQuality::SCALE_COUNT; ++scale) {
        for (bool chosen : {false, true}) {
          cQuality saved;
          saved.filter = filter;
          saved.distance = distance;
          saved.scale = scale;
          saved.autoChosen = chosen;
          ASSERT_EQ(saved.save("video.cfg"), 0);
          // A fresh object holds the defaults, so values that differ from them can only have come
          // from the file.
          cQuality read;
          ASSERT_TRUE(read.load("video.cfg"));
          EXPECT_EQ(read, saved) << saved.text();
        }
      }
    }
  }
  // Written through a temporary file that is gone once the file is in place.
  EXPECT_EQ(readFile("video.cfg.tmp"), "");
}

TEST_F(QualityTest, NoFileMeansTheFirstStart) {
  cQuality quality;
  // Moved off its default first, to show that a failed load still resets the fields and does not
  // leave the old values standing.
  quality.filter = cQuality::FILTER_NEAREST;
  EXPECT_FALSE(quality.load("video.cfg"));
  EXPECT_EQ(quality, cQuality()) << "the defaults, which draw as the game always did";
  EXPECT_EQ(quality.filter, cQuality::FILTER_LINEAR);
  EXPECT_EQ(quality.distance, cQuality::DISTANCE_FAR);
  EXPECT_FALSE(quality.autoChosen);
}

TEST_F(QualityTest, BadValuesGiveALogRowAndTheirDefault) {
  // Each row gives a file, the values expected from it and a piece of text the log must contain. A
  // bad or absent value falls back alone and leaves its neighbours as read. Words must match
  // exactly: NEAREST in capitals and 100 without its percent sign are both refused. For the
  // automatic choice only "no" gives false here; "maybe", "1" and a missing row all count as
  // already chosen.
  struct sCase {
    const char* file;
    int32_t filter;
    int32_t distance;
    int32_t scale;
    bool chosen;
    const char* logged;
  } cases[] = {
      {"TEXTURE_FILTER blurry\nDRAW_DISTANCE near\nRESOLUTION_SCALE 50%\nAUTOMATIC_CHOICE_MADE no\n",
       cQuality::FILTER_LINEAR, cQuality::DISTANCE_NEAR, cQuality::SCALE_HALF, false, "TEXTURE_FILTER \"blurry\" is not one of nearest, linear, trilinear; linear used"},
      {"TEXTURE_FILTER linear\nDRAW_DISTANCE far\nRESOLUTION_SCALE 10%\n", cQuality::FILTER_LINEAR,
       cQuality::DISTANCE_FAR, cQuality::SCALE_FULL, true, "RESOLUTION_SCALE \"10%\" is not one of 50%, 75%, 100%"},
      {"TEXTURE_FILTER nearest\nDRAW_DISTANCE 3\nRESOLUTION_SCALE 75%\nAUTOMATIC_CHOICE_MADE no\n",
       cQuality::FILTER_NEAREST, cQuality::DISTANCE_FAR, cQuality::SCALE_THREE_QUARTERS, false, "DRAW_DISTANCE"},
      {"TEXTURE_FILTER trilinear\nDRAW_DISTANCE medium\nRESOLUTION_SCALE 10%\nAUTOMATIC_CHOICE_MADE maybe\n",
       cQuality::FILTER_TRILINEAR, cQuality::DISTANCE_MEDIUM, cQuality::SCALE_FULL, true, "AUTOMATIC_CHOICE_MADE"},
      // A file without the mark is a player's or shipped one: no automatic choice over it.
      {"TEXTURE_FILTER nearest\n", cQuality::FILTER_NEAREST, cQuality::DISTANCE_FAR, cQuality::SCALE_FULL, true,
       "DRAW_DISTANCE"},
      {"TEXTURE_FILTER NEAREST\nDRAW_DISTANCE -1\nRESOLUTION_SCALE 100\nAUTOMATIC_CHOICE_MADE 1\n",
       cQuality::FILTER_LINEAR, cQuality::DISTANCE_FAR, cQuality::SCALE_FULL, true, "RESOLUTION_SCALE"},
  };
  for (const sCase& c : cases) {
    writeFile("video.cfg", c.file);
    cQuality quality;
    // Load succeeds even when every value is bad; in these tests it fails only when there is no
    // file.
    ASSERT_TRUE(quality.load("video.cfg")) << c.file;
    EXPECT_EQ(quality.filter, c.filter) << c.file;
    EXPECT_EQ(quality.distance, c.distance) << c.file;
    EXPECT_EQ(quality.scale, c.scale) << c.file;
    EXPECT_EQ(quality.autoChosen, c.chosen) << c.file;
  }
  const std::string log = finishedLog();
  for (const sCase& c : cases) EXPECT_NE(log.find(c.logged), std::string::npos) << c.logged << "\n" << log;
}

TEST_F(QualityTest, TheLevelFollowsTheMeasuredFrameTime) {
  // The limits belong to the better level: 20.0 is still high and 33.0 still medium, while 20.5
  // and 33.1 drop one level. A negative time or a NaN is no usable measurement and gives the low
  // level.
  struct sCase {
    double ms;
    int32_t level;
  } cases[] = {{0.0, cQuality::LEVEL_HIGH},     {16.0, cQuality::LEVEL_HIGH},   {20.0, cQuality::LEVEL_HIGH},
               {20.5, cQuality::LEVEL_MEDIUM},  {33.0, cQuality::LEVEL_MEDIUM}, {33.1, cQuality::LEVEL_LOW},
               {250.0, cQuality::LEVEL_LOW},    {-1.0, cQuality::LEVEL_LOW},    {std::nan(""), cQuality::LEVEL_LOW}};
  for (const sCase& c : cases) EXPECT_EQ(cQuality::levelForFrameTime(c.ms), c.level) << c.ms;
}

TEST_F(QualityTest, LevelsStepDownFromTheShippedLook) {
  // High is what the game draws without a quality file; each level below gives something up.
  cQuality high = cQuality::forLevel(cQuality::LEVEL_HIGH);
  EXPECT_EQ(high, cQuality());
  EXPECT_TRUE(cQuality::shadowsForLevel(cQuality::LEVEL_HIGH));
  // Medium keeps the settings of high and gives up only the shadows, so comparing the cQuality
  // objects alone cannot tell the two levels apart.
  EXPECT_EQ(cQuality::forLevel(cQuality::LEVEL_MEDIUM), cQuality());
  EXPECT_FALSE(cQuality::shadowsForLevel(cQuality::LEVEL_MEDIUM));
  const cQuality low = cQuality::forLevel(cQuality::LEVEL_LOW);
  EXPECT_EQ(low.filter, cQuality::FILTER_NEAREST);
  EXPECT_EQ(low.scale, cQuality::SCALE_THREE_QUARTERS);
  // The far planes are compared because the distance field is only an index into the choices.
  EXPECT_LT(cQuality::farPlane(low.distance), cQuality::farPlane(cQuality::DISTANCE_FAR));
  EXPECT_FALSE(cQuality::shadowsForLevel(cQuality::LEVEL_LOW));
  EXPECT_DOUBLE_EQ(cQuality::farPlane(cQuality::DISTANCE_FAR), 1100.0);
}

TEST_F(QualityTest, TheChooserSkipsTheFirstFramesAndAveragesTheRest) {
  cQualityChooser chooser;
  int calls = 0;
  // Loading hitches in the first frames are not the machine's speed.
  for (int i = 0; i < cQualityChooser::SKIPPED_FRAMES; ++i, ++calls) EXPECT_FALSE(chooser.addFrame(900));
  bool done = false;
  // Frames of 20 and 30 ms take turns, which gives a mean of 25, between the limits of 20 and 33
  // and so medium. Only the answer to the last frame is kept in done.
  for (int i = 0; i < cQualityChooser::MEASURED_FRAMES; ++i) done = chooser.addFrame(i % 2 ? 30 : 20);
  EXPECT_TRUE(done);
  EXPECT_EQ(chooser.frames(), cQualityChooser::MEASURED_FRAMES);
  EXPECT_DOUBLE_EQ(chooser.meanMs(), 25.0);
  EXPECT_EQ(cQuality::levelForFrameTime(chooser.meanMs()), cQuality::LEVEL_MEDIUM);
  // Once the measurement is complete, further calls go on answering true.
  EXPECT_TRUE(chooser.addFrame(1000));
  EXPECT_DOUBLE_EQ(chooser.meanMs(), 25.0) << "frames after the choice are not counted";
}

}  // namespace
