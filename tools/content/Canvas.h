#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Colours are straight (not premultiplied) RGBA in 0..1.
struct sColour {
  float r = 0, g = 0, b = 0, a = 0;
};

sColour rgba(int r, int g, int b, int a = 255);
sColour mix(const sColour& x, const sColour& y, float t);
sColour withAlpha(sColour c, float alpha);

struct sPoint {
  float x = 0, y = 0;
};

// Single-channel coverage, used for text and soft shapes before they are painted.
class cMask {
 public:
  cMask(int width, int height);
  int width() const { return w; }
  int height() const { return h; }
  float get(int x, int y) const;
  void set(int x, int y, float v);
  void add(int x, int y, float v);
  // Gaussian-like box blur applied three times.
  void blur(int radius);
  // Grows the covered area by radius pixels (round brush).
  cMask dilated(int radius) const;

 private:
  int w, h;
  std::vector<float> values;
};

using tPaint = std::function<sColour(float x, float y)>;
using tDistance = std::function<float(float x, float y)>;

tPaint solid(sColour c);
tPaint verticalGradient(float y0, sColour top, float y1, sColour bottom);
tPaint radialGradient(float cx, float cy, float radius, sColour inner, sColour outer);

// A picture in memory with row 0 at the top, the way a person looks at it.
class cCanvas {
 public:
  cCanvas(int width, int height);
  int width() const { return w; }
  int height() const { return h; }
  const sColour& at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
  void fill(sColour c);
  void fillRect(int x0, int y0, int x1, int y1, const tPaint& paint);
  // Source-over compositing of one pixel with the given coverage.
  void blend(int x, int y, sColour c, float coverage);
  // Signed distance shapes: the coverage of a pixel is 0.5 - distance, clamped.
  void fillDistance(float x0, float y0, float x1, float y1, const tDistance& dist, const tPaint& paint);
  void fillCircle(float cx, float cy, float r, const tPaint& paint);
  void strokeCircle(float cx, float cy, float r, float thickness, const tPaint& paint);
  void fillRoundRect(float x0, float y0, float x1, float y1, float radius, const tPaint& paint);
  void strokeRoundRect(float x0, float y0, float x1, float y1, float radius, float thickness, const tPaint& paint);
  void drawLine(float xa, float ya, float xb, float yb, float thickness, const tPaint& paint);
  // Non-zero winding polygon, 4 x 4 samples per pixel.
  void fillPolygon(const std::vector<sPoint>& points, const tPaint& paint);
  void paintMask(const cMask& mask, int x, int y, const tPaint& paint, float opacity = 1.0f);
  // Copies another canvas in with source-over.
  void draw(const cCanvas& other, int x, int y);
  // 8-bit rows, top row first, RGBA or RGB.
  std::vector<uint8_t> toBytes(bool withAlpha) const;

 private:
  int w, h;
  std::vector<sColour> pixels;
};

float distanceToSegment(float px, float py, float ax, float ay, float bx, float by);
float distanceToRoundRect(float px, float py, float x0, float y0, float x1, float y1, float radius);
