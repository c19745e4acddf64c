#include "app/Game.h"

#include <memory>

#include "core/ConfigMgr.h"

namespace {
std::unique_ptr<cGame> g_game;
}

cGame* cGame::instance() {
  if (!g_game) g_game.reset(new cGame());
  return g_game.get();
}

void cGame::destroy() { g_game.reset(); }

cGame::cGame() : m_maxHp(cConfigMgr::instance()->getInt("character", "MAX_HP")) {}

void cGame::prepareIntro() {}

void cGame::introStep(uint32_t, eGameState*) {}

void cGame::endIntro() {
  m_cinematicFrame = 0;
  for (float& c : m_fadeColour) c = 0.0f;
  m_cinematicReturnState = 0;
}

void cGame::animateModels(uint32_t, eGameState) {}

void cGame::viewStep(uint32_t, eGameState*) {}

void cGame::drawLevel() {}

bool cGame::drawPlayerModel() const { return false; }

void cGame::updateEnvironment(uint32_t) {}
