#include "script/DialogueMgr.h"

#include <memory>

namespace {
std::unique_ptr<cDialogueMgr> g_instance;
}

cDialogueMgr* cDialogueMgr::instance() {
  if (!g_instance) g_instance.reset(new cDialogueMgr());
  return g_instance.get();
}

void cDialogueMgr::destroy() { g_instance.reset(); }
