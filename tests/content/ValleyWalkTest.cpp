#include <gtest/gtest.h>

#include <algorithm>

#include "ContentFiles.h"
#include "math/CollisionFakeOwner.h"
#include "math/CollisionWorld.h"
#include "render/Model.h"
#include "support/TempDir.h"

namespace {

class ValleyWalkTest : public cTempDirTest {};

// A player-sized capsule walks a minute of frames (62.5 a second) across the shipped valley's
// collision file under a plain controller: walk speed along its heading, gravity while in the
// air. It must never end up inside the level nor fall through its floor.
TEST_F(ValleyWalkTest, MinuteOfWalkingNeverEntersOrFallsThrough) {
  const struct {
    const char* route;
    cVector3 start, heading;
    float climbAtLeast;  // height the walk must reach, if any
  } walks[] = {
      {"north from the hut into the plateau's cliff", cVector3(-10, 1.35f, 3.2f), cVector3(0, 0, -1), 0},
      {"up the steps onto the plateau", cVector3(0.3f, 1.35f, -20), cVector3(0, 0, -1), 3.0f},
      {"east over the bridge", cVector3(18, 1.4f, -14), cVector3(1, 0, 0), 0},
  };
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.route);
    cCollisionWorld::destroy();
    cCollisionWorld* world = cCollisionWorld::instance();
    world->setEventSink(nullptr);
    world->loadGeometry(gameDir() + "/levels/valley_collision.oct");
    ASSERT_GT(world->geometry().leafCount(), 1);

    cFakeOwner player;
    player.position = walk.start;
    cCollisionBody body(
        cCapsule(cSegment(walk.start + cVector3(0, 0.35f, 0), walk.start + cVector3(0, -0.85f, 0)), 0.4f), &player);
    body.flags = cCollisionBody::PLAYER_FLAGS;
    world->addBody(body);

    const float speed = 0.05f, gravity = 0.01f, snap = 0.1f;
    float fall = 0, highest = -100;
    cModelList nearby;
    for (int frame = 0; frame < 3750; ++frame) {
      cCollisionBody* b = player.body;
      fall = b->airborne ? std::max(fall - gravity, -0.5f) : 0;
      b->requestMove(walk.heading * speed + cVector3(0, fall, 0), cCollisionBody::PLAYER_FLAGS, snap);
      world->step();
      const cCapsule& c = b->capsule;
      world->geometry().collectCapsule(c, nearby);
      ASSERT_FALSE(capsuleOverlapsModels(c, nearby)) << "inside the level at frame " << frame;
      ASSERT_GT(c.end.y - c.radius, -0.6f) << "through the floor at frame " << frame;
      highest = std::max(highest, c.end.y - c.radius);
    }
    if (walk.climbAtLeast > 0) {
      EXPECT_GT(highest, walk.climbAtLeast);
    }
  }
  cCollisionWorld::destroy();
}

}  // namespace
