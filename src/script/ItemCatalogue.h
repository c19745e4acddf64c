#ifndef MORROWGLEAM_SCRIPT_ITEMCATALOGUE_H
#define MORROWGLEAM_SCRIPT_ITEMCATALOGUE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "script/ItemDef.h"

class cModel;

// Every item of the game, read once from "objects.xml" in document order; items are named
// everywhere else by their index here. The catalogue loads on the first lookup and lives as long
// as some inventory holds on to it.
class cItemCatalogue {
 public:
  static constexpr const char* FILE_NAME = "objects.xml";
  static constexpr const char* ICON_SHEET = "img\\objects.tga";

  // Makes a projectile's model from its file and size; the game session connects its own
  // model cache here. Without one, projectiles fly without a model.
  typedef std::function<cModel*(const std::string& file, float size)> tModelLoader;

  static cItemCatalogue* instance();
  static void destroy();

  // Reads the catalogue unless it is already loaded; a missing or broken file leaves it empty
  // (with a log row) and is not retried until the catalogue is freed.
  void ensureLoaded();
  // Reads a catalogue from another file (tests, tools), replacing what was loaded.
  int load(const std::string& fileName);
  // Loads the icon sheet again; needed after every new window, which drops all textures.
  void reloadIconSheet();

  int32_t findItemIndex(const std::string& name);
  const cItemDef* findItem(const std::string& name);
  int32_t itemCount();
  // Null for an index outside the catalogue.
  const cItemDef* item(int32_t index);
  int32_t indexOf(const cItemDef* item) const;
  int iconTexture() const { return m_iconTexture; }

  // Inventories count themselves in and out; the last one out frees the catalogue.
  void acquire() { ++m_users; }
  void release();

  void setModelLoader(tModelLoader loader) { m_modelLoader = std::move(loader); }

 private:
  cItemCatalogue() = default;
  void clear();

  std::vector<std::unique_ptr<cItemDef>> m_items;
  bool m_loaded = false;
  int m_users = 0;
  int m_iconTexture = -1;
  tModelLoader m_modelLoader;
};

#endif
