/*
 * Blends two tag frames into the matrix that places a child part. interpolateTag moves the origin
 * in a straight line and sends the axes through quaternions: fromAxes for each frame, slerp
 * between them, toMatrix for the result.
 */
#include "render/AnimTag.h"

#include <cmath>
#include <cstring>

void cTagRecord::setName(const std::string& text) {
  std::memset(name, 0, sizeof name);
  std::strncpy(name, text.c_str(), NAME_LENGTH - 1);
}

cQuaternion cQuaternion::fromAxes(const cVector3 axis[3]) {
  float m[16] = {0};
  m[0] = axis[0].x, m[1] = axis[0].y, m[2] = axis[0].z;
  m[4] = axis[1].x, m[5] = axis[1].y, m[6] = axis[1].z;
  m[8] = axis[2].x, m[9] = axis[2].y, m[10] = axis[2].z;
  m[15] = 1.0f;

  cQuaternion q;
  // For a rotation this sum is four times w squared; the unturned axes give 4, so s is 4 and w is
  // 1. At a half turn it falls to 0 and could not be divided by, so the branches below start from
  // the largest diagonal entry.
  const float trace = m[0] + m[5] + m[10] + 1.0f;
  if (trace > 1e-8) {
    const float s = 2.0f * std::sqrt(trace);
    q.x = (m[9] - m[6]) / s;
    q.y = (m[2] - m[8]) / s;
    q.z = (m[4] - m[1]) / s;
    q.w = s / 4.0f;
  } else if (m[0] > m[5] && m[0] > m[10]) {
    const float s = 2.0f * std::sqrt(1.0f + m[0] - m[5] - m[10]);
    q.x = s / 4.0f;
    q.y = (m[4] + m[1]) / s;
    q.z = (m[2] + m[8]) / s;
    q.w = (m[9] - m[6]) / s;
  } else if (m[5] > m[10]) {
    const float s = 2.0f * std::sqrt(1.0f + m[5] - m[0] - m[10]);
    q.x = (m[4] + m[1]) / s;
    q.y = s / 4.0f;
    q.z = (m[9] + m[6]) / s;
    q.w = (m[2] - m[8]) / s;
  } else {
    const float s = 2.0f * std::sqrt(1.0f + m[10] - m[0] - m[5]);
    q.x = (m[2] + m[8]) / s;
    q.y = (m[9] + m[6]) / s;
    q.z = s / 4.0f;
    q.w = (m[4] - m[1]) / s;
  }
  return q;
}

cMatrix cQuaternion::toMatrix() const {
  cMatrix r;
  r.m[0] = 1.0f - 2.0f * (y * y + z * z);
  r.m[1] = 2.0f * (x * y - w * z);
  r.m[2] = 2.0f * (x * z + w * y);
  r.m[4] = 2.0f * (x * y + w * z);
  r.m[5] = 1.0f - 2.0f * (x * x + z * z);
  r.m[6] = 2.0f * (y * z - w * x);
  r.m[8] = 2.0f * (x * z - w * y);
  r.m[9] = 2.0f * (y * z + w * x);
  r.m[10] = 1.0f - 2.0f * (x * x + y * y);
  r.m[15] = 1.0f;
  return r;
}

cQuaternion cQuaternion::slerp(const cQuaternion& a, cQuaternion b, float t) {
  if (a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) return a;
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negative are the same rotation, so flipping b takes the shorter way
  // round.
  if (d < 0.0f) {
    b = cQuaternion(-b.x, -b.y, -b.z, -b.w);
    d = -d;
  }
  float s0 = 1.0f - t;
  float s1 = t;
  // The sine weights apply when d is below 0.9; for d = 0.95 the plain weights 1 - t and t stay,
  // which avoids dividing by a sine near 0.
  if (1.0f - d > 0.1f) {
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    s0 = std::sin((1.0f - t) * theta) / sinTheta;
    s1 = std::sin(t * theta) / sinTheta;
  }
  return cQuaternion(s0 * a.x + s1 * b.x, s0 * a.y + s1 * b.y, s0 * a.z + s1 * b.z, s0 * a.w + s1 * b.w);
}

cMatrix interpolateTag(const cTagRecord& a, const cTagRecord& b, float t) {
  const cVector3 origin = a.origin + (b.origin - a.origin) * t;
  const cQuaternion q = cQuaternion::slerp(cQuaternion::fromAxes(a.axis), cQuaternion::fromAxes(b.axis), t);
  cMatrix m = q.toMatrix();
  // Elements 12 to 14 hold the translation in GL order.
  m.m[12] = origin.x;
  m.m[13] = origin.y;
  m.m[14] = origin.z;
  return m;
}
