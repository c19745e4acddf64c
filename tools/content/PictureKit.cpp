/*
 * Draws the shared elements of the pictures onto a canvas supplied by the caller: styled text,
 * stars, hills and plates. Text is measured, rendered once into a mask, and then painted as layers
 * derived from that mask. Stars and hills draw from the caller's random generator, so the order of
 * calls affects the result.
 */
#include "PictureKit.h"

#include <cmath>

#include "Random.h"
#include "Typeface.h"

// The face must be set, as it is null by default. Outline, shadow and glow are not counted in the
// width.
float textWidth(const sTextStyle& style, const std::string& text) { return style.face->measure(text, style.size); }

void drawText(cCanvas& canvas, const sTextStyle& style, const std::string& text, float x, float baseline,
              eAlign align) {
  const float width = textWidth(style, text);
  if (align == eAlign::CENTRE) x -= width / 2;
  if (align == eAlign::RIGHT) x -= width;
  // Room on every side for the outline, blur and shadow offset, so that no layer is cut off at the
  // mask's edge.
  const int pad = style.outlineRadius + style.shadowBlur * 3 + style.glowRadius * 3 + std::abs(style.shadowX) +
                  std::abs(style.shadowY) + 2;
  const int maskW = static_cast<int>(width) + 2 * pad + 4;
  const int maskH = static_cast<int>(style.size * 1.5f) + 2 * pad;
  const float ascent = style.face->ascender(style.size);
  // The mask sits on whole pixels, and the fraction goes to the glyph drawing: x = 10.6 with a pad
  // of 2 gives origin 8 and an offset of 2.6.
  const int originX = static_cast<int>(std::floor(x)) - pad;
  const int originY = static_cast<int>(std::lround(baseline - ascent)) - pad;
  cMask text_(maskW, maskH);
  style.face->draw(text_, text, style.size, x - originX, baseline - originY);
  cMask body = style.outlineRadius > 0 ? text_.dilated(style.outlineRadius) : text_;
  // Layers go from back to front: glow, shadow, outline, fill.
  if (style.glowRadius > 0 && style.glow.a > 0) {
    cMask glow = body.dilated(style.glowRadius);
    glow.blur(style.glowRadius);
    canvas.paintMask(glow, originX, originY, solid(style.glow));
  }
  if (style.shadow.a > 0) {
    cMask shadow = body;
    shadow.blur(style.shadowBlur);
    canvas.paintMask(shadow, originX + style.shadowX, originY + style.shadowY, solid(style.shadow));
  }
  // Paints the whole widened shape; the fill then covers its middle and leaves the rim.
  if (style.outlineRadius > 0) canvas.paintMask(body, originX, originY, solid(style.outline));
  const tPaint fill = style.fill;
  canvas.paintMask(text_, originX, originY, fill);
}

void drawStars(cCanvas& canvas, cRandom& rng, int x0, int y0, int x1, int y1, int count) {
  for (int i = 0; i < count; ++i) {
    const float x = rng.range(x0, x1), y = rng.range(y0, y1);
    // Multiplying two draws favours small stars. Only a product above 0.5 passes the 1.3 limit and
    // earns a cross of rays.
    const float r = 0.5f + rng.uniform() * rng.uniform() * 1.6f;
    const float bright = rng.range(0.5f, 1.0f);
    canvas.fillCircle(x, y, r, solid(sColour{1.0f, 0.97f, 0.85f, bright}));
    if (r > 1.3f) {
      canvas.drawLine(x - 3 * r, y, x + 3 * r, y, 0.6f, solid(sColour{1, 1, 0.9f, 0.35f}));
      canvas.drawLine(x, y - 3 * r, x, y + 3 * r, 0.6f, solid(sColour{1, 1, 0.9f, 0.35f}));
    }
  }
}

void drawHills(cCanvas& canvas, cRandom& rng, int x0, int x1, float baseY, float height, sColour colour) {
  std::vector<sPoint> ridge;
  const float p1 = rng.range(0, 6.28f), p2 = rng.range(0, 6.28f), p3 = rng.range(0, 6.28f);
  for (int x = x0; x <= x1; x += 4) {
    const float t = static_cast<float>(x - x0) / (x1 - x0);
    // The three waves keep the ridge between 0.1 and 1.0 of height above baseY.
    const float y = baseY - height * (0.55f + 0.25f * std::sin(t * 7.0f + p1) + 0.15f * std::sin(t * 17.0f + p2) +
                                      0.05f * std::sin(t * 41.0f + p3));
    ridge.push_back({static_cast<float>(x), y});
  }
  ridge.push_back({static_cast<float>(x1), baseY});
  ridge.push_back({static_cast<float>(x0), baseY});
  canvas.fillPolygon(ridge, solid(colour));
}

void drawPlate(cCanvas& canvas, int x0, int y0, int x1, int y1, sColour colour, float radius) {
  canvas.fillRoundRect(x0, y0, x1, y1, radius, solid(colour));
}
