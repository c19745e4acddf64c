// img\objects.tga: the 4 x 4 icon sheet of the item catalogue. Each icon is a 64 x 64 cell;
// an item's "column" and "row" give the cell's texture coordinate, with row 0 the bottom
// row of the picture as the game samples it. The cell at (0.75, 0) is the selection frame.
//
//   row 0.75: pistol   grenade  knife    key
//   row 0.5 : coin     herb     crossbow rifle
//   row 0.25: rock     club     bullets  potion
//   row 0   : bolts    lantern  gem      (selection frame)
#include <cmath>
#include <functional>

#include "Canvas.h"
#include "FileWriter.h"
#include "Generator.h"

namespace {

const sColour INK = rgba(24, 20, 28);

using tIcon = std::function<void(cCanvas&, float, float)>;

// The gradient ends are sheet coordinates, so callers add the cell's y; the light end is at the
// top. The same holds for wood and gold.
tPaint metal(float y0, float y1) { return verticalGradient(y0, rgba(196, 204, 216), y1, rgba(92, 100, 116)); }
tPaint wood(float y0, float y1) { return verticalGradient(y0, rgba(176, 112, 58), y1, rgba(104, 60, 26)); }
tPaint gold(float y0, float y1) { return verticalGradient(y0, rgba(255, 232, 140), y1, rgba(200, 140, 30)); }

// Polygon in cell coordinates with a dark rim.
void shape(cCanvas& c, float x, float y, std::vector<sPoint> pts, const tPaint& fill) {
  // The points are the function's own copy, so they can be moved to the sheet and later shrunk in
  // place.
  for (sPoint& p : pts) {
    p.x += x;
    p.y += y;
  }
  std::vector<sPoint> rim;
  // The full-size polygon goes down first in ink; what the smaller fill leaves uncovered becomes
  // the rim.
  c.fillPolygon(pts, solid(INK));
  // A slightly smaller copy for the fill, shrunk towards the centroid.
  float cx = 0, cy = 0;
  for (const sPoint& p : pts) {
    cx += p.x;
    cy += p.y;
  }
  // The plain average of the corners; the list must not be empty.
  cx /= pts.size();
  cy /= pts.size();
  for (sPoint& p : pts) {
    const float dx = p.x - cx, dy = p.y - cy;
    const float len = std::sqrt(dx * dx + dy * dy);
    // A corner 10 pixels from the centre moves in to 8.4. Corners within 2 pixels stay, as the
    // step would carry them nearly onto the centre and has no direction at distance zero.
    if (len > 2) {
      p.x -= dx / len * 1.6f;
      p.y -= dy / len * 1.6f;
    }
  }
  c.fillPolygon(pts, fill);
}

// Unlike the polygon's rim, this one lies outside the given size: radius 20 covers 21.5. The
// centre is in sheet coordinates.
void disc(cCanvas& c, float x, float y, float r, const tPaint& fill) {
  c.fillCircle(x, y, r + 1.5f, solid(INK));
  c.fillCircle(x, y, r, fill);
}

// Takes sheet coordinates, and the ink adds 1.5 pixels on either side of the given thickness.
void bar(cCanvas& c, float xa, float ya, float xb, float yb, float t, const tPaint& fill) {
  c.drawLine(xa, ya, xb, yb, t + 3, solid(INK));
  c.drawLine(xa, ya, xb, yb, t, fill);
}

// The position in the list decides the cell, counted from the top left of the picture: entry 6,
// the crossbow, goes to column 2 of the second row. Reordering entries would give items the wrong
// icon.
const tIcon ICONS[15] = {
    // pistol
    [](cCanvas& c, float x, float y) {
      shape(c, x, y, {{8, 20}, {54, 20}, {56, 24}, {56, 30}, {30, 30}, {26, 50}, {14, 50}, {16, 30}, {8, 30}},
            metal(y + 20, y + 50));
      c.fillRect(static_cast<int>(x + 18), static_cast<int>(y + 34), static_cast<int>(x + 24), static_cast<int>(y + 46),
                 solid(rgba(110, 70, 40)));
    },
    // grenade
    [](cCanvas& c, float x, float y) {
      // The paint is called with sheet coordinates, so it keeps copies of x and y to get back to
      // the cell.
      disc(c, x + 32, y + 38, 17, [=](float px, float py) {
        // The distance from the middle mirrors the stripes left and right. As 100 leaves 4 when
        // divided by 8, they lie 4 to 5.5 and 12 to 13.5 pixels out.
        const float stripe = std::fmod(std::fabs(px - x - 32) + 100, 8) < 1.5f ? 0.75f : 1.0f;
        sColour base = mix(rgba(120, 150, 80), rgba(50, 70, 30), (py - y - 22) / 34);
        // Only the colour is darkened; scaling alpha as well would make the stripes see-through.
        base.r *= stripe;
        base.g *= stripe;
        base.b *= stripe;
        return base;
      });
      // Drawn after the body so that the neck covers its top edge.
      shape(c, x, y, {{26, 14}, {38, 14}, {38, 22}, {26, 22}}, metal(y + 14, y + 22));
      bar(c, x + 38, y + 16, x + 48, y + 26, 2, metal(y + 16, y + 26));
      c.strokeCircle(x + 24, y + 12, 4, 2, solid(rgba(200, 200, 210)));
    },
    // knife
    [](cCanvas& c, float x, float y) {
      shape(c, x, y, {{10, 54}, {40, 22}, {56, 8}, {48, 28}, {18, 58}}, metal(y + 8, y + 58));
      // Lies at right angles to the handle, which is drawn next and covers the joint.
      bar(c, x + 12, y + 44, x + 22, y + 54, 4, solid(rgba(214, 184, 112)));
      bar(c, x + 6, y + 58, x + 14, y + 50, 6, wood(y + 48, y + 60));
    },
    // key
    [](cCanvas& c, float x, float y) {
      // Both circles share one radius, and the wider ink band shows on the inside and the outside
      // of the gold.
      c.strokeCircle(x + 18, y + 24, 10, 8, solid(INK));
      c.strokeCircle(x + 18, y + 24, 10, 5, gold(y + 14, y + 34));
      bar(c, x + 28, y + 30, x + 54, y + 48, 5, gold(y + 30, y + 48));
      bar(c, x + 46, y + 43, x + 42, y + 50, 4, gold(y + 43, y + 50));
      bar(c, x + 52, y + 47, x + 48, y + 54, 4, gold(y + 47, y + 54));
    },
    // coin
    [](cCanvas& c, float x, float y) {
      disc(c, x + 32, y + 32, 20, gold(y + 12, y + 52));
      c.strokeCircle(x + 32, y + 32, 15, 1.5f, solid(rgba(160, 100, 20)));
      c.fillCircle(x + 35, y + 28, 6, solid(rgba(255, 244, 200, 200)));
      // Covers most of the pale disc just drawn and leaves a crescent of it as the shine.
      c.fillCircle(x + 38, y + 26, 5, solid(rgba(226, 170, 50)));
    },
    // healing herb
    [](cCanvas& c, float x, float y) {
      bar(c, x + 32, y + 58, x + 32, y + 24, 3, solid(rgba(80, 130, 50)));
      for (int i = 0; i < 3; ++i) {
        // Already includes y, so the leaves pass 0 as their cell offset; passing y again would
        // shift them twice. In the cell the pairs sit at 48, 36 and 24.
        const float ly = y + 48 - i * 12;
        shape(c, x, 0, {{32, ly}, {14 + i * 3.0f, ly - 8}, {10 + i * 3.0f, ly - 16}, {24, ly - 10}},
              verticalGradient(ly - 16, rgba(140, 210, 90), ly, rgba(50, 120, 40)));
        // Mirrors the left leaf about x = 32; both come 3 pixels closer to the stem with each pair
        // going up.
        shape(c, x, 0, {{32, ly}, {50 - i * 3.0f, ly - 8}, {54 - i * 3.0f, ly - 16}, {40, ly - 10}},
              verticalGradient(ly - 16, rgba(140, 210, 90), ly, rgba(50, 120, 40)));
      }
      disc(c, x + 32, y + 16, 5, solid(rgba(240, 120, 160)));
    },
    // crossbow
    [](cCanvas& c, float x, float y) {
      bar(c, x + 32, y + 10, x + 32, y + 58, 6, wood(y + 10, y + 58));
      // The first pass lays the ink, the second a band 1.5 pixels thinner on each side in metal.
      for (int pass = 0; pass < 2; ++pass) {
        const float half = pass == 0 ? 3.5f : 2.0f;
        c.fillDistance(
            x, y, x + 64, y + 64,
            [=](float px, float py) {
              const float d = std::sqrt((px - x - 32) * (px - x - 32) + (py - y - 44) * (py - y - 44));
              // Negative within half a width of a circle of radius 26, positive outside. Below y +
              // 31 a large distance cuts the circle off, leaving the bow's arc; its ends, about
              // 22.5 pixels from the middle, meet the string drawn there.
              return py > y + 31 ? 10.0f : std::fabs(d - 26) - half;
            },
            pass == 0 ? solid(INK) : metal(y + 18, y + 30));
      }
      c.drawLine(x + 8, y + 31, x + 56, y + 31, 1.2f, solid(rgba(230, 230, 220)));
      shape(c, x, y, {{32, 4}, {36, 12}, {28, 12}}, metal(y + 4, y + 12));
    },
    // sniper rifle
    [](cCanvas& c, float x, float y) {
      bar(c, x + 6, y + 40, x + 58, y + 30, 4, metal(y + 28, y + 42));
      // Follows the barrel so that the stock hides its rear end.
      shape(c, x, y, {{4, 40}, {26, 36}, {28, 46}, {8, 54}}, wood(y + 36, y + 54));
      bar(c, x + 22, y + 28, x + 42, y + 24, 5, solid(rgba(50, 56, 70)));
      disc(c, x + 42, y + 24, 3, solid(rgba(120, 200, 255)));
    },
    // rock
    [](cCanvas& c, float x, float y) {
      shape(c, x, y, {{14, 44}, {12, 32}, {22, 20}, {38, 16}, {52, 26}, {54, 42}, {42, 52}, {24, 52}},
            verticalGradient(y + 16, rgba(170, 166, 156), y + 52, rgba(90, 86, 80)));
      c.fillCircle(x + 28, y + 28, 5, solid(rgba(210, 206, 196, 140)));
    },
    // club
    [](cCanvas& c, float x, float y) {
      bar(c, x + 14, y + 54, x + 44, y + 18, 7, wood(y + 18, y + 54));
      disc(c, x + 46, y + 16, 11, wood(y + 5, y + 27));
      c.fillCircle(x + 43, y + 13, 3, solid(rgba(210, 160, 100, 180)));
    },
    // bullets
    [](cCanvas& c, float x, float y) {
      for (int i = 0; i < 3; ++i) {
        // Includes x, so here it is the horizontal offset that is passed as 0. The cases are 10
        // wide and stand 14 apart, leaving gaps of 4.
        const float bx = x + 16 + i * 14;
        shape(c, 0, y, {{bx - 5, 54}, {bx - 5, 30}, {bx + 5, 30}, {bx + 5, 54}}, gold(y + 30, y + 54));
        shape(c, 0, y, {{bx - 5, 30}, {bx - 4, 20}, {bx, 12}, {bx + 4, 20}, {bx + 5, 30}},
              verticalGradient(y + 12, rgba(220, 150, 110), y + 30, rgba(150, 80, 50)));
      }
    },
    // potion
    [](cCanvas& c, float x, float y) {
      disc(c, x + 32, y + 40, 16, verticalGradient(y + 24, rgba(240, 90, 110), y + 56, rgba(140, 20, 50)));
      // The neck overlaps the top of the round body, and the cork after it overlaps the neck, so
      // the order hides both joints.
      shape(c, x, y, {{27, 10}, {37, 10}, {37, 26}, {27, 26}}, solid(rgba(200, 220, 230)));
      shape(c, x, y, {{26, 6}, {38, 6}, {38, 12}, {26, 12}}, wood(y + 6, y + 12));
      c.fillCircle(x + 26, y + 34, 4, solid(rgba(255, 255, 255, 150)));
    },
    // bolts
    [](cCanvas& c, float x, float y) {
      for (int i = 0; i < 3; ++i) {
        const float o = i * 10.0f;
        bar(c, x + 10 + o, y + 56, x + 34 + o, y + 12, 2.5f, wood(y + 12, y + 56));
        // The head takes its shift through the cell offset, while the shaft adds it to each end.
        // The last head ends at 39 + 20 = 59, still inside the cell.
        shape(c, x + o, y, {{34, 12}, {38, 4}, {39, 16}}, metal(y + 4, y + 16));
      }
    },
    // lantern
    [](cCanvas& c, float x, float y) {
      // The glow comes first so that it does not tint the lantern. Its alpha reaches 0 at radius
      // 22, the disc's own edge, so no outline shows. These colour parts run from 0 to 1, not to
      // 255.
      c.fillCircle(x + 32, y + 36, 22,
                   radialGradient(x + 32, y + 36, 22, sColour{1, 0.9f, 0.5f, 0.6f}, sColour{1, 0.8f, 0.3f, 0}));
      shape(c, x, y, {{22, 22}, {42, 22}, {44, 52}, {20, 52}},
            verticalGradient(y + 22, rgba(255, 240, 170), y + 52, rgba(240, 170, 60)));
      shape(c, x, y, {{20, 16}, {44, 16}, {44, 22}, {20, 22}}, metal(y + 16, y + 22));
      shape(c, x, y, {{18, 52}, {46, 52}, {46, 58}, {18, 58}}, metal(y + 52, y + 58));
      c.strokeCircle(x + 32, y + 12, 6, 2, solid(INK));
    },
    // gem
    [](cCanvas& c, float x, float y) {
      shape(c, x, y, {{16, 24}, {24, 14}, {40, 14}, {48, 24}, {32, 54}},
            verticalGradient(y + 14, rgba(140, 240, 255), y + 54, rgba(30, 90, 200)));
      c.drawLine(x + 17, y + 24, x + 47, y + 24, 1, solid(rgba(220, 250, 255, 200)));
      // The facets stop 2 pixels short of the tip at y 54 to keep off its dark rim.
      c.drawLine(x + 26, y + 24, x + 32, y + 52, 1, solid(rgba(220, 250, 255, 120)));
      c.drawLine(x + 38, y + 24, x + 32, y + 52, 1, solid(rgba(220, 250, 255, 120)));
    },
};

// The faint fill lets what lies beneath show through. All of it starts at least a pixel inside the
// cell, which keeps it off the neighbouring icons.
void drawSelectionFrame(cCanvas& c, float x, float y) {
  c.fillRoundRect(x + 1, y + 1, x + 63, y + 63, 8, solid(rgba(255, 220, 130, 60)));
  c.strokeRoundRect(x + 2.5f, y + 2.5f, x + 61.5f, y + 61.5f, 7, 3, solid(rgba(255, 214, 110)));
  c.strokeRoundRect(x + 5.5f, y + 5.5f, x + 58.5f, y + 58.5f, 5, 1, solid(rgba(255, 244, 210, 180)));
}

}  // namespace

bool makeItemIcons(const sContext& ctx) {
  cCanvas c(256, 256);
  // Fully clear, but white: where scaling blends an edge with the empty pixels beside it, no dark
  // colour is mixed in.
  c.fill(rgba(255, 255, 255, 0));
  // Icon 14, the gem, lands at (128, 192), leaving the last cell for the frame. Nothing here clips
  // an icon to its cell, so each must keep within its own 64 pixels.
  for (int i = 0; i < 15; ++i) ICONS[i](c, (i % 4) * 64.0f, (i / 4) * 64.0f);
  drawSelectionFrame(c, 192, 192);
  return writeTga(ctx.out("img/objects.tga"), c, true);
}
