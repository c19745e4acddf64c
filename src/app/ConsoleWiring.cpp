#include "app/ConsoleWiring.h"

#include <SDL.h>

#include <string>

#include "app/Game.h"
#include "app/GameState.h"
#include "audio/AudioSystem.h"
#include "render/Renderer.h"
#include "script/DialogueMgr.h"
#include "ui/Console.h"
#include "world/Camera.h"

namespace {

int32_t detachCamera() {
  cGame* game = cGame::instance();
  if (!game->hasPlayer()) return -1;
  cCamera& camera = game->camera();
  if (!camera.target) return 0;
  // The free camera flies on from the view of the last frame, so the picture does not jump.
  camera.pivotOffset = camera.eye();
  camera.viewVector = camera.viewDirection();
  camera.target = nullptr;
  return 0;
}

// What the console knows of the game's state: the menu closes (or the console posts the
// event the menu posts once it has faded), and the game then starts as after the menu's own
// Load Game.
void playLoadedGame() {
  cConsole* console = cConsole::instance();
  console->setInventoryOpen(false);
  console->setSavedState(GS_START_GAME);
  if (console->menuShown()) {
    console->setMenuShown(false);
    return;
  }
  SDL_Event closed;
  closed.type = SDL_USEREVENT;
  closed.user.code = 0;
  closed.user.data1 = nullptr;
  closed.user.data2 = nullptr;
  SDL_PushEvent(&closed);
}

int32_t loadSavedGame(const std::string& playerName, std::string* message) {
  cGame* game = cGame::instance();
  if (game->findPlayer(playerName) < 0) {
    *message = "there is no saved game of that name";
    return -1;
  }
  // The dialogue of the level being left must not outlive its speaker.
  cDialogueMgr* dialogue = cDialogueMgr::instance();
  if (dialogue->isActive()) dialogue->end();
  cAudioSystem::instance()->stopMusic();
  cRenderer::instance()->showLoadingScreen();
  if (game->loadGame(playerName) != 0) {
    *message = "its saved game cannot be read";
    return -1;
  }
  playLoadedGame();
  if (!game->hasPlayer()) {
    *message = "its level " + game->levelFile() + " could not be started";
    return -1;
  }
  return 0;
}

}  // namespace

void connectConsoleCommands() {
  cConsoleHooks& hooks = cConsole::instance()->hooks();
  hooks.detachCamera = detachCamera;
  hooks.loadSavedGame = loadSavedGame;
}
