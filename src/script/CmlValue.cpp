/*
 * Converts script text into the 32-bit numbers that compiled calls carry. The first character
 * picks the route: a letter leads to the keyword table and then the hash, anything else to the
 * integer reader. So "origin" gives 5, "-3x" gives -3 and "Player" is hashed, as case matters.
 */
#include "script/CmlValue.h"

#include <cstdlib>
#include <vector>

#include "script/CmlHash.h"

namespace {

struct sKeyword {
  const char* word;
  int32_t code;
};

const sKeyword KEYWORDS[] = {
    {"player", CML_PLAYER},
    {"target", CML_TARGET},
    {"invert_target", CML_INVERT_TARGET},
    {"random", CML_RANDOM},
    {"invert_player", CML_INVERT_PLAYER},
    {"origin", CML_ORIGIN},
    {"invert_origin", CML_INVERT_ORIGIN},
    {"inverted", CML_INVERTED},
    {"loop", CML_LOOP},
    {"single", CML_SINGLE},
    {"param", CML_PARAM},
    {"equal", CML_EQUAL},
    {"not_equal", CML_NOT_EQUAL},
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

int32_t parseCmlValue(const std::string& text) {
  // Every keyword starts with a letter, so numbers skip the keyword search.
  if (text.empty() || !isLetter(text[0])) return cmlInteger(text);
  // Built once, in table order, so that index i means the same keyword in both lists.
  static const std::vector<std::string> words = [] {
    std::vector<std::string> all;
    for (const sKeyword& keyword : KEYWORDS) all.emplace_back(keyword.word);
    return all;
  }();
  for (size_t i = 0; i < words.size(); ++i) {
    if (text == words[i]) return KEYWORDS[i].code;
  }
  return cmlHash(text);
}

int32_t cmlInteger(const std::string& text) {
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  // strtoll itself saturates at the 64-bit limits, so longer numbers clamp correctly too:
  // "3000000000" becomes 2147483647.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

float cmlDecimal(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }
