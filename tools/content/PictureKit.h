#pragma once

#include <string>

#include "Canvas.h"

class cTypeface;
class cRandom;

enum class eAlign { LEFT, CENTRE, RIGHT };

// How a label is set: its face and size, the fill, and optional outline and drop shadow.
struct sTextStyle {
  const cTypeface* face = nullptr;
  float size = 16;
  tPaint fill = solid(rgba(255, 255, 255));
  sColour outline = {0, 0, 0, 0};
  int outlineRadius = 0;
  sColour shadow = {0, 0, 0, 0};
  int shadowBlur = 0;
  int shadowX = 0, shadowY = 0;
  sColour glow = {0, 0, 0, 0};
  int glowRadius = 0;
};

// Draws one line of text; x is the left edge, the centre or the right edge by alignment.
void drawText(cCanvas& canvas, const sTextStyle& style, const std::string& text, float x, float baseline,
              eAlign align = eAlign::LEFT);
float textWidth(const sTextStyle& style, const std::string& text);

// Sprinkles small soft stars into a rectangle.
void drawStars(cCanvas& canvas, cRandom& rng, int x0, int y0, int x1, int y1, int count);
// A ridge of hills along the bottom of a rectangle.
void drawHills(cCanvas& canvas, cRandom& rng, int x0, int x1, float baseY, float height, sColour colour);
// Dark backing plate with soft edges, used behind captions that sit over the 3D scene.
void drawPlate(cCanvas& canvas, int x0, int y0, int x1, int y1, sColour colour, float radius);
