#ifndef MORROWGLEAM_RENDER_CHARACTERLIGHT_H
#define MORROWGLEAM_RENDER_CHARACTERLIGHT_H

#include <cstdint>

// The colour of the scene light that falls on characters and props. Level geometry carries its
// light in its light maps; characters and props are cel-shaded as they move, so without this
// they would stand in white daylight whatever the sky. White (the default) changes nothing.
namespace characterLight {
void set(const uint8_t rgb[3]);
void reset();
const uint8_t* current();
// Sets the GL colour to `base` (white when null) lit by the current light colour.
void apply(const uint8_t* base = nullptr);
// Props (and what characters hold) take the light's colour while lightProps(true) is in force;
// level geometry and backdrops share their drawing with them but carry their light in their
// pictures, so they are drawn outside it.
void lightProps(bool on);
// apply() while props are lit; the plain colour otherwise.
void applyToProp(const uint8_t* base = nullptr);
}  // namespace characterLight

#endif
