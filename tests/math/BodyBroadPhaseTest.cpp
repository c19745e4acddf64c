#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "math/BodyGrid.h"
#include "math/CollisionFakeOwner.h"
#include "math/CollisionPrimitives.h"
#include "math/CollisionTestMeshes.h"
#include "math/CollisionWorld.h"
#include "render/Model.h"

namespace {

// An owner whose collision handler may throw another body across the level, the way a script
// reacting to a bump could, in the middle of a step.
class cThrowingOwner : public cFakeOwner {
 public:
  void collisionHit(const cVector3& v) override {
    cFakeOwner::collisionHit(v);
    if (victim && victim->body) {
      victim->body->capsule.start += throwBy;
      victim->body->capsule.end += throwBy;
    }
  }
  cThrowingOwner* victim = nullptr;
  cVector3 throwBy;
};

struct cOutcome {
  std::vector<int> events;  // type, first owner, second owner for each event in order
  std::vector<float> shapes;
  std::vector<int> pending;
  std::vector<size_t> hits;
};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

float uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

// A random crowd on a floor stepped for a few frames, with or without the broad phase.
cOutcome runScene(unsigned seed, bool broadPhase) {
  cCollisionWorld::destroy();
  cCollisionWorld* world = cCollisionWorld::instance();
  world->setBroadPhase(broadPhase);
  std::mt19937 rng(seed);
  const int count = 20 + static_cast<int>(rng() % 230);
  const float area = uniform(rng, 4.0f, 80.0f);

  cMesh floor;
  testmesh::addFloor(floor, -200, -200, 200, 200, 0, 25);
  const cModel model = testmesh::modelOf(floor);
  world->geometry().build(model, 450, 4, false);

  std::vector<std::unique_ptr<cThrowingOwner>> owners;
  std::vector<uint32_t> moveFlags;
  for (int k = 0; k < count; ++k) {
    owners.push_back(std::make_unique<cThrowingOwner>());
    cThrowingOwner& owner = *owners.back();
    const cVector3 foot(uniform(rng, -area, area), uniform(rng, 0.0f, 3.0f), uniform(rng, -area, area));
    const float r = rng() % 20 == 0 ? uniform(rng, 5.0f, 40.0f) : uniform(rng, 0.1f, 1.5f);
    const float height = uniform(rng, 0.0f, 3.0f);
    // Some lean, so the boxes are not all upright.
    const cVector3 lean(uniform(rng, -1.0f, 1.0f), 0.0f, uniform(rng, -1.0f, 1.0f));
    owner.position = foot;
    owner.enabled = rng() % 10 != 0;
    cCollisionBody body(cCapsule(cSegment(foot + cVector3(0, height, 0) + lean, foot), r), &owner);
    body.flags = static_cast<uint32_t>(rng() % 16);
    moveFlags.push_back(body.flags & ~cCollisionBody::FLAG_IGNORED);
    world->addBody(body);
  }
  for (auto& owner : owners) {
    if (rng() % 4 != 0) continue;
    owner->victim = owners[rng() % owners.size()].get();
    owner->throwBy = cVector3(uniform(rng, -60.0f, 60.0f), 0.0f, uniform(rng, -60.0f, 60.0f));
  }

  cOutcome out;
  world->setEventSink([&](int type, cController* a, cController* b) {
    auto index = [&](cController* c) {
      for (size_t k = 0; k < owners.size(); ++k)
        if (owners[k]->controller() == c) return static_cast<int>(k);
      return -1;
    };
    out.events.push_back(type);
    out.events.push_back(index(a));
    out.events.push_back(index(b));
  });
  for (int frame = 0; frame < 6; ++frame) {
    for (size_t k = 0; k < owners.size(); ++k) {
      if (rng() % 5 == 0) continue;
      const float reach = rng() % 15 == 0 ? 30.0f : 1.5f;
      const cVector3 move(uniform(rng, -reach, reach), uniform(rng, -0.5f, 0.5f), uniform(rng, -reach, reach));
      owners[k]->body->requestMove(move, moveFlags[k], uniform(rng, 0.0f, 0.5f));
    }
    world->step();
    // Between steps a body is placed elsewhere by hand now and then.
    cThrowingOwner& placed = *owners[rng() % owners.size()];
    placed.body->capsule.start.x += 25.0f;
    placed.body->capsule.end.x += 25.0f;
  }
  // And asked about once outside a step.
  const cCapsule probe(cSegment(cVector3(0, 2, 0), cVector3(0, 0, 0)), area / 2.0f);
  out.pending.push_back(world->touchBodies(0, probe) ? 1 : 0);

  for (auto& owner : owners) {
    const cCapsule& c = owner->body->capsule;
    for (float f : {c.start.x, c.start.y, c.start.z, c.end.x, c.end.y, c.end.z, owner->position.x, owner->position.z})
      out.shapes.push_back(f);
    out.pending.push_back(owner->body->pending ? 1 : 0);
    out.hits.push_back(owner->hits.size());
  }
  cCollisionWorld::destroy();
  return out;
}

TEST(BodyBroadPhase, RandomCrowdsStepExactlyAsWithEveryPairTested) {
  size_t events = 0, touches = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    const cOutcome plain = runScene(seed, false);
    const cOutcome gridded = runScene(seed, true);
    ASSERT_EQ(plain.events, gridded.events) << "seed " << seed;
    ASSERT_TRUE(sameBits(plain.shapes, gridded.shapes)) << "seed " << seed;
    ASSERT_EQ(plain.pending, gridded.pending) << "seed " << seed;
    ASSERT_EQ(plain.hits, gridded.hits) << "seed " << seed;
    events += plain.events.size() / 3;
    for (size_t k = 0; k < plain.events.size(); k += 3) touches += plain.events[k] == TOUCH_BODY ? 1 : 0;
  }
  // The scenes are crowded enough that bodies really meet, stop and get pushed.
  EXPECT_GT(touches, 1000u);
  EXPECT_GT(events, touches);
}

// A body meeting the capsule's box always comes back from the grid, wherever the cell borders
// fall and however large or far the shapes are.
TEST(BodyBroadPhase, GridNeverMissesABodyWhoseBoxMeetsTheQuery) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    std::vector<cCollisionBody> bodies;
    const float area = uniform(rng, 1.0f, 500.0f);
    for (int k = 0; k < 150; ++k) {
      const cVector3 a(uniform(rng, -area, area), uniform(rng, -5.0f, 5.0f), uniform(rng, -area, area));
      const cVector3 b = a + cVector3(uniform(rng, -3.0f, 3.0f), uniform(rng, -3.0f, 3.0f), uniform(rng, -3.0f, 3.0f));
      const float r = rng() % 30 == 0 ? uniform(rng, 20.0f, 300.0f) : uniform(rng, 0.05f, 2.0f);
      bodies.emplace_back(cCapsule(cSegment(a, b), r), nullptr);
    }
    bodies[0].capsule.start.x = 1e30f;  // far off any grid
    cBodyGrid grid;
    grid.build(bodies);
    // Move some after the build, the way the step does.
    for (int k = 0; k < 30; ++k) {
      cCollisionBody& moved = bodies[rng() % bodies.size()];
      moved.capsule.start.x += uniform(rng, -50.0f, 50.0f);
      moved.capsule.end.x = moved.capsule.start.x;
    }
    grid.refreshAll(bodies);
    std::vector<uint32_t> found;
    for (int q = 0; q < 50; ++q) {
      const cVector3 a(uniform(rng, -area, area), 0.0f, uniform(rng, -area, area));
      const cCapsule probe(cSegment(a, a + cVector3(uniform(rng, -2.0f, 2.0f), 1.0f, 0.0f)), uniform(rng, 0.1f, 4.0f));
      grid.query(probe, found);
      ASSERT_TRUE(std::is_sorted(found.begin(), found.end()));
      ASSERT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end());
      for (size_t k = 0; k < bodies.size(); ++k) {
        const bool listed = std::binary_search(found.begin(), found.end(), static_cast<uint32_t>(k));
        if (bodiesOverlap(probe, bodies[k].capsule)) {
          ASSERT_TRUE(listed) << "round " << round << " body " << k;
        }
      }
      // It is a broad phase: in a spread-out level it leaves most bodies out.
      if (area > 200.0f) {
        EXPECT_LT(found.size(), bodies.size() / 2);
      }
    }
  }
}

}  // namespace
