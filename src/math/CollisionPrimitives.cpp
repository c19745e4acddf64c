/*
 * Answers how segments, spheres, capsules, triangles and boxes meet, either standing still or
 * along a movement. The capsule tests reduce to distances between a capsule's axis and a
 * triangle's plane, edges and corners, so most of them end in the closest-point helpers at the
 * top. The capsule sweep tries faces, edges and corners in turn and lets each lower one shared
 * fraction. No state is kept between calls. Degenerate input can turn into NaN, which fails the
 * comparisons as they are written; turning a condition round can change which cases are accepted.
 */
#include "math/CollisionPrimitives.h"

#include <algorithm>
#include <cmath>

namespace {

cPlane trianglePlane(const cVector3* vertices, const uint32_t* indices) {
  return cPlane::fromTriangle(vertices, static_cast<int>(indices[0]), static_cast<int>(indices[1]),
                              static_cast<int>(indices[2]));
}

// Edge e runs from corner e to the next, wrapping from 2 to 0. It comes back updated because the
// closest-point functions read its direction and length.
cSegment triangleEdge(const cVector3* vertices, const uint32_t* indices, int e) {
  cSegment edge(vertices[indices[e]], vertices[indices[(e + 1) % 3]]);
  edge.update();
  return edge;
}

// Parameters along both segments (points are start - s * direction) of their closest approach as
// lines; parallel segments keep A's start.
void lineParameters(const cSegment& a, const cSegment& b, float& sA, float& sB) {
  // Cached directions point from end to start, hence the minus in start - s * direction.
  // Near-parallel lines would divide by almost zero below, so A's start is matched with the point
  // of B level with it: with both directions (0,1,0), A starting at y = 2 and B at y = 5, sB is 3,
  // which is y = 2 on B.
  const float cosine = cVector3::dot(a.direction, b.direction);
  const float denom = 1.0f - cosine * cosine;
  if (denom < DIRECTIONS_PARALLEL) {
    sA = 0.0f;
    sB = -cVector3::dot(a.direction, a.start - b.start) / cosine;
    return;
  }
  // The gap between the two points must be perpendicular to both directions, which gives sA = d +
  // cosine * sB and sB = e + cosine * sA; these two lines are that pair solved.
  const float d = cVector3::dot(a.direction, a.start - b.start);
  const float e = cVector3::dot(b.direction, b.start - a.start);
  sA = (cosine * e + d) / denom;
  sB = (cosine * d + e) / denom;
}

// Clamps a line parameter to the segment; true when the point moved to an end.
bool clampToSegment(const cSegment& s, float param, cVector3& point) {
  if (param < 0.0f) {
    point = s.start;
    return true;
  }
  if (std::fabs(param) > std::fabs(s.length)) {
    point = s.end;
    return true;
  }
  // The point is left unset here, and the caller works it out from the parameter.
  return false;
}

}  // namespace

cVector3 closestPointOnSegment(const cVector3& p, const cVector3& origin, const cVector3& unitDirection, float length) {
  float t = cVector3::dot(unitDirection, p - origin);
  if (t < 0.0f) t = 0.0f;
  if (t >= length) t = length;
  return origin + unitDirection * t;
}

cClosestPoints closestPointsSegments(const cSegment& a, const cSegment& b) {
  float sA = 0.0f, sB = 0.0f;
  lineParameters(a, b, sA, sB);
  cClosestPoints result;
  const bool aClamped = clampToSegment(a, sA, result.onA);
  const bool bClamped = clampToSegment(b, sB, result.onB);
  if (aClamped) {
    // The other line's parameter no longer holds once this point has moved to an end, so the
    // partner is projected afresh. The origin is the end, not the start, because the direction
    // runs from end to start.
    result.onB = closestPointOnSegment(result.onA, b.end, b.direction, b.length);
  } else if (bClamped) {
    result.onA = closestPointOnSegment(result.onB, a.end, a.direction, a.length);
  } else {
    result.onA = a.start - a.direction * sA;
    result.onB = b.start - b.direction * sB;
  }
  const cVector3 gap = result.onA - result.onB;
  result.distanceSq = cVector3::dot(gap, gap);
  return result;
}

cClosestPoints closestPointsLines(const cSegment& a, const cSegment& b) {
  float sA = 0.0f, sB = 0.0f;
  lineParameters(a, b, sA, sB);
  cClosestPoints result;
  result.onA = a.start - a.direction * sA;
  result.onB = b.start - b.direction * sB;
  const cVector3 gap = result.onA - result.onB;
  result.distanceSq = cVector3::dot(gap, gap);
  return result;
}

// Taking out the part along the edge leaves a flat quadratic, qa*t^2 + 2*qh*t + qc = 0, whose
// smaller root is the entry. A point going from x = 4 to x = 0 towards a vertical line at the
// origin with r = 1 has qa 16, qh -16 and qc 15, so t = 1 - 0.25 = 0.75, where x is 1.
float movingPointVsCylinder(const cSegment& path, const cSegment& edge, float r) {
  const cVector3 m = path.end - path.start;
  const cVector3 d = path.start - edge.start;
  const cVector3& u = edge.direction;
  const float uM = cVector3::dot(u, m);
  const float uD = cVector3::dot(u, d);
  const float qa = cVector3::dot(m, m) - uM * uM;
  const float qh = cVector3::dot(m, d) - uD * uM;
  const float qc = cVector3::dot(d, d) - uD * uD - r * r;
  const float b = qh / qa;
  const float k = qc / qa;
  return -b - std::sqrt(b * b - k);
}

float movingPointVsSphere(const cSphere& sphere, const cVector3& p, const cVector3& v) {
  const cVector3 k(sphere.x, sphere.y, sphere.z);
  const float qa = cVector3::dot(v, v);
  const float b = (cVector3::dot(p, v) - cVector3::dot(k, v)) / qa;
  const float c =
      (cVector3::dot(p, p) - 2.0f * cVector3::dot(p, k) + cVector3::dot(k, k) - sphere.radius * sphere.radius) / qa;
  const float disc = b * b - c;
  // With no displacement qa is 0 and disc becomes NaN, so this test fails and the result is -1. A
  // point starting inside gets a negative root.
  if (disc >= 0.0f) return -b - std::sqrt(disc);
  return -1.0f;
}

cVector3 segmentPlaneIntersection(const cPlane& plane, const cVector3& a, const cVector3& b) {
  const cVector3 dir = cVector3::normalized(b - a);
  // Distance along the unit direction, not a fraction: from 3 above the plane straight down, the
  // dot product is -1 and t is 3.
  const float t = -plane.distance(a) / cVector3::dot(plane.normal, dir);
  return a + dir * t;
}

// Adds up the angles under which p sees the three edges. Inside the triangle they make a full
// turn; for a point in the plane but outside, the largest angle equals the other two together, so
// the sum falls short. A NaN sum fails the final comparison and counts as outside.
bool pointInTriangle(const cVector3& p, const cVector3* vertices, const uint32_t* indices) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const cVector3 a = cVector3::normalized(vertices[indices[i]] - p);
    const cVector3 b = cVector3::normalized(vertices[indices[(i + 1) % 3]] - p);
    float cosine = cVector3::dot(a, b);
    // Rounding may push a unit dot product just past +-1; a NaN (p on a vertex) stays NaN.
    if (cosine > 1.0f) cosine = 1.0f;
    if (cosine < -1.0f) cosine = -1.0f;
    sum += std::acos(cosine);
  }
  return static_cast<double>(sum) >= ANGLE_SUM_INSIDE;
}

float segmentVsTriangle(const cVector3& a, const cVector3& b, const cVector3* vertices, const uint32_t* indices) {
  const cPlane plane = trianglePlane(vertices, indices);
  const float da = plane.distance(a);
  const float db = plane.distance(b);
  if (signOf(da) == signOf(db)) return 1.0f;
  // Distances 3 and -1 give 3 / 4 = 0.75. A segment that ends exactly on the plane gives 1 and so
  // counts as a miss.
  const float t = std::fabs(da) / (std::fabs(db) + std::fabs(da));
  if (t >= 1.0f) return 1.0f;
  if (pointInTriangle(a + (b - a) * t, vertices, indices)) return t;
  return 1.0f;
}

bool sphereOverlapsTriangle(const cSphere& sphere, const cVector3* vertices, const uint32_t* indices) {
  const cPlane plane = trianglePlane(vertices, indices);
  const cVector3 centre(sphere.x, sphere.y, sphere.z);
  const float dist = plane.distance(centre);
  if (std::fabs(dist) > sphere.radius) return false;
  if (pointInTriangle(centre - plane.normal * dist, vertices, indices)) return true;
  const float rSq = sphere.radius * sphere.radius;
  // The foot of the centre lies outside the face, so only the border can be in reach. Clamping to
  // each edge covers the corners as well.
  for (int e = 0; e < 3; ++e) {
    const cVector3& from = vertices[indices[e]];
    const cVector3 along = vertices[indices[(e + 1) % 3]] - from;
    const float length = cVector3::length(along);
    const cVector3 nearest = closestPointOnSegment(centre, from, along / length, length);
    const cVector3 gap = nearest - centre;
    if (cVector3::dot(gap, gap) < rSq) return true;
  }
  return false;
}

int capsuleOverlapsTriangle(const cCapsule& capsule, const cVector3* vertices, const uint32_t* indices) {
  const cPlane plane = trianglePlane(vertices, indices);
  const float r = capsule.radius;
  const float ds = plane.distance(capsule.start);
  const float de = plane.distance(capsule.end);
  cVector3 foot;
  // One foot is enough. If it lies outside while another part of the axis within reach of the
  // plane is over the face, the axis passes over an edge between the two, which is what the edge
  // loop below looks for.
  if (ds * de >= 0.0f) {
    if (std::fabs(ds) <= r) {
      foot = capsule.start - plane.normal * ds;
    } else if (std::fabs(de) <= r) {
      foot = capsule.end - plane.normal * de;
    } else {
      return 0;
    }
  } else {
    foot = segmentPlaneIntersection(plane, capsule.start, capsule.end);
  }
  if (pointInTriangle(foot, vertices, indices)) return 1;
  // The plane tests needed only the two ends; the edge distances also need a current direction and
  // length.
  cCapsule axis = capsule;
  axis.update();
  for (int e = 0; e < 3; ++e) {
    if (closestPointsSegments(axis, triangleEdge(vertices, indices, e)).distanceSq < r * r) return 2;
  }
  return 0;
}

namespace {

// The boxes round the two capsules (each end grown by its radius) do not meet: no copy, no
// square root, and it answers for almost every pair of bodies in a large level.
bool boxesApart(const cCapsule& a, const cCapsule& b) {
  const float ra = a.radius, rb = b.radius;
  return std::min(a.start.x, a.end.x) - ra > std::max(b.start.x, b.end.x) + rb ||
         std::min(b.start.x, b.end.x) - rb > std::max(a.start.x, a.end.x) + ra ||
         std::min(a.start.y, a.end.y) - ra > std::max(b.start.y, b.end.y) + rb ||
         std::min(b.start.y, b.end.y) - rb > std::max(a.start.y, a.end.y) + ra ||
         std::min(a.start.z, a.end.z) - ra > std::max(b.start.z, b.end.z) + rb ||
         std::min(b.start.z, b.end.z) - rb > std::max(a.start.z, a.end.z) + ra;
}

}  // namespace

bool bodiesOverlap(const cCapsule& a, const cCapsule& b) {
  if (boxesApart(a, b)) return false;
  // The far-pair rejection on the shapes as given: lengths as update() would find them, but no
  // copy and no normalising until the pair is near enough for the segment test.
  const float lengthA = cVector3::length(a.end - a.start);
  const float lengthB = cVector3::length(b.end - b.start);
  const cVector3 gap = a.start - b.start;
  // No point of an axis is farther from its start than its length. With lengths 1 and 1 and radii
  // 0.5 and 0.5, starts more than 3 apart cannot belong to touching capsules.
  const float reach = lengthA + lengthB + a.radius + b.radius;
  if (cVector3::dot(gap, gap) > reach * reach) return false;
  cCapsule ua = a, ub = b;
  ua.update();
  ub.update();
  const float radii = ua.radius + ub.radius;
  return closestPointsSegments(ua, ub).distanceSq < radii * radii;
}

bool segmentHitsCapsule(const cCapsule& capsule, const cSegment& segment) {
  cCapsule c = capsule;
  cSegment s = segment;
  c.update();
  s.update();
  return closestPointsSegments(c, s).distanceSq <= c.radius * c.radius;
}

namespace {

// Holds references only, so the capsule and the movement must outlive it.
struct cSweepEnd {
  const cVector3& centre;
  const cVector3& displacement;
};

// Face contact of one end sphere: the sphere's lowest point towards the plane lands inside it.
void sweepFace(const cPlane& plane, const cSweepEnd& end, float r, const cVector3* vertices, const uint32_t* indices,
               float& best, bool& faceCandidate, cVector3& normalOut) {
  const float v = cVector3::dot(plane.normal, end.displacement);
  if (std::fabs(v) <= FACE_PARALLEL) return;
  const float dist = plane.distance(end.centre);
  // Solves dist + v * t = r: a centre 2 from the plane with r = 0.5 and v = -3 touches at t = 0.5.
  const float t = (r - dist) / v;
  if (!(t >= 0.0f && t < best)) return;
  const cVector3 contact = end.centre + end.displacement * t - plane.normal * r;
  // Keeps out a centre that starts nearer than r and moves away: dist 0.2, r 0.5 and v 1 also give
  // a valid t of 0.3.
  const bool approaching = std::fabs(plane.distance(end.centre + end.displacement)) < std::fabs(dist);
  // Set even when the contact misses the face, because the sphere still reaches the plane and may
  // meet an edge; it turns off the early exit in the caller.
  faceCandidate = true;
  if (pointInTriangle(contact, vertices, indices) && approaching) {
    best = t;
    normalOut = plane.normal;
  }
}

}  // namespace

// The best fraction starts at t0 and is only ever lowered, so passing in the result of the
// previous triangle finds the nearest contact of a whole mesh. Edge and corner contacts also
// report the face normal, and without a contact normalOut keeps its old value.
float sweepCapsuleVsTriangle(const cCapsule& capsule, const cSegment& movement, float t0, const cVector3* vertices,
                             const uint32_t* indices, cVector3& normalOut) {
  const cPlane plane = trianglePlane(vertices, indices);
  const cVector3& n = plane.normal;
  const float r = capsule.radius;
  float best = t0;
  bool faceCandidate = false;
  const cSweepEnd ends[2] = {{capsule.start, movement.start}, {capsule.end, movement.end}};
  for (const cSweepEnd& end : ends) sweepFace(plane, end, r, vertices, indices, best, faceCandidate, normalOut);

  cCapsule atT0 = capsule;
  atT0.translate(movement.start, movement.end, t0);
  cCapsule beforeT0 = capsule;
  beforeT0.translate(movement.start, movement.end, EDGE_SAMPLE * t0);

  if (!faceCandidate) {
    const float dEnd = plane.distance(atT0.end);
    const float dStart = plane.distance(atT0.start);
    // At t0 both ends are on one side and farther than r from the plane, and neither sphere
    // reached it on the way.
    if (signOf(dEnd) == signOf(dStart) && std::fabs(dEnd) > r && std::fabs(dStart) > r) return t0;
  }

  // The ends may move by different displacements, so the axis can turn or stretch and its cached
  // values must be renewed before the distance tests.
  atT0.update();
  beforeT0.update();
  cSegment paths[2] = {cSegment(capsule.start, atT0.start), cSegment(capsule.end, atT0.end)};
  paths[0].update();
  paths[1].update();

  const float rSq = r * r;
  for (int e = 0; e < 3; ++e) {
    const cSegment edge = triangleEdge(vertices, indices, e);
    // An edge the capsule is clear of at t0 is skipped, together with the corner it starts from.
    if (!(closestPointsSegments(atT0, edge).distanceSq < rSq)) continue;

    // Depths at t0 and just before it, extrapolated back to where the edge is first touched.
    const float depthAt = r - std::sqrt(closestPointsLines(atT0, edge).distanceSq);
    const float depthBefore = r - std::sqrt(closestPointsLines(beforeT0, edge).distanceSq);
    // Extends the change of depth over the last EDGE_STEP of the way back to depth zero: with t0 =
    // 1, depths 0.2 and 0.1996 differ by 0.0004, so 500 steps of 0.001 lead back to 0.5. EDGE_STEP
    // must stay equal to 1 - EDGE_SAMPLE.
    const float tEdge = t0 - depthAt / (depthAt - depthBefore) * EDGE_STEP * t0;
    if (tEdge < best) {
      // The estimate is linear and uses unbounded lines, so it is checked against the real
      // segments at that moment, with a margin for its error.
      cCapsule probe = capsule;
      probe.radius += EDGE_MARGIN;
      probe.translate(movement.start, movement.end, tEdge);
      probe.update();
      const float reach = r + EDGE_MARGIN;
      if (closestPointsSegments(probe, edge).distanceSq <= reach * reach) {
        best = tEdge;
        normalOut = n;
      }
    }

    const cVector3 edgeForward = -edge.direction;
    for (int k = 0; k < 2; ++k) {
      // The path ends at t0, so its root is scaled to a fraction of the whole movement: 0.4 of a
      // path with t0 = 0.5 is 0.2.
      const float tc = movingPointVsCylinder(paths[k], edge, r) * t0;
      const cVector3 q = ends[k].centre + ends[k].displacement * tc;
      const cVector3 onEdge = closestPointOnSegment(q, edge.start, edgeForward, edge.length);
      const cVector3 gap = onEdge - q;
      // The root belongs to the endless line; beyond the edge's ends the gap grows past the limit
      // and the contact is refused. The factor allows about 1.025 r for rounding.
      if (tc < best && cVector3::dot(gap, gap) < CYLINDER_ACCEPT * rSq) {
        best = tc;
        normalOut = n;
      }
    }

    // An end sphere meeting a corner is the same as its centre entering a sphere of radius r round
    // that corner. The starts of the three edges are the three corners.
    const cSphere corner(edge.start.x, edge.start.y, edge.start.z, r);
    for (const cSweepEnd& end : ends) {
      const float tv = movingPointVsSphere(corner, end.centre, end.displacement);
      if (tv >= 0.0f && tv < best) {
        best = tv;
        normalOut = n;
      }
    }
  }

  // Negative roots pass the comparisons above. With t0 = 0.5, -0.8 becomes 0 here while -0.2 is
  // returned as it is, so callers must test for a value below their threshold and not for zero.
  if (std::isnan(best) || std::fabs(best) > t0) return 0.0f;
  return best;
}

namespace {

// Projections of the three corners on an axis against the box's projected half-width.
bool separatedOn(const cVector3& axis, const cVector3& v0, const cVector3& v1, const cVector3& v2, float h) {
  const float p0 = cVector3::dot(axis, v0);
  const float p1 = cVector3::dot(axis, v1);
  const float p2 = cVector3::dot(axis, v2);
  const float lo = std::min(p0, std::min(p1, p2));
  const float hi = std::max(p0, std::max(p1, p2));
  // The axis need not be a unit vector, since both sides scale with its length: (1,1,0) with h = 2
  // gives 4. The corners must already be relative to the box's centre.
  const float reach = h * (std::fabs(axis.x) + std::fabs(axis.y) + std::fabs(axis.z));
  return lo > reach || hi < -reach;
}

}  // namespace

// Two convex shapes are apart exactly when some axis separates them, and for a triangle and a box
// thirteen are enough: three box axes, the triangle's normal and nine cross products. The first
// that separates them settles it.
bool triangleOverlapsBox(const cVector3& centre, float halfSize, const cVector3& a, const cVector3& b,
                         const cVector3& c) {
  const cVector3 v0 = a - centre, v1 = b - centre, v2 = c - centre;
  const cVector3 boxAxes[3] = {cVector3(1, 0, 0), cVector3(0, 1, 0), cVector3(0, 0, 1)};
  for (const cVector3& axis : boxAxes) {
    if (separatedOn(axis, v0, v1, v2, halfSize)) return false;
  }
  const cVector3 edges[3] = {v1 - v0, v2 - v1, v0 - v2};
  // The plane of the triangle: all three corners project to the same value.
  if (separatedOn(cVector3::cross(edges[0], edges[1]), v0, v1, v2, halfSize)) return false;
  for (const cVector3& axis : boxAxes) {
    for (const cVector3& edge : edges) {
      // An edge parallel to the box axis gives a zero vector, on which everything projects to 0;
      // that never counts as separated, so it cannot cause a false miss.
      if (separatedOn(cVector3::cross(axis, edge), v0, v1, v2, halfSize)) return false;
    }
  }
  return true;
}
