#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ContentFiles.h"
#include "app/Game.h"
#include "app/Wiring.h"
#include "audio/AudioSystem.h"
#include "core/ConfigMgr.h"
#include "core/EventQueue.h"
#include "core/LogMgr.h"
#include "math/CollisionWorld.h"
#include "render/Model.h"
#include "render/Renderer.h"
#include "script/CmlHash.h"
#include "script/CmlNode.h"
#include "script/DialogueCanvas.h"
#include "script/DialogueMgr.h"
#include "script/Inventory.h"
#include "script/ItemCatalogue.h"
#include "script/ScriptHooks.h"
#include "ui/Console.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

// Lays pages out without a window, so the dialogue's embedded calls and reply menus run.
class cSilentCanvas : public cDialogueCanvas {
 public:
  void begin() override {}
  void shade(int, int, int, int) override {}
  void text(int, int, uint8_t, uint8_t, uint8_t, const std::string& word) override { shown += word; }
  int64_t width(const std::string& word) const override { return static_cast<int64_t>(word.size()) * 8; }
  void finish() override {}
  std::string shown;
};

// The shipped story, played through its scripts from a new game to the end, in a copy of the
// game directory: the first level, every step of the quest, the second level and the way home.
class PlaythroughTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    m_previous = cwd;
    std::string pattern = (std::filesystem::temp_directory_path() / "morrowgleam-story-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    for (const auto& entry : std::filesystem::directory_iterator(gameDir())) {
      const std::string name = entry.path().filename().string();
      if (name == "players.cfl" || name == "settings.cfl" || name == "morrowgleam.html" || name == "s_mdl") continue;
      std::filesystem::create_symlink(entry.path(), std::filesystem::path(m_dir) / name);
    }
    std::filesystem::copy_file(std::filesystem::path(gameDir()) / "settings.cfl",
                               std::filesystem::path(m_dir) / "settings.cfl");
    ASSERT_EQ(chdir(m_dir.c_str()), 0);
    cLogMgr::instance();
    cRenderer::instance();
    cConsole::instance();
    cGame::instance();
    connectSubsystems();
    // The weapon models the game converts when it starts.
    for (const char* weapon : {"pistol", "grenade"}) {
      cModel model;
      const std::string source =
          std::string("3ds\\") + (std::string(weapon) == "pistol" ? "pistoltest" : weapon) + ".3ds";
      ASSERT_EQ(model.load(source.c_str(), true), 0) << source;
      ASSERT_EQ(model.writeCPM((std::string("s_mdl\\") + weapon + ".cpm").c_str()), 0);
    }
    cDialogueMgr::instance()->setCanvas(&m_canvas);
    cDialogueMgr::instance()->setWindowWidth(800);  // the box of an 800-pixel window
  }

  void TearDown() override {
    cDialogueMgr::instance()->setCanvas(nullptr);
    disconnectSubsystems();
    cDialogueMgr::destroy();
    cObjectManager::instance()->clear();
    cGame::destroy();
    cObjectManager::destroy();
    cCollisionWorld::destroy();
    cEventQueue::destroy();
    cConsole::destroy();
    cItemCatalogue::destroy();
    cAudioSystem::destroy();
    cRenderer::destroy();
    cConfigMgr::destroy();
    destroyLogMgr();
    ASSERT_EQ(chdir(m_previous.c_str()), 0);
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }

  cGame* game() { return cGame::instance(); }

  cGameObject* object(const char* name) {
    cWorldObject* found = cObjectManager::instance()->findByName(cmlHash(name));
    return found ? static_cast<cGameObject*>(found->controller()) : nullptr;
  }

  // One game frame of the parts the scripts live in.
  void frame() {
    cObjectManager::instance()->update(16, &m_state);
    cCollisionWorld::instance()->step();
    cEventQueue::instance()->process(&m_state);
    game()->overlayStep();
  }

  // The player walks up to an object and presses the use key on it.
  void use(const char* name) {
    cGameObject* target = object(name);
    ASSERT_NE(target, nullptr) << name;
    standBeside(target->worldObject()->position());
    target->fireReaction(REACTION_CONTEXT);
    frame();
  }

  void standBeside(const cVector3& at) {
    cWorldObject* player = game()->player();
    const cVector3 spot = at + cVector3(1.2f, 0.0f, 0.0f);
    player->translateBody(spot - player->position());
    player->setPosition(spot);
  }

  // Reads the running dialogue page by page, choosing the answer at each reply menu.
  std::string talk(int answer) {
    m_canvas.shown.clear();
    cDialogueMgr* dialogue = cDialogueMgr::instance();
    for (int page = 0; page < 20 && dialogue->isActive(); ++page) {
      dialogue->layoutPage(0, 500);
      if (dialogue->replyPending()) {
        dialogue->moveSelection(answer);
        dialogue->layoutPage(0, 500);
      }
      dialogue->confirm(&m_state);
    }
    frame();
    return m_canvas.shown;
  }

  int32_t count(const char* item) {
    const int32_t index = cItemCatalogue::instance()->findItemIndex(item);
    return cInventory::current()->countOf(index);
  }

  // Frames until the level change the scripts asked for has faded out and in again.
  void waitForLevel(const std::string& file) {
    frame();
    ASSERT_NE(game()->levelSwitch(), 0) << "no level change started";
    for (int i = 0; i < 200 && game()->levelSwitch() != 0; ++i) frame();
    ASSERT_EQ(game()->levelSwitch(), 0);
    ASSERT_EQ(game()->levelFile(), file);
  }

  std::string logText() {
    cLogMgr::instance()->flush();
    std::ifstream in(m_dir + "/morrowgleam.html");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::string m_dir;
  std::string m_previous;
  cSilentCanvas m_canvas;
  eGameState m_state = GS_PLAYING;
};

TEST_F(PlaythroughTest, FromTheHutToTheMoonstoneAndHome) {
  game()->newGame("anna", "keys");
  ASSERT_EQ(game()->levelFile(), "testlevel.xml");
  ASSERT_TRUE(game()->hasPlayer());
  EXPECT_TRUE(cVector3::approxEquals(game()->playerPosition(), cVector3(-10, 1.35f, 3.2f)));
  frame();  // the level's objects join at the end of the first update
  for (const char* name : {"elder", "guard", "chest", "gate", "cave_mouth"}) EXPECT_NE(object(name), nullptr) << name;

  // The elder asks for help; the first answer takes the quest and the gifts.
  use("elder");
  EXPECT_EQ(m_state, GS_DIALOGUE);
  const std::string quest = talk(0);
  EXPECT_NE(quest.find("Moonstone"), std::string::npos);
  EXPECT_NE(quest.find("anna"), std::string::npos);
  EXPECT_EQ(m_state, GS_PLAYING);
  EXPECT_EQ(count("pistol"), 13) << "the pistol's entry counts itself and its twelve bullets";
  EXPECT_EQ(game()->globals().value(game()->globalSlot("quest")), 1);

  // The answer changed what the elder does: now he only points the way.
  use("elder");
  const std::string reminder = talk(0);
  EXPECT_NE(reminder.find("bridge"), std::string::npos);
  EXPECT_EQ(reminder.find("Will you go"), std::string::npos);
  EXPECT_EQ(count("pistol"), 13) << "no second set of gifts";

  // The gate stays shut without the key; the chest beyond the bridge holds it.
  use("gate");
  EXPECT_NE(talk(0).find("locked"), std::string::npos);
  use("chest");
  EXPECT_EQ(count("key"), 1);
  EXPECT_EQ(count("coin"), 5);
  use("chest");
  EXPECT_NE(talk(0).find("empty"), std::string::npos);
  EXPECT_EQ(count("key"), 1);

  use("gate");
  frame();
  EXPECT_EQ(object("gate"), nullptr) << "the key opens the gate";
  EXPECT_EQ(count("key"), 0);

  // The cave beyond the gate leads to the ruins.
  standBeside(object("cave_mouth")->worldObject()->position());
  waitForLevel("ruins.xml");
  EXPECT_TRUE(cVector3::approxEquals(game()->playerPosition(), cVector3(0.3f, 1.3f, 29.7f)));
  frame();

  // The creature and the thief are shot until they fall; the thief carries the Moonstone.
  for (const char* enemy : {"creature", "thief"}) {
    cGameObject* foe = object(enemy);
    ASSERT_NE(foe, nullptr) << enemy;
    for (int shot = 0; shot < 5 && foe->action->attribute("name") != "dead"; ++shot) {
      cEventQueue::instance()->post(cEventQueue::EVENT_BALLISTIC_HIT, game()->player()->controller(), foe, 25);
      frame();
    }
    EXPECT_EQ(foe->action->attribute("name"), "dead") << enemy;
  }
  use("altar");
  EXPECT_NE(talk(0).find("empty"), std::string::npos) << "the stone is not on the altar";
  EXPECT_EQ(count("gem"), 0);
  use("thief");
  EXPECT_NE(talk(0).find("Moonstone"), std::string::npos);
  EXPECT_EQ(count("gem"), 1);
  use("thief");
  EXPECT_NE(talk(0).find("nothing more"), std::string::npos);
  EXPECT_EQ(count("gem"), 1);

  // The arch behind the dais takes the hero home: the end of the story.
  standBeside(object("way_home")->worldObject()->position());
  waitForLevel("end");

  // Nothing the story does is a mistake in the log; pictures only load with a window.
  const std::string log = logText();
  const std::string row = "<td class=\"error\" valign=\"top\">";
  for (size_t at = log.find(row); at != std::string::npos; at = log.find(row, at + 1)) {
    const size_t text = log.find(row, at + row.size());
    if (text == std::string::npos) break;
    const std::string message = log.substr(text + row.size(), log.find("</td>", text) - text - row.size());
    EXPECT_EQ(message.rfind("Cannot load the texture", 0), 0u) << message;
    at = text;
  }
}

// The valley's side stories: Mira's board counts hits to five, the beast runs off when hurt,
// what lies about is taken once, and the plateau's cinematic plays the first time only.
TEST_F(PlaythroughTest, TheValleysRangeBeastPickupsAndGateCinematic) {
  game()->newGame("anna", "keys");
  frame();
  cGameObject* board = object("target_board");
  ASSERT_NE(board, nullptr);
  for (int shot = 1; shot <= 4; ++shot) {
    cEventQueue::instance()->post(cEventQueue::EVENT_BALLISTIC_HIT, game()->player()->controller(), board, 25);
    frame();
  }
  EXPECT_EQ(count("grenade"), 0) << "four hits win nothing";
  EXPECT_EQ(m_state, GS_PLAYING);
  cEventQueue::instance()->post(cEventQueue::EVENT_BALLISTIC_HIT, game()->player()->controller(), board, 25);
  frame();
  EXPECT_EQ(m_state, GS_DIALOGUE);
  EXPECT_NE(talk(0).find("three grenades"), std::string::npos);
  EXPECT_EQ(count("grenade"), 3);
  cEventQueue::instance()->post(cEventQueue::EVENT_BALLISTIC_HIT, game()->player()->controller(), board, 25);
  frame();
  EXPECT_EQ(count("grenade"), 3) << "the prize is given once";
  EXPECT_EQ(m_state, GS_PLAYING);

  cGameObject* beast = object("beast");
  ASSERT_NE(beast, nullptr);
  EXPECT_EQ(beast->action->attribute("name"), "roam");
  cEventQueue::instance()->post(cEventQueue::EVENT_BALLISTIC_HIT, game()->player()->controller(), beast, 25);
  frame();
  EXPECT_EQ(beast->action->attribute("name"), "flee");
  cEventQueue::instance()->post(cEventQueue::EVENT_BALLISTIC_HIT, game()->player()->controller(), beast, 25);
  frame();
  cEventQueue::instance()->post(cEventQueue::EVENT_BALLISTIC_HIT, game()->player()->controller(), beast, 25);
  frame();
  EXPECT_EQ(beast->action->attribute("name"), "dead");

  use("knife");
  EXPECT_EQ(count("knife"), 1);
  frame();
  EXPECT_EQ(object("knife"), nullptr) << "a pickup is gone once taken";
  use("bullets_box");
  EXPECT_EQ(count("bullets"), 10) << "without the pistol the loose box is taken";

  // The plateau: the drums and the camera flight start when the hero tops the steps.
  EXPECT_EQ(game()->cinematic().length(), 0);
  standBeside(object("gate_watch")->worldObject()->position());
  frame();
  EXPECT_EQ(game()->cinematic().length(), 260) << "the gate's flight has started";
  EXPECT_TRUE(game()->actionRising()) << "the fight music comes in";
  EXPECT_EQ(object("gate_watch")->action->attribute("name"), "seen");
}

// Each stream plays once; the levels bring their music round again every 100 seconds.
TEST_F(PlaythroughTest, TheLevelsMusicComesRoundAgain) {
  std::vector<std::string> started;
  scriptHooks().playStream = [&](const std::string& file) { started.push_back(file); };
  game()->newGame("anna", "keys");
  frame();
  for (int i = 0; i < 6200 && started.empty(); ++i) frame();  // 99.2 s of 16 ms frames
  EXPECT_TRUE(started.empty()) << "not before its time";
  for (int i = 0; i < 100 && started.empty(); ++i) frame();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], "sounds\\valley");
}

TEST_F(PlaythroughTest, TurningTheElderDownLeavesTheQuestForLater) {
  game()->newGame("anna", "keys");
  frame();
  use("elder");
  const std::string refused = talk(1);
  EXPECT_NE(refused.find("rest a while"), std::string::npos);
  EXPECT_EQ(m_state, GS_PLAYING);
  EXPECT_EQ(count("pistol"), 0);
  EXPECT_EQ(game()->globals().value(game()->globalSlot("quest")), 0);
  use("elder");
  EXPECT_NE(talk(0).find("Will you go"), std::string::npos) << "he asks again";
  EXPECT_EQ(count("pistol"), 13);
}

}  // namespace
