#ifndef MORROWGLEAM_MATH_COLLISIONPRIMITIVES_H
#define MORROWGLEAM_MATH_COLLISIONPRIMITIVES_H

#include <cstdint>

#include "math/Geometry.h"
#include "math/Vector3.h"

// Geometric tests behind the collision world. Triangles are given as a vertex array and three
// indices into it. Segments and capsules are read through their cached direction and length, so
// callers pass them updated unless a function says it updates a copy itself.

// Tuning of the sweeps; the collision world uses the same values.
constexpr float SWEEP_TRAVEL = 0.95f;     // part of a free sweep actually travelled
constexpr float SWEEP_BLOCKED = 0.01f;    // a world sweep below this is blocked
constexpr float MODEL_BLOCKED = 0.1f;     // a single model sweep below this blocks the movement
constexpr float GROUND_PROBE = 0.99f;     // a step-down probe below this found ground
constexpr float STEEP_GROUND_Y = 0.6f;    // ground normals with y below this are too steep
constexpr float SIMPLE_GROUND = 0.999f;   // ground threshold of the simple mover
constexpr float EDGE_SAMPLE = 0.999f;     // second sample of the edge depth
constexpr float EDGE_STEP = 0.001f;       // interpolation step of the edge depth
constexpr float EDGE_MARGIN = 0.05f;      // radius margin when confirming an edge contact
constexpr float CYLINDER_ACCEPT = 1.05f;  // factor on r^2 for an edge-cylinder contact
constexpr float FACE_PARALLEL = 0.0001f;  // face contacts skip centres moving along the plane
constexpr float DIRECTIONS_PARALLEL = 0.00001f;
// 0.99 of a full turn, with pi in single precision.
constexpr double ANGLE_SUM_INSIDE = 6.220353627204895;

struct cClosestPoints {
  cVector3 onA, onB;
  float distanceSq = 0.0f;
};

// origin + direction * t, t = dot(direction, p - origin) clamped to [0, length].
cVector3 closestPointOnSegment(const cVector3& p, const cVector3& origin, const cVector3& unitDirection, float length);
cClosestPoints closestPointsSegments(const cSegment& a, const cSegment& b);
// The carrier lines, unclamped.
cClosestPoints closestPointsLines(const cSegment& a, const cSegment& b);

// First parameter along the path (0 at its start, 1 at its end) at which the point is at
// distance r from the edge's infinite line; negative when it starts inside, NaN without a root.
float movingPointVsCylinder(const cSegment& path, const cSegment& edge, float r);
// First t at which p + t * v enters the sphere, or -1 when it never does.
float movingPointVsSphere(const cSphere& sphere, const cVector3& p, const cVector3& v);
// For segments whose ends lie strictly on opposite sides of the plane.
cVector3 segmentPlaneIntersection(const cPlane& plane, const cVector3& a, const cVector3& b);

bool pointInTriangle(const cVector3& p, const cVector3* vertices, const uint32_t* indices);
// Fraction from start to end at which the segment crosses the triangle, 1 when it does not.
float segmentVsTriangle(const cVector3& a, const cVector3& b, const cVector3* vertices, const uint32_t* indices);
bool sphereOverlapsTriangle(const cSphere& sphere, const cVector3* vertices, const uint32_t* indices);
// 0 clear, 1 the face is touched, 2 an edge is touched.
int capsuleOverlapsTriangle(const cCapsule& capsule, const cVector3* vertices, const uint32_t* indices);

// Both capsules are updated on copies.
bool bodiesOverlap(const cCapsule& a, const cCapsule& b);
// Touching at exactly the radius counts. Both are updated on copies.
bool segmentHitsCapsule(const cCapsule& capsule, const cSegment& segment);

// Free fraction (never above t0) of the movement, start and end of the capsule each moved by
// their own displacement; writes the triangle's unit normal on a contact.
float sweepCapsuleVsTriangle(const cCapsule& capsule, const cSegment& movement, float t0, const cVector3* vertices,
                             const uint32_t* indices, cVector3& normalOut);

// Separating-axis triangle/box overlap; touching counts as overlap.
bool triangleOverlapsBox(const cVector3& centre, float halfSize, const cVector3& a, const cVector3& b,
                         const cVector3& c);

#endif
