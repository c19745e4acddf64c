/*
 * Runs game sessions on level documents that the tests write themselves: loading, spawning the
 * hero, changing level, saving, music fades and failed loads. The tests drive the one cGame
 * instance and read the outcome back from the game, the object manager, the saved games or the
 * log. swapLevel only begins a change; the load comes at the end of a fade, so the tests of a full
 * change call overlayStep until levelSwitch drops to zero. The second fixture adds an object that
 * points into the level's script, to show that those pointers stay usable when a change fails.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "GameTestFixture.h"
#include "app/Game.h"
#include "app/SavedGames.h"
#include "audio/AudioSystem.h"
#include "core/EventQueue.h"
#include "core/ListFile.h"
#include "math/CollisionWorld.h"
#include "render/AnimInstance.h"
#include "render/HeightFog.h"
#include "render/Model.h"
#include "script/CmlNode.h"
#include "script/CmlRuntime.h"
#include "script/DialogueMgr.h"
#include "ui/Console.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

class GameSession : public cGameTest {};

TEST_F(GameSession, FogChannelsAreDividedBy256) {
  struct sCase {
    const char* value;
    float expected;
  } cases[] = {{"256", 1.0f}, {"255", 255.0f / 256.0f}, {"0", 0.0f}, {"128", 0.5f}};
  for (const sCase& c : cases) {
    const std::string v = c.value;
    // All four channels get the same text, so one expected value serves them all. 255 gives
    // 255/256, just short of full; it takes 256 to reach 1.0.
    writeFile("fog.xml", levelDocument("<fog r=\"" + v + "\" g=\"" + v + "\" b=\"" + v + "\" a=\"" + v +
                                       "\" top=\"12.5\" bottom=\"-3\"/>\n"));
    cGame* game = cGame::instance();
    ASSERT_EQ(game->loadLevel("fog.xml"), 0) << c.value;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(game->fogColour()[i], c.expected) << c.value;
    EXPECT_TRUE(cHeightFog::current().enabled);
    EXPECT_FLOAT_EQ(cHeightFog::current().top, 12.5f);
    EXPECT_FLOAT_EQ(cHeightFog::current().bottom, -3.0f);
  }
  // A level without a fog element has to switch off the fog that the last pass of the loop left
  // enabled.
  writeFile("clear.xml", levelDocument(""));
  ASSERT_EQ(cGame::instance()->loadLevel("clear.xml"), 0);
  EXPECT_FALSE(cHeightFog::current().enabled);
}

TEST_F(GameSession, SameAppearanceFileIsNotReloaded) {
  writeFloor("levels/other.oct", 10.0f);
  // The first two levels share the default appearance and the third names another, so the load
  // count goes 1, 1, 2. All three name the same collision file, which is why the collision world
  // still reports floor.oct at the end.
  writeFile("a.xml", levelDocument(""));
  writeFile("b.xml", levelDocument(""));
  writeFile("c.xml", levelDocument("", "levels\\other.oct"));
  cGame* game = cGame::instance();
  ASSERT_EQ(game->loadLevel("a.xml"), 0);
  EXPECT_EQ(game->geometryLoads(), 1);
  ASSERT_EQ(game->loadLevel("b.xml"), 0);
  EXPECT_EQ(game->geometryLoads(), 1);
  ASSERT_EQ(game->loadLevel("c.xml"), 0);
  EXPECT_EQ(game->geometryLoads(), 2);
  EXPECT_EQ(game->appearanceFile(), "levels\\other.oct");
  EXPECT_GT(game->levelGeometry().leafCount(), 0);
  EXPECT_EQ(cCollisionWorld::instance()->loadedName(), "levels\\floor.oct");
}

TEST_F(GameSession, MissingFilesAreResultsNotStops) {
  cGame* game = cGame::instance();
  EXPECT_EQ(game->loadLevel("nowhere.xml"), -1);
  // Called directly, loadLevel takes over the name of the level even when its landscape is
  // missing. A change through swapLevel to an unreadable level ends on the old level's name
  // instead, as tested further down.
  writeFile("broken.xml", levelDocument("", "levels\\missing.oct"));
  EXPECT_LT(game->loadLevel("broken.xml"), 0);
  EXPECT_EQ(game->levelFile(), "broken.xml");
}

TEST_F(GameSession, SpawnPointPlacesThePlayerAsObjectZeroWithItsCamera) {
  writeFile("l.xml", levelDocument(""));
  cGame* game = cGame::instance();
  game->swapLevel("l.xml", "hut");  // sets the spawn point the way a level change does
  ASSERT_EQ(game->loadLevel("l.xml"), 0);
  ASSERT_TRUE(game->hasPlayer());
  cObjectManager* objects = cObjectManager::instance();
  ASSERT_GE(objects->count(), 1u);
  EXPECT_EQ(objects->object(0), game->player());
  EXPECT_EQ(objects->player(), game->player());
  const cVector3 p = game->playerPosition();
  EXPECT_FLOAT_EQ(p.x, 1.0f);
  EXPECT_FLOAT_EQ(p.y, 2.0f);
  EXPECT_FLOAT_EQ(p.z, 3.0f);
  // The document gives the direction as 0,0,-2 and up as 0,3,0, so the -1 here and the 1 below
  // show that both are brought to unit length.
  EXPECT_FLOAT_EQ(game->playerDirection().z, -1.0f);
  EXPECT_FLOAT_EQ(game->player()->up().y, 1.0f);
  ASSERT_NE(game->player()->body, nullptr);
  // The capsule follows the spawn height of 2: one end lies 0.35 above it and the other 0.85 below
  // it.
  EXPECT_FLOAT_EQ(game->player()->body->capsule.start.y, 2.35f);
  EXPECT_FLOAT_EQ(game->player()->body->capsule.end.y, 1.15f);

  const cCamera& camera = const_cast<cGame*>(game)->camera();
  EXPECT_FALSE(camera.firstPerson);
  EXPECT_EQ(camera.target, game->player());
  // With firstperson at 0, the camera's position 0,2,6 ends up in viewVector and its offset
  // 0,1.5,0 in pivotOffset.
  EXPECT_FLOAT_EQ(camera.viewVector.z, 6.0f);
  EXPECT_FLOAT_EQ(camera.pivotOffset.y, 1.5f);
  EXPECT_TRUE(game->drawPlayerModel());
}

TEST_F(GameSession, FirstPersonSpawnHidesThePlayerModel) {
  writeFile("l.xml", levelDocument(""));
  cGame* game = cGame::instance();
  game->swapLevel("l.xml", "gate");
  ASSERT_EQ(game->loadLevel("l.xml"), 0);
  ASSERT_TRUE(game->hasPlayer());
  EXPECT_TRUE(game->camera().firstPerson);
  // With firstperson at 1, the camera's position 0,0,-1 goes to spareVector instead, and the z of
  // viewVector is 0.
  EXPECT_FLOAT_EQ(game->camera().viewVector.z, 0.0f);
  EXPECT_FLOAT_EQ(game->camera().spareVector.z, -1.0f);
  EXPECT_FALSE(game->drawPlayerModel());
}

TEST_F(GameSession, SpawnPointWithoutCameraDataIsReportedAndLeavesNoPlayer) {
  // The spawn point has a position but no camera element. That is enough to leave the hero out,
  // yet the level itself still loads with result 0.
  writeFile("l.xml", levelDocument("<player spawnpoint=\"cave\"><physics position=\"0,0,0\"/></player>\n"));
  cGame* game = cGame::instance();
  game->swapLevel("l.xml", "cave");
  ASSERT_EQ(game->loadLevel("l.xml"), 0);
  EXPECT_FALSE(game->hasPlayer());
  EXPECT_TRUE(logHas("Spawnpoint cave has no position and/or camera data!"));
}

TEST_F(GameSession, UnknownSpawnPointLeavesNoPlayerWithoutAReport) {
  writeFile("l.xml", levelDocument(""));
  cGame* game = cGame::instance();
  // Here no player element carries the name at all, which also leaves the level without a hero but
  // writes nothing to the log.
  game->swapLevel("l.xml", "nowhere");
  ASSERT_EQ(game->loadLevel("l.xml"), 0);
  EXPECT_FALSE(game->hasPlayer());
  EXPECT_FALSE(logHas("Spawnpoint"));
}

TEST_F(GameSession, LevelObjectsAreHandedToTheObjectLoaderInDocumentOrder) {
  writeFile("l.xml", levelDocument("<object name=\"door\"/>\n<object name=\"well\"/>\n"));
  std::vector<std::string> seen;
  cGame* game = cGame::instance();
  // The hook has to be set before the load, since the elements are handed out during it. It holds
  // a reference to the local vector, so it must not be called once the test body has ended.
  game->hooks().loadLevelObject = [&seen](cCmlNode* element) { seen.push_back(element->attribute("name")); };
  ASSERT_EQ(game->loadLevel("l.xml"), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"door", "well"}));
}

TEST_F(GameSession, MusicNeedsANameOfMoreThanTwoCharacters) {
  writeFile("short.xml", "<level><files music=\"ab\"/></level>");
  writeFile("long.xml", "<level><files music=\"sounds\\none\"/></level>");
  cGame* game = cGame::instance();
  ASSERT_EQ(game->loadLevel("short.xml"), 0);
  // The log is the evidence here: a name that is tried turns up in it with ".ogg" added, as the
  // second level shows, so the absence of ab.ogg means that the two-letter name was skipped.
  EXPECT_FALSE(logHas("sounds\\none"));
  EXPECT_FALSE(logHas("ab.ogg"));
  ASSERT_EQ(game->loadLevel("long.xml"), 0);
  EXPECT_TRUE(logHas("sounds\\none.ogg"));
}

TEST_F(GameSession, CachedAnimatedModelsShareTheModelAndAreNumbered) {
  cGame* game = cGame::instance();
  cAnimInstance* first = game->loadLevelAnimatedModel("chars", "guard");
  cAnimInstance* second = game->loadLevelAnimatedModel("chars", "guard");
  cAnimInstance* third = game->loadLevelAnimatedModel("chars", "guard");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(second->sharedModel(), first->sharedModel());
  EXPECT_EQ(third->instanceNumber(), second->instanceNumber() + 1);
  // Only the step of one between the second and third number is fixed, not where the numbering
  // starts, so the expected key below is built from instanceNumber. The first instance keeps the
  // bare name as its key.
  EXPECT_GE(second->instanceNumber(), 1);
  EXPECT_EQ(game->animatedModelKey(first), "guard");
  EXPECT_EQ(game->animatedModelKey(second), "guard" + std::to_string(second->instanceNumber()));
  EXPECT_EQ(game->animatedModelCount(), 3u);
  // The model files are missing: reported once, for the load that was tried.
  const std::string log = finishedLog();
  // Each search resumes one character past the last hit, so every row is counted. Three loads with
  // a single row mean that the later two did not try the files again.
  size_t rows = 0;
  for (size_t at = log.find("Unable to load the animated model guard"); at != std::string::npos;
       at = log.find("Unable to load the animated model guard", at + 1))
    ++rows;
  EXPECT_EQ(rows, 1u);
}

TEST_F(GameSession, FirstLightPreparesEveryModelAndALaterOneOnlyMoves) {
  writeFile("box.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  cGame* game = cGame::instance();
  int prepared = 0;
  // The counter shows when shadow data are made: not at loading while there is no light, once for
  // each of the two waiting models at the first setLight, not again when the light moves, and at
  // once for a model loaded after that, which makes 3.
  game->hooks().prepareModelShadows = [&prepared](cModel&, const cVector3&) { ++prepared; };
  ASSERT_NE(game->loadModel("box.obj"), nullptr);
  ASSERT_NE(game->loadModel("box.obj"), nullptr);
  EXPECT_EQ(prepared, 0);
  EXPECT_EQ(game->loadModel("absent.obj"), nullptr);
  // Loading the same file twice counts as two models, and the failed load adds none.
  EXPECT_EQ(game->staticModelCount(), 2u);
  game->setLight(cVector3(5.0f, 40.0f, 5.0f));
  EXPECT_EQ(prepared, 2);
  game->setLight(cVector3(-5.0f, 30.0f, 5.0f));
  EXPECT_EQ(prepared, 2);
  EXPECT_FLOAT_EQ(game->lightPosition().x, -5.0f);
  ASSERT_NE(game->loadModel("box.obj"), nullptr);
  EXPECT_EQ(prepared, 3);
  EXPECT_TRUE(logHas("Unable to load model absent.obj"));
}

// A thrown grenade shows the catalogue's model and lets go of it when it bursts; a new level
// clears the level's models. The catalogue still holds the model afterwards for the next throw.
TEST_F(GameSession, ItemModelsOutliveTheLevelAndTheProjectilesThatShowThem) {
  writeFile("box.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  writeFile("clear.xml", levelDocument(""));
  cGame* game = cGame::instance();
  int prepared = 0;
  game->hooks().prepareModelShadows = [&prepared](cModel&, const cVector3&) { ++prepared; };
  cModel* item = game->loadItemModel("box.obj");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(game->loadItemModel("absent.obj"), nullptr);
  EXPECT_TRUE(logHas("Unable to load model absent.obj"));
  // The item goes through both events that end a level's model, a release and a level load. The
  // pointer must still lead to its one mesh with three vertices afterwards.
  game->releaseModel(item);
  ASSERT_EQ(game->loadLevel("clear.xml"), 0);
  // This check must stop the test when it fails, because the next line indexes the first mesh.
  ASSERT_EQ(item->meshCount(), 1);
  EXPECT_EQ(item->meshes[0].vertexCount(), 3);
  EXPECT_EQ(game->staticModelCount(), 0u) << "not one of the level's models";
  game->setLight(cVector3(5.0f, 40.0f, 5.0f));
  EXPECT_EQ(prepared, 1) << "its shadow data follow the first light like the level's";
}

TEST_F(GameSession, GlobalsKeepOneSlotPerName) {
  cGame* game = cGame::instance();
  const int32_t a = game->globalSlot("doors_open");
  const int32_t b = game->globalSlot("coins");
  EXPECT_NE(a, b);
  EXPECT_EQ(game->globalSlot("doors_open"), a);
  game->globals().setValue(b, 7);
  EXPECT_EQ(game->globals().value(game->globalSlot("coins")), 7);
  // Reading a slot that this test never asked for gives 0, the value of an unset global.
  EXPECT_EQ(game->globals().value(99), 0);
}

TEST_F(GameSession, ActionMusicRisesToTheTopAndFallsBackToSilence) {
  cConsole::instance()->settings().musicVolume = 0.5f;
  cGame* game = cGame::instance();
  cAudioSystem* audio = cAudioSystem::instance();
  // The call starts the counter at 1 and the first step adds 3, giving 4. The volume is the
  // player's setting scaled by the counter over 100, so 0.5 * 4 / 100 = 0.02.
  game->intensity();
  EXPECT_EQ(game->actionCounter(), 1);
  EXPECT_TRUE(game->actionRising());
  game->overlayStep();
  EXPECT_EQ(game->actionCounter(), 4);
  EXPECT_FLOAT_EQ(audio->musicVolume(), 0.5f * 4.0f / 100.0f);
  while (game->actionRising()) game->overlayStep();
  // The rise stops at 200, where the volume is the full setting of 0.5. From there the counter
  // falls by one a step, and at 50 the volume is 0.5 * 50 / 100 = 0.25.
  EXPECT_EQ(game->actionCounter(), 200);
  EXPECT_FLOAT_EQ(audio->musicVolume(), 0.5f);
  // A second call while it plays only rises again; the stream is not restarted.
  for (int i = 0; i < 50; ++i) game->overlayStep();
  EXPECT_EQ(game->actionCounter(), 150);
  for (int i = 0; i < 100; ++i) game->overlayStep();
  EXPECT_EQ(game->actionCounter(), 50);
  EXPECT_FLOAT_EQ(audio->musicVolume(), 0.25f);
  for (int i = 0; i < 50; ++i) game->overlayStep();
  EXPECT_EQ(game->actionCounter(), 0);
  EXPECT_FALSE(audio->musicActive());
  // At 0 the music stops and the volume returns to the full setting instead of staying silent. A
  // further step leaves the counter at 0 and does not take it below.
  EXPECT_FLOAT_EQ(audio->musicVolume(), 0.5f);
  game->overlayStep();
  EXPECT_EQ(game->actionCounter(), 0);
}

TEST_F(GameSession, NewGameStartsTheFirstLevelAtTheHutAndSavesIt) {
  // newGame always begins at testlevel.xml, which the base fixture does not write, so the file has
  // to exist before the call.
  writeFile("testlevel.xml", levelDocument(""));
  cGame* game = cGame::instance();
  EXPECT_FALSE(game->gameLoaded());
  game->newGame("anna", "keys");
  EXPECT_TRUE(game->gameLoaded());
  EXPECT_EQ(game->levelFile(), "testlevel.xml");
  EXPECT_EQ(game->spawnPoint(), "hut");
  ASSERT_TRUE(game->hasPlayer());
  EXPECT_FLOAT_EQ(game->playerPosition().z, 3.0f);
  cSavedGame saved;
  ASSERT_EQ(cSavedGames().load("anna", &saved), 0);
  EXPECT_EQ(saved.levelFile, "testlevel.xml");
  EXPECT_EQ(saved.spawnPoint, "hut");
}

TEST_F(GameSession, LevelChangeSavesFadesAndReloadsWithFullHealth) {
  writeFile("testlevel.xml", levelDocument(""));
  writeFile("second.xml", levelDocument("<object name=\"second_marker\"/>\n"));
  cGame* game = cGame::instance();
  game->newGame("anna", "keys");
  // The health is lowered first so that the 100 at the end can only come from the change of level.
  game->setHp(10);
  game->swapLevel("second.xml", "gate");
  EXPECT_EQ(game->levelSwitch(), 1);
  // The save is written as the change begins, before any step of the fade, and already names the
  // target level and its spawn point.
  cSavedGame saved;
  ASSERT_EQ(cSavedGames().load("anna", &saved), 0);
  EXPECT_EQ(saved.levelFile, "second.xml");
  EXPECT_EQ(saved.spawnPoint, "gate");
  // A second change while one is pending is ignored.
  game->swapLevel("testlevel.xml", "hut");
  EXPECT_EQ(game->levelFile(), "second.xml");

  // The bound of 100 lets a change that never finishes fail on the count below instead of hanging
  // the test; a normal fade takes 64 steps.
  int frames = 0;
  while (game->levelSwitch() > 0 && frames < 100) {
    game->overlayStep();
    ++frames;
  }
  EXPECT_EQ(frames, 64);
  EXPECT_EQ(game->levelFile(), "second.xml");
  // The gate lies at x = -4 and the hut at x = 1, so this shows that the new spawn point was used.
  EXPECT_FLOAT_EQ(game->playerPosition().x, -4.0f);
  EXPECT_EQ(game->hp(), 100);
}

TEST_F(GameSession, RestartFromSaveGoesBackToTheLastSavedSpawnPoint) {
  writeFile("testlevel.xml", levelDocument(""));
  cGame* game = cGame::instance();
  game->newGame("anna", "keys");
  // The hero is moved away from the spawn points, so the height of 2 after the restart can only
  // come from the hut.
  game->player()->setPosition(cVector3(9.0f, -30.0f, 9.0f));
  game->restartFromSave();
  while (game->levelSwitch() > 0) game->overlayStep();
  EXPECT_FLOAT_EQ(game->playerPosition().y, 2.0f);
  EXPECT_EQ(game->spawnPoint(), "hut");
}

TEST_F(GameSession, LoadGameOfAnUnknownPlayerFails) {
  cGame* game = cGame::instance();
  EXPECT_EQ(game->loadGame("nobody"), -1);
  EXPECT_FALSE(game->gameLoaded());
}

}  // namespace

// A level whose one scripted object points into the script: its element, its action and the
// action's reaction, as the level loader makes them.
class LevelChangeFailure : public cGameTest {
 protected:
  void SetUp() override {
    cGameTest::SetUp();
    writeFile("testlevel.xml", levelDocument("  <object name=\"door\"><physics/>\n"
                                             "    <dialogue name=\"hello\">Good day ^0. more</dialogue>\n"
                                             "    <action name=\"shut\"><reaction type=\"use\"/></action>\n"
                                             "  </object>\n"));
    // The hook has to be in place before the first level loads. The controller is given the
    // object's plain pointer, which stays valid when the unique_ptr moves into the object manager.
    // The controller must be fully set up before it is moved into the object, since the local
    // pointer is empty afterwards.
    game()->hooks().loadLevelObject = [](cCmlNode* element) {
      std::unique_ptr<cWorldObject> object = std::make_unique<cWorldObject>();
      std::unique_ptr<cGameObject> controller = std::make_unique<cGameObject>(object.get());
      controller->readDefinition(element);
      controller->setAction(element->childIndex(cCmlNode::KIND_ACTION, "name", "shut"));
      object->setController(std::move(controller));
      cObjectManager::instance()->add(std::move(object));
    };
  }

  static cGame* game() { return cGame::instance(); }

  // The kind is checked before the cast because other objects, such as the hero, may have a
  // different controller or none. The result is null when no scripted object exists.
  static cGameObject* door() {
    for (size_t i = 0; i < cObjectManager::instance()->count(); ++i) {
      cController* controller = cObjectManager::instance()->object(i)->controller();
      if (controller && controller->kind() == cController::KIND_SCRIPTED) return static_cast<cGameObject*>(controller);
    }
    return nullptr;
  }

  // The door's element is still a child of the running level, so its script is alive.
  static bool doorBelongsToTheLevel() {
    const cGameObject* object = door();
    const cCmlNode* root = game()->level().root();
    if (!object || !root) return false;
    // The element is only compared by address with the children of the running level. The action
    // is followed only after a match, so a door left over from a discarded level gives false
    // without its script being read.
    for (size_t i = 0; i < root->childCount(); ++i)
      if (root->child(i) == object->element) return object->action && object->action->kind == cCmlNode::KIND_ACTION;
    return false;
  }

  // Gives up silently after 100 steps, so callers have to check the outcome themselves.
  static void finishLevelSwitch() {
    for (int frames = 0; game()->levelSwitch() > 0 && frames < 100; ++frames) game()->overlayStep();
  }

  // The state the queued records leave a playing game in.
  static eGameState stateAfterEvents() {
    // Starting from GS_PLAYING means that a result of GS_MENU can only come from a queued record.
    eGameState state = GS_PLAYING;
    cEventQueue::instance()->process(&state);
    return state;
  }
};

TEST_F(LevelChangeFailure, AnUnreadableTargetKeepsTheLevelAndOpensTheMenuWithTheProblem) {
  // The three cases fail differently: one file is absent, one breaks off before its closing tags,
  // and one is well-formed but holds an element that a level does not know. The last two share the
  // same message.
  writeFile("broken.xml", "<level><object name=\"x\">");
  writeFile("alien.xml", "<level><spaceship/></level>");
  const struct {
    const char* file;
    const char* problem;
  } cases[] = {
      {"nowhere.xml", "The level nowhere.xml is missing."},
      {"broken.xml", "The level broken.xml is damaged and cannot be played."},
      {"alien.xml", "The level alien.xml is damaged and cannot be played."},
  };
  ASSERT_EQ(game()->newGame("anna", "keys"), 0);
  EXPECT_EQ(game()->loadProblem(), "");
  for (const auto& c : cases) {
    // The case before left the menu open, so without this the menu check below would pass even if
    // this case never opened it.
    cConsole::instance()->setMenuShown(false);
    game()->swapLevel(c.file, "gate");
    finishLevelSwitch();
    EXPECT_EQ(game()->loadProblem(), c.problem);
    EXPECT_EQ(game()->levelFile(), "testlevel.xml") << c.file;
    EXPECT_EQ(game()->spawnPoint(), "hut") << c.file;
    ASSERT_TRUE(doorBelongsToTheLevel()) << c.file;
    // The next frame's reactions run on the level that is still there.
    door()->fireReaction(REACTION_CONTEXT);
    EXPECT_TRUE(cConsole::instance()->menuShown()) << c.file;
    EXPECT_EQ(stateAfterEvents(), GS_MENU) << c.file;
  }
  const std::string log = finishedLog();
  for (const auto& c : cases) EXPECT_NE(log.find(c.problem), std::string::npos) << c.problem;
  // Nothing pointing at the bad level was saved: the game loads where it was.
  EXPECT_EQ(game()->loadGame("anna"), 0);
  EXPECT_EQ(game()->levelFile(), "testlevel.xml");
  // A load that succeeds clears the problem left by the last failed change.
  EXPECT_EQ(game()->loadProblem(), "");
}

TEST_F(LevelChangeFailure, ASavedGameWhoseLevelIsGoneLeavesTheSessionAsItWas) {
  ASSERT_EQ(game()->newGame("anna", "keys"), 0);
  writeFile("second.xml", levelDocument(""));
  game()->swapLevel("second.xml", "gate");
  // The level goes away between the save and the load at the end of the fade.
  ASSERT_EQ(std::remove("second.xml"), 0);
  finishLevelSwitch();
  EXPECT_EQ(game()->loadProblem(), "The level second.xml is missing.");
  EXPECT_TRUE(doorBelongsToTheLevel());
  EXPECT_EQ(stateAfterEvents(), GS_MENU);
  // The save was written while second.xml still existed and therefore names it, so loading the
  // game fails as well. That second failure must also leave the player's name and the running
  // level in place.
  EXPECT_EQ(game()->loadGame("anna"), -1);
  EXPECT_EQ(game()->playerName(), "anna");
  EXPECT_TRUE(doorBelongsToTheLevel());
}

TEST_F(LevelChangeFailure, LoadsAndNewGamesThatCannotStartSayWhy) {
  EXPECT_EQ(game()->loadGame("nobody"), -1);
  EXPECT_EQ(game()->loadProblem(), "There is no saved game of nobody.");
  ASSERT_EQ(std::remove("testlevel.xml"), 0);
  EXPECT_EQ(game()->newGame("anna", "keys"), -1);
  EXPECT_EQ(game()->loadProblem(), "The level testlevel.xml is missing.");
  EXPECT_FALSE(game()->gameLoaded());
  EXPECT_LT(game()->findPlayer("anna"), 0) << "no saved game for a game that never started";
  // Now the level can be read but its landscape is absent, and the message names both files.
  writeFile("testlevel.xml", levelDocument("", "levels\\missing.oct"));
  EXPECT_EQ(game()->newGame("anna", "keys"), -1);
  EXPECT_EQ(game()->loadProblem(), "The level testlevel.xml is missing its landscape levels\\missing.oct.");
}

TEST_F(LevelChangeFailure, ALevelChangeEndsTheDialogueOfTheLevel) {
  cDialogueMgr::install();
  ASSERT_EQ(game()->newGame("anna", "keys"), 0);
  cGameObject* speaker = door();
  ASSERT_NE(speaker, nullptr);
  cCmlNode* dialogue = speaker->element->findChild(cCmlNode::KIND_DIALOGUE, "name", "hello");
  ASSERT_NE(dialogue, nullptr);
  // The dialogue now holds pointers into the running level: the text inside the node, the node
  // itself and the speaker. They would dangle once second.xml takes its place, so the change has
  // to end the dialogue and clear the text.
  cDialogueMgr::instance()->start(&dialogue->text, dialogue, speaker);
  writeFile("second.xml", levelDocument(""));
  game()->swapLevel("second.xml", "gate");
  finishLevelSwitch();
  ASSERT_EQ(game()->levelFile(), "second.xml");
  EXPECT_EQ(cDialogueMgr::instance()->text(), nullptr);
  EXPECT_FALSE(cDialogueMgr::instance()->isActive());
  // The state starts as GS_DIALOGUE, so GS_PLAYING shows that ending the dialogue queued the
  // return to play.
  eGameState state = GS_DIALOGUE;
  cEventQueue::instance()->process(&state);
  EXPECT_EQ(state, GS_PLAYING);
  // The base fixture's TearDown does not destroy the dialogue manager, so the test that installed
  // it does.
  cDialogueMgr::destroy();
}
