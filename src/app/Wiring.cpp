#include "app/Wiring.h"

#include "audio/AudioSystem.h"
#include "render/ParticleMgr.h"
#include "render/Renderer.h"
#include "ui/Console.h"
#include "world/ObjectManager.h"

void connectSubsystems() {
  cRenderer::instance()->frameHooks().drawParticles = [] { cParticleMgr::instance()->drawExplosion(); };

  cConsoleHooks& console = cConsole::instance()->hooks();
  console.setSoundVolume = [](float gain) { cAudioSystem::instance()->setSoundVolume(gain); };
  console.setMusicVolume = [](float gain) { cAudioSystem::instance()->setMusicVolume(gain); };
  console.setShadows = [](bool on) { cObjectManager::instance()->setShadows(on); };

  // The console read its settings before anything could take them; hand them over now.
  cConsole::instance()->pushSettingsToGame();
}
