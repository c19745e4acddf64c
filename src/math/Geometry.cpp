/*
 * Computes planes from triangles, measures signed distances to them, and edits segment end points
 * without refreshing the derived direction and length.
 */
#include "math/Geometry.h"

cPlane cPlane::fromTriangle(const cVector3* vertices, int i0, int i1, int i2) {
  const cVector3& a = vertices[i0];
  cPlane plane;
  plane.normal = cVector3::normalized(cVector3::cross(vertices[i1] - a, vertices[i2] - a));
  // Chosen so that vertex a lies on the plane: normal (0, 1, 0) and a.y = 3 give d = -3.
  plane.d = -cVector3::dot(plane.normal, a);
  return plane;
}

float cPlane::distance(const cVector3& p) const { return cVector3::dot(normal, p) + d; }

float cPlane::distance(float x, float y, float z) const { return distance(cVector3(x, y, z)); }

void cPlane::normalize() {
  const float len = cVector3::length(normal);
  normal /= len;
  // Scaling d by the same length keeps the plane in place.
  d /= len;
}

void cSegment::update() {
  direction = cVector3::normalized(start - end);
  length = cVector3::length(end - start);
}

void cSegment::setEnds(const cVector3& a, const cVector3& b) {
  start = a;
  end = b;
}

void cSegment::translate(const cVector3& da, const cVector3& db) {
  start += da;
  end += db;
}

void cSegment::translate(const cVector3& da, const cVector3& db, float s) {
  start += da * s;
  end += db * s;
}

void cSegment::scale(float s) {
  start *= s;
  end *= s;
}
