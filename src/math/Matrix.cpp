/*
 * Builds object and rotation matrices and applies them to points. The frame and row builders write
 * only some elements, so the rest keep their earlier values, whereas the rotations start from
 * identity().
 */
#include "math/Matrix.h"

#include <cmath>

void cMatrix::zero() {
  for (float& e : m) e = 0.0f;
}

void cMatrix::identity() {
  zero();
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void cMatrix::setRows(float a0, float a1, float a2, float b0, float b1, float b2, float c0, float c1, float c2) {
  // The rows go in reversed: c fills the first, a the third.
  m[0] = c0;
  m[4] = c1;
  m[8] = c2;
  m[1] = b0;
  m[5] = b1;
  m[9] = b2;
  m[2] = a0;
  m[6] = a1;
  m[10] = a2;
  m[15] = 1.0f;
}

void cMatrix::fromFrame(const cVector3& position, const cVector3& direction, const cVector3& up) {
  // Facing (0, 0, -1) with up (0, 1, 0) gives side (1, 0, 0); parallel vectors have a zero cross
  // product, whose normalization yields NaN.
  fromFrameWithSide(position, direction, up, cVector3::normalized(cVector3::cross(direction, up)));
}

void cMatrix::fromFrameWithSide(const cVector3& position, const cVector3& direction, const cVector3& up,
                                const cVector3& side) {
  m[0] = side.x;
  m[1] = side.y;
  m[2] = side.z;
  m[4] = up.x;
  m[5] = up.y;
  m[6] = up.z;
  m[8] = -direction.x;
  m[9] = -direction.y;
  m[10] = -direction.z;
  m[15] = 1.0f;
  setTranslation(position);
}

void cMatrix::setTranslation(float x, float y, float z) {
  m[12] = x;
  m[13] = y;
  m[14] = z;
}

void cMatrix::rotationY(float degrees) {
  identity();
  const float a = degrees * DEG_TO_RAD;
  // Cosine ignores the negated angle but sine flips, so under OpenGL 90 degrees carries (0, 0, -1)
  // to (-1, 0, 0).
  const float c = std::cos(-a);
  const float s = std::sin(-a);
  m[0] = c;
  m[2] = s;
  m[8] = -s;
  m[10] = c;
}

void cMatrix::rotationAxis(float degrees, float x, float y, float z) {
  identity();
  const float a = degrees * DEG_TO_RAD;
  const float c = std::cos(-a);
  const float s = std::sin(-a);
  const float t = 1.0f - c;
  // The axis must have unit length, since nothing here normalizes it.
  m[0] = t * x * x + c;
  m[1] = t * x * y - s * z;
  m[2] = t * x * z + s * y;
  m[4] = t * x * y + s * z;
  m[5] = t * y * y + c;
  m[6] = t * y * z - s * x;
  m[8] = t * x * z - s * y;
  m[9] = t * y * z + s * x;
  m[10] = t * z * z + c;
}

cVector3 cMatrix::transformPoint(const cVector3& p) const {
  const double x = p.x, y = p.y, z = p.z;
  return cVector3(static_cast<float>(m[0] * x + m[1] * y + m[2] * z + m[3]),
                  static_cast<float>(m[4] * x + m[5] * y + m[6] * z + m[7]),
                  static_cast<float>(m[8] * x + m[9] * y + m[10] * z + m[11]));
}
