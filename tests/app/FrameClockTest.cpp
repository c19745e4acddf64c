/*
 * Drives the frame clock from a tick counter that the tests set by hand, so each expected frame
 * time is the exact difference of two chosen tick values.
 */
#include <gtest/gtest.h>

#include "app/FrameClock.h"

namespace {

uint32_t g_now = 0;
uint32_t fakeTicks() { return g_now; }

TEST(FrameClock, FirstFrameGetsZeroAndTheNextTheDurationOfTheOneBefore) {
  g_now = 1000;
  cFrameClock clock(fakeTicks);
  clock.restart();
  EXPECT_EQ(clock.frameTime(), 0u);
  g_now = 1020;
  clock.endFrame();
  EXPECT_EQ(clock.frameTime(), 20u);
  g_now = 1037;
  clock.endFrame();
  EXPECT_EQ(clock.frameTime(), 17u);
}

TEST(FrameClock, TimeSpentBeforeARestartNeverReachesTheFrames) {
  g_now = 0;
  cFrameClock clock(fakeTicks);
  clock.restart();
  g_now = 16;
  clock.endFrame();
  g_now = 600000;  // ten minutes in the menu
  clock.restart();
  EXPECT_EQ(clock.frameTime(), 0u);
  g_now = 600016;
  clock.endFrame();
  EXPECT_EQ(clock.frameTime(), 16u);
}

TEST(FrameClock, SurvivesTheClockWrapping) {
  g_now = 0xFFFFFFF0u;
  cFrameClock clock(fakeTicks);
  clock.restart();
  g_now = 0x10u;
  clock.endFrame();
  // From 0xFFFFFFF0 it is 0x10 ticks up to the wrap and 0x10 more to the new reading, so 0x20 in
  // all.
  EXPECT_EQ(clock.frameTime(), 0x20u);
}

}  // namespace
