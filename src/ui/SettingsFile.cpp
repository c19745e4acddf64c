/*
 * Holds the settings list file in memory as two parallel vectors, where names[i] belongs to
 * records[i]. read replaces both, find and store work on memory alone, and nothing reaches the
 * disk until write. read also remembers the path of a damaged file, which write checks before
 * replacing it.
 */
#include "ui/SettingsFile.h"

#include "core/ListFile.h"
#include "core/LogMgr.h"

// Built during static initialisation, so static objects in other source files must not rely on
// these two names.
const std::string cSettingsFile::LATEST = cRecordList::reservedName("LATEST");
const std::string cSettingsFile::DEFAULT = cRecordList::reservedName("DEFAULT");
const char* const cSettingsFile::FILE_NAME = "settings.cfl";

std::string cSettingsFile::fieldName(const std::string& name) { return cRecordList::settings().boundedName(name); }

bool cSettingsFile::isReserved(const std::string& name) { return cRecordList::isReserved(name); }

bool cSettingsFile::acceptsName(const std::string& name, std::string* message) {
  return cRecordList::settings(FILE_NAME).acceptsName(name, message);
}

cSettingsFile::eReadResult cSettingsFile::read(const std::string& path) {
  names.clear();
  records.clear();
  m_damagedPath.clear();
  std::vector<sListEntry> entries;
  bool damaged = false;
  const bool missing = cRecordList::settings(path).read(entries, &damaged) != 0;
  for (const sListEntry& entry : entries) {
    names.push_back(entry.name);
    records.push_back(cSettings::parse(reinterpret_cast<const uint8_t*>(entry.record.data())));
  }
  if (damaged) m_damagedPath = path;
  // The menu's Defaults button needs this entry; the game's own defaults stand in for a lost one.
  if ((missing || damaged) && find(DEFAULT) < 0) {
    names.push_back(DEFAULT);
    records.push_back(cSettings::builtInDefaults());
    cLogMgr::instance()->info("%s has no default settings: the built-in ones are stored as its default entry",
                              path.c_str());
  }
  if (missing) return READ_MISSING;
  return damaged ? READ_BROKEN : READ_OK;
}

int32_t cSettingsFile::write(const std::string& path) const {
  std::vector<sListEntry> entries(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    uint8_t bytes[cSettings::RECORD_SIZE];
    records[i].serialize(bytes);
    entries[i].name = names[i];
    // The length is given because the record contains zero bytes, at which a plain string
    // assignment would stop.
    entries[i].record.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  const cRecordList list = cRecordList::settings(path);
  // The order matters: the copy must succeed before list.write may replace the damaged file.
  if ((path == m_damagedPath && list.keepDamagedCopy() != 0) || list.write(entries) != 0) {
    cLogMgr::instance()->error("Could not save %s; the previous file is kept", path.c_str());
    return -1;
  }
  return 0;
}

// If a file holds a name twice, the first entry is the one found and replaced.
int32_t cSettingsFile::find(const std::string& name) const {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int32_t>(i);
  return -1;
}

int32_t cSettingsFile::store(const std::string& name, const cSettings& record) {
  // A name that fieldName would shorten differs from its stored form, and find would miss it after
  // the next read.
  if (name.empty() || fieldName(name) != name) {
    cLogMgr::instance()->error("Settings are not stored under a name of %d characters: settings.cfl holds 1 to %d",
                               static_cast<int>(name.size()), static_cast<int>(cRecordList::settings().nameLimit()));
    return -1;
  }
  const int32_t index = find(name);
  // Only an existing default entry is protected; the first one can still be appended.
  if (index >= 0 && name == DEFAULT) {
    cLogMgr::instance()->error("The default settings are never overwritten");
    return -1;
  }
  if (index >= 0) {
    records[static_cast<size_t>(index)] = record;
    return 0;
  }
  // Both vectors grow together, or later indexes would pair names with the wrong records.
  names.push_back(name);
  records.push_back(record);
  return 0;
}
