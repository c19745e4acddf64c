#ifndef MORROWGLEAM_BENCH_SESSIONRIG_H
#define MORROWGLEAM_BENCH_SESSIONRIG_H

#include <GL/gl.h>
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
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

// The shipped game, played in a scratch folder beside a copy of its settings: build/game is
// found next to the benchmark program.
class cSessionRig {
 public:
  explicit cSessionRig(int width = 800, int height = 600) {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = '\0';
    const std::filesystem::path game = std::filesystem::path(self).parent_path().parent_path() / "game";
    // A folder of this run's own, so that two benchmark runs at once never share one.
    std::string pattern = (std::filesystem::temp_directory_path() / "morrowgleam-bench-session-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      std::abort();
    }
    m_dir = pattern;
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
    if (std::getenv("DISPLAY")) renderer->openWindow(width, height, false);
    // The fixed state the game's start-up sets once its window is open, and the shade ramp.
    if (renderer->hasWindow()) {
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      glEnable(GL_CULL_FACE);
      uint8_t texels[cModel::SHADE_RAMP_WIDTH * 3];
      cModel::shadeRampTexels(texels);
      cModel::setShadeRamp(renderer->createTexture1D(texels, cModel::SHADE_RAMP_WIDTH));
    }
    for (const char* weapon : {"pistol", "grenade"}) {
      cModel model;
      const std::string source = std::string("3ds\\") + (std::string(weapon) == "pistol" ? "pistoltest" : weapon) + ".3ds";
      if (model.load(source.c_str(), true) == 0) model.writeCPM((std::string("s_mdl\\") + weapon + ".cpm").c_str());
    }
  }

  cSessionRig(const cSessionRig&) = delete;
  cSessionRig& operator=(const cSessionRig&) = delete;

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

  const std::filesystem::path& dir() const { return m_dir; }

 private:
  std::filesystem::path m_dir;
  std::filesystem::path m_previous;
};

#endif
