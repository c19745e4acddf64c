// CML levels: through the level checker, and through a whole level start without a window.
#include <sstream>
#include <string>
#include <vector>

#include "../FuzzTargets.h"
#include "app/Game.h"
#include "app/Wiring.h"
#include "audio/AudioSystem.h"
#include "core/EventQueue.h"
#include "core/LogMgr.h"
#include "math/CollisionWorld.h"
#include "render/ParticleMgr.h"
#include "render/Renderer.h"
#include "script/DialogueMgr.h"
#include "script/LevelChecker.h"
#include "ui/CommandRegistry.h"
#include "ui/Console.h"
#include "world/ObjectManager.h"

namespace fuzz {

void levelCheck(const uint8_t* data, size_t size) {
  writeFile("input.xml", data, size);
  std::ostringstream out;
  std::ostringstream err;
  cLevelChecker checker;
  checker.run({"input.xml"}, out, err);
}

namespace {

bool g_started = false;

// The managers of a running game, made once as start-up makes them, minus the window.
void startSession() {
  if (g_started) return;
  g_started = true;
  cLogMgr::instance();
  cRenderer::instance();
  cConsole::instance();
  cObjectManager::instance();
  cGame::instance();
  cEventQueue::instance();
  cAudioSystem::instance();
  connectSubsystems();
}

}  // namespace

void finishSession() {
  if (!g_started) return;
  g_started = false;
  disconnectSubsystems();
  cRenderer::destroy();
  cEventQueue::destroy();
  cConsole::destroy();
  cObjectManager::destroy();
  cCollisionWorld::destroy();
  cGame::destroy();
  cCommandRegistry::destroy();
  cDialogueMgr::destroy();
  cParticleMgr::destroy();
  cAudioSystem::destroy();
}

void levelStart(const uint8_t* data, size_t size) {
  startSession();
  writeFile("input.xml", data, size);
  cGame* game = cGame::instance();
  game->loadLevel("input.xml");
  // A few frames of the parts the scripts live in.
  eGameState state = GS_PLAYING;
  for (int frame = 0; frame < 3; ++frame) {
    cObjectManager::instance()->update(16, &state);
    cCollisionWorld::instance()->step();
    cEventQueue::instance()->process(&state);
    game->overlayStep();
    if (state != GS_PLAYING && state != GS_DIALOGUE && state != GS_CINEMATIC) state = GS_PLAYING;
  }
}

}  // namespace fuzz
