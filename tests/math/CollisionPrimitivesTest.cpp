#include <gtest/gtest.h>

#include <cstdlib>

#include <cmath>

#include "math/CollisionPrimitives.h"

namespace {

// A large floor in the plane y = 0, facing up, with no edge near the origin.
const cVector3 FLOOR[3] = {cVector3(-100, 0, -100), cVector3(-100, 0, 300), cVector3(300, 0, -100)};
// A small floor triangle facing up, its centroid at (1, 0, 1).
const cVector3 SMALL[3] = {cVector3(0, 0, 0), cVector3(0, 0, 3), cVector3(3, 0, 0)};
const uint32_t TRI[3] = {0, 1, 2};

cCapsule capsule(const cVector3& start, const cVector3& end, float r) {
  cCapsule c(cSegment(start, end), r);
  c.update();
  return c;
}

cSegment movement(const cVector3& d) { return cSegment(d, d); }

TEST(CollisionPrimitives, PointInTriangle) {
  const struct {
    cVector3 p;
    bool inside;
  } cases[] = {
      {cVector3(1, 0, 1), true},        // centroid
      {cVector3(0.1f, 0, 0.1f), true},  // near a corner, still inside
      {cVector3(2, 0, 2), false},       // beyond the hypotenuse, in the plane
      {cVector3(-1, 0, 1), false},      // beyond a leg
      {cVector3(0, 0, 0), false},       // exactly on a vertex
      {cVector3(1, 5, 1), false},       // far above the centroid: the angles no longer add up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << "," << c.p.z);
    EXPECT_EQ(pointInTriangle(c.p, SMALL, TRI), c.inside);
  }
}

TEST(CollisionPrimitives, SphereOverTheCentroidTouchesAtItsRadius) {
  EXPECT_TRUE(sphereOverlapsTriangle(cSphere(1, 1, 1, 1), SMALL, TRI));
  EXPECT_FALSE(sphereOverlapsTriangle(cSphere(1, 1.01f, 1, 1), SMALL, TRI));
  EXPECT_TRUE(sphereOverlapsTriangle(cSphere(1, -0.5f, 1, 1), SMALL, TRI));  // from below as well
}

TEST(CollisionPrimitives, SphereBesideTheTriangleNeedsAnEdgeStrictlyInside) {
  // Foot points beyond the leg x = 0; the sphere centre lies in the plane.
  EXPECT_TRUE(sphereOverlapsTriangle(cSphere(-0.9f, 0, 1, 1), SMALL, TRI));
  EXPECT_FALSE(sphereOverlapsTriangle(cSphere(-1.0f, 0, 1, 1), SMALL, TRI));
  EXPECT_FALSE(sphereOverlapsTriangle(cSphere(-1.5f, 0, 1, 1), SMALL, TRI));
}

TEST(CollisionPrimitives, SegmentVsTriangle) {
  const struct {
    cVector3 a, b;
    float t;
  } cases[] = {
      {cVector3(1, 1, 1), cVector3(1, -3, 1), 0.25f},  // crosses a quarter of the way
      {cVector3(1, 0, 1), cVector3(1, -3, 1), 0.0f},   // starts on the plane inside: blocked at once
      {cVector3(1, 3, 1), cVector3(1, 0, 1), 1.0f},    // ends on the plane: free
      {cVector3(5, 1, 5), cVector3(5, -1, 5), 1.0f},   // crosses the plane outside the triangle
      {cVector3(1, 1, 1), cVector3(1, 2, 1), 1.0f},    // stays on one side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.y << " to " << c.b.y);
    EXPECT_FLOAT_EQ(segmentVsTriangle(c.a, c.b, SMALL, TRI), c.t);
  }
}

TEST(CollisionPrimitives, SegmentGrazingACapsuleAtItsRadiusHits) {
  const cCapsule c = capsule(cVector3(0, 2, 0), cVector3(0, 0, 0), 0.5f);
  EXPECT_TRUE(segmentHitsCapsule(c, cSegment(cVector3(0.5f, 1, -3), cVector3(0.5f, 1, 3))));
  EXPECT_FALSE(segmentHitsCapsule(c, cSegment(cVector3(0.501f, 1, -3), cVector3(0.501f, 1, 3))));
  // Past the upper end the rounded cap counts.
  EXPECT_TRUE(segmentHitsCapsule(c, cSegment(cVector3(-3, 2.4f, 0), cVector3(3, 2.4f, 0))));
  EXPECT_FALSE(segmentHitsCapsule(c, cSegment(cVector3(-3, 2.6f, 0), cVector3(3, 2.6f, 0))));
}

TEST(CollisionPrimitives, ClosestPointsOfSegments) {
  const struct {
    cSegment a, b;
    float distanceSq;
    cVector3 onA, onB;
  } cases[] = {
      // Crossing at right angles, one above the other.
      {cSegment(cVector3(-1, 0, 0), cVector3(1, 0, 0)), cSegment(cVector3(0, 2, -1), cVector3(0, 2, 1)), 4.0f,
       cVector3(0, 0, 0), cVector3(0, 2, 0)},
      // The carrier lines meet beyond A's end: A clamps to its end.
      {cSegment(cVector3(-3, 0, 0), cVector3(-1, 0, 0)), cSegment(cVector3(0, 1, -1), cVector3(0, 1, 1)), 2.0f,
       cVector3(-1, 0, 0), cVector3(0, 1, 0)},
      // Parallel, side by side: B clamps and A's point is found again from B's.
      {cSegment(cVector3(0, 0, 0), cVector3(0, 4, 0)), cSegment(cVector3(3, 1, 0), cVector3(3, 2, 0)), 9.0f,
       cVector3(0, 1, 0), cVector3(3, 1, 0)},
  };
  for (auto c : cases) {
    c.a.update();
    c.b.update();
    const cClosestPoints r = closestPointsSegments(c.a, c.b);
    EXPECT_NEAR(r.distanceSq, c.distanceSq, 1e-5f);
    EXPECT_TRUE(cVector3::approxEquals(r.onA, c.onA)) << r.onA.x << "," << r.onA.y << "," << r.onA.z;
    EXPECT_TRUE(cVector3::approxEquals(r.onB, c.onB)) << r.onB.x << "," << r.onB.y << "," << r.onB.z;
  }
}

TEST(CollisionPrimitives, ClosestPointsOfLinesIgnoreTheEnds) {
  cSegment a(cVector3(-3, 0, 0), cVector3(-1, 0, 0)), b(cVector3(0, 1, -1), cVector3(0, 1, 1));
  a.update();
  b.update();
  EXPECT_NEAR(closestPointsLines(a, b).distanceSq, 1.0f, 1e-5f);
}

TEST(CollisionPrimitives, MovingPointAgainstSphereAndCylinder) {
  EXPECT_NEAR(movingPointVsSphere(cSphere(0, 0, 0, 1), cVector3(-5, 0, 0), cVector3(10, 0, 0)), 0.4f, 1e-6f);
  EXPECT_FLOAT_EQ(movingPointVsSphere(cSphere(0, 0, 0, 1), cVector3(-5, 2, 0), cVector3(10, 0, 0)), -1.0f);

  cSegment edge(cVector3(-1, 0, 0), cVector3(1, 0, 0));
  edge.update();
  cSegment path(cVector3(7, 5, 0), cVector3(-3, -5, 0));  // along y it reaches distance 1 at y = 1
  path.update();
  EXPECT_NEAR(movingPointVsCylinder(path, edge, 1.0f), 0.4f, 1e-6f);
  cSegment inside(cVector3(0, 0.5f, 0), cVector3(0, -5, 0));
  inside.update();
  EXPECT_LT(movingPointVsCylinder(inside, edge, 1.0f), 0.0f);
}

TEST(CollisionPrimitives, SegmentPlaneIntersection) {
  const cPlane plane = cPlane::fromTriangle(SMALL, 0, 1, 2);
  const cVector3 q = segmentPlaneIntersection(plane, cVector3(1, 2, 1), cVector3(3, -2, 1));
  EXPECT_TRUE(cVector3::approxEquals(q, cVector3(2, 0, 1)));
}

TEST(CollisionPrimitives, CapsuleOverlapsTriangleKinds) {
  const struct {
    const char* what;
    cCapsule c;
    int kind;
  } cases[] = {
      {"through the face", capsule(cVector3(1, 1, 1), cVector3(1, -1, 1), 0.2f), 1},
      {"resting on the face", capsule(cVector3(1, 2, 1), cVector3(1, 0.5f, 1), 0.5f), 1},
      {"beside a leg, within reach", capsule(cVector3(-0.3f, 1, 1), cVector3(-0.3f, -1, 1), 0.5f), 2},
      {"beside a leg, out of reach", capsule(cVector3(-0.6f, 1, 1), cVector3(-0.6f, -1, 1), 0.5f), 0},
      {"high above", capsule(cVector3(1, 4, 1), cVector3(1, 2, 1), 0.5f), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(capsuleOverlapsTriangle(c.c, SMALL, TRI), c.kind);
  }
}

TEST(CollisionPrimitives, BodiesOverlapOnlyWhenStrictlyCloser) {
  const cCapsule a = capsule(cVector3(0, 2, 0), cVector3(0, 0, 0), 0.5f);
  EXPECT_FALSE(bodiesOverlap(a, capsule(cVector3(1, 2, 0), cVector3(1, 0, 0), 0.5f)));
  EXPECT_TRUE(bodiesOverlap(a, capsule(cVector3(0.99f, 2, 0), cVector3(0.99f, 0, 0), 0.5f)));
  EXPECT_FALSE(bodiesOverlap(a, capsule(cVector3(30, 2, 0), cVector3(30, 0, 0), 0.5f)));
  // Stacked end to end with the caps overlapping.
  EXPECT_TRUE(bodiesOverlap(a, capsule(cVector3(0, 4.5f, 0), cVector3(0, 2.9f, 0), 0.5f)));
}

TEST(CollisionPrimitives, FaceContactHalfWayDown) {
  const cCapsule c = capsule(cVector3(0, 5, 0), cVector3(0, 3, 0), 1.0f);
  cVector3 normal;
  const float t = sweepCapsuleVsTriangle(c, movement(cVector3(0, -4, 0)), 1.0f, FLOOR, TRI, normal);
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_TRUE(cVector3::approxEquals(normal, cVector3(0, 1, 0)));
}

TEST(CollisionPrimitives, MovementAlongTheFloorNeverTouchesIt) {
  const cVector3 sentinel(7, 7, 7);
  const float heights[] = {1.0f, 1.001f, 1.5f};
  for (float h : heights) {
    SCOPED_TRACE(h);
    const cCapsule c = capsule(cVector3(0, h + 1, 0), cVector3(0, h, 0), 1.0f);
    cVector3 normal = sentinel;
    EXPECT_FLOAT_EQ(sweepCapsuleVsTriangle(c, movement(cVector3(5, 0, 3)), 1.0f, FLOOR, TRI, normal), 1.0f);
    EXPECT_EQ(normal, sentinel);
  }
}

TEST(CollisionPrimitives, SweepNeverReturnsMoreThanItWasGiven) {
  const cCapsule c = capsule(cVector3(0, 5, 0), cVector3(0, 3, 0), 1.0f);
  cVector3 normal;
  EXPECT_FLOAT_EQ(sweepCapsuleVsTriangle(c, movement(cVector3(0, -4, 0)), 0.3f, FLOOR, TRI, normal), 0.3f);
}

TEST(CollisionPrimitives, SweepIntoATriangleEdge) {
  // A short upright capsule slides in the floor's plane towards the leg x = 0 of a floor that
  // covers x < 0: its axis meets the edge when the centre line is at x = 1.
  const cVector3 half[3] = {cVector3(0, 0, -50), cVector3(-50, 0, 0), cVector3(0, 0, 50)};
  const cCapsule c = capsule(cVector3(3, 0.5f, 0), cVector3(3, -0.5f, 0), 1.0f);
  cVector3 normal;
  const float t = sweepCapsuleVsTriangle(c, movement(cVector3(-2.5f, 0, 0)), 1.0f, half, TRI, normal);
  EXPECT_NEAR(t, 0.8f, 0.01f);
  EXPECT_NEAR(std::fabs(normal.y), 1.0f, 1e-5f);
}

TEST(CollisionPrimitives, DegenerateTriangleNeverBlocks) {
  const cVector3 line[3] = {cVector3(0, 0, 0), cVector3(1, 0, 0), cVector3(2, 0, 0)};
  const cCapsule c = capsule(cVector3(1, 3, 0), cVector3(1, 1, 0), 0.5f);
  cVector3 normal;
  const float t = sweepCapsuleVsTriangle(c, movement(cVector3(0, -0.2f, 0)), 1.0f, line, TRI, normal);
  EXPECT_FALSE(std::isnan(t));
  EXPECT_FALSE(sphereOverlapsTriangle(cSphere(1, 1, 0, 0.5f), line, TRI));
}

TEST(CollisionPrimitives, TriangleOverlapsBox) {
  const cVector3 centre(0, 0, 0);
  // A big triangle through the box with every corner far outside it.
  EXPECT_TRUE(triangleOverlapsBox(centre, 1, cVector3(-10, 0, -10), cVector3(-10, 0, 30), cVector3(30, 0, -10)));
  // Touching a face of the box counts.
  EXPECT_TRUE(triangleOverlapsBox(centre, 1, cVector3(1, -5, -5), cVector3(1, 5, -5), cVector3(1, 0, 5)));
  // Beside the box on the x axis.
  EXPECT_FALSE(triangleOverlapsBox(centre, 1, cVector3(1.1f, -5, -5), cVector3(1.1f, 5, -5), cVector3(1.1f, 0, 5)));
  // Beyond the edge (1, 1, z): each box axis overlaps, the triangle's plane x + y = 2.5 separates.
  EXPECT_FALSE(triangleOverlapsBox(centre, 1, cVector3(2, 0.5f, -5), cVector3(0.5f, 2, -5), cVector3(1.25f, 1.25f, 5)));
  // Cut off a corner of the box: plane x + y + z = 2.5 passes inside the corner (1, 1, 1).
  EXPECT_TRUE(triangleOverlapsBox(centre, 1, cVector3(2.5f, 0, 0), cVector3(0, 2.5f, 0), cVector3(0, 0, 2.5f)));
  // A thin sliver beyond the edge (1, 1, z), inside the plane of the box's diagonal: only an
  // edge-cross axis separates it.
  EXPECT_FALSE(
      triangleOverlapsBox(centre, 1, cVector3(2.2f, 0.1f, 0), cVector3(0.1f, 2.2f, 0), cVector3(2.0f, 0.3f, 0.1f)));
}

// The quick rejection only ever answers for pairs that are apart: over many pairs in every
// direction and size it agrees with the closest-point distance of the two axes.
TEST(CollisionPrimitives, BodiesOverlapAgreesWithTheDistanceOfTheAxes) {
  std::srand(7);
  const auto random = [](float span) { return (static_cast<float>(std::rand()) / RAND_MAX - 0.5f) * span; };
  int overlapping = 0;
  for (int i = 0; i < 20000; ++i) {
    const cVector3 a0(random(6), random(6), random(6)), b0(random(6), random(6), random(6));
    const cVector3 a1 = a0 + cVector3(random(3), random(3), random(3));
    const cVector3 b1 = b0 + cVector3(random(3), random(3), random(3));
    const float ra = 0.05f + std::fabs(random(2)), rb = 0.05f + std::fabs(random(2));
    cCapsule a(cSegment(a0, a1), ra), b(cSegment(b0, b1), rb);
    cCapsule ua = a, ub = b;
    ua.update();
    ub.update();
    const bool expected = closestPointsSegments(ua, ub).distanceSq < (ra + rb) * (ra + rb);
    ASSERT_EQ(bodiesOverlap(a, b), expected) << i;
    overlapping += expected;
  }
  // Both answers were asked for often.
  EXPECT_GT(overlapping, 1000);
  EXPECT_LT(overlapping, 19000);
}

}  // namespace
