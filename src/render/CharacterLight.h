#ifndef MORROWGLEAM_RENDER_CHARACTERLIGHT_H
#define MORROWGLEAM_RENDER_CHARACTERLIGHT_H

#include <cstdint>

// The colour of the scene light that falls on characters. Level geometry carries its light in
// its light maps; characters are cel-shaded as they move, so without this they would stand in
// white daylight whatever the sky. White (the default) leaves every colour as it is.
namespace characterLight {
void set(const uint8_t rgb[3]);
void reset();
const uint8_t* current();
// Sets the GL colour to `base` (white when null) lit by the current light colour.
void apply(const uint8_t* base = nullptr);
}  // namespace characterLight

#endif
