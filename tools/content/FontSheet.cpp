// The bitmap font: a 256 x 256 picture of 16 x 16 cells. Cells 0..94 hold characters
// 32..126 of the proportional set, cells 128..222 the same characters of the fixed set
// that advances 12 units per character; every other cell stays empty.
#include <algorithm>
#include <cmath>

#include "Canvas.h"
#include "FileWriter.h"
#include "Generator.h"

namespace {

const int CELL = 16;
const int SHEET = 256;
// The renderer samples 0.06 of the texture per cell (15.36 texels) onto a 16-unit quad.
const float UNITS_TO_TEXELS = 0.06f * SHEET / CELL;
const float GLYPH_SIZE = 13.0f;
const float BASELINE = 12.0f;
const float FIXED_ADVANCE = 12.0f;

const int WIDTHS[95] = {4,  3,  6, 14, 10, 13, 10, 3,  6,  6,  7,  9,  3,  6, 3,  9,  9, 6,  9, 10, 10, 10, 10, 10,
                        10, 9,  3, 3,  10, 9,  10, 7,  12, 11, 7,  10, 11, 7, 7,  11, 8, 3,  6, 10, 8,  13, 8,  13,
                        7,  13, 8, 7,  10, 9,  10, 14, 10, 10, 10, 5,  9,  5, 11, 7,  4, 8,  8, 7,  7,  8,  7,  7,
                        7,  2,  3, 8,  2,  13, 7,  8,  8,  7,  5,  6,  7,  7, 10, 13, 9, 10, 6, 6,  0,  6,  9};

int inkColumns(const cMask& mask, int cellX, int cellY) {
  int first = CELL, last = -1;
  for (int x = 0; x < CELL; ++x)
    for (int y = 0; y < CELL; ++y)
      if (mask.get(cellX + x, cellY + y) > 0.25f) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return last < first ? 0 : last - first + 1;
}

cMask drawProportional(const sContext& ctx, int code, int cellX, int cellY) {
  // Ink starts a quarter texel into the cell so linear filtering never clips it. Thin
  // strokes at a glyph's ends (^, v, w) fade out, so the fit is repeated until the clearly
  // visible columns span the width.
  const float want = std::max(1.0f, proportionalGlyphWidth(code) * UNITS_TO_TEXELS);
  float ink = want - 0.25f;
  cMask mask(SHEET, SHEET);
  for (int attempt = 0; attempt < 4; ++attempt) {
    mask = cMask(SHEET, SHEET);
    ctx.sans->drawFitted(mask, static_cast<char>(code), GLYPH_SIZE, cellX + 0.25f, cellY + BASELINE, ink);
    const float seen = static_cast<float>(inkColumns(mask, cellX, cellY));
    if (std::fabs(seen - std::round(want)) < 1 || want < 2) break;
    ink = std::min(14.0f, ink + (std::round(want) - seen) * 0.7f);
  }
  return mask;
}

void drawFixed(const sContext& ctx, cMask& mask, int code, int cellX, int cellY) {
  const float stretch = 1.2f;
  const float natural = ctx.mono->measure(std::string(1, static_cast<char>(code)), GLYPH_SIZE) * stretch;
  const float left = (FIXED_ADVANCE * UNITS_TO_TEXELS - natural) / 2;
  ctx.mono->drawStretched(mask, static_cast<char>(code), GLYPH_SIZE, cellX + std::max(0.25f, left), cellY + BASELINE,
                          stretch);
}

}  // namespace

int proportionalGlyphWidth(int code) { return code >= 32 && code <= 126 ? WIDTHS[code - 32] : 0; }

bool makeFontSheet(const sContext& ctx) {
  cCanvas sheet(SHEET, SHEET);
  sheet.fill(rgba(255, 255, 255, 0));
  for (int set = 0; set < 2; ++set) {
    for (int code = 33; code <= 126; ++code) {
      const int cell = code - 32 + 128 * set;
      const int cellX = (cell % 16) * CELL, cellY = (cell / 16) * CELL;
      cMask mask(SHEET, SHEET);
      if (set == 0) {
        mask = drawProportional(ctx, code, cellX, cellY);
      } else {
        drawFixed(ctx, mask, code, cellX, cellY);
      }
      // Keep each glyph inside the part of its cell that the renderer samples.
      cMask clipped(CELL, CELL);
      for (int y = 0; y < CELL - 1; ++y)
        for (int x = 0; x < CELL - 1; ++x) clipped.set(x, y, mask.get(cellX + x, cellY + y));
      sheet.paintMask(clipped, cellX, cellY, solid(rgba(255, 255, 255)));
    }
  }
  return writeTga(ctx.out("img/alpha.tga"), sheet, true);
}
