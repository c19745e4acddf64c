// The small pictures of the running game: the mouse pointer, the stats panel, the four
// crosshairs, the loading banner and the window icon.
#include <cmath>

#include "Canvas.h"
#include "FileWriter.h"
#include "Generator.h"
#include "PictureKit.h"

namespace {

bool makePointer(const sContext& ctx) {
  // Drawn as a 32 x 32 quad hanging down from the pointer position: the tip is the top-left corner.
  cCanvas c(32, 32);
  c.fill(rgba(255, 255, 255, 0));
  const std::vector<sPoint> arrow = {{1, 1}, {1, 24}, {7, 18.5f}, {11.5f, 28}, {15.5f, 26}, {11, 17}, {19, 17}};
  std::vector<sPoint> outline;
  for (const sPoint& p : arrow) outline.push_back(p);
  cCanvas shadow(32, 32);
  shadow.fill(rgba(0, 0, 0, 0));
  std::vector<sPoint> shifted;
  for (const sPoint& p : arrow) shifted.push_back({p.x + 1.5f, p.y + 1.5f});
  c.fillPolygon(shifted, solid(rgba(0, 0, 0, 110)));
  c.fillPolygon(arrow, solid(rgba(20, 24, 48)));
  std::vector<sPoint> inner;
  for (const sPoint& p : arrow)
    inner.push_back({p.x + (p.x < 6 ? 1.3f : -1.0f) * 0.8f, p.y + (p.y < 10 ? 2.2f : -0.9f)});
  c.fillPolygon(inner, verticalGradient(2, rgba(255, 248, 220), 26, rgba(230, 180, 80)));
  return writeTga(ctx.out("img/pointer.tga"), c, true);
}

bool makeInterface(const sContext& ctx) {
  // The stats panel uses the top 96 rows (texture t from 0.25 to 1) of a 128 x 128 picture.
  // In panel coordinates (y up from the panel's bottom) the health bar fills x 9..102,
  // y 15..23 and the current item's icon sits at (8, 28) with 64 x 64 pixels.
  cCanvas c(128, 128);
  c.fill(rgba(255, 255, 255, 0));
  const int bottom = 96;
  c.fillRoundRect(1, 1, 127, bottom - 1, 10,
                  verticalGradient(1, rgba(44, 58, 108, 240), bottom, rgba(16, 22, 52, 240)));
  c.strokeRoundRect(2, 2, 126, bottom - 2, 9, 2, solid(rgba(214, 184, 112)));
  // Icon slot: panel y 28..92 is picture rows bottom-92 .. bottom-28.
  c.fillRoundRect(7, bottom - 93, 73, bottom - 27, 6, solid(rgba(0, 0, 0, 120)));
  c.strokeRoundRect(7, bottom - 93, 73, bottom - 27, 6, 1.2f, solid(rgba(170, 186, 230, 200)));
  // Health bar frame around x 9..102, panel y 15..23.
  const float barTop = bottom - 23, barBottom = bottom - 15;
  c.fillRect(9, static_cast<int>(barTop), 102, static_cast<int>(barBottom), solid(rgba(0, 0, 0, 200)));
  c.strokeRoundRect(7.5f, barTop - 1.5f, 103.5f, barBottom + 1.5f, 2, 1.5f, solid(rgba(214, 184, 112)));
  // A heart beside the icon slot and the word above the bar.
  const float hx = 100, hy = 42;
  c.fillCircle(hx - 6, hy - 3, 7, solid(rgba(200, 40, 52)));
  c.fillCircle(hx + 6, hy - 3, 7, solid(rgba(200, 40, 52)));
  c.fillPolygon({{hx - 12.6f, hy}, {hx + 12.6f, hy}, {hx, hy + 14}}, solid(rgba(200, 40, 52)));
  c.fillCircle(hx - 8, hy - 5, 2.5f, solid(rgba(255, 200, 200, 160)));
  sTextStyle label;
  label.face = ctx.sansBold.get();
  label.size = 10;
  label.fill = solid(rgba(220, 228, 255));
  drawText(c, label, "HEALTH", 100, 66, eAlign::CENTRE);
  return writeTga(ctx.out("img/interface.tga"), c, true);
}

// One crosshair of 64 x 64 pixels: white shapes (the style colour tints them) with a dark rim.
void crossOutline(cCanvas& c, int ox, int oy, int style) {
  const float cx = ox + 32, cy = oy + 32;
  auto both = [&](auto draw) {
    draw(3.6f, solid(rgba(0, 0, 0, 200)));
    draw(1.8f, solid(rgba(255, 255, 255)));
  };
  switch (style) {
    case 0:  // cross with an open centre
      both([&](float t, const tPaint& p) {
        c.drawLine(cx - 20, cy, cx - 6, cy, t, p);
        c.drawLine(cx + 6, cy, cx + 20, cy, t, p);
        c.drawLine(cx, cy - 20, cx, cy - 6, t, p);
        c.drawLine(cx, cy + 6, cx, cy + 20, t, p);
      });
      break;
    case 1:  // ring with a dot
      both([&](float t, const tPaint& p) {
        c.strokeCircle(cx, cy, 13, t, p);
        c.fillCircle(cx, cy, t * 0.9f, p);
      });
      break;
    case 2:  // chevron
      both([&](float t, const tPaint& p) {
        c.drawLine(cx - 14, cy + 10, cx, cy - 2, t, p);
        c.drawLine(cx, cy - 2, cx + 14, cy + 10, t, p);
        c.fillCircle(cx, cy - 10, t * 0.8f, p);
      });
      break;
    default:  // four corner brackets
      both([&](float t, const tPaint& p) {
        for (int sx = -1; sx <= 1; sx += 2) {
          for (int sy = -1; sy <= 1; sy += 2) {
            c.drawLine(cx + sx * 16, cy + sy * 16, cx + sx * 8, cy + sy * 16, t, p);
            c.drawLine(cx + sx * 16, cy + sy * 16, cx + sx * 16, cy + sy * 8, t, p);
          }
        }
        c.fillCircle(cx, cy, t * 0.8f, p);
      });
      break;
  }
}

bool makeCrosshair(const sContext& ctx) {
  // Style bit 0 picks the right half, bit 1 the upper half (texture t >= 0.5, the top of the picture).
  cCanvas c(128, 128);
  c.fill(rgba(255, 255, 255, 0));
  for (int style = 0; style < 4; ++style) {
    const int ox = (style & 1) ? 64 : 0;
    const int oy = (style & 2) ? 0 : 64;
    crossOutline(c, ox, oy, style);
  }
  return writeTga(ctx.out("img/crosshair.tga"), c, true);
}

bool makeLoading(const sContext& ctx) {
  // The loading screen shows the bottom 40 rows of this 128 x 128 picture on a 128 x 40 quad.
  cCanvas c(128, 128);
  c.fill(rgba(0, 0, 0));
  const float top = 88;
  c.fillRoundRect(1, top + 1, 127, 127, 8, verticalGradient(top, rgba(40, 54, 104), 128, rgba(14, 18, 44)));
  c.strokeRoundRect(2, top + 2, 126, 126, 7, 1.5f, solid(rgba(214, 184, 112)));
  sTextStyle s;
  s.face = ctx.serifBold.get();
  s.size = 17;
  s.fill = verticalGradient(top + 8, rgba(255, 244, 196), top + 28, rgba(214, 150, 52));
  drawText(c, s, "Loading...", 64, top + 26, eAlign::CENTRE);
  for (int i = 0; i < 5; ++i) c.fillCircle(44 + i * 10, top + 33, 1.6f, solid(rgba(170, 186, 230, 120 + i * 27)));
  return writeBmp(ctx.out("img/loading.bmp"), c);
}

bool makeWindowIcon(const sContext& ctx) {
  // The window system keys out the colour of the first pixel: magenta all round.
  cCanvas c(32, 32);
  c.fill(rgba(255, 0, 255));
  cCanvas art(32, 32);
  art.fill(rgba(0, 0, 0, 0));
  art.fillCircle(16, 16, 14.5f, verticalGradient(2, rgba(20, 26, 70), 30, rgba(60, 80, 140)));
  art.fillCircle(19, 12, 7, radialGradient(17, 10, 8, rgba(255, 250, 222), rgba(236, 200, 120)));
  art.fillPolygon({{3, 24}, {10, 17}, {15, 21}, {22, 15}, {29, 23}, {26, 28}, {6, 28}}, solid(rgba(16, 22, 50)));
  // Hard edges only: a soft edge would leave a magenta fringe around the keyed-out colour.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (art.at(x, y).a > 0.5f) c.blend(x, y, withAlpha(art.at(x, y), 1), 1);
  return writeBmp(ctx.out("img/icon.bmp"), c);
}

}  // namespace

bool makeHudPictures(const sContext& ctx) {
  return makePointer(ctx) && makeInterface(ctx) && makeCrosshair(ctx) && makeLoading(ctx) && makeWindowIcon(ctx);
}
