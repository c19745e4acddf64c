/*
 * Draws characters of one font as coverage added to a mask. Each drawing method sets the size on
 * the shared face, loads a glyph into its single slot, renders it and has blitGlyph copy the
 * slot's bitmap, so the copy must come before the next load. Because of that shared slot, one
 * typeface must not draw from two threads at once, even though the methods are const.
 */
#include "Typeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdio>

#include "Canvas.h"

namespace {
// FreeType's library handle lives for the whole run of the generator.
FT_Library library() {
  static FT_Library lib = nullptr;
  if (!lib && FT_Init_FreeType(&lib) != 0) {
    std::fprintf(stderr, "FreeType could not start\n");
    lib = nullptr;
  }
  return lib;
}
}  // namespace

struct cTypeface::sFace {
  FT_Face handle = nullptr;
  ~sFace() {
    if (handle) FT_Done_Face(handle);
  }
};

// Defined here because unique_ptr needs the complete sFace to delete it.
cTypeface::~cTypeface() = default;

std::unique_ptr<cTypeface> cTypeface::open(const std::string& folder, const std::string& file) {
  const std::string path = folder + "/" + file;
  FT_Library lib = library();
  if (!lib) return nullptr;
  std::unique_ptr<cTypeface> t(new cTypeface());
  t->face.reset(new sFace());
  if (FT_New_Face(lib, path.c_str(), 0, &t->face->handle) != 0) {
    std::fprintf(stderr, "cannot open font %s (install fonts-dejavu-core)\n", path.c_str());
    t->face->handle = nullptr;
    return nullptr;
  }
  return t;
}

void cTypeface::blitGlyph(cMask& mask, int x, int y) const {
  const FT_Bitmap& bm = face->handle->glyph->bitmap;
  for (unsigned row = 0; row < bm.rows; ++row) {
    for (unsigned col = 0; col < bm.width; ++col) {
      const unsigned char v = bm.buffer[row * static_cast<unsigned>(bm.pitch) + col];
      if (v) mask.add(x + static_cast<int>(col), y + static_cast<int>(row), v / 255.0f);
    }
  }
}

float cTypeface::draw(cMask& mask, const std::string& text, float pixelSize, float x, float baseline) const {
  FT_Face f = face->handle;
  // FreeType takes sizes in 1/64 point; at 72 dpi a point is a pixel, so 12.5 pixels is passed as
  // 800.
  FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(pixelSize * 64), 72, 72);
  float pen = x;
  FT_UInt previous = 0;
  for (unsigned char c : text) {
    const FT_UInt index = FT_Get_Char_Index(f, c);
    if (previous && index && FT_HAS_KERNING(f)) {
      FT_Vector kern;
      FT_Get_Kerning(f, previous, index, FT_KERNING_DEFAULT, &kern);
      pen += kern.x / 64.0f;
    }
    // A glyph that fails to load adds no advance, and the next one is kerned against the last
    // glyph drawn.
    if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    // Only the drawing position is rounded; the pen keeps its fraction, so errors do not add up
    // along the text.
    blitGlyph(mask, static_cast<int>(std::lround(pen)) + f->glyph->bitmap_left,
              static_cast<int>(std::lround(baseline)) - f->glyph->bitmap_top);
    pen += f->glyph->advance.x / 64.0f;
    previous = index;
  }
  return pen - x;
}

float cTypeface::measure(const std::string& text, float pixelSize) const {
  // Runs draw for its advance alone. The far-off baseline puts the ink well outside the mask,
  // which relies on add ignoring such points.
  cMask scratch(1, 1);
  return draw(scratch, text, pixelSize, 0, -10000);
}

float cTypeface::ascender(float pixelSize) const {
  return face->handle->ascender * pixelSize / face->handle->units_per_EM;
}

bool cTypeface::drawFitted(cMask& mask, char c, float pixelSize, float x, float baseline, float inkWidth) const {
  FT_Face f = face->handle;
  FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(pixelSize * 64), 72, 72);
  if (FT_Load_Char(f, static_cast<unsigned char>(c), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
  FT_Outline* outline = &f->glyph->outline;
  if (outline->n_points == 0) return false;
  FT_BBox box;
  FT_Outline_Get_CBox(outline, &box);
  const float natural = (box.xMax - box.xMin) / 64.0f;
  // Ink 8 pixels wide fitted to 10 gives 1.25. Ink of a quarter pixel or less keeps its width,
  // which avoids dividing by almost nothing.
  const float stretch = natural > 0.25f ? inkWidth / natural : 1.0f;
  FT_Matrix m = {static_cast<FT_Fixed>(stretch * 65536), 0, 0, 0x10000};
  FT_Outline_Transform(outline, &m);
  FT_Outline_Get_CBox(outline, &box);
  const float fracX = x - std::floor(x);
  // Scaling moved the left edge, hence the second box. For x = 10.3 the ink is shifted to start at
  // 0.3 and the bitmap placed from pixel 10.
  FT_Outline_Translate(outline, static_cast<FT_Pos>(-box.xMin + fracX * 64), 0);
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  blitGlyph(mask, static_cast<int>(std::floor(x)) + f->glyph->bitmap_left,
            static_cast<int>(std::lround(baseline)) - f->glyph->bitmap_top);
  return true;
}

// Unlike drawFitted, this keeps the glyph's left bearing, scaled with it, so the ink need not
// start at x.
void cTypeface::drawStretched(cMask& mask, char c, float pixelSize, float x, float baseline, float stretch) const {
  FT_Face f = face->handle;
  FT_Set_Char_Size(f, 0, static_cast<FT_F26Dot6>(pixelSize * 64), 72, 72);
  if (FT_Load_Char(f, static_cast<unsigned char>(c), FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return;
  FT_Outline* outline = &f->glyph->outline;
  if (outline->n_points == 0) return;
  FT_Matrix m = {static_cast<FT_Fixed>(stretch * 65536), 0, 0, 0x10000};
  FT_Outline_Transform(outline, &m);
  const float fracX = x - std::floor(x);
  FT_Outline_Translate(outline, static_cast<FT_Pos>(fracX * 64), 0);
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
  blitGlyph(mask, static_cast<int>(std::floor(x)) + f->glyph->bitmap_left,
            static_cast<int>(std::lround(baseline)) - f->glyph->bitmap_top);
}
