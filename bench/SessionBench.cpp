#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Game.h"
#include "app/Wiring.h"
#include "core/ConfigMgr.h"
#include "core/EventQueue.h"
#include "core/LogMgr.h"
#include "math/CollisionWorld.h"
#include "render/Model.h"
#include "render/Renderer.h"
#include "ui/Console.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

// The shipped game, played in a scratch folder beside a copy of its settings: build/game is
// found next to the benchmark program.
class cSessionRig {
 public:
  cSessionRig() {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    const std::filesystem::path game = std::filesystem::path(self).parent_path().parent_path() / "game";
    m_dir = std::filesystem::temp_directory_path() / "morrowgleam-bench-session";
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    for (const auto& entry : std::filesystem::directory_iterator(game)) {
      const std::string name = entry.path().filename().string();
      if (name == "players.cfl" || name == "morrowgleam.html" || name == "s_mdl") continue;
      if (name == "settings.cfl") {
        std::filesystem::copy_file(entry.path(), m_dir / name);
      } else {
        std::filesystem::create_symlink(entry.path(), m_dir / name);
      }
    }
    m_previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir);
    cLogMgr::instance();
    cRenderer* renderer = cRenderer::instance();
    cConsole::instance();
    cGame::instance();
    connectSubsystems();
    // With a display the level is drawn as a player sees it, textures and display lists
    // included; without one only the loading is measured.
    if (std::getenv("DISPLAY")) renderer->openWindow(800, 600, false);
    for (const char* weapon : {"pistol", "grenade"}) {
      cModel model;
      const std::string source = std::string("3ds\\") + (std::string(weapon) == "pistol" ? "pistoltest" : weapon) + ".3ds";
      if (model.load(source.c_str(), true) == 0) model.writeCPM((std::string("s_mdl\\") + weapon + ".cpm").c_str());
    }
  }

  ~cSessionRig() {
    disconnectSubsystems();
    cObjectManager::instance()->clear();
    cGame::destroy();
    cObjectManager::destroy();
    cCollisionWorld::destroy();
    cEventQueue::destroy();
    cConsole::destroy();
    cRenderer::destroy();
    cConfigMgr::destroy();
    destroyLogMgr();
    std::filesystem::current_path(m_previous);
    std::filesystem::remove_all(m_dir);
  }

  bool windowed() const { return cRenderer::instance()->hasWindow(); }

  // One game frame of the steps that draw and move the level.
  void frame(eGameState* state) {
    cRenderer* renderer = cRenderer::instance();
    cGame* game = cGame::instance();
    renderer->beginFrame();
    cObjectManager::instance()->update(16, state);
    cCollisionWorld::instance()->step();
    cEventQueue::instance()->process(state);
    game->viewStep(16, state);
    game->drawLevel();
    cObjectManager::instance()->draw(game->drawPlayerModel());
    game->updateEnvironment(16);
    if (renderer->hasWindow()) renderer->present();
  }

 private:
  std::filesystem::path m_dir;
  std::filesystem::path m_previous;
};

// From choosing New Game to the first frame of the valley drawn.
void BM_NewGameToFirstFrame(benchmark::State& state) {
  cSessionRig rig;
  state.SetLabel(rig.windowed() ? "with a window" : "without a window");
  for (auto _ : state) {
    eGameState gameState = GS_PLAYING;
    cGame::instance()->newGame("bench", "keys");
    rig.frame(&gameState);
  }
}
BENCHMARK(BM_NewGameToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

// The player's own update and the collision step that resolves it, walking across the meadow
// with the forward key held: 3,000 frames, about 48 seconds of walking.
void BM_PlayerWalkingUpdateAndCollision(benchmark::State& state) {
  cSessionRig rig;
  cGame::instance()->newGame("bench", "keys");
  eGameState gameState = GS_PLAYING;
  rig.frame(&gameState);
  cWorldObject* player = cGame::instance()->player();
  const cVector3 meadow(-4, 1.35f, -6);
  player->translateBody(meadow - player->position());
  player->setPosition(meadow);
  SDL_GetKeyState(nullptr)['w'] = 1;
  for (auto _ : state) {
    player->controller()->update(16, &gameState);
    cCollisionWorld::instance()->step();
  }
  SDL_GetKeyState(nullptr)['w'] = 0;
  state.counters["walked"] = cVector3::length(player->position() - meadow);
}
BENCHMARK(BM_PlayerWalkingUpdateAndCollision)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
