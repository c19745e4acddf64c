#include "math/CollisionWorld.h"

#include <memory>

void cCollisionWorld::step(uint32_t, eGameState) {}
namespace {
std::unique_ptr<cCollisionWorld> g_instance;
}

cCollisionWorld* cCollisionWorld::instance() {
  if (!g_instance) g_instance.reset(new cCollisionWorld());
  return g_instance.get();
}

void cCollisionWorld::destroy() { g_instance.reset(); }
