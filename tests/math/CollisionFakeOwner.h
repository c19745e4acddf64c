#ifndef MORROWGLEAM_TESTS_MATH_COLLISIONFAKEOWNER_H
#define MORROWGLEAM_TESTS_MATH_COLLISIONFAKEOWNER_H

#include <vector>

#include "math/CollisionBody.h"
#include "math/CollisionWorld.h"

// Stands in for a world object: keeps a position, remembers what the collision world told it.
class cFakeOwner : public cCollisionOwner {
 public:
  void linkCollisionBody(cCollisionBody* b) override { body = b; }
  float boundingRadius() const override { return radius; }
  void setBoundingRadius(float r) override { radius = r; }
  void moveBy(const cVector3& delta) override { position += delta; }
  bool controllerEnabled() const override { return enabled; }
  void collisionHit(const cVector3& v) override { hits.push_back(v); }
  // Only ever compared, never followed.
  cController* controller() const override { return reinterpret_cast<cController*>(const_cast<cFakeOwner*>(this)); }

  cCollisionBody* body = nullptr;
  cVector3 position;
  float radius = 0.0f;
  bool enabled = true;
  std::vector<cVector3> hits;
};

struct cTouchEvent {
  int type;
  cController* first;
  cController* second;
};

// A fresh collision world per test whose touch events land in a list.
class cCollisionWorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cCollisionWorld::destroy();
    world = cCollisionWorld::instance();
    world->setEventSink([this](int type, cController* a, cController* b) { events.push_back({type, a, b}); });
  }
  void TearDown() override { cCollisionWorld::destroy(); }

  // A body for the owner with its lower centre at foot and its upper centre height above it.
  cCollisionBody* addBody(cFakeOwner& owner, const cVector3& foot, float height, float r, uint32_t flags) {
    owner.position = foot;
    cCollisionBody body(cCapsule(cSegment(foot + cVector3(0, height, 0), foot), r), &owner);
    body.flags = flags;
    world->addBody(body);
    return owner.body;
  }

  cCollisionWorld* world = nullptr;
  std::vector<cTouchEvent> events;
};

#endif
