#include "ui/SettingsFile.h"

#include <cstdio>
#include <cstring>

#include "core/LogMgr.h"
#include "platform/Platform.h"

const char* const cSettingsFile::LATEST = "\xA3LATEST";
const char* const cSettingsFile::DEFAULT = "\xA3" "DEFAULT";
const char* const cSettingsFile::FILE_NAME = "settings.cfl";

namespace {

uint32_t getU32(const uint8_t* in) {
  return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 | static_cast<uint32_t>(in[2]) << 16 |
         static_cast<uint32_t>(in[3]) << 24;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* f = platform::openDataFile(path, "rb");
  if (!f) return false;
  uint8_t chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + got);
  fclose(f);
  return true;
}

}  // namespace

std::string cSettingsFile::fieldName(const std::string& name) {
  std::string cut = name.substr(0, name.find('\0'));
  if (cut.size() > NAME_LIMIT) cut.resize(NAME_LIMIT);
  return cut;
}

cSettingsFile::eReadResult cSettingsFile::parse(const std::vector<uint8_t>& bytes) {
  names.clear();
  records.clear();
  if (bytes.size() < 4) return READ_BROKEN;
  const uint64_t count = getU32(bytes.data());
  const uint64_t namesEnd = 4 + NAME_FIELD * count;
  if (namesEnd > bytes.size()) return READ_BROKEN;
  for (uint64_t i = 0; i < count; ++i) {
    const char* field = reinterpret_cast<const char*>(bytes.data() + 4 + NAME_FIELD * i);
    names.push_back(std::string(field, strnlen(field, NAME_FIELD)));
  }
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = namesEnd + cSettings::RECORD_SIZE * i;
    if (at + cSettings::RECORD_SIZE > bytes.size()) {
      names.resize(i);
      return READ_BROKEN;
    }
    records.push_back(cSettings::parse(bytes.data() + at));
  }
  return READ_OK;
}

std::vector<uint8_t> cSettingsFile::serialize() const {
  const uint32_t count = static_cast<uint32_t>(names.size());
  std::vector<uint8_t> out(4 + NAME_FIELD * count + cSettings::RECORD_SIZE * count, 0);
  out[0] = static_cast<uint8_t>(count);
  out[1] = static_cast<uint8_t>(count >> 8);
  out[2] = static_cast<uint8_t>(count >> 16);
  out[3] = static_cast<uint8_t>(count >> 24);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string name = fieldName(names[i]);
    std::memcpy(out.data() + 4 + NAME_FIELD * i, name.data(), name.size());
    records[i].serialize(out.data() + 4 + NAME_FIELD * count + cSettings::RECORD_SIZE * i);
  }
  return out;
}

cSettingsFile::eReadResult cSettingsFile::read(const std::string& path) {
  std::vector<uint8_t> bytes;
  names.clear();
  records.clear();
  if (!readWholeFile(path, &bytes)) return READ_MISSING;
  const eReadResult result = parse(bytes);
  if (result == READ_BROKEN)
    cLogMgr::instance()->error("%s is cut short (%u bytes): only its %u complete entries are used", path.c_str(),
                               static_cast<unsigned>(bytes.size()), static_cast<unsigned>(names.size()));
  return result;
}

int32_t cSettingsFile::write(const std::string& path) const {
  const std::string target = platform::resolveDataPath(path);
  const std::string temporary = target + ".tmp";
  const std::vector<uint8_t> bytes = serialize();
  FILE* f = fopen(temporary.c_str(), "wb");
  if (!f) {
    cLogMgr::instance()->error("Could not write %s", temporary.c_str());
    return -1;
  }
  const bool written = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = fclose(f) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), target.c_str()) != 0) {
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
