/*
 * Exercises a reader over a block of memory with stdio-like calls. read and seek move one
 * position, tell reports it, and it stays between 0 and the length of the data. The tests start
 * from sourceAt, which sets that position.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "audio/MemorySource.h"

namespace {

const std::string DATA = "0123456789";

cMemorySource sourceAt(long position) {
  cMemorySource source;
  source.reset(reinterpret_cast<const unsigned char*>(DATA.data()), DATA.size());
  source.seek(position, SEEK_SET);
  return source;
}

TEST(cMemorySource, ReadsLikeFreadAndStopsAtTheEnd) {
  cMemorySource source = sourceAt(0);
  char out[16] = {};
  EXPECT_EQ(source.read(out, 1, 4), 4u);
  EXPECT_EQ(std::string(out, 4), "0123");
  EXPECT_EQ(source.tell(), 4);
  // Two items of two bytes return 4, since the result counts bytes where fread would count items.
  EXPECT_EQ(source.read(out, 2, 2), 4u);
  EXPECT_EQ(std::string(out, 4), "4567");
  EXPECT_EQ(source.read(out, 1, 16), 2u);
  EXPECT_EQ(std::string(out, 2), "89");
  EXPECT_EQ(source.read(out, 1, 16), 0u);
  EXPECT_EQ(source.tell(), 10);
  EXPECT_EQ(source.close(), 1);
}

TEST(cMemorySource, HugeRequestsCopyOnlyWhatIsLeft) {
  cMemorySource source = sourceAt(7);
  char out[16] = {};
  // Size times count does not fit in size_t; from 7 only three bytes are left, so 3 come back.
  EXPECT_EQ(source.read(out, static_cast<size_t>(-1), 2), 3u);
  EXPECT_EQ(std::string(out, 3), "789");
}

struct sSeekCase {
  long start;
  int64_t offset;
  int origin;
  long expected;
};

// Targets outside the data are clamped, and seek still returns 0: 5 + 9 = 14 becomes 10, 5 - 8 =
// -3 becomes 0.
TEST(cMemorySource, SeeksStayWithinTheData) {
  const sSeekCase cases[] = {
      {5, 3, SEEK_SET, 3},  {5, 42, SEEK_SET, 10}, {5, -2, SEEK_SET, 0},  {5, 2, SEEK_CUR, 7},
      {5, 9, SEEK_CUR, 10}, {5, -3, SEEK_CUR, 2},  {5, -8, SEEK_CUR, 0},  {5, 0, SEEK_END, 10},
      {5, -4, SEEK_END, 6}, {5, 4, SEEK_END, 10},  {5, -20, SEEK_END, 0},
  };
  for (const sSeekCase& c : cases) {
    cMemorySource source = sourceAt(c.start);
    EXPECT_EQ(source.seek(c.offset, c.origin), 0);
    EXPECT_EQ(source.tell(), c.expected) << c.start << " " << c.offset << " " << c.origin;
  }
}

// Even an unknown origin returns 0; only the printed line tells.
TEST(cMemorySource, UnknownOriginIsReportedAndMovesNothing) {
  cMemorySource source = sourceAt(4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(source.seek(1, 77), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unknown seek command in VorbisSeek\n");
  EXPECT_EQ(source.tell(), 4);
}

}  // namespace
