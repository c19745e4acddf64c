#include <gtest/gtest.h>

#include <algorithm>

#include "math/CollisionFakeOwner.h"
#include "math/CollisionTestMeshes.h"
#include "math/CollisionWorld.h"
#include "render/Model.h"

namespace {

using testmesh::addQuad;

// A strip of terrain along +x, 50 wide in z: flat, a walkable slope up (about 20 degrees), a
// plateau, six steps down, flat again, then a wall across at x = 30 and another along z = 45.
constexpr float Z0 = -5, Z1 = 45, WALL_X = 30, WALL_Z = 45;

float groundHeight(float x) {
  if (x < 5) return 0;
  if (x < 15) return (x - 5) * 0.36f;
  if (x < 20) return 3.6f;
  if (x < 26) return 3.6f - 0.25f * (1 + static_cast<int>(x - 20));
  return 2.1f;
}

void addGroundStrip(cMesh& mesh, float x0, float x1, float h0, float h1) {
  for (float z = Z0; z < Z1; z += 1) {
    addQuad(mesh, cVector3(x0, h0, z), cVector3(x0, h0, z + 1), cVector3(x1, h1, z + 1), cVector3(x1, h1, z));
  }
}

cModel terrain() {
  cMesh mesh;
  for (float x = -5; x < 5; x += 1) addGroundStrip(mesh, x, x + 1, 0, 0);
  for (float x = 5; x < 15; x += 1) addGroundStrip(mesh, x, x + 1, (x - 5) * 0.36f, (x - 4) * 0.36f);
  for (float x = 15; x < 20; x += 1) addGroundStrip(mesh, x, x + 1, 3.6f, 3.6f);
  for (int i = 0; i < 6; ++i) {
    const float x = 20.0f + static_cast<float>(i), upper = 3.6f - 0.25f * static_cast<float>(i), lower = upper - 0.25f;
    // Each riser faces the lower step, ahead of the walker.
    addQuad(mesh, cVector3(x, lower, Z0), cVector3(x, upper, Z0), cVector3(x, upper, Z1), cVector3(x, lower, Z1));
    addGroundStrip(mesh, x, x + 1, lower, lower);
  }
  for (float x = 26; x < WALL_X + 2; x += 1) addGroundStrip(mesh, x, x + 1, 2.1f, 2.1f);
  addQuad(mesh, cVector3(WALL_X, 0, Z0), cVector3(WALL_X, 0, Z1), cVector3(WALL_X, 10, Z1), cVector3(WALL_X, 10, Z0));
  addQuad(mesh, cVector3(-5, 0, WALL_Z), cVector3(-5, 10, WALL_Z), cVector3(WALL_X + 2, 10, WALL_Z),
          cVector3(WALL_X + 2, 0, WALL_Z));
  return testmesh::modelOf(mesh);
}

// A player-sized capsule walks for a minute of frames at 62.5 per second under a plain
// controller: walk speed along its heading, gravity while airborne.
TEST(CollisionWalk, MinuteAcrossSlopesStepsAndWallsNeverEntersOrFallsThrough) {
  cCollisionWorld::destroy();
  cCollisionWorld* world = cCollisionWorld::instance();
  world->setEventSink(nullptr);
  const cModel level = terrain();
  world->geometry().build(level, 450, 4, false);
  ASSERT_GT(world->geometry().leafCount(), 1);

  cFakeOwner player;
  const cVector3 spawn(0, 1.3f, 0);
  player.position = spawn;
  cCollisionBody body(cCapsule(cSegment(spawn + cVector3(0, 0.35f, 0), spawn + cVector3(0, -0.85f, 0)), 0.4f), &player);
  body.flags = cCollisionBody::PLAYER_FLAGS;
  world->addBody(body);

  const cVector3 heading = cVector3::normalized(cVector3(1, 0, 0.5f));
  const float speed = 0.03f, gravity = 0.01f, snap = 0.1f;
  float fall = 0;
  float highest = -100;
  int framesAirborne = 0;
  cModelList nearby;
  for (int frame = 0; frame < 3750; ++frame) {
    cCollisionBody* b = player.body;
    fall = b->airborne ? fall - gravity : 0;
    b->requestMove(heading * speed + cVector3(0, fall, 0), cCollisionBody::PLAYER_FLAGS, snap);
    world->step();

    const cCapsule& c = b->capsule;
    world->geometry().collectCapsule(c, nearby);
    ASSERT_FALSE(capsuleOverlapsModels(c, nearby)) << "inside the level at frame " << frame << ", x " << c.end.x;
    const float foot = c.end.y - c.radius;
    ASSERT_GT(foot, groundHeight(c.end.x) - 0.01f) << "below the ground at frame " << frame << ", x " << c.end.x;
    ASSERT_LT(c.end.x, WALL_X - c.radius + 0.001f) << "through the wall at frame " << frame;
    ASSERT_LT(c.end.z, WALL_Z - c.radius + 0.001f) << "through the far wall at frame " << frame;
    ASSERT_TRUE(cVector3::approxEquals(player.position, c.end + cVector3(0, 0.85f, 0))) << "frame " << frame;
    highest = std::max(highest, c.end.y);
    framesAirborne += b->airborne ? 1 : 0;
  }
  const cCapsule& c = player.body->capsule;
  // Up the slope onto the plateau, down the steps, along the wall into the far corner.
  EXPECT_GT(highest, 3.6f + 0.4f - 0.05f);
  EXPECT_NEAR(c.end.x, WALL_X - 0.4f, 0.05f);
  EXPECT_NEAR(c.end.z, WALL_Z - 0.4f, 0.05f);
  EXPECT_NEAR(c.end.y, 2.1f + 0.4f, 0.05f);
  // Walking down 0.25 steps with a 0.4 reach never leaves the ground for long.
  EXPECT_LT(framesAirborne, 100);
  // The body's owner lives on this test's stack: the next test must not find it.
  cCollisionWorld::destroy();
}

}  // namespace
