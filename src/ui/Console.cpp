#include "ui/Console.h"

#include <SDL.h>

#include <memory>

namespace {
std::unique_ptr<cConsole> g_console;
}

cConsole* cConsole::instance() {
  if (!g_console) g_console.reset(new cConsole());
  return g_console.get();
}

void cConsole::destroy() { g_console.reset(); }

void cConsole::update(uint32_t, eGameState* state) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        *state = GS_QUIT;
        break;
      case SDL_KEYDOWN:
      case SDL_MOUSEBUTTONDOWN:
        if (*state == GS_INTRO) *state = GS_MENU;
        break;
      default:
        break;
    }
  }
}

void cConsole::openMainMenu() {}

bool cConsole::isCommandActive(int) { return false; }
