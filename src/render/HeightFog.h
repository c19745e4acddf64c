#ifndef MORROWGLEAM_RENDER_HEIGHTFOG_H
#define MORROWGLEAM_RENDER_HEIGHTFOG_H

// The level's height fog, set when a level starts from its fog element. GL fog runs linearly from
// 0 to 1 over the per-vertex fog coordinate, so a coordinate of 0 leaves a vertex clear and 1
// gives it the full fog colour.
struct cHeightFog {
  bool enabled = false;
  float top = 0.0f;
  float bottom = 0.0f;

  static cHeightFog& current();
  // Fog coordinate of a vertex at height y: rises from the bottom towards the top, none above it.
  float coordinate(float y) const;
};

#endif
