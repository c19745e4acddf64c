/*
 * Projects quads to a window rectangle and narrows the GL scissor box to it, one volume at a time.
 * begin stores the projection and viewport in a state shared by the whole file; apply reads the
 * current model-view, gets the rectangle from quadsRect, sets the scissor and widens a running
 * union. covered reports that union, which survives end and is cleared by the next begin.
 */
#include "render/ShadowScissor.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Points nearer the eye than this (clip w) are cut off, as the near plane (0.1) would.
constexpr float NEAR_W = 0.05f;

struct sState {
  bool active = false;
  float projection[16] = {};
  int viewport[4] = {0, 0, 0, 0};
  bool any = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
sState g_state;

struct sClip {
  float x, y, w;
};

// Column-major transform by model-view, then projection. Clip z is left out because the near cut
// tests w alone.
sClip toClip(const float* p, const float* m, const cVector3& v) {
  const float e[4] = {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                      m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14], m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15]};
  sClip c;
  c.x = p[0] * e[0] + p[4] * e[1] + p[8] * e[2] + p[12] * e[3];
  c.y = p[1] * e[0] + p[5] * e[1] + p[9] * e[2] + p[13] * e[3];
  c.w = p[3] * e[0] + p[7] * e[1] + p[11] * e[2] + p[15] * e[3];
  return c;
}

}  // namespace

namespace shadowScissor {

bool quadsRect(const float projection[16], const float modelView[16], const int viewport[4], const cVector3* corners,
               size_t count, int rect[4]) {
  // Starts inverted, so a box that received no point still has lo above hi and is rejected below.
  float lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
  const auto addPoint = [&](const sClip& c) {
    const float nx = c.x / c.w, ny = c.y / c.w;
    lo[0] = std::min(lo[0], nx);
    lo[1] = std::min(lo[1], ny);
    hi[0] = std::max(hi[0], nx);
    hi[1] = std::max(hi[1], ny);
  };
  // A trailing group of fewer than four corners is ignored.
  for (size_t q = 0; q + 4 <= count; q += 4) {
    sClip c[4];
    for (int k = 0; k < 4; ++k) c[k] = toClip(projection, modelView, corners[q + k]);
    // The quad's outline cut at w = NEAR_W: the corners in front, and where an edge crosses.
    for (int k = 0; k < 4; ++k) {
      const sClip& a = c[k];
      const sClip& b = c[(k + 1) % 4];
      const bool aIn = a.w >= NEAR_W, bIn = b.w >= NEAR_W;
      if (aIn) addPoint(a);
      if (aIn != bIn) {
        // The ends lie on opposite sides of NEAR_W, so the divisor cannot be zero. With w going
        // from 1.05 to -0.95, t is -1 / -2 = 0.5.
        const float t = (NEAR_W - a.w) / (b.w - a.w);
        addPoint({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, NEAR_W});
      }
    }
  }
  if (!(lo[0] <= hi[0])) return false;
  const float left = static_cast<float>(viewport[0]), bottom = static_cast<float>(viewport[1]);
  const float width = static_cast<float>(viewport[2]), height = static_cast<float>(viewport[3]);
  // Rounded outwards with a pixel to spare, then clamped to the viewport. For left 0 and width
  // 800, x from -0.5 to 0.5 maps to 200..600 and becomes 199..601.
  const float x0 = std::max(left, std::floor(left + (lo[0] * 0.5f + 0.5f) * width) - 1.0f);
  const float y0 = std::max(bottom, std::floor(bottom + (lo[1] * 0.5f + 0.5f) * height) - 1.0f);
  const float x1 = std::min(left + width, std::ceil(left + (hi[0] * 0.5f + 0.5f) * width) + 1.0f);
  const float y1 = std::min(bottom + height, std::ceil(bottom + (hi[1] * 0.5f + 0.5f) * height) + 1.0f);
  // Clamping a box that lies wholly outside the viewport makes its edges meet or cross.
  if (x1 <= x0 || y1 <= y0) return false;
  rect[0] = static_cast<int>(x0);
  rect[1] = static_cast<int>(y0);
  rect[2] = static_cast<int>(x1 - x0);
  rect[3] = static_cast<int>(y1 - y0);
  return true;
}

void begin() {
  g_state = sState();
  glGetFloatv(GL_PROJECTION_MATRIX, g_state.projection);
  glGetIntegerv(GL_VIEWPORT, g_state.viewport);
  g_state.active = g_state.viewport[2] > 0 && g_state.viewport[3] > 0;
  if (g_state.active) glEnable(GL_SCISSOR_TEST);
}

void end() {
  if (g_state.active) glDisable(GL_SCISSOR_TEST);
  g_state.active = false;
}

bool active() { return g_state.active; }

bool apply(const cVector3* corners, size_t count) {
  // Without an active pass no scissor is set, and any corners at all count as visible.
  if (!g_state.active) return count > 0;
  float modelView[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  int rect[4];
  // On false the scissor box of the previous volume stays set and the union is unchanged.
  if (!quadsRect(g_state.projection, modelView, g_state.viewport, corners, count, rect)) return false;
  glScissor(rect[0], rect[1], rect[2], rect[3]);
  // The first rectangle seeds the union; merging it with the zeroed fields would stretch the box
  // to the window origin.
  if (!g_state.any) {
    g_state.x0 = rect[0];
    g_state.y0 = rect[1];
    g_state.x1 = rect[0] + rect[2];
    g_state.y1 = rect[1] + rect[3];
    g_state.any = true;
  } else {
    g_state.x0 = std::min(g_state.x0, rect[0]);
    g_state.y0 = std::min(g_state.y0, rect[1]);
    g_state.x1 = std::max(g_state.x1, rect[0] + rect[2]);
    g_state.y1 = std::max(g_state.y1, rect[1] + rect[3]);
  }
  return true;
}

bool covered(int rect[4]) {
  if (!g_state.any) return false;
  rect[0] = g_state.x0;
  rect[1] = g_state.y0;
  rect[2] = g_state.x1 - g_state.x0;
  rect[3] = g_state.y1 - g_state.y0;
  return true;
}

}  // namespace shadowScissor
