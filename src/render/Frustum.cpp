#include "render/Frustum.h"

#include <memory>

void cFrustum::update() {}
namespace {
std::unique_ptr<cFrustum> g_instance;
}

cFrustum* cFrustum::instance() {
  if (!g_instance) g_instance.reset(new cFrustum());
  return g_instance.get();
}

void cFrustum::destroy() { g_instance.reset(); }
