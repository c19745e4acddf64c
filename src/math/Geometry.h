#ifndef MORROWGLEAM_MATH_GEOMETRY_H
#define MORROWGLEAM_MATH_GEOMETRY_H

#include "math/Vector3.h"

// A point p lies on the plane when dot(normal, p) + d == 0.
struct cPlane {
  cVector3 normal;
  float d = 0.0f;

  cPlane() = default;
  cPlane(const cVector3& n, float d_) : normal(n), d(d_) {}

  // Unit normal; a triangle wound counter-clockwise seen from a point faces that point.
  static cPlane fromTriangle(const cVector3* vertices, int i0, int i1, int i2);
  float distance(const cVector3& p) const;
  float distance(float x, float y, float z) const;
  void normalize();
};

struct cSphere {
  float x = 0.0f, y = 0.0f, z = 0.0f, radius = 0.0f;

  cSphere() = default;
  cSphere(float x_, float y_, float z_, float r) : x(x_), y(y_), z(z_), radius(r) {}
};

// The points are end + t * direction for t in [0, length]: direction points from end to start.
// Whoever moves start or end calls update() before reading direction or length. A pair of
// displacements (one for each end) is kept in a segment too; the collision code calls it a movement.
struct cSegment {
  cVector3 start, end, direction;
  float length = 0.0f;

  cSegment() = default;
  cSegment(float sx, float sy, float sz, float ex, float ey, float ez) : start(sx, sy, sz), end(ex, ey, ez) {}
  cSegment(const cVector3& s, const cVector3& e) : start(s), end(e) {}

  void update();
  void setEnds(const cVector3& a, const cVector3& b);
  void translate(const cVector3& da, const cVector3& db);
  void translate(const cVector3& da, const cVector3& db, float s);
  void scale(float s);
};

// A sphere of radius swept from start to end: the shape of every collision body.
struct cCapsule : cSegment {
  float radius = 0.0f;

  cCapsule() = default;
  cCapsule(const cSegment& segment, float r) : cSegment(segment.start, segment.end), radius(r) {}
};

#endif
