#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ContentFiles.h"
#include "app/Game.h"
#include "app/Wiring.h"
#include "audio/AudioSystem.h"
#include "core/ConfigMgr.h"
#include "core/EventQueue.h"
#include "core/LogMgr.h"
#include "math/CollisionBody.h"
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
  void text(int, int y, uint8_t, uint8_t, uint8_t, const std::string& word) override {
    shown += word;
    rows.push_back({y, word});
  }
  int64_t width(const std::string& word) const override { return static_cast<int64_t>(word.size()) * 8; }
  void finish() override {}
  std::string shown;
  // Every word drawn, with the height of its line.
  std::vector<std::pair<int, std::string>> rows;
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
  // The valley lies under the moon: the greeting is the night's, not the morning's.
  EXPECT_NE(quest.find("Good evening"), std::string::npos) << quest;
  for (const char* daytime : {"morning", "Morning", "awake at last", "today"})
    EXPECT_EQ(quest.find(daytime), std::string::npos) << daytime << " in: " << quest;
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

  // The key opens the gate: at once it blocks the way no more, and then it swings round its
  // hinge, a little each frame, until it stands open a quarter turn.
  cGameObject* gate = object("gate");
  ASSERT_NE(gate, nullptr);
  use("gate");
  frame();
  EXPECT_EQ(count("key"), 0);
  EXPECT_EQ(gate->flags & cGameObject::FLAG_SOLID, 0u) << "the open gate lets the hero through";
  const cVector3 shut = gate->worldObject()->direction();
  frame();
  frame();
  const cVector3 moving = gate->worldObject()->direction();
  EXPECT_LT(cVector3::dot(shut, moving), 0.9999f) << "the gate turns on its hinge";
  EXPECT_GT(cVector3::dot(shut, moving), 0.9f) << "the gate turns a little a frame, not all at once";
  for (int k = 0; k < 120; ++k) frame();
  const cVector3 open = gate->worldObject()->direction();
  EXPECT_NEAR(cVector3::dot(shut, open), 0.0f, 0.06f) << "the gate stands open a quarter turn";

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
  // The thief's body lies where he fell, no longer solid, though he never moves again.
  cGameObject* body = object("thief");
  ASSERT_NE(body->worldObject()->body, nullptr);
  EXPECT_EQ(body->worldObject()->body->flags & cCollisionBody::FLAG_SOLID, 0u);
  EXPECT_NE(body->worldObject()->body->flags & cCollisionBody::FLAG_IGNORED, 0u);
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
  EXPECT_NE(refused.find("sleep on it"), std::string::npos);
  EXPECT_EQ(m_state, GS_PLAYING);
  EXPECT_EQ(count("pistol"), 0);
  EXPECT_EQ(game()->globals().value(game()->globalSlot("quest")), 0);
  use("elder");
  EXPECT_NE(talk(0).find("Will you go"), std::string::npos) << "he asks again";
  EXPECT_EQ(count("pistol"), 13);
}

// The elder's question has a page of its own, each answer a line of its own, and his thanks
// stay on the screen, frame after frame, until the player turns the page; only then is the
// pistol handed over.
TEST_F(PlaythroughTest, TheEldersQuestionAnswersAndThanksCanBeRead) {
  game()->newGame("anna", "keys");
  frame();
  use("elder");
  cDialogueMgr* dialogue = cDialogueMgr::instance();
  std::string questionPage;
  for (int page = 0; page < 10 && dialogue->isActive() && !dialogue->replyPending(); ++page) {
    m_canvas.shown.clear();
    m_canvas.rows.clear();
    dialogue->layoutPage(0, 500);
    if (dialogue->replyPending()) break;
    questionPage = m_canvas.shown;
    dialogue->confirm(&m_state);
  }
  ASSERT_TRUE(dialogue->replyPending());
  EXPECT_NE(questionPage.find("Will you go and bring the stone home?"), std::string::npos) << questionPage;
  // The menu's page: two answers, each alone on its line, and nothing else.
  std::vector<int> lines;
  for (const auto& row : m_canvas.rows) lines.push_back(row.first);
  EXPECT_EQ(m_canvas.shown, " I will bring the Moonstone back. Not tonight, old man.") << m_canvas.shown;
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  EXPECT_EQ(lines.size(), 2u) << m_canvas.shown;

  dialogue->moveSelection(0);
  dialogue->layoutPage(0, 500);
  dialogue->confirm(&m_state);
  // A second of frames on the thanks page: the same words every frame, and no gift yet.
  for (int shown = 0; shown < 63; ++shown) {
    m_canvas.shown.clear();
    dialogue->layoutPage(0, 500);
    ASSERT_NE(m_canvas.shown.find("Thank you."), std::string::npos) << "frame " << shown << ": " << m_canvas.shown;
    ASSERT_NE(m_canvas.shown.find("Take my old pistol"), std::string::npos) << "frame " << shown;
    ASSERT_EQ(count("pistol"), 0) << "frame " << shown;
  }
  dialogue->confirm(&m_state);
  for (int i = 0; i < 3 && dialogue->isActive(); ++i) {
    dialogue->layoutPage(0, 500);
    frame();
  }
  EXPECT_FALSE(dialogue->isActive());
  EXPECT_EQ(m_state, GS_PLAYING);
  EXPECT_EQ(count("pistol"), 13);
  EXPECT_EQ(game()->globals().value(game()->globalSlot("quest")), 1);
}

// The guard walks the wall between his two posts; when the hero comes near he stops and turns
// to him, and once the hero has gone he takes up his round again.
TEST_F(PlaythroughTest, TheGuardWalksBetweenHisPostsAndFacesTheHero) {
  game()->newGame("anna", "keys");
  frame();
  cGameObject* guard = object("guard");
  ASSERT_NE(guard, nullptr);
  const float west = object("post_west")->worldObject()->position().x;
  const float east = object("post_east")->worldObject()->position().x;
  ASSERT_GT(east - west, 5.0f);
  // A minute of frames with the hero far away at the hut.
  float lowest = 1e9f, highest = -1e9f;
  int turns = 0;
  std::string last = guard->action->attribute("name");
  for (int i = 0; i < 3750; ++i) {
    frame();
    const float x = guard->worldObject()->position().x;
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
    const std::string now = guard->action->attribute("name");
    if (now != last) ++turns;
    last = now;
  }
  EXPECT_LT(lowest, west + 1.0f);
  EXPECT_GT(highest, east - 1.0f);
  EXPECT_GE(turns, 4) << "a minute is several rounds, not one flip a frame";
  EXPECT_LE(turns, 40);

  // The hero walks up to him from the village side of the wall.
  const cVector3 at = guard->worldObject()->position();
  cWorldObject* player = game()->player();
  const cVector3 spot = at + cVector3(0.0f, 0.0f, 3.0f);
  player->translateBody(spot - player->position());
  player->setPosition(spot);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(guard->action->attribute("name"), "watch");
  const cVector3 stopped = guard->worldObject()->position();
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_LT(cVector3::length(guard->worldObject()->position() - stopped), 0.05f) << "he stands still";
  cVector3 toHero = player->position() - guard->worldObject()->position();
  toHero.y = 0.0f;
  EXPECT_GT(cVector3::dot(guard->worldObject()->direction(), cVector3::normalized(toHero)), 0.95f) << "and faces the hero";

  // The hero goes back down to the village: the round goes on.
  const cVector3 away = at + cVector3(0.0f, 0.0f, 20.0f);
  player->translateBody(away - player->position());
  player->setPosition(away);
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_NE(guard->action->attribute("name"), "watch");
  EXPECT_GT(cVector3::length(guard->worldObject()->position() - stopped), 0.3f) << "he walks again";
}

// A pistol shot empty is still the hero's pistol: the box of bullets by the range reloads it.
TEST_F(PlaythroughTest, TheBulletsBoxReloadsAnEmptyPistol) {
  game()->newGame("anna", "keys");
  frame();
  use("elder");
  talk(0);
  ASSERT_EQ(count("pistol"), 13);
  cInventory* inventory = cInventory::current();
  inventory->select(cItemCatalogue::instance()->findItemIndex("pistol"));
  inventory->consumeSelected(13);
  ASSERT_EQ(count("pistol"), 0);
  use("bullets_box");
  EXPECT_EQ(count("pistol"), 10);
  EXPECT_EQ(count("bullets"), 0) << "no loose box of bullets beside the pistol";
}

}  // namespace
