/*
 * Derives six clipping planes and the eye position from GL's matrices and tests shapes against
 * them. update fetches the matrices and passes them to setFromMatrices, which stores each plane
 * through setPlane at unit length. The tests read only those stored planes, so they answer for the
 * last update and need a new one after the camera moves.
 */
#include "render/Frustum.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cmath>
#include <memory>

#include "render/Renderer.h"

namespace {
std::unique_ptr<cFrustum> g_instance;
}

cFrustum* cFrustum::instance() {
  // Planes start as zeros. Until they are set, the cube and box tests report everything as
  // outside, while sphereVisible accepts any sphere of positive radius.
  if (!g_instance) g_instance.reset(new cFrustum());
  return g_instance.get();
}

void cFrustum::destroy() { g_instance.reset(); }

void cFrustum::update() {
  // Without a window the previous planes and eye are kept.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !cRenderer::instance()->hasWindow()) return;
  float projection[16], modelView[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  setFromMatrices(projection, modelView);
}

void cFrustum::setFromMatrices(const float projection[16], const float modelView[16]) {
  float clip[16];
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      double sum = 0.0;
      // Projection times model-view, so the planes come out in the space that the model-view
      // matrix takes as input, and shapes can be tested without being transformed.
      for (int k = 0; k < 4; ++k) sum += static_cast<double>(projection[k * 4 + row]) * modelView[col * 4 + k];
      clip[col * 4 + row] = static_cast<float>(sum);
    }
  }
  // Row r of the column-major clip matrix is clip[r], clip[4 + r], clip[8 + r], clip[12 + r].
  const auto combine = [&clip](int row, float sign, float out[4]) {
    // A point is inside while -w < x < w in clip space. The left side reads w + x > 0, which is
    // the fourth row plus row 0; the right side subtracts it. y and z work alike.
    for (int col = 0; col < 4; ++col) out[col] = clip[col * 4 + 3] + sign * clip[col * 4 + row];
  };
  float raw[PLANE_COUNT][4];
  combine(0, -1.0f, raw[PLANE_RIGHT]);
  combine(0, 1.0f, raw[PLANE_LEFT]);
  combine(1, 1.0f, raw[PLANE_BOTTOM]);
  combine(1, -1.0f, raw[PLANE_TOP]);
  combine(2, -1.0f, raw[PLANE_FAR]);
  combine(2, 1.0f, raw[PLANE_NEAR]);
  for (int i = 0; i < PLANE_COUNT; ++i) setPlane(i, raw[i][0], raw[i][1], raw[i][2], raw[i][3]);
  // The eye maps to the origin: eye = -(rotation transposed) x translation.
  const float* m = modelView;
  m_eye = cVector3(-(m[0] * m[12] + m[1] * m[13] + m[2] * m[14]), -(m[4] * m[12] + m[5] * m[13] + m[6] * m[14]),
                   -(m[8] * m[12] + m[9] * m[13] + m[10] * m[14]));
}

void cFrustum::setPlane(int index, float a, float b, float c, float d) {
  // Scaling d along with the normal makes the plane equation give a true distance, as
  // sphereVisible needs: (0, 0, 2, 10) becomes (0, 0, 1, 5). a, b and c must not all be zero.
  const float length = std::sqrt(a * a + b * b + c * c);
  m_planes[index][0] = a / length;
  m_planes[index][1] = b / length;
  m_planes[index][2] = c / length;
  m_planes[index][3] = d / length;
}

// size is the full edge length.
int cFrustum::testCube(const cVector3& centre, float size) const {
  const float h = size / 2.0f;
  int result = CUBE_INSIDE;
  for (const float* p : m_planes) {
    bool anyInside = false;
    // The three low bits of the corner number pick the sign on each axis, which gives all eight
    // combinations.
    for (int corner = 0; corner < 8; ++corner) {
      const float x = centre.x + ((corner & 1) ? -h : h);
      const float y = centre.y + ((corner & 2) ? -h : h);
      const float z = centre.z + ((corner & 4) ? -h : h);
      if (p[0] * x + p[1] * y + p[2] * z + p[3] > 0.0f) {
        anyInside = true;
      } else {
        result = CUBE_INTERSECTS;
      }
    }
    // Only a cube wholly behind a single plane is rejected. One that lies outside near an edge of
    // the view, behind no single plane, still counts as intersecting, so this answer errs towards
    // drawing.
    if (!anyInside) return CUBE_OUTSIDE;
  }
  return result;
}

int cFrustum::testBox(const cVector3& lo, const cVector3& hi) const {
  int result = CUBE_INSIDE;
  for (const float* p : m_planes) {
    bool anyInside = false;
    for (int corner = 0; corner < 8; ++corner) {
      const float x = (corner & 1) ? lo.x : hi.x;
      const float y = (corner & 2) ? lo.y : hi.y;
      const float z = (corner & 4) ? lo.z : hi.z;
      if (p[0] * x + p[1] * y + p[2] * z + p[3] > 0.0f) {
        anyInside = true;
      } else {
        result = CUBE_INTERSECTS;
      }
    }
    if (!anyInside) return CUBE_OUTSIDE;
  }
  return result;
}

// With radius 3, a centre 2 units behind a plane is still visible, and one 3 units behind is not.
bool cFrustum::sphereVisible(const cVector3& centre, float radius) const {
  for (const float* p : m_planes)
    if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] <= -radius) return false;
  return true;
}
