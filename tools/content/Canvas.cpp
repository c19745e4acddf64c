/*
 * Draws antialiased shapes, masks and other canvases into a float picture and turns the result
 * into bytes. Most shapes are a distance function handed to fillDistance, which works out coverage
 * per pixel, while polygons and masks bring their own coverage. Everything except fill ends in
 * blend, which clips to the picture and composites, so callers may draw partly outside and later
 * calls land on top. Paints are asked for a colour at pixel centres in canvas coordinates.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace {
float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
}  // namespace

sColour rgba(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

// Clamping t makes the gradients hold their end colours beyond their range. Channels mix
// separately, alpha included, so opaque red halfway to transparent black is half-transparent dark
// red.
sColour mix(const sColour& x, const sColour& y, float t) {
  t = clamp01(t);
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

sColour withAlpha(sColour c, float alpha) {
  c.a = alpha;
  return c;
}

cMask::cMask(int width, int height) : w(width), h(height), values(static_cast<size_t>(width) * height, 0.0f) {}

// Reading 0 outside the mask lets blur and dilated run over the border without checks of their
// own.
float cMask::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
  return values[static_cast<size_t>(y) * w + x];
}

void cMask::set(int x, int y, float v) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  values[static_cast<size_t>(y) * w + x] = v;
}

void cMask::add(int x, int y, float v) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  float& cell = values[static_cast<size_t>(y) * w + x];
  cell = std::min(1.0f, cell + v);
}

void cMask::blur(int radius) {
  if (radius < 1) return;
  // The horizontal result goes to a second buffer, since writing in place would feed blurred
  // values into the sums of the next pixels.
  std::vector<float> tmp(values.size());
  // The divisor stays the same at the border, so cells beyond it count as empty and coverage fades
  // there. With radius 1 a lone 1.0 becomes 1/3 along its row and 1/9 after the first vertical
  // pass. The three passes spread it up to 3 * radius cells, so leave that much margin around a
  // shape.
  const float norm = 1.0f / (2 * radius + 1);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) sum += get(x + k, y);
        tmp[static_cast<size_t>(y) * w + x] = sum * norm;
      }
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        float sum = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int yy = y + k;
          if (yy >= 0 && yy < h) sum += tmp[static_cast<size_t>(yy) * w + x];
        }
        values[static_cast<size_t>(y) * w + x] = sum * norm;
      }
    }
  }
}

cMask cMask::dilated(int radius) const {
  cMask out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float best = 0;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
          if (d > radius + 0.5f) continue;
          // The brush has a soft rim one pixel wide. With radius 2 a neighbour at distance 1
          // counts fully, one at distance 2 counts half, and the diagonal (2, 2) at 2.83 is
          // skipped.
          const float weight = clamp01(radius + 0.5f - d);
          best = std::max(best, get(x + dx, y + dy) * weight);
        }
      }
      out.set(x, y, best);
    }
  }
  return out;
}

tPaint solid(sColour c) {
  return [c](float, float) { return c; };
}

// The paint captures its arguments by value, so it may outlive this call. y0 and y1 must differ;
// with 10 and 30, y = 15 gives a quarter of the way to bottom.
tPaint verticalGradient(float y0, sColour top, float y1, sColour bottom) {
  return [=](float, float y) { return mix(top, bottom, (y - y0) / (y1 - y0)); };
}

tPaint radialGradient(float cx, float cy, float radius, sColour inner, sColour outer) {
  return [=](float x, float y) {
    const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
    return mix(inner, outer, d / radius);
  };
}

cCanvas::cCanvas(int width, int height) : w(width), h(height), pixels(static_cast<size_t>(width) * height) {}

void cCanvas::fill(sColour c) { std::fill(pixels.begin(), pixels.end(), c); }

// x1 and y1 are exclusive and edges are hard, so rectangles that share a border neither overlap
// nor leave a gap.
void cCanvas::fillRect(int x0, int y0, int x1, int y1, const tPaint& paint) {
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) blend(x, y, paint(x + 0.5f, y + 0.5f), 1.0f);
}

void cCanvas::blend(int x, int y, sColour c, float coverage) {
  if (x < 0 || y < 0 || x >= w || y >= h) return;
  const float sa = clamp01(c.a * coverage);
  if (sa <= 0) return;
  sColour& d = pixels[static_cast<size_t>(y) * w + x];
  // Stored colours are not premultiplied, so each is weighted by its alpha and the sum divided by
  // the new alpha. Half-covered white over opaque black gives 0.5 grey with alpha 1; over an empty
  // pixel the source colour stays pure and only alpha drops to 0.5.
  const float outA = sa + d.a * (1 - sa);
  if (outA <= 0) return;
  d.r = (c.r * sa + d.r * d.a * (1 - sa)) / outA;
  d.g = (c.g * sa + d.g * d.a * (1 - sa)) / outA;
  d.b = (c.b * sa + d.b * d.a * (1 - sa)) / outA;
  d.a = outA;
}

// dist must be in pixels and negative inside the shape. A centre right on the edge gets coverage
// 0.5, one 0.2 outside gets 0.3. The box must enclose the shape, as nothing beyond it is tested;
// the extra pixel on each side leaves room for the soft edge.
void cCanvas::fillDistance(float x0, float y0, float x1, float y1, const tDistance& dist, const tPaint& paint) {
  const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
  const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
  const int ix1 = std::min(w, static_cast<int>(std::ceil(x1)) + 1);
  const int iy1 = std::min(h, static_cast<int>(std::ceil(y1)) + 1);
  for (int y = iy0; y < iy1; ++y) {
    for (int x = ix0; x < ix1; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float cover = clamp01(0.5f - dist(px, py));
      if (cover > 0) blend(x, y, paint(px, py), cover);
    }
  }
}

void cCanvas::fillCircle(float cx, float cy, float r, const tPaint& paint) {
  fillDistance(
      cx - r, cy - r, cx + r, cy + r,
      [=](float x, float y) { return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r; }, paint);
}

// Taking the absolute distance to the circle turns the disc into a ring centred on r: radius 10
// and thickness 4 cover distances 8 to 12.
void cCanvas::strokeCircle(float cx, float cy, float r, float thickness, const tPaint& paint) {
  const float half = thickness / 2;
  fillDistance(
      cx - r - half, cy - r - half, cx + r + half, cy + r + half,
      [=](float x, float y) { return std::fabs(std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - r) - half; },
      paint);
}

// Measures to an inner box shrunk by radius, then subtracts radius to round the corners. For a box
// from (0, 0) to (10, 6) with radius 2, hx is 3 and hy is 1: the edge point (10, 3) gives 2 + 0 -
// 2 = 0 and the centre gives 0 - 1 - 2 = -3. Radius must not exceed half the shorter side, or hx
// or hy turns negative.
float distanceToRoundRect(float px, float py, float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
  const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

void cCanvas::fillRoundRect(float x0, float y0, float x1, float y1, float radius, const tPaint& paint) {
  fillDistance(
      x0, y0, x1, y1, [=](float x, float y) { return distanceToRoundRect(x, y, x0, y0, x1, y1, radius); }, paint);
}

void cCanvas::strokeRoundRect(float x0, float y0, float x1, float y1, float radius, float thickness,
                              const tPaint& paint) {
  const float half = thickness / 2;
  fillDistance(
      x0 - half, y0 - half, x1 + half, y1 + half,
      [=](float x, float y) { return std::fabs(distanceToRoundRect(x, y, x0, y0, x1, y1, radius)) - half; }, paint);
}

float distanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  // A segment of no length uses t = 0 and measures to its single point. Clamping t measures to the
  // end points beyond the ends, which gives drawLine round caps.
  float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  t = clamp01(t);
  const float qx = ax + dx * t - px, qy = ay + dy * t - py;
  return std::sqrt(qx * qx + qy * qy);
}

void cCanvas::drawLine(float xa, float ya, float xb, float yb, float thickness, const tPaint& paint) {
  const float half = thickness / 2;
  fillDistance(
      std::min(xa, xb) - half, std::min(ya, yb) - half, std::max(xa, xb) + half, std::max(ya, yb) + half,
      [=](float x, float y) { return distanceToSegment(x, y, xa, ya, xb, yb) - half; }, paint);
}

// The last point joins back to the first, so callers need not repeat it.
void cCanvas::fillPolygon(const std::vector<sPoint>& points, const tPaint& paint) {
  if (points.size() < 3) return;
  float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
  for (const sPoint& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const int ix0 = std::max(0, static_cast<int>(std::floor(minX)));
  const int iy0 = std::max(0, static_cast<int>(std::floor(minY)));
  const int ix1 = std::min(w, static_cast<int>(std::ceil(maxX)) + 1);
  const int iy1 = std::min(h, static_cast<int>(std::ceil(maxY)) + 1);
  const size_t n = points.size();
  for (int y = iy0; y < iy1; ++y) {
    for (int x = ix0; x < ix1; ++x) {
      int inside = 0;
      for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
          const float px = x + (sx + 0.5f) / 4, py = y + (sy + 0.5f) / 4;
          int winding = 0;
          for (size_t i = 0; i < n; ++i) {
            const sPoint& a = points[i];
            const sPoint& b = points[(i + 1) % n];
            // Counts edges crossing to the right of the sample, +1 for growing y and -1 for
            // falling y. Each edge includes its lower y and excludes its upper one, so a vertex
            // shared by two edges is not counted twice and horizontal edges drop out.
            if (a.y <= py) {
              if (b.y > py && (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y) > 0) ++winding;
            } else if (b.y <= py && (b.x - a.x) * (py - a.y) - (px - a.x) * (b.y - a.y) < 0) {
              --winding;
            }
          }
          if (winding != 0) ++inside;
        }
      }
      // The paint is asked once per pixel, not per sample; 8 of 16 samples inside give coverage
      // 0.5.
      if (inside > 0) blend(x, y, paint(x + 0.5f, y + 0.5f), inside / 16.0f);
    }
  }
}

// The mask's top left cell lands on (x, y), but the paint sees canvas coordinates, so a gradient
// stays put when the mask moves.
void cCanvas::paintMask(const cMask& mask, int x, int y, const tPaint& paint, float opacity) {
  for (int my = 0; my < mask.height(); ++my) {
    for (int mx = 0; mx < mask.width(); ++mx) {
      const float cover = mask.get(mx, my) * opacity;
      if (cover > 0) blend(x + mx, y + my, paint(x + mx + 0.5f, y + my + 0.5f), cover);
    }
  }
}

void cCanvas::draw(const cCanvas& other, int x, int y) {
  for (int oy = 0; oy < other.height(); ++oy)
    for (int ox = 0; ox < other.width(); ++ox) blend(x + ox, y + oy, other.at(ox, oy), 1.0f);
}

// Values are clamped and rounded to nearest, so 0.5 becomes 128. Without the alpha channel the
// colour is written as stored, not darkened by its alpha.
std::vector<uint8_t> cCanvas::toBytes(bool withAlphaChannel) const {
  const int channels = withAlphaChannel ? 4 : 3;
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * channels);
  size_t i = 0;
  for (const sColour& c : pixels) {
    out[i++] = static_cast<uint8_t>(std::lround(clamp01(c.r) * 255));
    out[i++] = static_cast<uint8_t>(std::lround(clamp01(c.g) * 255));
    out[i++] = static_cast<uint8_t>(std::lround(clamp01(c.b) * 255));
    if (withAlphaChannel) out[i++] = static_cast<uint8_t>(std::lround(clamp01(c.a) * 255));
  }
  return out;
}
