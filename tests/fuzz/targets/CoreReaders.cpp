// List files, configuration files, saved-game and settings records, and XML.
#include <string>
#include <vector>

#include "../FuzzTargets.h"
#include "app/SavedGames.h"
#include "core/ConfigMgr.h"
#include "core/ListFile.h"
#include "core/XmlNode.h"
#include "ui/SettingsFile.h"

namespace fuzz {

// Results are dropped, since the point of a run is that reading ends without a fault. The first
// byte picks the reader: 6 modulo 4 is 2, the key names.
void listFile(const uint8_t* data, size_t size) {
  const sSplit split = choose(data, size, 4);
  writeFile("input.cfl", split.data, split.size);
  switch (split.choice) {
    case 0: {
      std::vector<sListEntry> entries;
      cRecordList::players("input.cfl").read(entries);
      std::vector<std::string> names;
      cRecordList::players("input.cfl").listNames(names);
      break;
    }
    case 1: {
      std::vector<sListEntry> entries;
      cRecordList::settings("input.cfl").read(entries);
      std::string record;
      cRecordList::settings("input.cfl").readRecord(1, record);
      break;
    }
    case 2: {
      cKeyNames names;
      names.load("input.cfl");
      // Every command index is asked for, however few names the file supplied.
      for (int i = 0; i < cKeyNames::COMMANDS; ++i) (void)names.command(i);
      break;
    }
    // choose() gives 0 to 3 here, so this is way 3. The lookup runs on whatever load() made of the
    // bytes.
    default: {
      cHierarchy hierarchy;
      hierarchy.load("input.cfl");
      int type = -1, race = -1, cls = -1;
      hierarchy.find("creature", "human", "guard", &type, &race, &cls);
      break;
    }
  }
}

void config(const uint8_t* data, size_t size) {
  writeFile("input.cfg", data, size);
  cConfigFile file("input.cfg");
  // Each key is read as all three types, so the same stored text meets each conversion.
  for (const char* key : {"WINDOW_WIDTH", "GRAVITY", "WINDOW_TITLE", "A", ""}) {
    (void)file.getInt(key);
    (void)file.getFloat(key);
    (void)file.getString(key);
  }
}

void records(const uint8_t* data, size_t size) {
  const sSplit split = choose(data, size, 2);
  // An even first byte decodes the rest in memory as a saved game; an odd one sends it through a
  // settings file.
  if (split.choice == 0) {
    cSavedGame game;
    cSavedGame::decode(std::string(reinterpret_cast<const char*>(split.data), split.size), &game);
    return;
  }
  writeFile("input.cfl", split.data, split.size);
  cSettingsFile settings;
  settings.read("input.cfl");
}

void xml(const uint8_t* data, size_t size) {
  cXmlNode root;
  // The explicit length keeps zero bytes inside the input. The result is ignored because a refused
  // document is a normal outcome, and the partly built tree is destroyed with root.
  root.loadFromMemory(std::string(reinterpret_cast<const char*>(data), size));
}

}  // namespace fuzz
