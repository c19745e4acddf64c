/*
 * Checks how world objects get their models, bodies and controllers from the object manager, and
 * how a view frustum hides spheres. The manager is a shared instance that reaches the rest of the
 * game through hooks, so the tests install small lambdas that build controllers or record calls
 * before they ask it for objects. Characters join its list at once, whereas projectiles wait for
 * the next update. The remaining tests use animated and static objects directly, without the
 * manager.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/AnimInstance.h"
#include "render/AnimTestFigure.h"
#include "render/Frustum.h"
#include "render/Model.h"
#include "world/AnimatedObject.h"
#include "world/StaticObject.h"
#include "world/WorldTestFixture.h"

namespace {

class DrawingObjectsTest : public cWorldTest {
 protected:
  // The frustum is a shared instance too, and the planes set by one test must not reach the next.
  void TearDown() override {
    cFrustum::destroy();
    cWorldTest::TearDown();
  }
};

// A controller of a given kind that only records that it was made.
class cKindController : public cController {
 public:
  cKindController(cWorldObject* object, int32_t kind) : cController(object), m_kind(kind) {}
  // Does nothing, so a manager update cannot move or remove the object under test.
  void update(uint32_t, eGameState*) override {}
  int32_t kind() const override { return m_kind; }

 private:
  int32_t m_kind;
};

cCapsule playerCapsule() { return cCapsule(cSegment(cVector3(0, 0.35f, 0), cVector3(0, -0.85f, 0)), 0.4f); }

// The last argument chooses the controller: 1 asks the player hook, 0 gives a passive controller,
// and 7, which stands for no known kind, gives none. The object and its collision body are made in
// all three cases.
TEST_F(DrawingObjectsTest, CharactersJoinAtOnceWithBodyAndControllerByKind) {
  cObjectManager* manager = cObjectManager::instance();
  cObjectManagerHooks hooks;
  hooks.makePlayerController = [](cWorldObject* object) {
    return std::make_unique<cKindController>(object, cController::KIND_PLAYER);
  };
  manager->setHooks(hooks);
  cAnimInstance first(nullptr), second(nullptr), third(nullptr);

  cWorldObject* player = manager->createCharacter(&first, playerCapsule(), 1);
  cWorldObject* passive = manager->createCharacter(&second, playerCapsule(), 0);
  cWorldObject* bare = manager->createCharacter(&third, playerCapsule(), 7);
  ASSERT_EQ(manager->count(), 3u);
  EXPECT_EQ(manager->object(0), player);
  EXPECT_EQ(player->nodeKind(), cWorldNode::NODE_ANIMATED);
  EXPECT_EQ(static_cast<cAnimatedObject*>(player)->model(), &first);

  ASSERT_NE(player->controller(), nullptr);
  EXPECT_EQ(player->controller()->kind(), cController::KIND_PLAYER);
  EXPECT_EQ(player->controller()->worldObject(), player);
  ASSERT_NE(passive->controller(), nullptr);
  EXPECT_EQ(passive->controller()->kind(), cController::KIND_PASSIVE);
  EXPECT_EQ(bare->controller(), nullptr);

  // The capsule stays relative to the origin until the object is placed; its size is the
  // bounding radius.
  ASSERT_NE(player->body, nullptr);
  EXPECT_EQ(player->body->owner, player);
  EXPECT_EQ(player->body->capsule.start, cVector3(0, 0.35f, 0));
  EXPECT_FLOAT_EQ(player->body->capsule.length, 1.2f);
  EXPECT_FLOAT_EQ(player->boundingRadius(), 0.4f + 0.6f);
  EXPECT_EQ(cCollisionWorld::instance()->bodies().size(), 3u);
}

TEST_F(DrawingObjectsTest, CharacterTellsItsInstanceWhoOwnsItAndPassesAnimationControlsOn) {
  cAnimInstance instance(makeTestFigure());
  ASSERT_GT(instance.channelCount(), 1);
  cAnimatedObject object(&instance);
  auto controller = std::make_unique<cPassiveController>(&object);
  // Taken before the move, which leaves the unique pointer empty.
  cController* owner = controller.get();
  object.setController(std::move(controller));
  // The animation channels carry a pointer to the controller, not to the object, so setController
  // has to pass it on to every channel of the instance.
  for (int i = 0; i < instance.channelCount(); ++i) EXPECT_EQ(instance.channel(i).owner, owner) << i;

  object.setPlaying(false);
  EXPECT_FALSE(object.isPlaying());
  object.setPlaying(true);
  EXPECT_TRUE(object.isPlaying());
  object.setLoop(false);
  for (int i = 0; i < instance.channelCount(); ++i) EXPECT_FALSE(instance.channel(i).loop);

  // Without an instance the controls do nothing and answer "nothing".
  cAnimatedObject empty(nullptr);
  empty.setController(std::make_unique<cPassiveController>(&empty));
  empty.setAnimation(5);
  EXPECT_EQ(empty.legsAnimation(), 0);
  EXPECT_FALSE(empty.isPlaying());
}

// Model, radius and controller each come from a hook, and the start position and velocity go to
// the controller's maker. A projectile gets no collision body.
TEST_F(DrawingObjectsTest, ProjectileIsQueuedWithItsLookAndFlightController) {
  cObjectManager* manager = cObjectManager::instance();
  cModel bullet;
  const cItemDef* item = reinterpret_cast<const cItemDef*>(&bullet);  // only passed through
  cVector3 flightPosition, flightVelocity;
  cObjectManagerHooks hooks;
  // Answers only for the expected item, so a different pointer passed along the way would leave
  // the shot without its model.
  hooks.projectileModel = [&bullet, item](const cItemDef* d) { return d == item ? &bullet : nullptr; };
  hooks.projectileRadius = [](const cItemDef*) { return 0.25f; };
  hooks.makeProjectileController = [&](cWorldObject* object, const cItemDef* d, const cVector3& p, const cVector3& v) {
    EXPECT_EQ(d, item);
    flightPosition = p;
    flightVelocity = v;
    return std::make_unique<cKindController>(object, cController::KIND_PROJECTILE);
  };
  manager->setHooks(hooks);

  cWorldObject* shot = manager->spawnProjectile(item, cVector3(1, 2, 3), cVector3(0, 0, -9));
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->nodeKind(), cWorldNode::NODE_STATIC);
  EXPECT_EQ(static_cast<cStaticObject*>(shot)->model(), &bullet);
  EXPECT_FLOAT_EQ(shot->boundingRadius(), 0.25f);
  EXPECT_EQ(shot->body, nullptr);
  EXPECT_EQ(shot->controller()->kind(), cController::KIND_PROJECTILE);
  EXPECT_EQ(flightPosition, cVector3(1, 2, 3));
  EXPECT_EQ(flightVelocity, cVector3(0, 0, -9));
  // Still waiting here; the update below is what moves the shot into the list.
  EXPECT_EQ(manager->count(), 0u);
  eGameState state = GS_PLAYING;
  manager->update(16, &state);
  EXPECT_EQ(manager->count(), 1u);
}

// Clearing must return each model through the hook for its type, and an object without a model
// must not cause a call with null.
TEST_F(DrawingObjectsTest, ClearHandsEveryModelBackToTheSession) {
  cObjectManager* manager = cObjectManager::instance();
  // Untyped pointers let both hooks write to one list, which keeps the order of the calls across
  // the two types.
  std::vector<const void*> released;
  cObjectManagerHooks hooks;
  hooks.releaseModel = [&released](cModel* m) { released.push_back(m); };
  hooks.releaseAnimatedModel = [&released](cAnimInstance* a) { released.push_back(a); };
  manager->setHooks(hooks);
  cModel prop;
  cAnimInstance character(nullptr);
  manager->add(std::make_unique<cStaticObject>(&prop));
  manager->createCharacter(&character, playerCapsule(), 0);
  manager->add(std::make_unique<cStaticObject>(nullptr));

  manager->clear();
  // The character comes first although the prop was added before it.
  EXPECT_EQ(released, (std::vector<const void*>{&character, &prop}));
  EXPECT_EQ(manager->count(), 0u);
}

TEST_F(DrawingObjectsTest, ReplacingAModelThatWasNeverReleasedIsReported) {
  cModel a, b;
  cStaticObject object;
  object.setModel(&a);
  EXPECT_FALSE(logHas("without being freed"));
  // Drops earlier messages, so the check below can only find one caused by the second setModel.
  // The new model is still taken in spite of the warning.
  m_log.clear();
  object.setModel(&b);
  EXPECT_EQ(object.model(), &b);
  EXPECT_TRUE(logHas("Model released from cStaticObject without being freed, OK?"));
}

TEST_F(DrawingObjectsTest, SphereIsHiddenOnlyWhollyBehindAPlane) {
  cFrustum* frustum = cFrustum::instance();
  // A box from -10 to 10 on every axis.
  const float planes[6][4] = {{-1, 0, 0, 10}, {1, 0, 0, 10}, {0, 1, 0, 10},
                              {0, -1, 0, 10}, {0, 0, 1, 10}, {0, 0, -1, 10}};
  for (int i = 0; i < 6; ++i) frustum->setPlane(i, planes[i][0], planes[i][1], planes[i][2], planes[i][3]);
  // With planes facing inwards, a centre's distance is the normal times the centre plus the fourth
  // number, and the sphere is hidden once that is at or below minus its radius. For x = 11 the
  // first plane gives -11 + 10 = -1, so radius 1, which just touches, is hidden; x = 10.5 gives
  // -0.5 and stays visible.
  struct {
    cVector3 centre;
    float radius;
    bool visible;
  } const cases[] = {
      {{0, 0, 0}, 1, true},     {{11, 0, 0}, 1, false},  {{10.5f, 0, 0}, 1, true}, {{0, -12, 0}, 2, false},
      {{0, 0, 11.9f}, 2, true}, {{0, 0, -30}, 50, true}, {{0, 20, 20}, 5, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(frustum->sphereVisible(c.centre, c.radius), c.visible)
        << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius;
}

}  // namespace
