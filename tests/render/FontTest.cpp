#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/Font.h"
#include "render/Renderer.h"

namespace {

TEST(FontTest, MeasuresTextInBothFontSets) {
  EXPECT_EQ(cFont::textWidth(0, 1.0f, "Hi"), 14);
  EXPECT_EQ(cFont::textWidth(1, 1.0f, "Hi"), 24);
  EXPECT_EQ(cFont::textWidth(0, 0.5f, "Hi"), 7);
  EXPECT_EQ(cFont::textWidth(0, 1.0f, ""), 0);
  // Scaled widths are cut toward zero: 14 * 0.3 = 4.2.
  EXPECT_EQ(cFont::textWidth(0, 0.3f, "Hi"), 4);
  // The renderer measures the same without a window.
  EXPECT_EQ(cRenderer::instance()->textWidth(0, 2.0f, "Hi"), 28);
}

TEST(FontTest, ASpaceDrawsNarrowerThanItMeasures) {
  EXPECT_EQ(cFont::cellAdvance(cFont::cellOf(' ', 0)), 6);
  EXPECT_EQ(cFont::textWidth(0, 1.0f, " "), 10);
  EXPECT_EQ(cFont::textWidth(1, 1.0f, " "), 12);
}

TEST(FontTest, CellsAndAdvances) {
  struct sCase {
    unsigned char code;
    int fontSet;
    int cell;
    int advance;
  };
  const std::vector<sCase> cases = {
      {' ', 0, 0, 6},   {'!', 0, 1, 5},   {'#', 0, 3, 16},   {'H', 0, 40, 10},  {'|', 0, 92, 2},
      {'~', 0, 94, 11}, {127, 0, 95, 12}, {'A', 1, 161, 12}, {' ', 1, 128, 12}, {159, 1, 255, 12},
  };
  for (const sCase& c : cases) {
    EXPECT_EQ(cFont::cellOf(c.code, c.fontSet), c.cell) << int(c.code);
    EXPECT_EQ(cFont::cellAdvance(c.cell), c.advance) << int(c.code);
  }
  // Control codes have no cell in set 0, and set 1 runs out of cells at code 160.
  EXPECT_LT(cFont::cellOf('\n', 0), 0);
  EXPECT_LT(cFont::cellOf(160, 1), 0);
}

TEST(FontTest, WrapsWhereTheNextWordNoLongerFits) {
  // "ab " measures 30 and "cd" 18: with the allowance of 12 the second word fits 60 exactly;
  // "ab cd " measures 58 and "ef" 19, so all three need 89.
  EXPECT_EQ(cFont::wrapLines(0, 1.0f, 89, "ab cd ef"), (std::vector<std::string>{"ab cd ef"}));
  EXPECT_EQ(cFont::wrapLines(0, 1.0f, 88, "ab cd ef"), (std::vector<std::string>{"ab cd ", "ef"}));
  EXPECT_EQ(cFont::wrapLines(0, 1.0f, 59, "ab cd ef"), (std::vector<std::string>{"ab ", "cd ef"}));
}

TEST(FontTest, WordsWiderThanTheLimitEachTakeALine) {
  EXPECT_EQ(cFont::wrapLines(0, 1.0f, 5, "one two three"), (std::vector<std::string>{"one ", "two ", "three"}));
  // The last word wraps like every other.
  EXPECT_EQ(cFont::wrapLines(0, 1.0f, 59, "ab cd"), (std::vector<std::string>{"ab ", "cd"}));
}

TEST(FontTest, TrailingSpaceLeavesAnEmptyLastWord) {
  EXPECT_EQ(cFont::wrapLines(0, 1.0f, 500, "hello there "), (std::vector<std::string>{"hello there "}));
  EXPECT_EQ(cFont::wrapLines(1, 1.0f, 500, ""), (std::vector<std::string>{""}));
}

TEST(FontTest, WrappedWordsAndLinesStayWithinTheirBuffers) {
  const std::string word(3000, 'w');
  const std::vector<std::string> lines = cFont::wrapLines(0, 1.0f, 100000, (word + " " + word).c_str());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), cFont::WRAP_LIMIT - 1);
}

}  // namespace
