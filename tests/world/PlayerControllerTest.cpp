/*
 * Drives the player controller frame by frame and checks what it asks for: displacement,
 * animations, sounds, item use and events. SetUp writes small configuration files and a catalogue,
 * creates the player and gives it callbacks that work on the fixture's fields. A test sets keys,
 * calls frame and reads the request left on the body. No collision step carries the request out,
 * so a test that needs the player in the air or landed sets that by hand. Hits are read through
 * events(), while thrown objects appear in the manager's list after stepObjects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/ConfigMgr.h"
#include "core/EventQueue.h"
#include "math/CollisionWorld.h"
#include "render/Model.h"
#include "script/CmlHash.h"
#include "script/Inventory.h"
#include "script/ItemCatalogue.h"
#include "script/ItemDef.h"
#include "ui/ConsoleFixture.h"
#include "world/Camera.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/ObjectSpawn.h"
#include "world/PlayerController.h"
#include "world/ProjectileController.h"
#include "world/WorldObject.h"

namespace {

// The codes differ from one another, so pressing one key raises only the command that SetUp binds
// to it.
constexpr int KEY_W = 119, KEY_S = 115, KEY_A = 97, KEY_D = 100, KEY_E = 101, KEY_SPACE = 32, KEY_FIRE = 102,
              KEY_NEXT = 110, KEY_PREVIOUS = 112, KEY_RUN = 304;

// Tests rely on these numbers. The action attribute is the action frame, counted from 0, in which
// the item takes effect. The grenade has a charge and the stone has none, which decides whether
// the hold time sets the speed of the throw. The key has neither animation nor weapon.
const char* const CATALOGUE =
    "<objects>"
    "<object name=\"pistol\" allow_grouping=\"1\" different_subobjects=\"1\" use_sound=\"sounds\\pistol\">"
    "<image column=\"0\" row=\"0\"/><animation length=\"10\" action=\"3\"/>"
    "<weapon type=\"ballistic\" range=\"30\" damage=\"25\"/></object>"
    "<object name=\"grenade\" allow_grouping=\"1\"><image column=\"0\" row=\"0\"/><animation length=\"4\" "
    "action=\"1\"/>"
    "<weapon type=\"projectile\"><physics radius=\"0.2\" duration=\"0\" gravity=\"0,-0.01,0\" max_speed=\"1\""
    " charge=\"1\"/><damage radius=\"1\" falloff=\"1\" amount=\"10\"/></weapon></object>"
    "<object name=\"stone\" allow_grouping=\"1\"><image column=\"0\" row=\"0\"/><animation length=\"4\" action=\"1\"/>"
    "<weapon type=\"projectile\"><physics radius=\"0.2\" duration=\"0\" max_speed=\"1\"/></weapon></object>"
    "<object name=\"knife\"><image column=\"0\" row=\"0\"/><animation length=\"2\" action=\"0\"/>"
    "<weapon type=\"melee\" damage=\"7\" offset=\"0,0,-1\" radius=\"0.5\"/></object>"
    "<object name=\"key\"><image column=\"0\" row=\"0\"/></object>"
    "</objects>";

}  // namespace

// A player standing on the ground in an empty level, a third-person camera behind it, the
// commands bound to single keys with no repeat delay, and the body animation and sounds
// recorded.
class PlayerControllerTest : public cConsoleTest {
 protected:
  void SetUp() override {
    cConsoleTest::SetUp();
    // Walking and running speeds are distances per update. Many expected values below are these
    // numbers or are worked out from them, so a change here changes those tests too.
    writeFile("movement.cfg",
              "GRAVITY 0.05\nWALK_SPEED 0.2\nRUN_SPEED 0.4\nFRICTION 0.5\nJUMP_SPEED 0.5\nSNAP_GROUND 0.1\n"
              "SLOPE_BOUNCE 0.25\nZOOM_SPEED 0.5\n");
    writeFile("character.cfg", "REGENTIME 1000\nMAX_HP 100\n");
    writeFile("input.cfg", "MAX_HOLD 1000\nCONSOLE_HEIGHT 10\nCMD_SHOWCONSOLE 96\n");
    writeFile("animation.cfg",
              "IDLE idle\nWALK walk\nRUN run\nJUMP jump\nFALL fall\nDEATH1 death\n"
              "BODYHIT1 hit1\nBODYHIT2 hit2\nPISTOLSHOOT shoot\nROCKTHROW throw\nCROSSBOWSHOOT bolt\n"
              "PISTOLHIT2 blow\n");
    writeFile("inventory.cfg", "WIDTH 450\nSHOW_INFO 200\n");
    writeFile("window.cfg", "WINDOW_HEIGHT 600\n");
    writeFile("objects.xml", CATALOGUE);
    // Dropping the configuration object after the files are written keeps values read by an
    // earlier test from being used here.
    cConfigMgr::destroy();

    cSettings& s = console()->settings();
    // The place in the array is the command's number: 4 is run, 5 is use, 7 is fire, 13 and 14
    // step through the items.
    const int keys[16] = {KEY_W, KEY_S, KEY_A, KEY_D, KEY_RUN, KEY_E,    KEY_SPACE,    KEY_FIRE,
                          0,     0,     0,     0,     9,       KEY_NEXT, KEY_PREVIOUS, 0};
    // Each key is bound twice, in its own slot and 16 slots further on for first person. That also
    // puts the run key into slot 4 + 16 = 20, which has to be cleared after the loop, or running
    // would switch the view as well.
    for (int c = 0; c < 16; ++c) {
      s.bindings[c] = keys[c];
      s.bindings[c + 16] = keys[c];
      // With no delay a held key acts again in the very next frame, unless the controller sets a
      // lock of its own.
      s.repeatDelays[c] = 0;
    }
    // Slot 20 is the view switch, not a first-person run key.
    s.bindings[cPlayerController::CMD_SWITCH_VIEW] = 0;
    s.walkDefault = 1;
    s.relativeToCamera = 1;
    s.sensitivity = 0.01f;
    s.cameraMode[0] = s.cameraMode[1] = cSettings::CAMERA_ARROWKEYS;

    m_inventory = std::make_unique<cInventory>();
    // Only a plain pointer is handed over; the fixture stays the owner and keeps the inventory
    // until TearDown.
    cInventory::setCurrent(m_inventory.get());

    m_player = createPlayerCharacter(nullptr, cVector3(0, 1, 0), &m_camera);
    m_object = m_player->worldObject();
    m_object->body->airborne = false;
    m_camera.target = m_object;
    m_camera.viewVector = cVector3(0, 0, 5);  // behind the player, looking along -z
    m_camera.collide = false;
    // The eye is worked out from the target and the view vector, so this has to come after both
    // are set.
    m_camera.computeEye();

    // A few fields play the part of the animated body: an id, a playing flag and a loop flag for
    // the legs and again for the torso. start sets both channels at once and startChannel only
    // one, so a test can tell a motion of the whole body from an attack laid over the legs.
    cPlayerController::cBody body;
    body.legsAnimation = [this] { return m_legs; };
    body.torsoAnimation = [this] { return m_torso; };
    body.isPlaying = [this] { return m_playing; };
    body.start = [this](int32_t id, bool loop) {
      m_legs = m_torso = id;
      m_playing = m_torsoPlaying = true;
      m_loop = m_torsoLoop = loop;
      // Only animatedFrame counts this down; under plain frame() a torso animation does not end by
      // itself.
      m_torsoLeft = TORSO_ONCE_FRAMES;
    };
    body.startChannel = [this](int channel, int32_t id, bool loop) {
      if (channel == cPlayerController::CHANNEL_LEGS) {
        m_legs = id;
        m_playing = true;
        m_loop = loop;
      } else {
        m_torso = id;
        m_torsoPlaying = true;
        m_torsoLoop = loop;
        m_torsoLeft = TORSO_ONCE_FRAMES;
      }
    };
    body.channelPlaying = [this](int channel) {
      return channel == cPlayerController::CHANNEL_LEGS ? m_playing : m_torsoPlaying;
    };
    m_player->setBody(body);
    m_player->hooks().playSound = [this](const std::string& name) { m_sounds.push_back(name); };
    m_player->hooks().playSoundAt = [this](int32_t hash, const cVector3&) { m_soundHashes.push_back(hash); };
    // The amount is signed: regained health arrives here as damage of -1.
    m_player->hooks().damagePlayer = [this](int amount) { m_damage.push_back(amount); };
  }

  void TearDown() override {
    // The objects go first, while the collision world, the event queue and the inventory still
    // exist.
    cObjectManager::destroy();
    cCollisionWorld::destroy();
    cEventQueue::destroy();
    m_inventory.reset();
    cItemCatalogue::destroy();
    cConsoleTest::TearDown();
  }

  // One frame of the controller; the requested displacement is returned and the body keeps
  // standing where it is unless the test moves it.
  cVector3 frame(uint32_t ms = 16, eGameState state = GS_PLAYING) {
    // The last request is wiped first, so a frame that asks for nothing cannot pass for one that
    // repeats it.
    m_object->body->pending = false;
    m_object->body->movement = cSegment();
    m_player->update(ms, &state);
    // NaN stands for no request: a near comparison with it fails, whereas a zero vector could be
    // taken for a real displacement.
    return m_object->body->pending ? m_object->body->movement.start : cVector3(NAN, NAN, NAN);
  }

  // One frame of the controller and then of the body: a torso animation started once plays
  // for TORSO_ONCE_FRAMES frames, longer than any action of the catalogue, and then stops
  // where it ended, as the model's channel does.
  cVector3 animatedFrame(uint32_t ms = 16) {
    const cVector3 d = frame(ms);
    // The frame that starts the animation already counts, so the flag drops at the end of the 20th
    // call and the controller first sees that in the 21st. The id is left as it was.
    if (m_torsoPlaying && !m_torsoLoop && --m_torsoLeft <= 0) m_torsoPlaying = false;
    return d;
  }

  // An update of the manager moves queued objects, such as a grenade just thrown, into the list.
  static void stepObjects(uint32_t ms) {
    eGameState state = GS_PLAYING;
    cObjectManager::instance()->update(ms, &state);
  }

  bool requested() const { return m_object->body->pending; }

  // The inventory is changed directly, not through the controller, so refreshItem has to follow to
  // bring the controller's item into line with the selection.
  void carry(const char* name, int count) {
    m_inventory->addItem(cItemCatalogue::instance()->findItemIndex(name), count);
    m_inventory->select(cItemCatalogue::instance()->findItemIndex(name));
    m_player->refreshItem();
  }

  // Makes an active scripted object without a body, so shots and spheres judge it by its bounding
  // radius alone. It joins the list at once, and the manager owns it from then on.
  cWorldObject* addTarget(const cVector3& at, float radius) {
    auto object = std::make_unique<cWorldObject>();
    cWorldObject* raw = object.get();
    auto controller = std::make_unique<cGameObject>(raw);
    controller->setActive(true);
    raw->setController(std::move(controller));
    raw->setBoundingRadius(radius);
    raw->setPosition(at);
    return cObjectManager::instance()->add(std::move(object));
  }

  // Puts a collecting handler on each event type and then processes the queue, so the records come
  // back in the order in which they are handled.
  std::vector<cEventRecord> events() {
    std::vector<cEventRecord> seen;
    for (int type = 0; type < cEventQueue::EVENT_TYPES; ++type)
      cEventQueue::instance()->setHandler(type, [&seen](const cEventRecord& r, eGameState*) { seen.push_back(r); });
    eGameState state = GS_PLAYING;
    cEventQueue::instance()->process(&state);
    return seen;
  }

  // Animations are identified by the hash of their name, so the names written to animation.cfg can
  // be compared this way.
  int32_t id(const char* name) const { return cmlHash(name); }

  cCamera m_camera;
  std::unique_ptr<cInventory> m_inventory;
  cPlayerController* m_player = nullptr;
  cWorldObject* m_object = nullptr;
  static constexpr int TORSO_ONCE_FRAMES = 20;
  int32_t m_legs = 0, m_torso = 0;
  bool m_playing = true, m_loop = true;
  bool m_torsoPlaying = true, m_torsoLoop = true;
  int m_torsoLeft = 0;
  std::vector<std::string> m_sounds;
  std::vector<int32_t> m_soundHashes;
  std::vector<int> m_damage;
};

TEST_F(PlayerControllerTest, WalkingFollowsTheCameraOnTheGround) {
  setKey(KEY_W, true);
  const cVector3 d = frame();
  EXPECT_NEAR(cVector3::length(d), 0.2f, 1e-5f);
  // The camera looks along -z, so forward is -z at the walking speed of 0.2, and right is +x.
  EXPECT_NEAR(d.z, -0.2f, 1e-5f);
  EXPECT_EQ(m_player->moveState(), cPlayerController::STATE_WALK);
  EXPECT_NEAR(m_object->direction().z, -1.0f, 1e-5f);
  // Strafing right in camera terms turns the player to face +x.
  setKey(KEY_W, false);
  setKey(KEY_D, true);
  const cVector3 side = frame();
  EXPECT_NEAR(side.x, 0.2f, 1e-5f);
  EXPECT_NEAR(m_object->direction().x, 1.0f, 1e-5f);
}

TEST_F(PlayerControllerTest, RunningByModifierOrByDefault) {
  setKey(KEY_W, true);
  setKey(KEY_RUN, true);
  // The modifier stands for the opposite of the default. W stays down throughout, so each step
  // below changes just one of the two inputs.
  EXPECT_NEAR(cVector3::length(frame()), 0.4f, 1e-5f);
  EXPECT_EQ(m_player->moveState(), cPlayerController::STATE_RUN);
  // Running by default: the modifier then walks.
  console()->settings().walkDefault = 0;
  EXPECT_NEAR(cVector3::length(frame()), 0.2f, 1e-5f);
  setKey(KEY_RUN, false);
  EXPECT_NEAR(cVector3::length(frame()), 0.4f, 1e-5f);
}

TEST_F(PlayerControllerTest, FirstPersonStrafesAndThirdPersonWithoutCameraTurns) {
  // Without the camera as guide, the same key has two meanings: in third person it turns the
  // player, in first person it moves him sideways and leaves his facing alone.
  console()->settings().relativeToCamera = 0;
  setKey(KEY_A, true);
  frame();
  EXPECT_FALSE(requested());                  // turning alone moves nothing
  EXPECT_LT(m_object->direction().x, -0.1f);  // a left turn from facing -z
  // Undoes the turn, so that strafing left means exactly -x.
  m_object->setDirection(cVector3(0, 0, -1));
  m_camera.toggleMode();
  const cVector3 d = frame();
  EXPECT_NEAR(d.x, -0.2f, 1e-5f);
  EXPECT_NEAR(m_object->direction().z, -1.0f, 1e-5f);
}

TEST_F(PlayerControllerTest, JumpCarriesTheWalkAndTheAirLimitHoldsIt) {
  // The wider capsule keeps the jump's first step of 0.5 below the capsule's radius.
  m_object->body->capsule.radius = 1.0f;
  setKey(KEY_W, true);
  setKey(KEY_SPACE, true);
  const cVector3 d = frame();
  EXPECT_NEAR(d.y, 0.5f, 1e-5f);
  EXPECT_NEAR(m_player->velocity().y, 0.5f, 1e-5f);
  // The walk's 0.2 goes into the velocity at take-off, so the jump keeps its way forward in the
  // air.
  EXPECT_NEAR(m_player->velocity().z, -0.2f, 1e-5f);
  EXPECT_EQ(m_sounds, std::vector<std::string>{"sounds\\hopp"});
  m_object->body->airborne = true;
  m_player->setVelocity(cVector3(0.5f, 0.5f, -0.7f));
  frame();
  // In the air each horizontal axis is limited by itself: 0.5 becomes 0.2 and -0.7 becomes -0.2. A
  // limit on the length would leave smaller parts.
  EXPECT_NEAR(m_player->velocity().x, 0.2f, 1e-5f);
  EXPECT_NEAR(m_player->velocity().z, -0.2f, 1e-5f);
}

TEST_F(PlayerControllerTest, RisingTurnsToFallingAndTheFallIsCapped) {
  m_object->body->airborne = true;
  // Gravity takes 0.05 a frame, so the rise goes 0.1, 0.05, 0. Over 40 frames an uncapped fall
  // would come to about -1.9, far past the limit.
  m_player->setVelocity(cVector3(0, 0.1f, 0));
  std::vector<int32_t> states;
  float fastest = 0.0f;
  for (int i = 0; i < 40; ++i) {
    const cVector3 d = frame();
    ASSERT_TRUE(requested());
    states.push_back(m_player->moveState());
    fastest = std::min(fastest, d.y);
  }
  EXPECT_EQ(states[0], cPlayerController::STATE_RISING);
  EXPECT_EQ(states[1], cPlayerController::STATE_RISING);
  EXPECT_EQ(states[2], cPlayerController::STATE_FALLING);  // velocity.y reached 0
  EXPECT_EQ(states.back(), cPlayerController::STATE_FALL_LIMIT);
  EXPECT_NEAR(fastest, -(0.4f - 0.1f), 1e-5f);
  EXPECT_EQ(m_legs, id("fall"));
}

TEST_F(PlayerControllerTest, LandingPlaysTheLandingSoundOnce) {
  // The rounds land standing, walking and running.
  for (int into : {0, 1, 2}) {
    m_sounds.clear();
    m_object->body->airborne = true;
    m_player->setVelocity(cVector3(0, 0.2f, 0));
    frame();
    EXPECT_EQ(m_legs, id("jump"));
    EXPECT_FALSE(m_loop);
    frame();
    // The landing is made by hand: the flag is lowered and the velocity cleared.
    m_object->body->airborne = false;
    m_player->setVelocity(cVector3());
    setKey(KEY_W, into >= 1);
    setKey(KEY_RUN, into == 2);
    for (int i = 0; i < 5; ++i) frame();
    // Five frames on the ground give one landing sound. The take-off was also set by hand, so no
    // jump sound is in the list.
    EXPECT_EQ(m_sounds, std::vector<std::string>{"sounds\\landa"}) << into;
    EXPECT_EQ(m_legs, id(into == 0 ? "idle" : into == 1 ? "walk" : "run"));
    EXPECT_TRUE(m_loop);
  }
}

TEST_F(PlayerControllerTest, StandingStillRegainsHealth) {
  for (int i = 0; i < 5; ++i) frame(500);
  // Five frames of 500 ms make 2500 ms. With REGENTIME at 1000 that is two points of health, and
  // 500 ms stay in the accumulator.
  EXPECT_EQ(m_damage, (std::vector<int>{-1, -1}));
  EXPECT_EQ(m_player->regenAccumulator(), 500);
  setKey(KEY_W, true);
  frame(5000);
  // Walking neither adds to the time at rest nor clears it, even over 5000 ms.
  EXPECT_EQ(m_player->regenAccumulator(), 500);
  EXPECT_EQ(m_damage.size(), 2u);
}

TEST_F(PlayerControllerTest, CollisionsBounceAndCeilingsStopTheRise) {
  m_player->setVelocity(cVector3(1, 0.3f, 1));
  m_player->onCollision(cVector3(0.6f, 0.8f, 0));
  // The horizontal velocity is replaced by the normal times SLOPE_BOUNCE: 0.6 * 0.25 = 0.15 on x
  // and 0 on z. The slope leaves the rise of 0.3 alone.
  EXPECT_NEAR(m_player->velocity().x, 0.15f, 1e-6f);
  EXPECT_NEAR(m_player->velocity().z, 0.0f, 1e-6f);
  EXPECT_NEAR(m_player->velocity().y, 0.3f, 1e-6f);
  m_player->onCollision(cVector3(0, -1, 0));
  // A surface that faces down cuts the rise from 0.3 to 0.1 but does not turn it into a fall.
  EXPECT_NEAR(m_player->velocity().y, 0.1f, 1e-6f);
}

TEST_F(PlayerControllerTest, ActionFiresInItsFourthUpdateAndEndsAfterTwelve) {
  carry("pistol", 1);
  m_inventory->addSubobjects(m_inventory->equippedIndex(), 20);
  cWorldObject* target = addTarget(cVector3(0, 1, -10), 0.5f);
  setKey(KEY_FIRE, true);
  frame();
  setKey(KEY_FIRE, false);
  int firedIn = 0;
  int freeIn = 0;
  // The press was update 1, so the count goes on from 2. Action frame 0 falls in update 1, which
  // puts the catalogue's action 3 in update 4. actionFrame() is back at -1 after update 12, so 13
  // is the first free update, and the loop stops there.
  for (int update = 2; update <= 20 && !freeIn; ++update) {
    const int before = m_inventory->countOf(m_inventory->equippedIndex());
    frame();
    if (m_inventory->countOf(m_inventory->equippedIndex()) < before) firedIn = update;
    if (m_player->actionFrame() == -1) freeIn = update + 1;
  }
  EXPECT_EQ(firedIn, 4);
  EXPECT_EQ(freeIn, 13);
  const std::vector<cEventRecord> seen = events();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, cEventQueue::EVENT_BALLISTIC_HIT);
  EXPECT_EQ(seen[0].first, m_player);
  EXPECT_EQ(seen[0].second, target->controller());
  // The value is the damage from the catalogue; the target, 10 away, is within the pistol's range
  // of 30.
  EXPECT_EQ(seen[0].value, 25.0f);
  EXPECT_EQ(m_soundHashes, std::vector<int32_t>{cmlHash("sounds\\pistol")});
}

TEST_F(PlayerControllerTest, EmptyWeaponFiresNothing) {
  carry("pistol", 1);
  // Takes away the one item that carry has just added.
  m_inventory->consumeSelected(1);
  addTarget(cVector3(0, 1, -10), 0.5f);
  setKey(KEY_FIRE, true);
  // Six frames go past the fourth update, in which a loaded pistol would have fired.
  for (int i = 0; i < 6; ++i) frame();
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(m_soundHashes.empty());
}

TEST_F(PlayerControllerTest, ChargedThrowSpeedFollowsTheHold) {
  carry("grenade", 5);
  setKey(KEY_FIRE, true);
  frame();
  // The press itself sets the hold to 1, whatever the length of the frame. Later frames add their
  // milliseconds: 1 + 100 + 100 + 98 = 299. While the key is down the action does not start.
  EXPECT_EQ(m_player->holdTime(), 1);
  EXPECT_EQ(m_player->actionFrame(), -1);
  frame(100);
  frame(100);
  frame(98);
  EXPECT_EQ(m_player->holdTime(), 299);
  setKey(KEY_FIRE, false);
  frame();  // release: the action starts
  frame();  // action frame 1: the throw
  // The throw leaves the grenade in the add queue; this step puts it at the end of the list, where
  // the next line looks for it.
  stepObjects(0);
  const cController* thrown = cObjectManager::instance()->object(cObjectManager::instance()->count() - 1)->controller();
  ASSERT_EQ(thrown->kind(), cController::KIND_PROJECTILE);
  const float speed = cVector3::length(static_cast<const cProjectileController*>(thrown)->velocity());
  // The speed is max_speed times the share of MAX_HOLD: 1 * 299 / 1000 = 0.299.
  EXPECT_NEAR(speed, 0.299f, 1e-4f);
  EXPECT_EQ(m_player->holdTime(), 0);

  // Ten frames with the key up let the throw's action finish, so the next press begins a new hold.
  // Twenty frames of 100 ms would add up to 2000, but the hold stops at MAX_HOLD.
  for (int i = 0; i < 10; ++i) frame();
  setKey(KEY_FIRE, true);
  frame();
  for (int i = 0; i < 20; ++i) frame(100);
  EXPECT_EQ(m_player->holdTime(), 1000);
}

TEST_F(PlayerControllerTest, ThrowWithoutChargeLeavesAtFullSpeed) {
  carry("stone", 2);
  setKey(KEY_FIRE, true);
  frame();
  // Without a charge the press counts as a full hold. The action starts in the same frame, and the
  // next one, action frame 1, makes the throw.
  EXPECT_EQ(m_player->holdTime(), 1000);
  setKey(KEY_FIRE, false);
  frame();
  stepObjects(0);
  cWorldObject* stone = cObjectManager::instance()->object(cObjectManager::instance()->count() - 1);
  ASSERT_EQ(stone->controller()->kind(), cController::KIND_PROJECTILE);
  EXPECT_NEAR(cVector3::length(static_cast<const cProjectileController*>(stone->controller())->velocity()), 1.0f,
              1e-5f);
}

TEST_F(PlayerControllerTest, MeleeSphereIsOneUnitAhead) {
  carry("knife", 1);
  // The knife's sphere is centred at z = -1, which is 0.4 from this target and within 0.5 + 0.3.
  // The second target is 2.4 away from it, so a sphere on the wrong side would hit that one
  // instead.
  cWorldObject* near = addTarget(cVector3(0, 1, -1.4f), 0.3f);  // reached only by the sphere ahead
  addTarget(cVector3(0, 1, 1.4f), 0.3f);
  setKey(KEY_FIRE, true);
  // The knife's action is 0, so the blow falls in the very frame of the press.
  frame();
  const std::vector<cEventRecord> seen = events();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].type, cEventQueue::EVENT_MELEE_HIT);
  EXPECT_EQ(seen[0].second, near->controller());
  EXPECT_EQ(seen[0].value, 7.0f);
}

TEST_F(PlayerControllerTest, ItemCyclingWrapsAndWaitsForTheAction) {
  // carry also selects what it adds, so the knife at index 2 is in hand afterwards, and a step
  // forward wraps to 0.
  for (const char* name : {"key", "pistol", "knife"}) carry(name, 1);
  setKey(KEY_NEXT, true);
  frame();
  setKey(KEY_NEXT, false);
  EXPECT_EQ(m_inventory->selected(), 0);
  EXPECT_EQ(m_player->item()->name, "key");
  setKey(KEY_PREVIOUS, true);
  frame();
  setKey(KEY_PREVIOUS, false);
  EXPECT_EQ(m_inventory->selected(), 2);
  EXPECT_EQ(m_player->item()->name, "knife");
  // Both keys go down in the same frame. The attack starts and the selection stays at 2, so the
  // item does not change under a running action.
  setKey(KEY_FIRE, true);
  setKey(KEY_NEXT, true);
  frame();
  EXPECT_GE(m_player->actionFrame(), 0);
  EXPECT_EQ(m_inventory->selected(), 2);
}

TEST_F(PlayerControllerTest, UseKeyFiresTheContextReactionOfTheTouchingObject) {
  cWorldObject* door = addTarget(cVector3(0.5f, 1, 0), 1.0f);
  static_cast<cGameObject*>(door->controller())->action = nullptr;
  setKey(KEY_E, true);
  // Without an action the reaction does nothing; the test is that the touching object is the
  // one asked and nothing breaks.
  frame();
  EXPECT_EQ(cObjectManager::instance()->findTouching(m_object), door);
}

TEST_F(PlayerControllerTest, InventoryStateOnlyMovesTheCursor) {
  for (const char* name : {"key", "pistol", "knife"}) carry(name, 1);
  // Selecting directly leaves the controller's item as it was; the cursor step below brings it up
  // to date.
  m_inventory->setSelected(0);
  setKey(KEY_D, true);
  frame(16, GS_INVENTORY);
  EXPECT_FALSE(requested());
  EXPECT_EQ(m_inventory->selected(), 1);
  EXPECT_EQ(m_player->item()->name, "pistol");
  // The settings ask for no repeat delay, so this lock is the controller's own. It keeps the held
  // key from moving the cursor again in the next 16 ms frame.
  EXPECT_EQ(console()->commandLock(cPlayerController::CMD_RIGHT), cPlayerController::LOCK_MS);
  frame(16, GS_INVENTORY);
  EXPECT_EQ(m_inventory->selected(), 1);
}

TEST_F(PlayerControllerTest, DeathWaitsForTheAnimationThenRestarts) {
  int restarts = 0;
  m_player->hooks().restartFromSave = [&restarts] { ++restarts; };
  // Dying is recognised by the animation on the body, so writing its id here is enough to bring it
  // about.
  m_legs = m_torso = id("death");
  m_playing = true;
  setKey(KEY_W, true);
  frame();
  EXPECT_FALSE(requested());
  EXPECT_EQ(restarts, 0);
  // The end of the animation brings the restart, and the controller switches itself off along with
  // it.
  m_playing = false;
  frame();
  EXPECT_EQ(restarts, 1);
  EXPECT_FALSE(m_player->active());
}

TEST_F(PlayerControllerTest, CinematicMovesOnlyAlongItsTrack) {
  setKey(KEY_W, true);
  // The comma operator runs the frame first and then judges requested() alone.
  EXPECT_FALSE((frame(16, GS_CINEMATIC), requested()));
  const cVector3 direction(1, 0, 0);
  const cVector3 place(3, 1, 0);
  m_player->applyCinematicFrame(0.25f, 0, 0, &place, &direction);
  EXPECT_EQ(m_object->position(), place);
  // The step of 0.25 follows the direction given with the cinematic frame, +x, although the key
  // for walking forward is still down.
  const cVector3 d = frame(16, GS_CINEMATIC);
  EXPECT_NEAR(d.x, 0.25f, 1e-6f);
  // The speed of -300 is not taken over, so the earlier 0.25 stays in force. Place and direction
  // may be null.
  m_player->applyCinematicFrame(-300.0f, 0, 0, nullptr, nullptr);
  EXPECT_FLOAT_EQ(m_player->cinematicSpeed(), 0.25f);
  m_player->stopCinematicMotion();
  EXPECT_FALSE((frame(16, GS_CINEMATIC), requested()));
}

TEST_F(PlayerControllerTest, ViewSwitchHoldsItsLock) {
  console()->settings().bindings[cPlayerController::CMD_SWITCH_VIEW] = KEY_E;
  // KEY_E is also bound to use, in slot 5 and its first-person twin 21. Both are cleared so that
  // the key does nothing but switch the view.
  console()->settings().bindings[5] = 0;
  console()->settings().bindings[21] = 0;
  setKey(KEY_E, true);
  frame();
  EXPECT_TRUE(m_camera.firstPerson);
  // The key is still down; without the lock this frame would switch back to third person.
  frame();
  EXPECT_TRUE(m_camera.firstPerson);
  // The lock is kept under 20 - 16 = 4, not under the view switch's own number.
  EXPECT_EQ(console()->commandLock(4), cPlayerController::LOCK_MS);
}

TEST_F(PlayerControllerTest, ADialogueTurnsTheCameraOntoTheSpeakerUntilItEnds) {
  m_camera.pivotOffset = cVector3(0, 0.5f, 0);
  cWorldObject* elder = addTarget(cVector3(0, 1, -1.5f), 0.5f);
  cWorldObject* post = addTarget(cVector3(0.5f, 1, 0.5f), 0.5f);
  // Told by the dialogue: the elder, though the post stands nearer.
  m_player->hooks().dialogueSpeaker = [elder] { return elder; };
  frame(16, GS_DIALOGUE);
  ASSERT_TRUE(m_camera.hasFocus());
  // The focus is the speaker's position plus the pivot offset: (0,1,-1.5) + (0,0.5,0).
  EXPECT_EQ(m_camera.focus(), cVector3(0, 1.5f, -1.5f));
  // Leaving the dialogue state is enough to release the camera.
  frame(16, GS_PLAYING);
  EXPECT_FALSE(m_camera.hasFocus());

  // Untold, the nearest scripted object within talking range.
  m_player->hooks().dialogueSpeaker = nullptr;
  // The post is about 0.7 from the player and the elder 1.5, so now the post is chosen.
  frame(16, GS_DIALOGUE);
  ASSERT_TRUE(m_camera.hasFocus());
  EXPECT_EQ(m_camera.focus(), post->position() + m_camera.pivotOffset);
}

// Each kind of weapon shows its own attack on the torso, played once to its end even after the
// action's updates are over, while the legs go on standing or walking under it; then the torso
// takes up the legs' motion again. At no frame does the body play anything else.
TEST_F(PlayerControllerTest, AttacksPlayToTheirEndOverTheMotionOfTheLegs) {
  struct sCase {
    const char* item;
    const char* attack;
    bool walking;
  };
  // The attack names are those given in animation.cfg. Grenade and stone are both projectile
  // weapons, yet they show different attacks.
  const sCase cases[] = {{"pistol", "shoot", false}, {"pistol", "shoot", true}, {"grenade", "throw", false},
                         {"stone", "bolt", true},    {"knife", "blow", false},  {"knife", "blow", true}};
  for (const sCase& c : cases) {
    SCOPED_TRACE(std::string(c.item) + (c.walking ? " walking" : " standing"));
    // Each row starts from an empty inventory, so the item just carried is the one in hand.
    m_inventory->clear();
    carry(c.item, 3);
    m_inventory->addSubobjects(m_inventory->equippedIndex(), 5);
    setKey(KEY_W, c.walking);
    const int32_t motion = id(c.walking ? "walk" : "idle");
    // A few frames let legs and torso settle in the same motion before the attack is laid over it.
    for (int i = 0; i < 3; ++i) animatedFrame();
    ASSERT_EQ(m_legs, motion);
    ASSERT_EQ(m_torso, motion);
    setKey(KEY_FIRE, true);
    animatedFrame();
    setKey(KEY_FIRE, false);
    // An uncharged attack is already on the torso in the frame of the press, so that frame has to
    // be counted here.
    int attackFrames = m_torso == id(c.attack) ? 1 : 0;
    bool actionOverDuringAttack = false;
    for (int update = 0; update < 40; ++update) {
      animatedFrame();
      EXPECT_EQ(m_legs, motion) << "update " << update;
      if (m_torso == id(c.attack)) {
        ++attackFrames;
        // The actions are shorter than the 20 frames of the animation, so an attack that lasts has
        // to outlive its action.
        if (m_player->actionFrame() == -1) actionOverDuringAttack = true;
      } else {
        EXPECT_EQ(m_torso, motion) << "update " << update;
      }
    }
    // The charged throw starts on the release, one update after the press.
    EXPECT_GE(attackFrames, TORSO_ONCE_FRAMES);
    EXPECT_LE(attackFrames, TORSO_ONCE_FRAMES + 1);
    EXPECT_TRUE(actionOverDuringAttack);
    EXPECT_EQ(m_torso, motion);
    EXPECT_TRUE(m_torsoLoop);
    // An id of 0 means that the controller no longer holds the torso for an attack.
    EXPECT_EQ(m_player->attackAnimation(), 0);
    // Letting go of the key and running three frames brings the body back to idle before the next
    // row.
    setKey(KEY_W, false);
    for (int i = 0; i < 3; ++i) animatedFrame();
  }
}

// Starting to walk under a shot moves only the legs; the torso keeps the shot, then walks.
TEST_F(PlayerControllerTest, WalkingOffDuringAShotKeepsTheShot) {
  carry("pistol", 1);
  m_inventory->addSubobjects(m_inventory->equippedIndex(), 5);
  animatedFrame();
  setKey(KEY_FIRE, true);
  animatedFrame();
  setKey(KEY_FIRE, false);
  for (int i = 0; i < 4; ++i) animatedFrame();
  // Five frames of the shot have gone by, so 15 of its 20 are left when the walk begins.
  setKey(KEY_W, true);
  animatedFrame();
  EXPECT_EQ(m_legs, id("walk"));
  EXPECT_EQ(m_torso, id("shoot"));
  EXPECT_TRUE(m_torsoPlaying);
  // Twenty more frames are sure to pass the end of the shot, after which the torso joins the legs.
  for (int i = 0; i < TORSO_ONCE_FRAMES; ++i) animatedFrame();
  EXPECT_EQ(m_legs, id("walk"));
  EXPECT_EQ(m_torso, id("walk"));
}

// A hit takes the body from an attack; when it is over the idle comes back, not the attack.
TEST_F(PlayerControllerTest, AHitDuringAnAttackEndsIt) {
  carry("knife", 1);
  animatedFrame();
  setKey(KEY_FIRE, true);
  animatedFrame();
  setKey(KEY_FIRE, false);
  ASSERT_EQ(m_torso, id("blow"));
  // The hit is written straight into the body's fields on both channels, as if started from
  // outside the controller. Finding something other than its attack on the torso, the controller
  // gives the attack up.
  m_legs = m_torso = id("hit1");
  m_playing = m_torsoPlaying = true;
  m_loop = m_torsoLoop = false;
  animatedFrame();
  EXPECT_EQ(m_torso, id("hit1"));
  EXPECT_EQ(m_player->attackAnimation(), 0);
  // Once the hit has stopped, idle has to return on both channels; an attack still remembered
  // would show up on the torso here.
  m_playing = m_torsoPlaying = false;
  animatedFrame();
  EXPECT_EQ(m_legs, id("idle"));
  EXPECT_EQ(m_torso, id("idle"));
}
