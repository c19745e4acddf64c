#ifndef MORROWGLEAM_RENDER_FONT_H
#define MORROWGLEAM_RENDER_FONT_H

#include <cstdint>
#include <string>
#include <vector>

// The layout rules of the bitmap font, apart from GL: the 16 x 16 cells of "IMG\alpha.tga",
// how far each cell advances, how wide a text measures and where word wrapping breaks it.
// Font set 0 is proportional, font set 1 advances 12 units per character.
class cFont {
 public:
  static constexpr int CELLS = 256;
  static constexpr int GRID = 16;
  static constexpr int CELL_SIZE = 16;
  static constexpr int FIXED_ADVANCE = 12;
  // The part of a cell that is sampled, a little less than 1/16 so neighbours do not bleed in.
  static constexpr float CELL_SPAN = 0.06f;
  static constexpr int LINE_STEP = 12;
  static constexpr int WRAP_ALLOWANCE = 12;
  static constexpr size_t TEXT_LIMIT = 50000;
  static constexpr size_t WRAP_LIMIT = 1000;

  // Advance baked into the display list of a cell.
  static int cellAdvance(int cell);
  // The cell that draws character code c of a font set; negative when no cell does.
  static int cellOf(unsigned char c, int fontSet);
  // Width a text would take, in 2D units, truncated toward zero.
  static int64_t textWidth(int fontSet, float scale, const char* text);
  // The lines printWrapped draws, top first, each one LINE_STEP below the previous.
  static std::vector<std::string> wrapLines(int fontSet, float scale, int maxWidth, const char* text);

 private:
  // Measured advance of one character of font set 0.
  static int measuredAdvance(unsigned char c);
};

#endif
