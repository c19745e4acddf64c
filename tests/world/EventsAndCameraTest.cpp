#include <gtest/gtest.h>

#include "core/EventQueue.h"
#include "world/Camera.h"
#include "world/WorldEvents.h"
#include "world/WorldTestFixture.h"

namespace {

class WorldEventsTest : public cWorldTest {
 protected:
  void SetUp() override {
    cWorldTest::SetUp();
    registerWorldEvents([this](int damage) { m_playerDamage.push_back(damage); });
  }
  // An object whose current action reacts to collisions and hits.
  cWorldObject* reactingObject(const cVector3& at, size_t element) {
    cWorldObject* object = addObject(at, 1.0f);
    cGameObject* g = controllerOf(object);
    g->element = m_script.root()->child(element);
    g->action = g->element->child(0);
    return object;
  }
  std::vector<int> m_playerDamage;
};

const char* const REACTING =
    "<level><object name=a><action name=idle>"
    "<reaction type=collision_chr do=\"set_speed(1)\"/><reaction type=ballistic_hit do=\"set_speed(1)\"/>"
    "<reaction type=projectile_hit do=\"set_speed(1)\"/>"
    "</action></object>"
    "<object name=b><action name=idle><reaction type=collision_chr do=\"set_speed(1)\"/></action></object></level>";

TEST_F(WorldEventsTest, OverlappingScriptedObjectsBothReactWithTheOtherAsTarget) {
  load(REACTING);
  cWorldObject* a = reactingObject(cVector3(0, 0, 0), 0);
  cWorldObject* b = reactingObject(cVector3(1, 0, 0), 1);
  record(a->controller() ? controllerOf(a)->action->reaction(REACTION_COLLISION_CHR) : nullptr);
  cEventQueue::instance()->post(cEventQueue::EVENT_BODY_COLLISION, a->controller(), b->controller(), 0);
  eGameState state = GS_PLAYING;
  cEventQueue::instance()->process(&state);
  EXPECT_EQ(controllerOf(a)->target, b);
  EXPECT_EQ(controllerOf(b)->target, a);
  EXPECT_EQ(ran().size(), 1u);  // only a's reaction list is recorded
}

TEST_F(WorldEventsTest, HitsTruncateDamageIntoParamAndReachThePlayer) {
  load(REACTING);
  cWorldObject* a = reactingObject(cVector3(0, 0, 0), 0);
  auto player = std::make_unique<cWorldObject>();
  struct cFakePlayer : cController {
    using cController::cController;
    void update(uint32_t, eGameState*) override {}
    int32_t kind() const override { return KIND_PLAYER; }
  };
  player->setController(std::make_unique<cFakePlayer>(player.get()));
  cWorldObject* p = cObjectManager::instance()->add(std::move(player));

  cEventQueue* queue = cEventQueue::instance();
  queue->post(cEventQueue::EVENT_BALLISTIC_HIT, p->controller(), a->controller(), 12.9f);
  queue->post(cEventQueue::EVENT_MELEE_HIT, a->controller(), p->controller(), 7.5f);
  eGameState state = GS_PLAYING;
  queue->process(&state);
  EXPECT_EQ(controllerOf(a)->param, 12);
  EXPECT_EQ(controllerOf(a)->target, p);
  EXPECT_EQ(m_playerDamage, (std::vector<int>{7}));
}

TEST_F(WorldEventsTest, RecordsAreHandledNewestFirstAndUnknownTypesDropped) {
  std::vector<int> order;
  cEventQueue* queue = cEventQueue::instance();
  for (int type : {2, 3}) {
    queue->setHandler(type, [&order, type](const cEventRecord& r, eGameState*) {
      order.push_back(type * 10 + static_cast<int>(r.value));
    });
  }
  queue->post(2, nullptr, nullptr, 1);
  queue->post(3, nullptr, nullptr, 2);
  queue->post(7, nullptr, nullptr, 0);
  queue->post(2, nullptr, nullptr, 3);
  eGameState state = GS_PLAYING;
  queue->process(&state);
  EXPECT_EQ(order, (std::vector<int>{23, 32, 21}));
  EXPECT_EQ(queue->pending(), 0u);
}

TEST_F(WorldEventsTest, ExplosionsFallOffLinearlyPastTheBlastRadius) {
  EXPECT_EQ(explosionDamage(1.0f, 50, 2.0f, 4.0f), 50);
  EXPECT_EQ(explosionDamage(2.0f, 50, 2.0f, 4.0f), 50);
  EXPECT_EQ(explosionDamage(3.0f, 50, 2.0f, 4.0f), 37);  // 50 * 3 / 4 = 37.5
  EXPECT_EQ(explosionDamage(5.9f, 50, 2.0f, 4.0f), 1);

  load(REACTING);
  cWorldObject* nearby = reactingObject(cVector3(3, 0, 0), 0);
  cWorldObject* far = reactingObject(cVector3(6.5f, 0, 0), 0);
  applyExplosion(cVector3(0, 0, 0), 50, 2.0f, 4.0f, nullptr);
  EXPECT_EQ(controllerOf(nearby)->param, 37);
  EXPECT_EQ(controllerOf(far)->param, 0);
}

TEST_F(WorldEventsTest, DestroyedControllersLoseTheirPendingRecords) {
  cWorldObject* a = addObject(cVector3(0, 0, 0), 1.0f);
  int handled = 0;
  cEventQueue::instance()->setHandler(0, [&handled](const cEventRecord&, eGameState*) { ++handled; });
  cEventQueue::instance()->post(0, a->controller(), nullptr, 0);
  cObjectManager::instance()->destroyObject(a);
  eGameState state = GS_PLAYING;
  cEventQueue::instance()->process(&state);
  EXPECT_EQ(handled, 0);
}

class CameraTest : public cWorldTest {};

TEST_F(CameraTest, ThirdPersonOrbitsThePivotAndZoomStaysInItsLimits) {
  writeFile("camera.cfg", "MAX_DISTANCE 8.0\nMIN_DISTANCE 2.0\nFREE_SPEED 0.5\n");
  cWorldObject* target = addObject(cVector3(0, 0, 0), 1.0f);
  cCamera camera;
  camera.target = target;
  camera.pivotOffset = cVector3(0, 1.5f, 0);
  camera.viewVector = cVector3(0, 2, 4);
  camera.computeEye();
  EXPECT_TRUE(cVector3::approxEquals(camera.eye(), cVector3(0, 3.5f, 4)));
  EXPECT_TRUE(cVector3::approxEquals(camera.viewDirection(), cVector3::normalized(cVector3(0, -2, -4))));

  camera.zoom(100.0f);
  EXPECT_FLOAT_EQ(cVector3::length(camera.viewVector), 8.0f);
  camera.zoom(-100.0f);
  EXPECT_FLOAT_EQ(cVector3::length(camera.viewVector), 2.0f);

  camera.firstPerson = true;
  const cVector3 before = camera.viewVector;
  camera.zoom(3.0f);
  EXPECT_EQ(camera.viewVector, before);
}

TEST_F(CameraTest, SwitchingModeTwiceRestoresBothViewVectors) {
  cCamera camera;
  camera.viewVector = cVector3(0, 2, 4);
  camera.spareVector = cVector3(0, -0.1f, 0);
  camera.toggleMode();
  EXPECT_TRUE(camera.firstPerson);
  EXPECT_EQ(camera.viewVector, cVector3(0, -0.1f, 0));
  camera.toggleMode();
  EXPECT_FALSE(camera.firstPerson);
  EXPECT_EQ(camera.viewVector, cVector3(0, 2, 4));
  EXPECT_EQ(camera.spareVector, cVector3(0, -0.1f, 0));
}

TEST_F(CameraTest, ThirdPersonMouseLookKeepsTheDistance) {
  cWorldObject* target = addObject(cVector3(0, 0, 0), 1.0f);
  cCamera camera;
  camera.target = target;
  camera.viewVector = cVector3(0, 2, 4);
  camera.computeEye();
  camera.mouseLook(0.3f, 0.1f);
  EXPECT_NEAR(cVector3::length(camera.viewVector), cVector3::length(cVector3(0, 2, 4)), 1e-4f);
  EXPECT_FALSE(cVector3::approxEquals(camera.viewVector, cVector3(0, 2, 4)));
}

}  // namespace
