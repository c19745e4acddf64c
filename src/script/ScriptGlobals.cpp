/*
 * Pairs a map from names to slot numbers with an array of values: slot() resolves a name, after
 * which value() and setValue() work by number without touching the map.
 */
#include "script/ScriptGlobals.h"

namespace {
// No script can name this many variables; a corrupted slot must not allocate gigabytes.
constexpr int32_t MAX_SLOTS = 1 << 20;
}  // namespace

int32_t cScriptGlobals::slot(const std::string& name) {
  const auto found = m_slots.find(name);
  if (found != m_slots.end()) return found->second;
  // The map's size is the next unassigned number: with names at 0 and 1, a third gets 2.
  const int32_t created = static_cast<int32_t>(m_slots.size());
  m_slots.emplace(name, created);
  if (static_cast<size_t>(created) >= m_values.size()) m_values.resize(static_cast<size_t>(created) + 1, 0);
  return created;
}

int32_t cScriptGlobals::value(int32_t slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= m_values.size()) return 0;
  return m_values[static_cast<size_t>(slot)];
}

void cScriptGlobals::setValue(int32_t slot, int32_t value) {
  if (slot < 0 || slot >= MAX_SLOTS) return;
  if (static_cast<size_t>(slot) >= m_values.size()) m_values.resize(static_cast<size_t>(slot) + 1, 0);
  m_values[static_cast<size_t>(slot)] = value;
}

// Numbering restarts at 0, so slots obtained earlier must be looked up again.
void cScriptGlobals::clear() {
  m_slots.clear();
  m_values.clear();
}
