#include "render/HeightFog.h"

cHeightFog& cHeightFog::current() {
  static cHeightFog fog;
  return fog;
}

float cHeightFog::coordinate(float y) const {
  if (y >= top) return 0.0f;
  // A fog element with equal top and bottom has no band to spread the fog over.
  if (top == bottom) return 0.0f;
  return (y - bottom) / (top - bottom);
}
