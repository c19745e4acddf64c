/*
 * Tints colours by one shared light before they go to GL. The light and the prop switch are global
 * and stay in force until changed.
 */
#include "render/CharacterLight.h"

#include <GL/gl.h>

namespace {
uint8_t g_colour[3] = {255, 255, 255};
bool g_propsLit = false;
}

namespace characterLight {

void set(const uint8_t rgb[3]) {
  for (int k = 0; k < 3; ++k) g_colour[k] = rgb[k];
}

void reset() {
  for (uint8_t& c : g_colour) c = 255;
}

const uint8_t* current() { return g_colour; }

void apply(const uint8_t* base) {
  uint8_t lit[3];
  for (int k = 0; k < 3; ++k) {
    const unsigned b = base != nullptr ? base[k] : 255u;
    // Adding 127 rounds to the nearest value: 200 under light 128 gives 25727 / 255 = 100. Light
    // 255 returns the base unchanged.
    lit[k] = static_cast<uint8_t>((b * g_colour[k] + 127u) / 255u);
  }
  glColor3ubv(lit);
}

void lightProps(bool on) { g_propsLit = on; }

void applyToProp(const uint8_t* base) {
  if (g_propsLit) {
    apply(base);
  } else if (base != nullptr) {
    glColor3ubv(base);
  } else {
    glColor3ub(255, 255, 255);
  }
}

}  // namespace characterLight
