#ifndef MORROWGLEAM_TOOLS_CONTENT_SKYLAYOUT_H
#define MORROWGLEAM_TOOLS_CONTENT_SKYLAYOUT_H

// Where the sky pictures put things, shared by the picture painter (make_content), the sky
// dome's texture coordinates and the level lights (convert_content, the light-map bake): the
// moon painted in the sky is where the light comes from, so shadows fall away from it.
//
// A sky picture is a polar map of the directions seen from the level's centre: the zenith in
// the middle of the picture, the horizon on a circle round it, the dome's lowest ring (a little
// below the horizon) at the rim. Picture coordinates (s, t) run from 0 to 1, t upwards.
#include <cmath>

namespace skyLayout {

constexpr float PI = 3.14159265f;
// Angle from the zenith that the picture's rim stands for.
constexpr float RIM_ANGLE = 110.0f * PI / 180.0f;

struct sDirection {
  float x, y, z;
};

inline sDirection fromAngles(float azimuthDegrees, float elevationDegrees) {
  const float a = azimuthDegrees * PI / 180, e = elevationDegrees * PI / 180;
  return {std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)};
}

// The valley's moon: low in the east-north-east, over the lake and the bridge, large.
inline sDirection valleyMoon() { return fromAngles(-20.0f, 12.0f); }
// The ruins' evening sun, low in the west-north-west.
inline sDirection ruinsSun() { return fromAngles(200.0f, 13.0f); }
// The intro island's moon, in the direction the first shot flies.
inline sDirection introMoon() { return fromAngles(-40.0f, 13.0f); }
// The fire before the hut in the valley: the light map glows round it and the environment file
// lights its flames there (x, y, z).
constexpr float VALLEY_FIRE[3] = {-16.0f, 0.05f, -2.5f};

// Apparent radius of the moon disc, degrees.
constexpr float MOON_RADIUS = 6.0f;

// Picture coordinates of a direction (need not be normalised).
inline void toPicture(float x, float y, float z, float* s, float* t) {
  const float len = std::sqrt(x * x + y * y + z * z);
  const float zenith = std::acos(std::fmax(-1.0f, std::fmin(1.0f, y / len)));
  const float flat = std::sqrt(x * x + z * z);
  const float r = 0.5f * std::fmin(1.0f, zenith / RIM_ANGLE);
  *s = 0.5f + (flat > 1e-6f ? r * x / flat : 0);
  *t = 0.5f + (flat > 1e-6f ? r * z / flat : 0);
}

// The direction a picture point stands for; false outside the rim.
inline bool fromPicture(float s, float t, sDirection* d) {
  const float dx = s - 0.5f, dz = t - 0.5f, r = std::sqrt(dx * dx + dz * dz);
  if (r > 0.5f) return false;
  const float zenith = r / 0.5f * RIM_ANGLE;
  const float flat = std::sin(zenith);
  d->y = std::cos(zenith);
  d->x = r > 1e-6f ? flat * dx / r : 0;
  d->z = r > 1e-6f ? flat * dz / r : 0;
  return true;
}

}  // namespace skyLayout

#endif
