/*
 * Holds one process-wide hook set and the fallback variables; a reset drops every hook, the
 * globals pointer included, and empties the fallback.
 */
#include "script/ScriptHooks.h"

#include "script/ScriptGlobals.h"

namespace {

sScriptHooks g_hooks;
cScriptGlobals g_ownGlobals;

}  // namespace

sScriptHooks& scriptHooks() { return g_hooks; }

void resetScriptHooks() {
  g_hooks = sScriptHooks();
  g_ownGlobals.clear();
}

cScriptGlobals& scriptGlobals() { return g_hooks.globals ? *g_hooks.globals : g_ownGlobals; }
