/*
 * Reads the item list from XML into an owned vector of definitions and answers lookups by name,
 * index or pointer from it. Lookups by name or index go through ensureLoaded, so the first one
 * triggers the read, which also preloads sounds, makes models and fetches the icon sheet. Pointers
 * handed out stay valid until the vector is cleared: by a new load, by destroy or when the last
 * user releases the catalogue.
 */
#include "script/ItemCatalogue.h"

#include "audio/AudioSystem.h"
#include "core/LogMgr.h"
#include "core/XmlNode.h"
#include "render/Renderer.h"

namespace {
std::unique_ptr<cItemCatalogue> g_catalogue;

void preloadSound(const std::string& name) {
  // Same two-character minimum as cItemDef::soundHash, so a name that counts as no sound there is
  // not loaded here.
  if (name.size() >= 2) cAudioSystem::instance()->loadSound(name, true, false);
}
}  // namespace

cItemCatalogue* cItemCatalogue::instance() {
  if (!g_catalogue) g_catalogue.reset(new cItemCatalogue());
  return g_catalogue.get();
}

void cItemCatalogue::destroy() { g_catalogue.reset(); }

void cItemCatalogue::ensureLoaded() {
  if (!m_loaded) load(FILE_NAME);
}

int cItemCatalogue::load(const std::string& fileName) {
  clear();
  // Set before the file is read, so a failed load also counts as loaded and later lookups do not
  // open the file again.
  m_loaded = true;
  cXmlNode root;
  if (root.load(fileName) != 0) {
    cLogMgr::instance()->error("Unable to read the item catalogue %s", fileName.c_str());
    return -1;
  }
  m_items.reserve(root.children.size());
  for (const auto& element : root.children) {
    auto definition = std::make_unique<cItemDef>();
    definition->read(*element);
    preloadSound(definition->useSoundName);
    preloadSound(definition->hitSoundName);
    if (!definition->modelFile.empty() && m_modelLoader)
      definition->model = m_modelLoader(definition->modelFile, definition->modelSize);
    m_items.push_back(std::move(definition));
  }
  reloadIconSheet();
  return 0;
}

void cItemCatalogue::reloadIconSheet() { m_iconTexture = cRenderer::instance()->loadTexture(ICON_SHEET); }

int32_t cItemCatalogue::findItemIndex(const std::string& name) {
  ensureLoaded();
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i]->name == name) return static_cast<int32_t>(i);
  }
  return -1;
}

const cItemDef* cItemCatalogue::findItem(const std::string& name) { return item(findItemIndex(name)); }

int32_t cItemCatalogue::itemCount() {
  ensureLoaded();
  return static_cast<int32_t>(m_items.size());
}

const cItemDef* cItemCatalogue::item(int32_t index) {
  ensureLoaded();
  if (index < 0 || index >= static_cast<int32_t>(m_items.size())) return nullptr;
  return m_items[static_cast<size_t>(index)].get();
}

// Compares addresses, not names, and does not trigger a load; -1 for null or a definition the
// catalogue does not own.
int32_t cItemCatalogue::indexOf(const cItemDef* definition) const {
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i].get() == definition) return static_cast<int32_t>(i);
  }
  return -1;
}

void cItemCatalogue::release() {
  // The test for zero keeps a surplus release from driving the count negative.
  if (m_users > 0 && --m_users == 0) clear();
}

void cItemCatalogue::clear() {
  m_items.clear();
  m_loaded = false;
  m_iconTexture = -1;
}
