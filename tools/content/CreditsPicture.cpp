// img\credits.tga: the opening pieces shown on black before the title, the picture behind the
// title and the six captions shown in the lower-left corner during the intro's camera flight. Every piece
// sits at the texture position (from the picture's bottom-left corner) the intro cuts.
#include <string>
#include <vector>

#include "Canvas.h"
#include "FileWriter.h"
#include "Generator.h"
#include "PictureKit.h"
#include "Random.h"

namespace {

const int SIZE = 1024;

struct sPiece {
  int u, v, w, h;
  int left() const { return u; }
  // v counts up from the picture's bottom edge while canvas rows count down from the top. The
  // first caption, with v 869 and height 132, therefore starts at row 1024 - 869 - 132 = 23.
  int top() const { return SIZE - v - h; }
};

struct sCaption {
  sPiece place;
  const char* heading;
  std::vector<const char*> lines;
};

// Behind the title card, stretched over the whole window.
const sPiece TITLE_SCENE = {430, 600, 594, 424};

// Each string becomes one line, and drawCaption neither wraps text nor checks the height. A box at
// least 80 high has its baselines 66, 91, 116 and so on below its top, so the one 107 high has
// room for two lines. The 70-high box has room for one, at 56.
const sCaption CAPTIONS[6] = {
    {{39, 869, 318, 132}, "Morrowgleam", {"an adventure in the", "moonlit valley"}},
    {{39, 718, 318, 135}, "Engine and game", {"written from scratch", "by the Morrowgleam team"}},
    {{41, 621, 377, 70}, "Pictures, sounds and music", {"drawn and composed by our own generator"}},
    {{41, 505, 295, 107}, "Lettering", {"DejaVu fonts, derived from", "Bitstream Vera"}},
    {{43, 387, 297, 109}, "Built on", {"SDL, OpenGL, OpenAL,", "Ogg Vorbis and FreeType"}},
    {{42, 139, 209, 231},
     "Thank you",
     {"to everyone who", "writes and shares", "free software,", "and to you", "for playing."}},
};

void drawCaption(const sContext& ctx, cCanvas& c, const sCaption& cap) {
  const int x0 = cap.place.left(), y0 = cap.place.top();
  const int x1 = x0 + cap.place.w, y1 = y0 + cap.place.h;
  // The box stays one pixel inside the piece, so a cut along the piece's edge doesn't run through
  // it.
  c.fillRoundRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, 12,
                  verticalGradient(y0, rgba(12, 16, 44, 200), y1, rgba(6, 8, 24, 220)));
  c.strokeRoundRect(x0 + 2, y0 + 2, x1 - 2, y1 - 2, 11, 1.5f, solid(rgba(214, 184, 112, 220)));
  sTextStyle head;
  head.face = ctx.serifBold.get();
  // Only the 70-high caption falls under this limit. The body size further down tests the same
  // limit, so change both together.
  head.size = cap.place.h < 80 ? 19 : 26;
  head.fill = verticalGradient(y0 + 8, rgba(255, 244, 196), y0 + 36, rgba(214, 150, 52));
  head.shadow = sColour{0, 0, 0, 0.8f};
  head.shadowBlur = 1;
  head.shadowX = 1;
  head.shadowY = 2;
  const float headBase = y0 + 14 + head.size;
  drawText(c, head, cap.heading, x0 + 16, headBase);
  sTextStyle body;
  body.face = ctx.sans.get();
  body.size = cap.place.h < 80 ? 15 : 18;
  body.fill = solid(rgba(226, 232, 255));
  float base = headBase + body.size + 8;
  for (const char* line : cap.lines) {
    drawText(c, body, line, x0 + 18, base);
    base += body.size + 7;
  }
}

// The layers go on back to front: halo, disc, ring, moon, then the dark ridge over the moon's
// lower part. With its centre 70 below the top, the halo of radius 64 stays inside the piece.
void drawEmblem(const sContext& ctx, cCanvas& c, const sPiece& p) {
  const float cx = p.left() + p.w / 2.0f, cy = p.top() + 70;
  c.fillCircle(cx, cy, 64,
               radialGradient(cx, cy, 64, sColour{0.95f, 0.85f, 0.55f, 0.35f}, sColour{0.9f, 0.7f, 0.4f, 0}));
  c.fillCircle(cx, cy, 46, verticalGradient(cy - 46, rgba(20, 28, 76), cy + 46, rgba(64, 84, 150)));
  c.strokeCircle(cx, cy, 46, 3, solid(rgba(214, 184, 112)));
  c.fillCircle(cx + 10, cy - 14, 17, radialGradient(cx + 6, cy - 18, 20, rgba(255, 250, 222), rgba(236, 200, 120)));
  // The outer corners lie about on the ring of radius 46: (44, 14) is 46.2 from the centre and
  // (34, 30) is 45.3. Moving them further out would push the ridge past the disc.
  c.fillPolygon({{cx - 44, cy + 14},
                 {cx - 20, cy - 8},
                 {cx - 6, cy + 4},
                 {cx + 16, cy - 14},
                 {cx + 44, cy + 14},
                 {cx + 34, cy + 30},
                 {cx - 34, cy + 30}},
                solid(rgba(14, 20, 48)));
  sTextStyle s;
  s.face = ctx.serifBold.get();
  s.size = 19;
  s.fill = verticalGradient(p.top() + 130, rgba(255, 244, 196), p.top() + 156, rgba(214, 150, 52));
  s.glow = sColour{1, 0.8f, 0.4f, 0.3f};
  s.glowRadius = 3;
  drawText(c, s, "Morrowgleam Team", cx, p.top() + 154, eAlign::CENTRE);
}

void drawCentredWords(const sContext& ctx, cCanvas& c, const sPiece& p, const std::vector<const char*>& lines,
                      float size) {
  sTextStyle s;
  s.face = ctx.serif.get();
  s.size = size;
  s.fill = solid(rgba(222, 230, 255));
  s.glow = sColour{0.6f, 0.7f, 1.0f, 0.25f};
  s.glowRadius = 2;
  const float lineHeight = size + 6;
  // The block of lines is centred by height, then moved down by one text size because drawing
  // starts from a baseline. For two lines of size 17 in a height of 61, that is (61 - 46) / 2 + 17
  // = 24.5, and the second line follows at 47.5.
  float base = p.top() + (p.h - lineHeight * lines.size()) / 2 + size;
  for (const char* line : lines) {
    drawText(c, s, line, p.left() + p.w / 2.0f, base, eAlign::CENTRE);
    base += lineHeight;
  }
}

// The picture behind the title: the valley at night (the title card holds the moon), hills on
// hills down to the lake, the moon's path on the water and one warm window.
void drawTitleScene(cCanvas& c, const sPiece& p) {
  const int x0 = p.left(), y0 = p.top(), x1 = x0 + p.w, y1 = y0 + p.h;
  c.fillRect(x0, y0, x1, y1, verticalGradient(y0, rgba(6, 8, 26), y0 + p.h * 0.62f, rgba(38, 50, 96)));
  // The fixed seed makes the scene repeatable. The same generator serves the stars, the hills and
  // the water strokes, so adding or reordering draws can change the shapes that come later.
  cRandom rng(29);
  drawStars(c, rng, x0, y0, x1, y0 + p.h / 2, 160);
  const float mx = x0 + p.w * 0.72f, my = y0 + p.h * 0.26f;
  c.fillCircle(mx, my, 120, radialGradient(mx, my, 120, sColour{0.55f, 0.65f, 0.9f, 0.35f}, sColour{0.3f, 0.4f, 0.7f, 0}));
  const float lake = y0 + p.h * 0.74f;
  // The hills reach one pixel below the lake line and the water is painted over their feet, so no
  // strip of sky shows between them. With a height of 424 the line is at 313.76: the hills end at
  // 314.76 and the water starts at row 313.
  drawHills(c, rng, x0, x1, lake + 1, p.h * 0.3f, rgba(36, 44, 82));
  drawHills(c, rng, x0, x1, lake + 1, p.h * 0.16f, rgba(24, 30, 60));
  c.fillRect(x0, static_cast<int>(lake), x1, y1, verticalGradient(lake, rgba(30, 40, 80), y1, rgba(8, 10, 26)));
  // The moon's path on the water: broken strokes, narrower towards the shore.
  for (int k = 0; k < 14; ++k) {
    // Strokes widen towards the viewer, from a half width of 10 at k = 0 to 55.5 at k = 13, while
    // their alpha falls from 150 to 46. More than 19 strokes would make the alpha negative.
    const float y = lake + 4 + k * 6.5f, half = 10 + k * 3.5f;
    const float off = (rng.uniform() - 0.5f) * 10;
    c.drawLine(mx - half + off, y, mx + half * 0.6f + off, y, 1.6f, solid(rgba(220, 220, 190, 150 - k * 8)));
  }
  // The near bank comes after the water strokes so that it stands in front of them.
  drawHills(c, rng, x0, x1, static_cast<float>(y1), p.h * 0.14f, rgba(10, 12, 28));
  const float hx = x0 + p.w * 0.22f, hy = y0 + p.h * 0.93f;
  c.fillPolygon({{hx - 30, hy}, {hx - 30, hy - 26}, {hx, hy - 48}, {hx + 30, hy - 26}, {hx + 30, hy}},
                solid(rgba(8, 8, 20)));
  c.fillRect(static_cast<int>(hx - 8), static_cast<int>(hy - 20), static_cast<int>(hx + 2), static_cast<int>(hy - 10),
             solid(rgba(255, 190, 90)));
  // The glow is centred on the window, whose sides are at hx - 8 and hx + 2, and is painted last
  // so that it also spills onto the dark wall.
  c.fillCircle(hx - 3, hy - 15, 22, radialGradient(hx - 3, hy - 15, 22, sColour{1, 0.7f, 0.3f, 0.35f}, sColour{1, 0.6f, 0.2f, 0}));
  // This fade must follow everything else, since it darkens the bank and the foot of the house
  // too, reaching full cover at the bottom edge.
  c.fillRect(x0, y1 - 60, x1, y1, verticalGradient(y1 - 60, rgba(0, 0, 0, 0), y1, rgba(4, 4, 12, 255)));
}

}  // namespace

bool makeCreditsPicture(const sContext& ctx) {
  cCanvas c(SIZE, SIZE);
  // The ground starts fully transparent, so the emblem and the words have no backing of their own.
  // The piece rectangles don't overlap, and a new one has to keep clear of the others.
  c.fill(rgba(255, 255, 255, 0));
  drawEmblem(ctx, c, {512, 425, 235, 165});
  drawCentredWords(ctx, c, {518, 383, 65, 29}, {"presents"}, 14);
  drawCentredWords(ctx, c, {514, 295, 169, 61}, {"a story told in", "light and shadow"}, 17);
  for (const sCaption& cap : CAPTIONS) drawCaption(ctx, c, cap);
  drawTitleScene(c, TITLE_SCENE);
  return writeTga(ctx.out("img/credits.tga"), c, true);
}
