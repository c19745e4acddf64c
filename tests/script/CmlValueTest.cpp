#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "script/CmlHash.h"
#include "script/CmlValue.h"

namespace {

TEST(CmlHash, WeightsEachByteByItsPosition) {
  EXPECT_EQ(cmlHash("a"), 97);
  EXPECT_EQ(cmlHash("ab"), 97 + 98 * 1);
  EXPECT_EQ(cmlHash("abc"), 97 + 98 * 1 + 99 * 2);
  EXPECT_EQ(cmlHash(""), 0);
  // Bytes count as signed: 0xA3 is -93.
  EXPECT_EQ(cmlHash("\xA3"), -93);
  EXPECT_EQ(cmlHash("a\xA3"), 97 - 93);
  // Position counts, though names that only swap their first two bytes collide.
  EXPECT_EQ(cmlHash("acb"), 97 + 99 + 98 * 2);
  EXPECT_EQ(cmlHash("door"), cmlHash("odor"));
}

TEST(CmlHash, LongNamesWrapInsteadOfOverflowing) {
  const std::string name(200000, 'z');
  uint64_t sum = 'z';
  for (uint64_t i = 1; i < name.size(); ++i) sum += 'z' * i;
  EXPECT_EQ(cmlHash(name), static_cast<int32_t>(static_cast<uint32_t>(sum)));
}

TEST(CmlValue, KeywordsWordsAndNumbers) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"player", 0},
      {"target", 1},
      {"invert_target", 2},
      {"random", 3},
      {"invert_player", 4},
      {"origin", 5},
      {"invert_origin", 6},
      {"inverted", 7},
      {"loop", 8},
      {"single", 9},
      {"param", 10},
      {"equal", 10000},
      {"not_equal", 10001},
      {"12", 12},
      {"-3", -3},
      {"7abc", 7},
      {"", 0},
      {"_hidden", 0},
      {"1.9", 1},
      {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(parseCmlValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(CmlValue, KeywordsAreExactAndCaseSensitive) {
  // Anything that is not exactly a keyword but starts with a letter is a name.
  for (const char* word : {"Player", "players", "door", "Z9", "target "}) {
    EXPECT_EQ(parseCmlValue(word), cmlHash(word)) << word;
  }
  // A leading blank is not a letter: the text reads as a number.
  EXPECT_EQ(parseCmlValue(" player"), 0);
  EXPECT_EQ(parseCmlValue(" 42"), 42);
}

TEST(CmlValue, Decimals) {
  EXPECT_FLOAT_EQ(cmlDecimal("1.5"), 1.5f);
  EXPECT_FLOAT_EQ(cmlDecimal("-0.25xyz"), -0.25f);
  EXPECT_FLOAT_EQ(cmlDecimal(""), 0.0f);
  EXPECT_FLOAT_EQ(cmlDecimal("abc"), 0.0f);
}

}  // namespace
