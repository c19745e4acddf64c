#include "render/Renderer.h"

#include <SDL.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "core/LogMgr.h"
#include "platform/Platform.h"

namespace {
std::unique_ptr<cRenderer> g_renderer;
}

cRenderer* cRenderer::instance() {
  if (!g_renderer) g_renderer.reset(new cRenderer());
  return g_renderer.get();
}

void cRenderer::destroy() { g_renderer.reset(); }

cRenderer::cRenderer() {
  if (SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
    cLogMgr::instance()->error("Failed to initialise SDL video: %s", SDL_GetError());
    // Without any display the dummy driver still delivers quit events, so the game can be
    // closed from its terminal.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0)
      cLogMgr::instance()->error("Failed to initialise SDL: %s", SDL_GetError());
  }
  std::srand(static_cast<unsigned>(std::time(nullptr)));
}

cRenderer::~cRenderer() { SDL_Quit(); }

void cRenderer::setCaption(const char*, const char*) {}

int cRenderer::openWindow(int, int, bool) { return -1; }

void cRenderer::showLoadingScreen() {}

void cRenderer::beginFrame() {}

void cRenderer::endFrame() { present(); }

void cRenderer::present() { limitFrame(); }

void cRenderer::limitFrame() {
  const uint32_t elapsed = platform::ticks() - m_lastPresent;
  if (elapsed < FRAME_MS) platform::sleepMs(FRAME_MS - elapsed);
  m_lastPresent = platform::ticks();
}

void cRenderer::addMessage(const char*, ...) {}

void cRenderer::addMessage(const std::string&) {}

void cRenderer::setProjection(bool) {}

unsigned cRenderer::createTexture2D(int, int, int, const unsigned char*) { return 0; }

unsigned cRenderer::createTexture1D(const unsigned char*, int) { return 0; }

int cRenderer::loadTexture(const char*) { return -1; }

std::string cRenderer::getTextureName(int) const { return std::string(); }
