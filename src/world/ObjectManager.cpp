#include "world/ObjectManager.h"

#include <memory>

void cObjectManager::update(uint32_t, eGameState*) {}
void cObjectManager::draw(bool) {}
namespace {
std::unique_ptr<cObjectManager> g_instance;
}

cObjectManager* cObjectManager::instance() {
  if (!g_instance) g_instance.reset(new cObjectManager());
  return g_instance.get();
}

void cObjectManager::destroy() { g_instance.reset(); }
