#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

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
    float climbAtLeast;  // height the feet must reach, if any
    float climbAtMost;   // height the feet never pass
    float reachAtMost;   // distance along the heading never passed
    float sinkAtLeast;   // height the feet must come down to, if any
  } walks[] = {
      {"north from the hut into the plateau's cliff", cVector3(-10, 1.35f, 3.2f), cVector3(0, 0, -1), 0, 1.2f, 40, 0},
      {"up the steps onto the plateau", cVector3(0.3f, 1.35f, -20), cVector3(0, 0, -1), 3.0f, 100, 100, 0},
      {"east over the bridge", cVector3(18, 1.4f, -14), cVector3(1, 0, 0), 0, 100, 100, 0},
      // Off the meadow into the ravine, down its faces to the bottom and against its far side.
      {"east into the ravine", cVector3(20, 1.4f, -24), cVector3(1, 0, 0), 0, 0.5f, 16, -2.2f},
      // Into the rim of cliffs round the valley: up its scree and no further.
      {"west into the valley's rim", cVector3(-50, 1.4f, -20), cVector3(-1, 0, 0), 0, 2.0f, 16, 0},
      {"south-east into the rim's corner", cVector3(36, 1.4f, 40), cVector3(0.7071f, 0, 0.7071f), 0, 2.0f, 31, 0},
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
    float fall = 0, highest = -100, lowest = 100, farthest = 0;
    cModelList nearby;
    for (int frame = 0; frame < 3750; ++frame) {
      cCollisionBody* b = player.body;
      fall = b->airborne ? std::max(fall - gravity, -0.5f) : 0;
      b->requestMove(walk.heading * speed + cVector3(0, fall, 0), cCollisionBody::PLAYER_FLAGS, snap);
      world->step();
      const cCapsule& c = b->capsule;
      world->geometry().collectCapsule(c, nearby);
      ASSERT_FALSE(capsuleOverlapsModels(c, nearby)) << "inside the level at frame " << frame;
      // The meadow lies at 0, the ravine's bottom 2.5 below it.
      ASSERT_GT(c.end.y - c.radius, walk.sinkAtLeast < 0 ? -2.6f : -0.6f) << "through the floor at frame " << frame;
      highest = std::max(highest, c.end.y - c.radius);
      lowest = std::min(lowest, c.end.y - c.radius);
      farthest = std::max(farthest, cVector3::dot(player.position - walk.start, walk.heading));
    }
    if (walk.climbAtLeast > 0) {
      EXPECT_GT(highest, walk.climbAtLeast);
    }
    EXPECT_LT(highest, walk.climbAtMost);
    EXPECT_LT(farthest, walk.reachAtMost);
    if (walk.sinkAtLeast < 0) {
      EXPECT_LT(lowest, walk.sinkAtLeast);
    }
    std::printf("%s: feet from %.2f to %.2f, %.1f along\n", walk.route, lowest, highest, farthest);
  }
  cCollisionWorld::destroy();
}

}  // namespace
