/*
 * Checks how one object element of a level document becomes a world object with a model, a frame,
 * a body and a controller. A test parses a document through the fixture, hands the root's first
 * child to loadLevelObject and inspects what comes back. Models come from callbacks in m_models,
 * which record the names asked for and answer with the fixture's own model and instance. A new
 * object waits in the object manager's add queue, so a test that counts objects has to run an
 * update first.
 */
#include <gtest/gtest.h>

#include "math/CollisionWorld.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "render/AnimInstance.h"
#include "script/ScriptHooks.h"
#include "render/ModelTestSupport.h"
#include "world/AnimatedObject.h"
#include "world/LevelObjectLoader.h"
#include "world/StaticObject.h"
#include "world/WorldTestFixture.h"

namespace {

// Stands in for the session's model caches and remembers what was asked of them.
class LevelObjectLoaderTest : public cWorldTest {
 protected:
  void SetUp() override {
    // Whatever an earlier test left in the collision world is not this test's to relink.
    cCollisionWorld::destroy();
    cWorldTest::SetUp();
    m_model.meshes.push_back(makeCube(true));
    // Both callbacks return the address of a fixture member, so the objects loaded in one test
    // share their model, and whatever a load changes on it is still there for the next load.
    m_models.loadModel = [this](const std::string& file) {
      staticFiles.push_back(file);
      return &m_model;
    };
    m_models.loadLevelAnimatedModel = [this](const std::string& directory, const std::string& name) {
      animatedFiles.emplace_back(directory, name);
      return &m_instance;
    };
  }

  // Only the first child of the root is loaded. The object itself waits in the manager's queue, so
  // the test must not delete the pointer it gets.
  cWorldObject* loadFirst(const std::string& document) {
    cCmlNode& root = load(document);
    return loadLevelObject(root.child(0), m_models);
  }

  std::vector<std::string> staticFiles;
  std::vector<std::pair<std::string, std::string>> animatedFiles;
  cModel m_model;
  cAnimInstance m_instance{nullptr};
  cLevelModelSource m_models;
};

TEST_F(LevelObjectLoaderTest, StaticPropGetsItsModelBodyAndFrame) {
  cWorldObject* object = loadFirst(
      "<level><object name=crate>"
      "<appearance type=static><model file=\"props\\crate.3ds\"/></appearance>"
      "<physics position=\"1,2,3\" direction=\"0,0,2\" up=\"0,3,0\" size=\"4\" radius=\"0.7\">"
      "<boundingvolume start=\"0,1,0\" end=\"0,-1,0\" radius=\"0.5\" solid=\"1\"/></physics>"
      "</object></level>");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->nodeKind(), cWorldNode::NODE_STATIC);
  EXPECT_EQ(staticFiles, std::vector<std::string>{"props\\crate.3ds"});
  EXPECT_EQ(static_cast<cStaticObject*>(object)->model(), &m_model);
  // The size attribute sets the largest extent, and the shared cube itself is rescaled to reach
  // it.
  EXPECT_FLOAT_EQ(m_model.maxExtent(), 4.0f);

  EXPECT_EQ(object->position(), cVector3(1, 2, 3));
  // Facing vectors are normalised on the way in: (0,0,2) becomes (0,0,1) and (0,3,0) becomes
  // (0,1,0).
  EXPECT_EQ(object->direction(), cVector3(0, 0, 1));
  EXPECT_EQ(object->up(), cVector3(0, 1, 0));
  // Element 13 is the y part of the translation, here the 2 of (1,2,3).
  EXPECT_EQ(object->matrix().m[13], 2.0f);

  ASSERT_NE(object->controller(), nullptr);
  EXPECT_EQ(object->controller()->kind(), cController::KIND_SCRIPTED);
  EXPECT_TRUE(object->controller()->active());

  // The volume is written relative to the object and travels with it from then on.
  ASSERT_NE(object->body, nullptr);
  // The position is added to both ends: (0,1,0) + (1,2,3) = (1,3,3) and (0,-1,0) + (1,2,3) =
  // (1,1,3).
  EXPECT_EQ(object->body->capsule.start, cVector3(1, 3, 3));
  EXPECT_EQ(object->body->capsule.end, cVector3(1, 1, 3));
  EXPECT_EQ(object->body->flags, cGameObject::FLAG_SOLID);
  EXPECT_EQ(object->body->owner, object);
  // With a body, the radius attribute of 0.7 gives way to the capsule: its radius 0.5 plus half
  // its axis length of 2 makes 1.5.
  EXPECT_FLOAT_EQ(object->boundingRadius(), 0.5f + 1.0f);

  // Level objects join the list through the add queue.
  cObjectManager* manager = cObjectManager::instance();
  EXPECT_EQ(manager->count(), 0u);
  eGameState state = GS_PLAYING;
  manager->update(16, &state);
  ASSERT_EQ(manager->count(), 1u);
  EXPECT_EQ(manager->object(0), object);
}

// Volumes of radius 0.005 and of exactly 0.01 make no body. The bounding radius then falls back on
// the radius attribute, or on 0 where that is missing.
TEST_F(LevelObjectLoaderTest, ThinVolumesGetNoBody) {
  struct {
    const char* physics;
    float boundingRadius;
  } const cases[] = {
      {"<physics position=\"0,0,0\"><boundingvolume start=\"0,1,0\" end=\"0,0,0\" radius=\"0.005\"/></physics>", 0.0f},
      {"<physics position=\"0,0,0\" radius=\"0.7\"><boundingvolume start=\"0,1,0\" end=\"0,0,0\" radius=\"0.005\"/>"
       "</physics>",
       0.7f},
      {"<physics position=\"0,0,0\" radius=\"0.7\"/>", 0.7f},
      {"<physics position=\"0,0,0\"><boundingvolume start=\"0,1,0\" end=\"0,0,0\" radius=\"0.01\"/></physics>", 0.0f},
  };
  for (const auto& c : cases) {
    cWorldObject* object = loadFirst(std::string("<level><object name=stone><appearance type=static><model file=a.3ds/>"
                                                 "</appearance>") +
                                     c.physics + "</object></level>");
    ASSERT_NE(object, nullptr) << c.physics;
    EXPECT_EQ(object->body, nullptr) << c.physics;
    EXPECT_FLOAT_EQ(object->boundingRadius(), c.boundingRadius) << c.physics;
  }
  // Checked after all four loads, so a body left behind by any of them would show here.
  EXPECT_TRUE(cCollisionWorld::instance()->bodies().empty());
}

// The split is at the last separator, whichever slash it is, so an earlier backslash stays in the
// directory. A bare name gets the current directory.
TEST_F(LevelObjectLoaderTest, AnimatedModelFileSplitsIntoDirectoryAndName) {
  struct {
    const char* file;
    const char* directory;
    const char* name;
  } const cases[] = {
      {"chars\\guard", "chars", "guard"},
      {"guard", ".\\", "guard"},
      {"models/chars\\old/guard", "models/chars\\old", "guard"},
  };
  for (const auto& c : cases) {
    // Cleared so that the size check below counts the requests of this load alone.
    animatedFiles.clear();
    cWorldObject* object = loadFirst(std::string("<level><object name=guard><appearance type=animated><model file=\"") +
                                     c.file + "\"/></appearance><physics position=\"0,0,0\"/></object></level>");
    ASSERT_NE(object, nullptr) << c.file;
    EXPECT_EQ(object->nodeKind(), cWorldNode::NODE_ANIMATED);
    EXPECT_EQ(static_cast<cAnimatedObject*>(object)->model(), &m_instance);
    ASSERT_EQ(animatedFiles.size(), 1u);
    EXPECT_EQ(animatedFiles[0].first, c.directory) << c.file;
    EXPECT_EQ(animatedFiles[0].second, c.name) << c.file;
  }
}

TEST_F(LevelObjectLoaderTest, OnlyAWordTurnsTheHeadShadowOff) {
  struct {
    const char* attribute;
    bool headShadow;
  } const cases[] = {{"no_head_shadow=\"true\"", false},
                     {"no_head_shadow=\"yes\"", false},
                     {"no_head_shadow=\"1\"", true},
                     {"no_head_shadow=\"on\"", true},
                     {"", true}};
  for (const auto& c : cases) {
    // One instance serves all the rows, so the shadow is switched on again; otherwise a false from
    // the row before would carry over.
    m_instance.setHeadShadow(true);
    ASSERT_NE(loadFirst(std::string("<level><object name=guard><appearance type=animated><model file=guard ") +
                        c.attribute + "/></appearance><physics/></object></level>"),
              nullptr);
    EXPECT_EQ(m_instance.headShadow(), c.headShadow) << c.attribute;
  }
}

// The rows lack an appearance, lack a physics element, and name an unknown appearance type. An
// empty physics element is enough for a place, so the third row fails on its type alone.
TEST_F(LevelObjectLoaderTest, ElementsWithoutALookOrAPlaceMakeNothing) {
  const char* const documents[] = {
      "<level><object name=a><physics position=\"1,0,0\"/></object></level>",
      "<level><object name=a><appearance type=static><model file=a.3ds/></appearance></object></level>",
      "<level><object name=a><appearance type=sprite><model file=a.3ds/></appearance><physics/></object></level>",
  };
  for (const char* document : documents) EXPECT_EQ(loadFirst(document), nullptr) << document;
  // An object queued by mistake would not be counted until an update had moved it into the list.
  eGameState state = GS_PLAYING;
  cObjectManager::instance()->update(16, &state);
  EXPECT_EQ(cObjectManager::instance()->count(), 0u);
  // The second document does name a static model, but it is turned down before the model is asked
  // for.
  EXPECT_TRUE(staticFiles.empty());
}

TEST_F(LevelObjectLoaderTest, MissingFacingKeepsTheDefaultFrame) {
  cWorldObject* object = loadFirst(
      "<level><object name=a><appearance type=static><model file=a.3ds/></appearance>"
      "<physics position=\"1,0,0\"/></object></level>");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->direction(), cVector3(0, 0, -1));
  EXPECT_EQ(object->up(), cVector3(0, 1, 0));
  // Normalising a missing, zero-length facing would divide zero by zero and spread NaN through the
  // matrix.
  for (float f : object->matrix().m) EXPECT_FALSE(std::isnan(f));
}

// The size attribute still asks for a rescale, so the loader has to get past that step without a
// model and make the object all the same.
TEST_F(LevelObjectLoaderTest, ModelThatFailsToLoadLeavesAnEmptyProp) {
  m_models.loadModel = [](const std::string&) { return static_cast<cModel*>(nullptr); };
  cWorldObject* object = loadFirst(
      "<level><object name=a><appearance type=static><model file=gone.3ds/></appearance>"
      "<physics size=\"2\"/></object></level>");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(static_cast<cStaticObject*>(object)->model(), nullptr);
}

// The default action's "on_set" runs as the object is made; a sound it starts comes from where
// the object stands, not from the world's origin.
TEST_F(LevelObjectLoaderTest, TheDefaultActionStartsWhereTheObjectStands) {
  std::vector<cVector3> soundsAt;
  scriptHooks().playSoundAt = [&soundsAt](int32_t, const cVector3& at) { soundsAt.push_back(at); };
  cWorldObject* object = loadFirst(
      "<level><object name=wind type=prop default_action=sounding><appearance type=static/>"
      "<physics position=\"3,7,-44\" direction=\"0,0,1\" up=\"0,1,0\" radius=\"0.1\"/>"
      "<action name=sounding on_set=\"play_sound(sounds\\wind)\"/></object></level>");
  // The hook writes to the local soundsAt, so it is put back before the first ASSERT can leave the
  // test early.
  resetScriptHooks();
  ASSERT_NE(object, nullptr);
  ASSERT_EQ(soundsAt.size(), 1u);
  EXPECT_FLOAT_EQ(soundsAt[0].x, 3.0f);
  EXPECT_FLOAT_EQ(soundsAt[0].y, 7.0f);
  EXPECT_FLOAT_EQ(soundsAt[0].z, -44.0f);
}

}  // namespace
