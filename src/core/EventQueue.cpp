#include "core/EventQueue.h"

#include <memory>

void cEventQueue::process(eGameState*) {}
namespace {
std::unique_ptr<cEventQueue> g_instance;
}

cEventQueue* cEventQueue::instance() {
  if (!g_instance) g_instance.reset(new cEventQueue());
  return g_instance.get();
}

void cEventQueue::destroy() { g_instance.reset(); }
