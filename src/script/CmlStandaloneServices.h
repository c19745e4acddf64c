#ifndef MORROWGLEAM_SCRIPT_CMLSTANDALONESERVICES_H
#define MORROWGLEAM_SCRIPT_CMLSTANDALONESERVICES_H

#include <map>
#include <string>
#include <vector>

#include "script/CmlServices.h"

// Compiles a level without a running game: globals live here, the item catalogue is just the
// item names in catalogue order, and sounds are only remembered by name.
class cCmlStandaloneServices : public cCmlServices {
 public:
  int32_t globalSlot(const std::string& name) override;
  int32_t findItemIndex(const std::string& name) override;
  const cItemDef* findItem(const std::string& name) override;
  void preloadSound(const std::string& name) override;

  // Reads the item names from an item catalogue file (the children of its root, in order).
  // 0 on success, -1 if the file cannot be read.
  int loadItemNames(const std::string& catalogueFile);
  void setItemNames(std::vector<std::string> names) { m_itemNames = std::move(names); }

  const std::map<std::string, int32_t>& globals() const { return m_globals; }
  const std::vector<std::string>& preloadedSounds() const { return m_sounds; }

 private:
  std::map<std::string, int32_t> m_globals;
  std::vector<std::string> m_itemNames;
  std::vector<std::string> m_sounds;
};

#endif
