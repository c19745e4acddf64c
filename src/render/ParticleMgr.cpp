#include "render/ParticleMgr.h"

#include <memory>

namespace {
std::unique_ptr<cParticleMgr> g_instance;
}

cParticleMgr* cParticleMgr::instance() {
  if (!g_instance) g_instance.reset(new cParticleMgr());
  return g_instance.get();
}

void cParticleMgr::destroy() { g_instance.reset(); }
