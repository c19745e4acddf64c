#include "render/Font.h"

namespace {

// Glyph widths of font set 0 for the codes 32 to 126 as they are drawn.
const unsigned char GLYPH_WIDTHS[95] = {
    4,  3,  6, 14, 10, 13, 10, 3,  6,  6,  7,  9,  3,  6,  3,  9,   //  32-47
    9,  6,  9, 10, 10, 10, 10, 10, 10, 9,  3,  3,  10, 9,  10, 7,   //  48-63
    12, 11, 7, 10, 11, 7,  7,  11, 8,  3,  6,  10, 8,  13, 8,  13,  //  64-79
    7,  13, 8, 7,  10, 9,  10, 14, 10, 10, 10, 5,  9,  5,  11, 7,   //  80-95
    4,  8,  8, 7,  7,  8,  7,  7,  7,  2,  3,  8,  2,  13, 7,  8,   //  96-111
    8,  7,  5, 6,  7,  7,  10, 13, 9,  10, 6,  6,  0,  6,  9,       // 112-126
};

// Measuring counts a space wider than it is drawn, so measured lines leave room to spare.
constexpr int MEASURED_SPACE = 8;

void appendBounded(std::string& to, const std::string& what) {
  const size_t room = cFont::WRAP_LIMIT - 1 - to.size();
  to.append(what, 0, what.size() < room ? what.size() : room);
}

}  // namespace

int cFont::cellAdvance(int cell) {
  if (cell >= 0 && cell < 95) return GLYPH_WIDTHS[cell] + 2;
  return FIXED_ADVANCE;
}

int cFont::cellOf(unsigned char c, int fontSet) {
  const int cell = c - 32 + 128 * fontSet;
  return cell >= 0 && cell < CELLS ? cell : -1;
}

int cFont::measuredAdvance(unsigned char c) {
  if (c == ' ') return MEASURED_SPACE + 2;
  // Outside the proportional range a character measures what its cell advances when drawn,
  // and codes below the space have no cell at all.
  if (c < 32) return 0;
  return cellAdvance(c - 32);
}

int64_t cFont::textWidth(int fontSet, float scale, const char* text) {
  int64_t sum = 0;
  for (const char* p = text; *p; ++p) {
    sum += fontSet != 0 ? FIXED_ADVANCE : measuredAdvance(static_cast<unsigned char>(*p));
  }
  return static_cast<int64_t>(static_cast<float>(sum) * scale);
}

std::vector<std::string> cFont::wrapLines(int fontSet, float scale, int maxWidth, const char* text) {
  std::vector<std::string> lines;
  std::string line;
  std::string word;
  // A word that does not fit starts a new line, the last word too; a line never starts empty,
  // so a word wider than the limit still begins on the first line.
  auto placeWord = [&]() {
    const int64_t lineWidth = textWidth(fontSet, scale, line.c_str());
    const int64_t wordWidth = textWidth(fontSet, scale, word.c_str());
    if (!line.empty() && lineWidth + wordWidth + WRAP_ALLOWANCE > maxWidth) {
      lines.push_back(line);
      line.clear();
    }
    appendBounded(line, word);
    word.clear();
  };
  for (const char* p = text; *p; ++p) {
    if (*p != ' ') {
      if (word.size() < WRAP_LIMIT - 1) word += *p;
      continue;
    }
    placeWord();
    appendBounded(line, " ");
  }
  if (!word.empty()) placeWord();
  lines.push_back(line);
  return lines;
}
