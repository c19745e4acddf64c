/*
 * Stands in for the game's services with plain in-memory lists. Item lookups depend on names being
 * supplied first; until then every item is reported as missing.
 */
#include "script/CmlStandaloneServices.h"

#include "core/XmlNode.h"

int32_t cCmlStandaloneServices::globalSlot(const std::string& name) {
  const auto found = m_globals.find(name);
  if (found != m_globals.end()) return found->second;
  // The size before insertion is the next free slot: 0, then 1, and so on, as entries are not
  // removed.
  const int32_t slot = static_cast<int32_t>(m_globals.size());
  m_globals.emplace(name, slot);
  return slot;
}

int32_t cCmlStandaloneServices::findItemIndex(const std::string& name) {
  for (size_t i = 0; i < m_itemNames.size(); ++i) {
    if (m_itemNames[i] == name) return static_cast<int32_t>(i);
  }
  return -1;
}

const cItemDef* cCmlStandaloneServices::findItem(const std::string&) { return nullptr; }

void cCmlStandaloneServices::preloadSound(const std::string& name) { m_sounds.push_back(name); }

int cCmlStandaloneServices::loadItemNames(const std::string& catalogueFile) {
  cXmlNode root;
  if (root.load(catalogueFile) < 0) return -1;
  // Cleared only after a successful read, so a failure keeps the old names.
  m_itemNames.clear();
  for (const auto& item : root.children) m_itemNames.push_back(item->getAttribute("name"));
  return 0;
}
