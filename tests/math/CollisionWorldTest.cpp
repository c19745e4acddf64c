/*
 * Builds small levels and a few bodies by hand, steps the collision world and compares the outcome
 * with numbers worked out from the geometry. A move takes two calls: requestMove leaves it waiting
 * on the body, and the next step resolves it against the level and the other bodies. The result
 * shows in the owner's position and the capsule, with contacts reported through the owner's hits
 * and the touch events. Bodies point to owners on a test's stack, so none may outlive its test in
 * the shared world. The last tests cover loading a saved octree by name and the face boxes kept
 * with a mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "math/CollisionFakeOwner.h"
#include "math/CollisionTestMeshes.h"
#include "math/CollisionWorld.h"
#include "render/Model.h"
#include "support/TempDir.h"

namespace {

using testmesh::addFloor;
using testmesh::addQuad;

// These sets are passed twice, to addBody and again to requestMove, because requestMove replaces
// the flags the body holds.
constexpr uint32_t CHARACTER = cCollisionBody::FLAG_CHARACTER;
constexpr uint32_t WALKER = cCollisionBody::FLAG_CHARACTER | cCollisionBody::FLAG_GRAVITY;
constexpr uint32_t SOLID = cCollisionBody::FLAG_SOLID;

// A wall in the plane x = x0 facing -x.
void addWallFacingMinusX(cMesh& mesh, float x0, float height) {
  // The corner order decides the facing: b - a is (0, 0, 100) and c - a is (0, height + 1, 100),
  // whose cross product points along -x. Starting at y = -1 lets the wall reach below a floor at
  // height 0.
  addQuad(mesh, cVector3(x0, -1, -50), cVector3(x0, -1, 50), cVector3(x0, height, 50), cVector3(x0, height, -50));
}

// The base fixture supplies the world, the recorded events and addBody. The position given to
// addBody is the lower end of the capsule's axis, and the upper end lies the given length above
// it; the lowest point of the body is therefore one radius below that position.
class CollisionWorld : public cCollisionWorldTest {
 protected:
  void useGeometry(const cMesh& mesh) { world->geometry().build(testmesh::modelOf(mesh), 450, 4, false); }
  // The move is requested anew before each step, since a resolved move no longer waits on the
  // body. The pointer must stay valid for the whole run, so no body may be added or removed
  // meanwhile.
  void frames(cCollisionBody* body, const cVector3& move, uint32_t flags, float snap, int count) {
    for (int i = 0; i < count; ++i) {
      body->requestMove(move, flags, snap);
      world->step();
    }
  }
};

// The lower sphere has radius 1 and its centre falls from y = 3, so it touches at y = 1, after 2
// of the 4 units. Only 95 % of that way is travelled, 1.9, which leaves a gap of 0.1 above the
// floor. The start at x 0.3, z 0.7 keeps the contact point off the cell borders and the diagonal
// between two triangles.
TEST_F(CollisionWorld, FaceContactHalfWayDownTravelsNineteenTenths) {
  cMesh floor;
  addFloor(floor, -50, -50, 50, 50, 0, 10);
  useGeometry(floor);
  cFakeOwner owner;
  cCollisionBody* body = addBody(owner, cVector3(0.3f, 3, 0.7f), 2, 1, CHARACTER);
  body->requestMove(cVector3(0, -4, 0), CHARACTER, 0);
  world->step();
  EXPECT_NEAR(owner.position.y, 3 - 1.9f, 1e-4f);
  EXPECT_NEAR(body->capsule.end.y, 1.1f, 1e-4f);
  EXPECT_NEAR(body->capsule.start.y, 3.1f, 1e-4f);
  EXPECT_FALSE(body->pending);
}

// The sphere hovers 0.0001 above the floor and moves level. The 95 % applies to a free move too,
// hence 2.85 and 1.9 instead of 3 and 2.
TEST_F(CollisionWorld, MovingAlongTheFloorIsNeverStopped) {
  cMesh floor;
  addFloor(floor, -50, -50, 50, 50, 0, 10);
  useGeometry(floor);
  cFakeOwner owner;
  cCollisionBody* body = addBody(owner, cVector3(0, 1.0001f, 0), 2, 1, CHARACTER);
  body->requestMove(cVector3(3, 0, 2), CHARACTER, 0);
  world->step();
  EXPECT_NEAR(owner.position.x, 3 * 0.95f, 1e-4f);
  EXPECT_NEAR(owner.position.z, 2 * 0.95f, 1e-4f);
}

TEST_F(CollisionWorld, StepsOntoALedgeLowerThanTheLift) {
  const struct {
    float ledge;
    bool climbs;
  } cases[] = {{0.3f, true}, {0.45f, true}, {1.2f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ledge);
    // The fixture is set up again by hand for each ledge, because the loop stays inside one test
    // and the owner of the previous case has gone out of scope.
    SetUp();
    cMesh mesh;
    addFloor(mesh, -10, -10, 1, 10, 0, 1);
    addFloor(mesh, 1, -10, 10, 10, c.ledge, 1);
    // The riser faces the walker coming along +x.
    addQuad(mesh, cVector3(1, 0, -10), cVector3(1, 0, 10), cVector3(1, c.ledge, 10), cVector3(1, c.ledge, -10));
    useGeometry(mesh);
    cFakeOwner owner;
    cCollisionBody* body = addBody(owner, cVector3(0, 0.52f, 0.5f), 1, 0.5f, WALKER);
    frames(body, cVector3(0.1f, 0, 0), WALKER, 0, 30);
    if (c.climbs) {
      // Thirty moves of 0.1 at 95 % cover 2.85 at most, so passing x = 2 means the riser at x = 1
      // hardly held the walker up.
      EXPECT_GT(body->capsule.end.x, 2.0f);
      EXPECT_NEAR(body->capsule.end.y - 0.5f, c.ledge, 0.05f);
    } else {
      // With the riser at x = 1 and a radius of 0.5 the centre cannot get beyond x = 0.5; the rest
      // is tolerance.
      EXPECT_LT(body->capsule.end.x, 0.55f);
      EXPECT_NEAR(body->capsule.end.y, 0.5f, 0.05f);
    }
  }
}

TEST_F(CollisionWorld, WallStopsFirstThenSlides) {
  cMesh wall;
  addWallFacingMinusX(wall, 0, 50);
  useGeometry(wall);
  cFakeOwner owner;
  cCollisionBody* body = addBody(owner, cVector3(-2, 0, 0), 2, 1, CHARACTER);
  body->requestMove(cVector3(1.6f, 0, 0.4f), CHARACTER, 0);
  world->step();
  // Free until the sphere touches at x = -1, 0.625 of the way, of which 95 % is travelled.
  EXPECT_NEAR(owner.position.x, -1.05f, 1e-4f);
  EXPECT_NEAR(owner.position.z, 0.2375f, 1e-4f);

  // Now the wall is nearer than a tenth of the move: it slides along with the push removed.
  body->requestMove(cVector3(1.6f, 0, 0.4f), CHARACTER, 0);
  world->step();
  // The gap left by the first step is 0.05, or 0.03125 of the 1.6 towards the wall. Without its x
  // part the move is (0, 0, 0.4), and 95 % of that adds 0.38 to z.
  EXPECT_NEAR(owner.position.x, -1.05f, 1e-4f);
  EXPECT_NEAR(owner.position.z, 0.2375f + 0.38f, 1e-4f);
}

TEST_F(CollisionWorld, WalkerSlidesAlongAWallWithoutRisingOrSinking) {
  cMesh mesh;
  addFloor(mesh, -10, -10, 10, 10, 0, 2);
  addWallFacingMinusX(mesh, 2, 5);
  useGeometry(mesh);
  cFakeOwner owner;
  cCollisionBody* body = addBody(owner, cVector3(0, 0.45f, 0), 1.2f, 0.4f, WALKER | SOLID);
  frames(body, cVector3(0.1f, 0, 0.05f), WALKER | SOLID, 0.1f, 100);
  // The wall at x = 2 holds the centre at 1.6 or less. Sliding must keep the z part of the move:
  // 100 frames of 0.05 at 95 % give 4.75 at best, and more than 3 is asked for.
  EXPECT_GT(body->capsule.end.x, 1.4f);
  EXPECT_LT(body->capsule.end.x, 1.6f);
  EXPECT_GT(body->capsule.end.z, 3.0f);
  EXPECT_NEAR(body->capsule.end.y, 0.4f, 0.05f);
  ASSERT_FALSE(owner.hits.empty());
  EXPECT_TRUE(cVector3::approxEquals(owner.hits.back(), cVector3(-1, 0, 0)));
}

TEST_F(CollisionWorld, SteepGroundGoesToTheControllerAndTheMoveStaysLevel) {
  // Rising along +x at 60 degrees: normal (-sin 60, cos 60, 0).
  cMesh slope;
  addQuad(slope, cVector3(-10, -17.32f, -10), cVector3(-10, -17.32f, 10), cVector3(10, 17.32f, 10),
          cVector3(10, 17.32f, -10));
  useGeometry(slope);
  const cVector3 n(-0.8660254f, 0.5f, 0);
  const float r = 0.5f;
  cFakeOwner owner;
  // The point (1, 1.732, 0) lies on the slope, and the sphere is set off along the normal with a
  // gap of 0.05. Straight down that gap is 0.05 / 0.5 = 0.1, which is within the snap of 0.2, so
  // the ground is found although the move itself is level.
  const cVector3 foot = cVector3(1, 1.732f, 0) + n * (r + 0.05f);
  cCollisionBody* body = addBody(owner, foot, 1, r, WALKER);
  const cVector3 before = owner.position;
  body->requestMove(cVector3(0, 0, 0.05f), WALKER, 0.2f);
  world->step();
  ASSERT_EQ(owner.hits.size(), 1u);
  EXPECT_TRUE(cVector3::approxEquals(owner.hits[0], n));
  // The height must not change: neither snapping down nor sliding along the slope may alter it,
  // while z still gets 95 % of 0.05.
  EXPECT_FLOAT_EQ(owner.position.y, before.y);
  EXPECT_NEAR(owner.position.z, 0.0475f, 1e-4f);
  EXPECT_FALSE(body->airborne);
}

TEST_F(CollisionWorld, WalkerOffTheEdgeIsAirborne) {
  cMesh floor;
  addFloor(floor, -10, -10, 0, 10, 0, 2);
  useGeometry(floor);
  cFakeOwner owner;
  cCollisionBody* body = addBody(owner, cVector3(-2, 0.45f, 0), 1, 0.4f, WALKER);
  // Five frames end near x = -1.5, still over the floor, which stops at x = 0. The 40 that follow
  // carry the walker well past the edge, by more than its radius.
  frames(body, cVector3(0.1f, 0, 0), WALKER, 0.1f, 5);
  EXPECT_FALSE(body->airborne);
  frames(body, cVector3(0.1f, 0, 0), WALKER, 0.1f, 40);
  EXPECT_TRUE(body->airborne);
}

TEST_F(CollisionWorld, NonSolidBodiesTouchEveryFrameAndKeepMoving) {
  cFakeOwner a, b;
  cCollisionBody* bodyA = addBody(a, cVector3(0, 0, 0), 1, 0.5f, CHARACTER);
  cCollisionBody* bodyB = addBody(b, cVector3(0.5f, 0, 0), 1, 0.5f, CHARACTER);
  // Adding the second body can move the elements of the array, so the first pointer is fetched
  // again before use.
  bodyA = &world->bodies()[0];
  for (int frame = 1; frame <= 3; ++frame) {
    bodyA->requestMove(cVector3(0, 0, 0.1f), CHARACTER, 0);
    bodyB->requestMove(cVector3(0, 0, 0.1f), CHARACTER, 0);
    world->step();
    // The centres are 0.5 apart and the radii add up to 1, so the bodies overlap throughout. Both
    // move, and each mover reports the touch with itself first, which makes two events a frame.
    ASSERT_EQ(events.size(), static_cast<size_t>(2 * frame));
  }
  EXPECT_EQ(events[0].type, TOUCH_BODY);
  EXPECT_EQ(events[0].first, a.controller());
  EXPECT_EQ(events[0].second, b.controller());
  EXPECT_EQ(events[1].first, b.controller());
  EXPECT_EQ(events[1].second, a.controller());
  EXPECT_NEAR(a.position.z, 3 * 0.095f, 1e-4f);
  EXPECT_NEAR(b.position.z, 3 * 0.095f, 1e-4f);
}

TEST_F(CollisionWorld, SolidBodyStopsTheMover) {
  cFakeOwner mover, wall;
  addBody(mover, cVector3(0, 0, 0), 1, 0.5f, WALKER);
  addBody(wall, cVector3(1.2f, 0, 0), 1, 0.5f, SOLID);
  cCollisionBody* body = &world->bodies()[0];
  // The move would bring the centres from 1.2 to 0.7 apart, closer than the radii's sum of 1.
  // Against a solid body it is refused whole, not shortened to the point of contact, and it does
  // not stay pending.
  body->requestMove(cVector3(0.5f, 0, 0), WALKER, 0);
  world->step();
  EXPECT_EQ(mover.position, cVector3(0, 0, 0));
  EXPECT_FALSE(body->pending);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second, wall.controller());
  // The character learns it ran into something: the negated displacement.
  ASSERT_EQ(mover.hits.size(), 1u);
  EXPECT_EQ(mover.hits[0], cVector3(-0.5f, 0, 0));
}

// A hero two units tall walks along +x into things lying in his way.
TEST_F(CollisionWorld, KneeHighThingsAreWalkedOverAndTallerOnesStopTheWalker) {
  struct sCase {
    const char* thing;
    float height, radius;
    bool passes;
  } cases[] = {{"bundle of herbs", 0.05f, 0.25f, true},
               {"flat stone", 0.02f, 0.25f, true},
               {"chest", 0.4f, 0.6f, false},
               {"barrel", 0.8f, 0.4f, false},
               {"villager", 1.2f, 0.4f, false}};
  for (const sCase& c : cases) {
    // The owners of the previous case are gone, so their bodies must leave the world before the
    // next step, and the old events must not count for this case.
    world->bodies().clear();
    events.clear();
    cFakeOwner hero, thing;
    // Overall height is the axis length plus two radii: 1.2 + 0.8 = 2 for the hero, 0.05 + 0.5 =
    // 0.55 for the herbs, 0.4 + 1.2 = 1.6 for the chest.
    addBody(hero, cVector3(0, 0, 0), 1.2f, 0.4f, CHARACTER | SOLID);
    // Standing on the same ground as the hero: its lowest point level with his.
    addBody(thing, cVector3(1.5f, c.radius - 0.4f, 0), c.height, c.radius, SOLID);
    for (int frame = 0; frame < 10; ++frame) {
      world->bodies()[0].requestMove(cVector3(0.3f, 0, 0), CHARACTER | SOLID, 0);
      world->step();
    }
    // Ten free moves of 0.3 at 95 % reach 2.85, well past the thing at 1.5. A hero who is stopped
    // touches it at 1.5 - radius - 0.4, so the bound allows 0.1 beyond contact.
    if (c.passes)
      EXPECT_GT(hero.position.x, 2.5f) << c.thing << " stopped the hero";
    else
      EXPECT_LT(hero.position.x, 1.5f - c.radius - 0.3f) << c.thing << " let the hero in";
    // Touching it still tells the scripts, so a pickup can be used where it lies.
    EXPECT_FALSE(events.empty()) << c.thing;
  }
}

TEST_F(CollisionWorld, AHeroInsideASolidBodyMayLeaveButNotGoDeeper) {
  cFakeOwner hero, elder;
  // The centres start 0.5 apart while the radii add up to 0.8, so the hero is 0.3 deep. A step
  // along +x would shrink the distance and is refused; one along -x widens it and is allowed even
  // though the bodies still overlap afterwards.
  addBody(hero, cVector3(0, 0, 0), 1.2f, 0.4f, CHARACTER | SOLID);
  addBody(elder, cVector3(0.5f, 0, 0), 1.2f, 0.4f, SOLID);
  world->bodies()[0].requestMove(cVector3(0.1f, 0, 0), CHARACTER | SOLID, 0);
  world->step();
  EXPECT_EQ(hero.position, cVector3(0, 0, 0));
  world->bodies()[0].requestMove(cVector3(-0.2f, 0, 0), CHARACTER | SOLID, 0);
  world->step();
  EXPECT_LT(hero.position.x, -0.15f);
  // Sideways along the elder while still inside: the gap grows, so that is a way out too.
  world->bodies()[0].requestMove(cVector3(0, 0, 0.3f), CHARACTER | SOLID, 0);
  world->step();
  // After stepping back about 0.19 the centres are some 0.69 apart. Moving 0.285 sideways makes
  // that about 0.75: still an overlap, but a smaller one.
  EXPECT_GT(hero.position.z, 0.25f);
}

TEST_F(CollisionWorld, AHeroStandingInsideASolidBodyIsPushedOutSideways) {
  struct sCase {
    const char* inside;
    float height, radius;
  } cases[] = {{"villager", 1.2f, 0.4f}, {"chest", 0.4f, 0.8f}};
  for (const sCase& c : cases) {
    world->bodies().clear();
    cFakeOwner hero, thing;
    addBody(hero, cVector3(0, 0, 0), 1.2f, 0.4f, CHARACTER | SOLID);
    addBody(thing, cVector3(0.3f, c.radius - 0.4f, 0), c.height, c.radius, SOLID);
    // He stands still: no move of his own, only the push.
    for (int frame = 0; frame < 40; ++frame) world->step();
    // The push must open the gap to the sum of the radii, less 0.05 of tolerance. For the villager
    // that is 0.3 - 0.8 + 0.05 = -0.45, for the chest 0.3 - 1.2 + 0.05 = -0.85. Only the hero
    // gives way, and only along x.
    EXPECT_LT(hero.position.x, 0.3f - (0.4f + c.radius) + 0.05f) << c.inside;
    EXPECT_NEAR(hero.position.z, 0.0f, 1e-4f) << c.inside;
    EXPECT_NEAR(hero.position.y, 0.0f, 1e-4f) << c.inside;
    EXPECT_EQ(thing.position, cVector3(0.3f, c.radius - 0.4f, 0)) << c.inside;
  }
}

TEST_F(CollisionWorld, SolidMoverCancelsTheOtherBodysMove) {
  cFakeOwner mover, other;
  addBody(mover, cVector3(0, 0, 0), 1, 0.5f, CHARACTER | SOLID);
  addBody(other, cVector3(0.8f, 0, 0), 1, 0.5f, CHARACTER);
  world->bodies()[0].requestMove(cVector3(0, 0, 0.1f), CHARACTER | SOLID, 0);
  world->bodies()[1].requestMove(cVector3(0, 0, 0.1f), CHARACTER, 0);
  world->step();
  // The mover gets its 95 % although the two overlap at 0.8, because the other body is not solid.
  EXPECT_NEAR(mover.position.z, 0.095f, 1e-5f);
  EXPECT_EQ(other.position, cVector3(0.8f, 0, 0));
  // The other body's move is dropped before it is resolved, so it reports no touch of its own. Two
  // bodies that are not solid would give two events here.
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(CollisionWorld, DisabledAndIgnoredBodiesAreNotTouched) {
  cFakeOwner mover, disabled, ignored;
  addBody(mover, cVector3(0, 0, 0), 1, 0.5f, CHARACTER);
  addBody(disabled, cVector3(0.5f, 0, 0), 1, 0.5f, SOLID);
  addBody(ignored, cVector3(-0.5f, 0, 0), 1, 0.5f, SOLID | cCollisionBody::FLAG_IGNORED);
  // The switch sits on the owner and is set after the body was added, so the step has to ask the
  // owner and not rely on what held when the body was created. The third body is left out by a
  // flag of its own instead.
  disabled.enabled = false;
  world->bodies()[0].requestMove(cVector3(0, 0, 0.1f), CHARACTER, 0);
  world->step();
  EXPECT_TRUE(events.empty());
  EXPECT_NEAR(mover.position.z, 0.095f, 1e-5f);
}

TEST_F(CollisionWorld, SimpleMoverBlockedByTheLevelTriesAgainEveryFrame) {
  cMesh wall;
  addWallFacingMinusX(wall, 0, 50);
  useGeometry(wall);
  cFakeOwner owner;
  cCollisionBody* body = addBody(owner, cVector3(-1, 0, 0), 1, 0.5f, 0);
  for (int frame = 1; frame <= 3; ++frame) {
    // The move is requested only once. A mover without the character flag keeps a blocked move
    // pending, so the later steps try it again and report the level anew each time, with null as
    // the second party.
    if (frame == 1) body->requestMove(cVector3(0.8f, 0, 0), 0, 0);
    world->step();
    EXPECT_TRUE(body->pending);
    ASSERT_EQ(events.size(), static_cast<size_t>(frame));
    EXPECT_EQ(events.back().type, TOUCH_LEVEL);
    EXPECT_EQ(events.back().first, owner.controller());
    EXPECT_EQ(events.back().second, nullptr);
  }
  EXPECT_EQ(owner.position, cVector3(-1, 0, 0));
  // A smaller move that stays clear goes through whole.
  body->requestMove(cVector3(0.3f, 0, 0), 0, 0);
  world->step();
  EXPECT_FALSE(body->pending);
  EXPECT_FLOAT_EQ(owner.position.x, -0.7f);
}

TEST_F(CollisionWorld, SimpleMoverWithGravityRestsOnTheFloor) {
  cMesh floor;
  addFloor(floor, -10, -10, 10, 10, 0, 2);
  useGeometry(floor);
  cFakeOwner owner;
  cCollisionBody* body = addBody(owner, cVector3(0, 0.6f, 0), 1, 0.5f, cCollisionBody::FLAG_GRAVITY);
  frames(body, cVector3(0.1f, 0, 0), cCollisionBody::FLAG_GRAVITY, 0.1f, 10);
  // Ten full moves of 0.1 make 1.0. The body starts 0.1 above the floor, exactly the snap
  // distance, and is brought down to rest; standing on the ground counts as no touch, so the
  // events stay empty.
  EXPECT_NEAR(owner.position.x, 1.0f, 1e-4f);
  EXPECT_NEAR(body->capsule.end.y, 0.5f, 1e-3f);
  EXPECT_TRUE(events.empty());
}

TEST_F(CollisionWorld, OwnersFollowTheirBodiesThroughTheArray) {
  cFakeOwner a, b, c;
  b.radius = 7;
  addBody(a, cVector3(0, 0, 0), 2, 0.5f, 0);
  addBody(b, cVector3(5, 0, 0), 2, 0.5f, 0);
  addBody(c, cVector3(9, 0, 0), 2, 0.5f, 0);
  auto& bodies = world->bodies();
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(a.body, &bodies[0]);
  EXPECT_EQ(b.body, &bodies[1]);
  EXPECT_EQ(c.body, &bodies[2]);
  // An owner whose radius was left alone receives half the axis length plus the capsule radius, 2
  // / 2 + 0.5 = 1.5. A value set beforehand, like the 7, is kept.
  EXPECT_FLOAT_EQ(a.radius, 1.5f);
  EXPECT_FLOAT_EQ(b.radius, 7.0f);

  c.body->requestMove(cVector3(1, 0, 0), 0, 0);
  // Taking out the middle body shifts the last one down a place. Both owners must learn of it: the
  // removed one holds null afterwards, the shifted one the new address.
  world->removeBody(b.body);
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(b.body, nullptr);
  EXPECT_EQ(c.body, &bodies[1]);
  // Moving up the array keeps a waiting movement.
  EXPECT_TRUE(c.body->pending);
  world->step();
  EXPECT_FLOAT_EQ(c.position.x, 10.0f);
}

TEST_F(CollisionWorld, CopiesCarryNoMovement) {
  cFakeOwner owner;
  cCollisionBody body(cCapsule(cSegment(cVector3(0, 1, 0), cVector3(0, 0, 0)), 0.5f), &owner);
  EXPECT_TRUE(body.airborne);
  EXPECT_FLOAT_EQ(body.capsule.length, 1.0f);
  body.requestMove(cVector3(1, 0, 0), 11, 0.2f);
  body.airborne = false;
  // A copy takes over flags, snap and the airborne state but not the waiting move, so one request
  // cannot be carried out by two bodies. The shift on removal, tested above, does have to keep it.
  const cCollisionBody copy(body);
  EXPECT_FALSE(copy.pending);
  EXPECT_EQ(copy.movement.start, cVector3());
  EXPECT_EQ(copy.flags, 11u);
  EXPECT_FLOAT_EQ(copy.snap, 0.2f);
  EXPECT_FALSE(copy.airborne);
}

TEST_F(CollisionWorld, TraceAndSphereAgainstTheLevel) {
  cMesh floor;
  addFloor(floor, -10, -10, 10, 10, 0, 2);
  useGeometry(floor);
  const struct {
    cVector3 a, b;
    float t;
  } traces[] = {
      {cVector3(0.3f, 4, 0.3f), cVector3(0.3f, -4, 0.3f), 0.5f},
      {cVector3(0.3f, 4, 0.3f), cVector3(0.3f, 1, 0.3f), 1.0f},
      {cVector3(0.3f, 0, 0.3f), cVector3(0.3f, -4, 0.3f), 0.0f},
      {cVector3(30, 4, 0), cVector3(30, -4, 0), 1.0f},
  };
  // The result is the free fraction of the way: 4 to -4 meets the floor at 0.5, ending above it
  // gives 1, starting on it gives 0, and passing beside the floor's edge at x = 10 gives 1.
  for (const auto& c : traces) EXPECT_FLOAT_EQ(traceSegment(cSegment(c.a, c.b), world->geometry()), c.t);
  EXPECT_TRUE(world->sphereOverlapsLevel(cSphere(0.3f, 0.9f, 0.3f, 1)));
  EXPECT_FALSE(world->sphereOverlapsLevel(cSphere(0.3f, 1.1f, 0.3f, 1)));
  EXPECT_FALSE(world->sphereOverlapsLevel(cSphere(300, 0, 0, 1)));
}

class CollisionGeometryFile : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    // The world may still hold geometry and its name from an earlier test. Since loading is
    // decided by name, the test must begin with a new instance.
    cCollisionWorld::destroy();
  }
  void TearDown() override {
    cCollisionWorld::destroy();
    cTempDirTest::TearDown();
  }
};

TEST_F(CollisionGeometryFile, LoadsOnceByName) {
  cMesh floor;
  addFloor(floor, -10, -10, 10, 10, 0, 2);
  cOctree tree;
  tree.build(testmesh::modelOf(floor), 450, 4, false);
  ASSERT_EQ(tree.save("levels\\valley.col"), 0);
  cCollisionWorld* world = cCollisionWorld::instance();
  const cSegment down(cVector3(0.3f, 4, 0.3f), cVector3(0.3f, -4, 0.3f));

  world->loadGeometry("levels\\valley.col");
  EXPECT_EQ(world->loadedName(), "levels\\valley.col");
  EXPECT_FLOAT_EQ(traceSegment(down, world->geometry()), 0.5f);

  // With the file gone, a second load under the same name can only succeed by keeping the geometry
  // already in memory.
  ASSERT_EQ(std::remove((m_dir + "/levels/valley.col").c_str()), 0);
  world->loadGeometry("levels\\valley.col");
  EXPECT_FLOAT_EQ(traceSegment(down, world->geometry()), 0.5f);

  world->loadGeometry("levels\\missing.col");
  // A failed load must not leave the old level in place: the name becomes empty, the trace runs
  // free at 1.0, and the log names the file.
  EXPECT_EQ(world->loadedName(), "");
  EXPECT_FLOAT_EQ(traceSegment(down, world->geometry()), 1.0f);
  EXPECT_NE(finishedLog().find("levels\\missing.col"), std::string::npos);
}

}  // namespace

namespace {

// The collision tests keep each face's box with the mesh once they have seen it; the boxes must
// follow the mesh wherever it is moved or copied and then edited.
TEST(CollisionFaceBoxes, FollowTheMeshWhenItIsMovedOrCopiedAndEdited) {
  cModel level;
  level.meshes.emplace_back();
  addFloor(level.meshes[0], -1, -1, 1, 1, 0, 2);
  cMesh& mesh = level.meshes[0];
  const cModelList models = {&level};
  // The probe reaches 0.4 above and below the given height, 0.3 of axis and 0.1 of radius, so it
  // can tell floors at 0, 5 and 10 apart.
  const auto probeAt = [](float y) {
    return cCapsule(cSegment(cVector3(0, y + 0.3f, 0), cVector3(0, y - 0.3f, 0)), 0.1f);
  };
  // These first queries also make the boxes get computed and stored. Without them the edits below
  // would meet no old boxes, and the test could not notice stale ones.
  ASSERT_TRUE(capsuleOverlapsModels(probeAt(0), models));
  ASSERT_FALSE(capsuleOverlapsModels(probeAt(5), models));

  mesh.translate(cVector3(0, 5, 0));
  EXPECT_FALSE(capsuleOverlapsModels(probeAt(0), models)) << "the boxes stayed where the floor was";
  EXPECT_TRUE(capsuleOverlapsModels(probeAt(5), models)) << "the boxes did not follow the floor";

  mesh.scaleBy(2.0f);  // the floor now lies at height 10
  EXPECT_TRUE(capsuleOverlapsModels(probeAt(10), models));
  EXPECT_FALSE(capsuleOverlapsModels(probeAt(5), models));

  // A copy edited in place, with as many faces as before, is tested by its own vertices.
  cModel copy = level;
  // Writing the vertices directly goes through neither translate nor scaleBy, and the face count
  // stays the same, so neither can signal that boxes brought along from the original are out of
  // date.
  for (cVector3& v : copy.meshes[0].vertices) v.y = -3.0f;
  const cModelList copied = {&copy};
  EXPECT_TRUE(capsuleOverlapsModels(probeAt(-3), copied));
  EXPECT_FALSE(capsuleOverlapsModels(probeAt(10), copied));
  EXPECT_TRUE(capsuleOverlapsModels(probeAt(10), models)) << "editing the copy moved the original";
}

}  // namespace
