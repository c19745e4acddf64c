/*
 * Runs console commands against a real game and checks both the lines they print and what they do
 * to the camera and the game. The fixture writes two levels and a camera configuration, then
 * connects the commands; run() executes a line and returns what it added to the console. The tests
 * share the singletons for console, game and registry, so the order of calls inside a test
 * matters.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GameTestFixture.h"
#include "app/ConsoleWiring.h"
#include "app/Game.h"
#include "app/GameState.h"
#include "ui/CommandRegistry.h"
#include "ui/Console.h"
#include "world/Camera.h"

namespace {

class ConsoleWiringTest : public cGameTest {
 protected:
  void SetUp() override {
    cGameTest::SetUp();
    writeFile("testlevel.xml", levelDocument(""));
    writeFile("second.xml", levelDocument("<object name=\"second_marker\"/>\n"));
    writeFile("camera.cfg", "FREE_SPEED 0.5\nMIN_DISTANCE 2\nMAX_DISTANCE 12\n");
    // SDL_GetKeyState() returns SDL's own key array, which a test writes to in order to hold a key
    // down. It is cleared here and again in TearDown(), so that no key stays pressed for the next
    // test.
    std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
    cConsole::instance();
    cGame::instance();
    connectConsoleCommands();
  }
  void TearDown() override {
    std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST);
    cGameTest::TearDown();
  }

  // Remembers how many lines the console held and returns those after them, so earlier output does
  // not disturb a comparison.
  std::vector<std::string> run(const std::string& line) {
    cConsole* console = cConsole::instance();
    const size_t before = console->lines().size();
    cCommandRegistry::instance()->execute(line);
    return std::vector<std::string>(console->lines().begin() + static_cast<long>(before), console->lines().end());
  }
};

void expectNear(const cVector3& a, const cVector3& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST_F(ConsoleWiringTest, DetachedCameraFliesFreeFromTheViewItHad) {
  // Asked before newGame(), while there is no camera to detach.
  EXPECT_EQ(run("detach_cam"), std::vector<std::string>({"No game is running, so there is no camera to detach"}));
  cGame* game = cGame::instance();
  game->newGame("anna", "keys");
  ASSERT_TRUE(game->hasPlayer());
  cCamera& camera = game->camera();
  // The eye is worked out on request, so computeEye() comes before each reading of it.
  camera.computeEye();
  const cVector3 eye = camera.eye();
  const cVector3 direction = camera.viewDirection();
  // The spawn's third-person view: pivot 1.5 above the hero at (1, 2, 3), eye (0, 2, 6) behind it.
  expectNear(eye, cVector3(1.0f, 5.5f, 9.0f), "eye before");

  EXPECT_EQ(run("detach_cam"), std::vector<std::string>({"Camera Detached"}));
  EXPECT_EQ(camera.target, nullptr);
  camera.computeEye();
  expectNear(camera.eye(), eye, "the picture does not jump");
  expectNear(camera.viewDirection(), direction, "nor turn");

  // The first-person forward slot flies the camera along its view; the hero stays.
  const cVector3 hero = game->playerPosition();
  // Binds the slot to a key and then holds that key in SDL's array. FREE_SPEED 0.5 in the
  // camera.cfg of SetUp() makes a single freeFly() move the eye by half the view direction.
  cConsole::instance()->settings().bindings[16] = 'w';
  cConsole::instance()->settings().repeatDelays[0] = 0;
  SDL_GetKeyState(nullptr)['w'] = 1;
  camera.freeFly();
  camera.computeEye();
  expectNear(camera.eye(), eye + direction * 0.5f, "one step forward");
  expectNear(game->playerPosition(), hero, "hero");

  EXPECT_EQ(run("detach_cam"), std::vector<std::string>({"Camera Detached"})) << "a free camera stays free";
  ASSERT_EQ(game->loadGame("anna"), 0);
  EXPECT_EQ(camera.target, game->player()) << "a new level start follows the hero again";
}

TEST_F(ConsoleWiringTest, LoadSavedLoadsTheNamedGameAndPlaysIt) {
  cGame* game = cGame::instance();
  game->newGame("anna", "keys");
  // Leaves two saves that differ in player, level and spawn point, so loading the wrong one shows
  // up in the checks below.
  game->swapLevel("second.xml", "gate");  // anna's save now starts at the gate of the second level
  game->newGame("bert", "keys");
  ASSERT_EQ(game->playerName(), "bert");
  ASSERT_EQ(game->levelFile(), "testlevel.xml");

  const struct {
    bool menuShown;
    eGameState before;
  } cases[] = {{false, GS_PLAYING}, {false, GS_DIALOGUE}, {false, GS_INVENTORY}, {true, GS_MENU}};
  for (const auto& c : cases) {
    cConsole* console = cConsole::instance();
    console->setMenuShown(c.menuShown);
    // Set to something other than GS_START_GAME, so that finding that value afterwards proves the
    // command put it there.
    console->setSavedState(GS_PLAYING);
    EXPECT_EQ(run("load_saved anna"), std::vector<std::string>({"Loaded the saved game of anna"})) << c.before;
    EXPECT_EQ(game->playerName(), "anna");
    EXPECT_EQ(game->levelFile(), "second.xml");
    EXPECT_EQ(game->spawnPoint(), "gate");
    ASSERT_TRUE(game->hasPlayer());
    EXPECT_FLOAT_EQ(game->playerPosition().x, -4.0f) << "at the gate";
    EXPECT_FALSE(console->menuShown());
    EXPECT_EQ(console->savedState(), GS_START_GAME);
    if (!c.menuShown) {
      // The console's next update takes the game into play, as the menu's closing would.
      eGameState state = c.before;
      console->update(16, &state);
      EXPECT_EQ(state, GS_PLAYING) << c.before;
    }
    // Goes back to bert, so the next round has to change the player again and the refused load at
    // the end finds his game running.
    game->loadGame("bert");
  }

  // A name without a save must leave the running game untouched and say why.
  const std::vector<std::string> refused = run("load_saved nobody");
  EXPECT_EQ(refused,
            std::vector<std::string>({"Unable to load the saved game of nobody: there is no saved game of that "
                                      "name"}));
  EXPECT_EQ(game->playerName(), "bert") << "the running game goes on";
}

}  // namespace
