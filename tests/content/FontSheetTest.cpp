// The bitmap font picture, checked cell by cell in the texture layout the font code uses:
// cell i has its top edge at t = 1 - (i / 16) / 16 and is sampled 0.06 wide and high.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "ContentFiles.h"

namespace {

const int DRAW_WIDTHS[95] = {4,  3,  6, 14, 10, 13, 10, 3,  6,  6,  7,  9,  3,  6, 3,  9,  9, 6,  9, 10, 10, 10, 10, 10,
                             10, 9,  3, 3,  10, 9,  10, 7,  12, 11, 7,  10, 11, 7, 7,  11, 8, 3,  6, 10, 8,  13, 8,  13,
                             7,  13, 8, 7,  10, 9,  10, 14, 10, 10, 10, 5,  9,  5, 11, 7,  4, 8,  8, 7,  7,  8,  7,  7,
                             7,  2,  3, 8,  2,  13, 7,  8,  8,  7,  5,  6,  7,  7, 10, 13, 9, 10, 6, 6,  0,  6,  9};

class cFontSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    ASSERT_TRUE(loadTgaLikeGame(gameDir() + "/img/alpha.tga", sheet, problem)) << problem;
    ASSERT_EQ(sheet.width, 256);
    ASSERT_EQ(sheet.height, 256);
    ASSERT_EQ(sheet.bitsPerPixel, 32);
  }
  // Alpha at column x (0..15 from the cell's left) and line y (0..15 down from its top edge).
  int alpha(int cell, int x, int y) const {
    const int column = cell % 16, row = cell / 16;
    return sheet.at(column * 16 + x, 255 - (row * 16 + y))[3];
  }
  int maxAlpha(int cell) const {
    int m = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) m = std::max(m, alpha(cell, x, y));
    return m;
  }
  // Horizontal ink extent in texels, counting columns with clear coverage.
  int inkColumns(int cell) const {
    int first = 16, last = -1;
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 16; ++y)
        if (alpha(cell, x, y) > 60) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    return last < first ? 0 : last - first + 1;
  }
  double meanInkLine(int cell) const {
    double sum = 0, weight = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        sum += y * alpha(cell, x, y);
        weight += alpha(cell, x, y);
      }
    return weight > 0 ? sum / weight : -1;
  }
  sLoadedPicture sheet;
};

TEST_F(cFontSheet, CellsHoldInkExactlyForPrintableCharacters) {
  for (int cell = 0; cell < 256; ++cell) {
    const int set = cell / 128;
    const int code = cell - 128 * set + 32;
    SCOPED_TRACE("cell " + std::to_string(cell) + " code " + std::to_string(code));
    if (code <= 126 && std::isgraph(code)) {
      EXPECT_GE(maxAlpha(cell), 128);
    } else {
      EXPECT_EQ(maxAlpha(cell), 0);
    }
  }
}

TEST_F(cFontSheet, GlyphsStayInsideTheSampledPartOfTheirCells) {
  // The font samples 15.36 of the 16 texels: the last column and the last line never show.
  for (int cell = 0; cell < 256; ++cell) {
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ(alpha(cell, 15, i), 0) << "cell " << cell;
      EXPECT_EQ(alpha(cell, i, 15), 0) << "cell " << cell;
    }
  }
}

TEST_F(cFontSheet, ProportionalGlyphsAreAsWideAsTheirDrawingWidths) {
  for (int code = 33; code <= 126; ++code) {
    SCOPED_TRACE(std::string(1, static_cast<char>(code)));
    // One texel shows as 16 / 15.36 units on screen.
    const double units = inkColumns(code - 32) * 16 / 15.36;
    const int want = DRAW_WIDTHS[code - 32];
    EXPECT_NEAR(units, std::max(want, 1), 1.3) << "ink columns " << inkColumns(code - 32);
  }
}

TEST_F(cFontSheet, FixedGlyphsFitTheirTwelveUnitAdvance) {
  for (int code = 33; code <= 126; ++code) {
    SCOPED_TRACE(std::string(1, static_cast<char>(code)));
    const int cell = code - 32 + 128;
    EXPECT_LE(inkColumns(cell) * 16 / 15.36, 12.0);
  }
}

TEST_F(cFontSheet, TextReadsUprightThroughTheLoadersRowOrder) {
  for (int set = 0; set < 2; ++set) {
    const int base = 128 * set - 32;
    // '_' sits low, '^' and '\'' high, '.' on the baseline below the middle of 'H'.
    EXPECT_GT(meanInkLine(base + '_'), meanInkLine(base + '^') + 5);
    EXPECT_GT(meanInkLine(base + '_'), meanInkLine(base + '\'') + 5);
    EXPECT_GT(meanInkLine(base + '.'), meanInkLine(base + 'H') + 2);
    // 'T' has its bar at the top.
    int topInk = 0, bottomInk = 0;
    for (int x = 0; x < 15; ++x) {
      for (int y = 0; y < 6; ++y) topInk += alpha(base + 'T', x, y);
      for (int y = 8; y < 14; ++y) bottomInk += alpha(base + 'T', x, y);
    }
    EXPECT_GT(topInk, bottomInk);
  }
}

}  // namespace
