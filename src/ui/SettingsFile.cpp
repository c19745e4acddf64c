#include "ui/SettingsFile.h"

#include <sys/stat.h>

#include <cstdio>

#include "core/ListFile.h"
#include "core/LogMgr.h"
#include "platform/Platform.h"

const std::string cSettingsFile::LATEST = cRecordList::reservedName("LATEST");
const std::string cSettingsFile::DEFAULT = cRecordList::reservedName("DEFAULT");
const char* const cSettingsFile::FILE_NAME = "settings.cfl";

namespace {

bool fileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

long long fileSize(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

}  // namespace

std::string cSettingsFile::fieldName(const std::string& name) { return cRecordList::settings().boundedName(name); }

bool cSettingsFile::isReserved(const std::string& name) { return cRecordList::isReserved(name); }

cSettingsFile::eReadResult cSettingsFile::read(const std::string& path) {
  names.clear();
  records.clear();
  if (!fileExists(platform::resolveDataPath(path))) return READ_MISSING;
  std::vector<sListEntry> entries;
  if (cRecordList::settings(path).read(entries) != 0) return READ_BROKEN;
  for (const sListEntry& entry : entries) {
    if (entry.record.size() != cSettings::RECORD_SIZE) return READ_BROKEN;
    names.push_back(entry.name);
    records.push_back(cSettings::parse(reinterpret_cast<const uint8_t*>(entry.record.data())));
  }
  return READ_OK;
}

int32_t cSettingsFile::write(const std::string& path) const {
  std::vector<sListEntry> entries(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    uint8_t bytes[cSettings::RECORD_SIZE];
    records[i].serialize(bytes);
    entries[i].name = names[i];
    entries[i].record.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
  }
  const std::string target = platform::resolveDataPath(path);
  const std::string temporary = target + ".tmp";
  const long long expected =
      static_cast<long long>(4 + (cRecordList::SETTINGS_NAME_FIELD + cSettings::RECORD_SIZE) * entries.size());
  // The size check catches a write that the disk cut short after the list file let go of it.
  if (cRecordList::settings(temporary).write(entries) != 0 || fileSize(temporary) != expected ||
      std::rename(temporary.c_str(), target.c_str()) != 0) {
    cLogMgr::instance()->error("Could not save %s; the previous file is kept", path.c_str());
    std::remove(temporary.c_str());
    return -1;
  }
  return 0;
}

int32_t cSettingsFile::find(const std::string& name) const {
  const std::string wanted = fieldName(name);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == wanted) return static_cast<int32_t>(i);
  return -1;
}

void cSettingsFile::store(const std::string& name, const cSettings& record) {
  const int32_t index = find(name);
  if (index >= 0) {
    records[static_cast<size_t>(index)] = record;
    return;
  }
  names.push_back(fieldName(name));
  records.push_back(record);
}
