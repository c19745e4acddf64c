#include "app/App.h"

#include <GL/gl.h>

#include <string>

#include "app/FrameClock.h"
#include "app/Game.h"
#include "app/GameState.h"
#include "audio/AudioSystem.h"
#include "core/ConfigMgr.h"
#include "core/EventQueue.h"
#include "core/LogMgr.h"
#include "math/CollisionWorld.h"
#include "platform/Platform.h"
#include "render/Frustum.h"
#include "render/ParticleMgr.h"
#include "render/Renderer.h"
#include "script/DialogueMgr.h"
#include "ui/CommandRegistry.h"
#include "ui/Console.h"
#include "world/ObjectManager.h"

namespace {

// 5 texels of dark, 3 of middle grey and 8 of white: the bands of the cel shading.
void createShadeRamp() {
  unsigned char texels[16 * 3];
  for (int i = 0; i < 16; ++i) {
    const unsigned char level = i < 5 ? 128 : (i < 8 ? 192 : 255);
    texels[i * 3] = texels[i * 3 + 1] = texels[i * 3 + 2] = level;
  }
  cRenderer::instance()->createTexture1D(texels, 16);
}

void createManagers() {
  cLogMgr::instance();
  cRenderer::instance();
  cFrustum::instance();
  cCollisionWorld::instance();
  cConsole::instance();
  cObjectManager::instance();
  cGame::instance();
  cEventQueue::instance();
  cParticleMgr::instance();
  cAudioSystem::instance();
}

void startUp() {
  createManagers();
  cAudioSystem::instance()->openDevice();

  cConfigMgr* config = cConfigMgr::instance();
  cRenderer* renderer = cRenderer::instance();
  const std::string icon = config->getString("window", "WINDOW_ICON");
  const std::string title = config->getString("window", "WINDOW_TITLE");
  renderer->setCaption(title.c_str(), icon.c_str());
  const bool fullscreen = config->getInt("window", "FULLSCREEN") != 0;
  const int height = config->getInt("window", "WINDOW_HEIGHT");
  const int width = config->getInt("window", "WINDOW_WIDTH");
  renderer->openWindow(width, height, fullscreen);
  renderer->showLoadingScreen();

  if (renderer->hasWindow()) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  }
  createShadeRamp();
  if (renderer->hasWindow()) glEnable(GL_CULL_FACE);
  cGame::instance()->prepareIntro();
}

void runIntro(cFrameClock& clock, eGameState& state) {
  while (state == GS_INTRO) {
    cRenderer::instance()->beginFrame();
    cConsole::instance()->update(clock.frameTime(), &state);
    cGame::instance()->introStep(clock.frameTime(), &state);
    cAudioSystem::instance()->update();
    cRenderer::instance()->present();
    clock.endFrame();
  }
  cGame::instance()->endIntro();
  if (state != GS_QUIT) {
    state = GS_MENU;
    cConsole::instance()->openMainMenu();
  }
  if (cRenderer::instance()->hasWindow()) glDisable(GL_TEXTURE_2D);
}

void drawMenuBackdrop() {
  if (!cRenderer::instance()->hasWindow()) return;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4ub(255, 255, 255, 255);
  glBegin(GL_QUADS);
  glVertex3f(-10, -10, -5);
  glVertex3f(10, -10, -5);
  glVertex3f(10, 10, -5);
  glVertex3f(-10, 10, -5);
  glEnd();
}

void runMenu(eGameState& state) {
  while (state == GS_MENU) {
    cRenderer::instance()->beginFrame();
    cConsole::instance()->update(0, &state);
    cAudioSystem::instance()->update();
    drawMenuBackdrop();
    cRenderer::instance()->endFrame();
  }
  cConsole::instance()->update(0, &state);
}

void addDebugLines(eGameState state) {
  cRenderer* renderer = cRenderer::instance();
  cGame* game = cGame::instance();
  renderer->addMessage("%d", state);
  if (game->hasPlayer()) {
    const cVector3 p = game->playerPosition();
    const cVector3 d = game->playerDirection();
    renderer->addMessage("Player position (%2.2f,%2.2f,%2.2f) direction (%2.2f,%2.2f,%2.2f)", p.x, p.y, p.z, d.x,
                         d.y, d.z);
  }
  const cVector3 p = game->cameraPosition();
  const cVector3 d = game->cameraDirection();
  renderer->addMessage("Camera position (%2.2f,%2.2f,%2.2f) direction (%2.2f,%2.2f,%2.2f)", p.x, p.y, p.z, d.x, d.y,
                       d.z);
}

void gameFrame(cFrameClock& clock, eGameState& state) {
  cGame* game = cGame::instance();
  const uint32_t frameTime = clock.frameTime();
  cRenderer::instance()->beginFrame();
  cFrustum::instance()->update();
  if (state == GS_PLAYING || state == GS_DIALOGUE || state == GS_CINEMATIC) game->animateModels(frameTime, state);
  cObjectManager::instance()->update(frameTime, &state);
  cCollisionWorld::instance()->step(frameTime, state);
  cEventQueue::instance()->process(&state);
  cAudioSystem::instance()->update();
  game->viewStep(frameTime, &state);
  cFrustum::instance()->update();
  game->drawLevel();
  cObjectManager::instance()->draw(game->drawPlayerModel());
  game->updateEnvironment(frameTime);
  addDebugLines(state);
  cConsole::instance()->update(frameTime, &state);
  cRenderer::instance()->endFrame();
  clock.endFrame();
}

void shutDown() {
  cRenderer::destroy();
  cFrustum::destroy();
  cEventQueue::destroy();
  cConsole::destroy();
  cObjectManager::destroy();
  cCollisionWorld::destroy();
  cConfigMgr::destroy();
  cGame::destroy();
  cCommandRegistry::destroy();
  cDialogueMgr::destroy();
  cParticleMgr::destroy();
  cAudioSystem::destroy();
  destroyLogMgr();
}

}  // namespace

int runMorrowgleam() {
  startUp();

  cFrameClock clock(platform::ticks);
  clock.restart();
  cAudioSystem::instance()->playMusic("sounds\\morrowgleam");
  eGameState state = GS_INTRO;

  runIntro(clock, state);
  runMenu(state);

  clock.restart();
  while (state != GS_QUIT) gameFrame(clock, state);

  shutDown();
  return 0;
}
