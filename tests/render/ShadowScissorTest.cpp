#include <gtest/gtest.h>

#include <cmath>

#include "render/ShadowScissor.h"

namespace {

// gluPerspective(90, 1, 0.1, 100) with the eye at the origin looking down -z, on a 200x200 window.
void perspective(float m[16]) {
  const float n = 0.1f, f = 100.0f;
  for (int i = 0; i < 16; ++i) m[i] = 0;
  m[0] = 1;
  m[5] = 1;
  m[10] = (f + n) / (n - f);
  m[11] = -1;
  m[14] = 2 * f * n / (n - f);
}

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const int VIEWPORT[4] = {0, 0, 200, 200};

TEST(ShadowScissor, RectangleOfQuadsCutAtTheNearPlane) {
  float projection[16];
  perspective(projection);
  const struct {
    const char* what;
    cVector3 quad[4];
    bool onWindow;
    int rect[4];
  } cases[] = {
      // A unit square 2 in front of the eye spans the middle half of the window, give or take
      // the pixel of margin.
      {"in front", {cVector3(-1, -1, -2), cVector3(1, -1, -2), cVector3(1, 1, -2), cVector3(-1, 1, -2)}, true, {49, 49, 102, 102}},
      {"behind the eye", {cVector3(-1, -1, 2), cVector3(1, -1, 2), cVector3(1, 1, 2), cVector3(-1, 1, 2)}, false, {0, 0, 0, 0}},
      {"off to the right", {cVector3(10, -1, -2), cVector3(12, -1, -2), cVector3(12, 1, -2), cVector3(10, 1, -2)}, false, {0, 0, 0, 0}},
      // From in front of the eye to behind it, on the right: cut at the near plane the quad
      // runs off the right edge, so it reaches from its near corner to the window's edge.
      {"through the near plane", {cVector3(1, -1, -2), cVector3(1, -1, 5), cVector3(1, 1, 5), cVector3(1, 1, -2)}, true, {149, 0, 51, 200}},
  };
  for (const auto& c : cases) {
    int rect[4] = {0, 0, 0, 0};
    ASSERT_EQ(shadowScissor::quadsRect(projection, IDENTITY, VIEWPORT, c.quad, 4, rect), c.onWindow) << c.what;
    if (!c.onWindow) continue;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(rect[k], c.rect[k], 1) << c.what << " value " << k;
  }
}

TEST(ShadowScissor, OutsideAFrameNothingIsClippedAndEveryVolumeDraws) {
  ASSERT_FALSE(shadowScissor::active());
  const cVector3 behind[4] = {cVector3(-1, -1, 2), cVector3(1, -1, 2), cVector3(1, 1, 2), cVector3(-1, 1, 2)};
  EXPECT_TRUE(shadowScissor::apply(behind, 4));
  int rect[4];
  EXPECT_FALSE(shadowScissor::covered(rect));
}

}  // namespace
