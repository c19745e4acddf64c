#include "core/ListFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "core/LogMgr.h"
#include "platform/Platform.h"

namespace {

struct sFileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
typedef std::unique_ptr<FILE, sFileCloser> tFile;

bool readLe32(FILE* file, uint32_t* value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, file) != 4) return false;
  *value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
  return true;
}

void appendLe32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

long fileLength(FILE* f) {
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  return length;
}

}  // namespace

cRecordList::cRecordList(std::string path, bool fixedNames, size_t recordSize)
    : m_path(std::move(path)), m_fixedNames(fixedNames), m_recordSize(recordSize) {}

cRecordList cRecordList::players(const std::string& path) { return cRecordList(path, false, 0); }

cRecordList cRecordList::settings(const std::string& path) { return cRecordList(path, true, SETTINGS_RECORD_SIZE); }

std::string cRecordList::reservedName(const char* word) {
  return std::string(1, static_cast<char>(RESERVED_MARK)) + word;
}

bool cRecordList::isReserved(const std::string& name) {
  return !name.empty() && static_cast<unsigned char>(name[0]) == RESERVED_MARK;
}

std::string cRecordList::boundedName(const std::string& name) const {
  const size_t limit = m_fixedNames ? SETTINGS_NAME_FIELD - 1 : PLAYER_NAME_MAX;
  std::string bounded = name.substr(0, std::min(name.find('\0'), limit));
  return bounded;
}

void cRecordList::logBroken() const {
  cLogMgr::instance()->error("List file \"%s\" is invalid or corrupt", m_path.c_str());
}

// Reads the count and the name table; the file is left at record 0.
int cRecordList::readNames(FILE* file, long length, std::vector<std::string>& names) const {
  uint32_t count = 0;
  if (!readLe32(file, &count)) return -1;
  // Every entry takes at least its shortest name and record, so the count cannot promise more
  // entries than the file holds.
  const uint64_t smallest = m_fixedNames ? SETTINGS_NAME_FIELD + m_recordSize : 1 + 4;
  if (static_cast<uint64_t>(count) * smallest > static_cast<uint64_t>(length - 4)) return -1;
  names.clear();
  names.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (m_fixedNames) {
      char field[SETTINGS_NAME_FIELD];
      if (std::fread(field, 1, sizeof field, file) != sizeof field) return -1;
      names.emplace_back(field, strnlen(field, SETTINGS_NAME_FIELD - 1));
      continue;
    }
    std::string name;
    for (;;) {
      const int c = std::fgetc(file);
      if (c == EOF || name.size() > PLAYER_NAME_MAX) return -1;
      if (c == 0) break;
      name += static_cast<char>(c);
    }
    names.push_back(std::move(name));
  }
  return 0;
}

int cRecordList::readOneRecord(FILE* file, long length, std::string& record) const {
  const long here = std::ftell(file);
  size_t size = m_recordSize;
  if (size == 0) {
    uint32_t declared = 0;
    if (!readLe32(file, &declared) || declared < 4 || declared > static_cast<uint64_t>(length - here)) return -1;
    std::fseek(file, here, SEEK_SET);
    size = declared;
  }
  if (static_cast<uint64_t>(length - here) < size) return -1;
  record.resize(size);
  return std::fread(&record[0], 1, size, file) == size ? 0 : -1;
}

int cRecordList::read(std::vector<sListEntry>& entries) const {
  entries.clear();
  tFile file(platform::openDataFile(m_path, "rb"));
  if (!file) return -1;
  const long length = fileLength(file.get());
  std::vector<std::string> names;
  if (length < 4 || readNames(file.get(), length, names) != 0) {
    logBroken();
    return -1;
  }
  for (std::string& name : names) {
    sListEntry entry;
    entry.name = std::move(name);
    if (readOneRecord(file.get(), length, entry.record) != 0) {
      entries.clear();
      logBroken();
      return -1;
    }
    entries.push_back(std::move(entry));
  }
  return 0;
}

int cRecordList::write(const std::vector<sListEntry>& entries) const {
  std::string out;
  appendLe32(out, static_cast<uint32_t>(entries.size()));
  for (const sListEntry& entry : entries) {
    const std::string name = boundedName(entry.name);
    out += name;
    if (m_fixedNames) {
      out.append(SETTINGS_NAME_FIELD - name.size(), '\0');
    } else {
      out += '\0';
    }
  }
  for (const sListEntry& entry : entries) out += entry.record;
  tFile file(platform::openDataFile(m_path, "wb"));
  if (!file) {
    cLogMgr::instance()->error("Cannot write list file \"%s\"", m_path.c_str());
    return -1;
  }
  return std::fwrite(out.data(), 1, out.size(), file.get()) == out.size() ? 0 : -1;
}

int cRecordList::find(const std::string& name, uint32_t* count, long* recordsStart) const {
  tFile file(platform::openDataFile(m_path, "rb"));
  if (!file) return -1;
  const long length = fileLength(file.get());
  std::vector<std::string> names;
  if (length < 4 || readNames(file.get(), length, names) != 0) {
    logBroken();
    return -1;
  }
  if (count) *count = static_cast<uint32_t>(names.size());
  if (recordsStart) *recordsStart = std::ftell(file.get());
  const std::string sought = boundedName(name);
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == sought) return static_cast<int>(i);
  }
  return -1;
}

int cRecordList::listNames(std::vector<std::string>& names) const {
  names.clear();
  tFile file(platform::openDataFile(m_path, "rb"));
  if (!file) return -1;
  const long length = fileLength(file.get());
  std::vector<std::string> all;
  if (length < 4 || readNames(file.get(), length, all) != 0) {
    logBroken();
    return -1;
  }
  for (std::string& name : all) {
    if (m_fixedNames && isReserved(name)) continue;
    names.push_back(std::move(name));
  }
  return 0;
}

int cRecordList::saveEntry(const std::string& name, const std::string& record) const {
  std::vector<sListEntry> entries;
  read(entries);
  const std::string stored = boundedName(name);
  bool replaced = false;
  for (sListEntry& entry : entries) {
    if (entry.name == stored) {
      entry.record = record;
      replaced = true;
      break;
    }
  }
  if (!replaced) entries.push_back(sListEntry{stored, record});
  return write(entries);
}

int cRecordList::readRecord(int index, std::string& record) const {
  if (m_recordSize == 0 || index < 0) return -1;
  tFile file(platform::openDataFile(m_path, "rb"));
  if (!file) return -1;
  const long length = fileLength(file.get());
  uint32_t count = 0;
  if (!readLe32(file.get(), &count) || static_cast<uint32_t>(index) >= count) return -1;
  const uint64_t offset =
      4 + SETTINGS_NAME_FIELD * static_cast<uint64_t>(count) + m_recordSize * static_cast<uint64_t>(index);
  if (offset + m_recordSize > static_cast<uint64_t>(length) ||
      std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) {
    logBroken();
    return -1;
  }
  record.resize(m_recordSize);
  return std::fread(&record[0], 1, m_recordSize, file.get()) == m_recordSize ? 0 : -1;
}

cKeyNames::cKeyNames() {
  std::memset(m_commands, 0, sizeof m_commands);
  std::memset(m_keys, 0, sizeof m_keys);
  for (auto& slot : m_commands) std::memset(slot, ' ', 15);
  for (auto& slot : m_keys) {
    slot[0] = '?';
    std::memset(slot + 1, ' ', 18);
  }
}

// Overwrites the start of the slot and adds no terminator, so a short word keeps the blanks
// behind it; the last byte of the slot always stays zero.
void cKeyNames::fillSlot(char* slot, const std::string& word) {
  std::memcpy(slot, word.data(), std::min<size_t>(word.size(), SLOT - 1));
}

const char* cKeyNames::command(int index) const { return index >= 0 && index < COMMANDS ? m_commands[index] : ""; }

const char* cKeyNames::key(int code) const { return code >= 0 && code < KEYS ? m_keys[code] : ""; }

namespace {

bool parseCode(const std::string& word, long* code) {
  char* end = nullptr;
  errno = 0;
  *code = std::strtol(word.c_str(), &end, 10);
  return !word.empty() && *end == '\0' && errno == 0;
}

}  // namespace

int cKeyNames::load(const std::string& path) {
  tFile file(platform::openDataFile(path, "rb"));
  if (!file) return -1;
  std::vector<std::string> words;
  std::string word;
  for (int c = std::fgetc(file.get());; c = std::fgetc(file.get())) {
    if (c == EOF || std::isspace(c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (c == EOF) break;
    } else {
      word += static_cast<char>(c);
    }
  }

  // The first number is the code of the first key, so the word before it is that key's name:
  // when it comes early, the file lists fewer commands than there are.
  size_t commands = COMMANDS;
  long code = 0;
  for (size_t i = 1; i <= COMMANDS && i < words.size(); ++i) {
    if (parseCode(words[i], &code)) {
      commands = i - 1;
      break;
    }
  }
  if (commands > words.size()) commands = words.size();
  if (commands < static_cast<size_t>(COMMANDS))
    cLogMgr::instance()->error("%s names only %d of the %d commands", path.c_str(), static_cast<int>(commands),
                               COMMANDS);
  for (size_t i = 0; i < commands; ++i) fillSlot(m_commands[i], words[i]);
  for (size_t i = commands; i + 1 < words.size(); i += 2) {
    if (parseCode(words[i + 1], &code) && code >= 1 && code < KEYS) fillSlot(m_keys[code], words[i]);
  }
  return 0;
}

bool cHierarchy::parseLine(const std::string& line, int* depth, std::string* name) {
  int marks = 0;
  size_t i = 0;
  const size_t end = std::min(line.size(), MAX_LINE);
  for (; i < end; ++i) {
    const char c = line[i];
    if (c == '~') return false;
    if (c == '-') {
      ++marks;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      break;
    }
  }
  std::string word;
  for (; i < end; ++i) {
    const char c = line[i];
    if (c == '~' || c == ' ' || c == '\t' || c == '\r' || c == '\n') break;
    word += c;
  }
  if (word.empty()) return false;
  *depth = marks;
  *name = word;
  return true;
}

int cHierarchy::load(const std::string& path) {
  m_entries.clear();
  tFile file(platform::openDataFile(path, "rb"));
  if (!file) return -1;
  std::string line;
  for (int c = std::fgetc(file.get());; c = std::fgetc(file.get())) {
    if (c == EOF || c == '\n') {
      sEntry entry;
      if (parseLine(line, &entry.depth, &entry.name)) m_entries.push_back(std::move(entry));
      line.clear();
      if (c == EOF) break;
    } else if (line.size() < MAX_LINE) {
      line += static_cast<char>(c);
    }
  }
  return 0;
}

void cHierarchy::find(const std::string& type, const std::string& race, const std::string& cls, int* typeIndex,
                      int* raceIndex, int* classIndex) const {
  const std::string* sought[3] = {&type, &race, &cls};
  int* results[3] = {typeIndex, raceIndex, classIndex};
  int level = 0;
  int counter = 0;
  for (const sEntry& entry : m_entries) {
    if (entry.depth != level) continue;
    if (entry.name == *sought[level]) {
      if (results[level]) *results[level] = counter;
      counter = 0;
      if (++level == 3) return;
    } else {
      ++counter;
    }
  }
}
