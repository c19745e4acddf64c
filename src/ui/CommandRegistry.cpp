#include "ui/CommandRegistry.h"

#include <memory>

namespace {
std::unique_ptr<cCommandRegistry> g_instance;
}

cCommandRegistry* cCommandRegistry::instance() {
  if (!g_instance) g_instance.reset(new cCommandRegistry());
  return g_instance.get();
}

void cCommandRegistry::destroy() { g_instance.reset(); }
