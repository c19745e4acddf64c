/*
 * Reads and writes binary lists of named records, and parses two kinds of text list into lookup
 * tables. For the binary lists, parse is the shared core: read and find load the whole file and
 * pass it the bytes, and saveEntry chains read, an optional copy of a damaged file, and write.
 * Only readRecord skips this and seeks straight to its record. The list objects hold a path and a
 * layout but no entries, so each call sees the file as it is at that moment. The text loaders fill
 * tables in memory once, and lookups then work on those.
 */
#include "core/ListFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "core/LogMgr.h"
#include "platform/DurableFile.h"
#include "platform/Platform.h"

namespace {

// A unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches
// fclose, and every early return closes an open file.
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

// The offset moves on only after a successful read. Testing the size against 4 first keeps the
// subtraction from wrapping around on a shorter string.
bool readLe32(const std::string& bytes, size_t* at, uint32_t* value) {
  if (bytes.size() < 4 || *at > bytes.size() - 4) return false;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[*at + i])) << (8 * i);
  *value = v;
  *at += 4;
  return true;
}

// The file's bytes, at most limit of them (*whole tells whether that was all); -1 when the file
// cannot be opened.
int readWholeFile(const std::string& path, size_t limit, std::string* bytes, bool* whole) {
  bytes->clear();
  tFile file(platform::openDataFile(path, "rb"));
  if (!file) return -1;
  char buf[65536];
  for (;;) {
    // The request shrinks to what is left of the limit, so the string never grows past it. At the
    // limit the request is zero and the loop ends; the extra fgetc afterwards then tells a file of
    // exactly that length from a longer one.
    const size_t want = std::min(sizeof buf, limit - bytes->size());
    const size_t got = want > 0 ? std::fread(buf, 1, want, file.get()) : 0;
    bytes->append(buf, got);
    if (got < want || want == 0) break;
  }
  *whole = !std::ferror(file.get()) && std::fgetc(file.get()) == EOF && !std::ferror(file.get());
  return 0;
}

// Leaves the position at the start of the file, where readRecord goes on to read the count.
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

// Compared as unsigned because plain char may be signed; the mark byte would then be negative and
// never equal the constant.
bool cRecordList::isReserved(const std::string& name) {
  return !name.empty() && static_cast<unsigned char>(name[0]) == RESERVED_MARK;
}

// Cuts at the first zero byte or at the limit, whichever comes first. In a settings list
// "fullscreen1" becomes "fullscree", nine characters. Two long names can therefore become the same
// one, which is why acceptsName refuses instead of cutting.
std::string cRecordList::boundedName(const std::string& name) const {
  const size_t limit = m_fixedNames ? SETTINGS_NAME_FIELD - 1 : PLAYER_NAME_MAX;
  std::string bounded = name.substr(0, std::min(name.find('\0'), limit));
  return bounded;
}

// One byte of the settings field is held back so that a zero always follows the name.
size_t cRecordList::nameLimit() const { return m_fixedNames ? SETTINGS_NAME_FIELD - 1 : PLAYER_NAME_MAX; }

// The tests run in order and the first failure supplies the message. By the time the length
// message prints the name, reserved and zero-holding names have been ruled out.
bool cRecordList::acceptsName(const std::string& name, std::string* message) const {
  const char* const kind = m_fixedNames ? "Settings" : "Player";
  char why[200];
  if (name.empty()) {
    std::snprintf(why, sizeof why, "%s names cannot be empty", kind);
  } else if (isReserved(name)) {
    std::snprintf(why, sizeof why, "Names beginning with the pound sign belong to the game and cannot be saved to");
  } else if (name.find('\0') != std::string::npos) {
    std::snprintf(why, sizeof why, "%s names cannot hold a zero byte", kind);
  } else if (name.size() > nameLimit()) {
    std::snprintf(why, sizeof why, "%s names are at most %d characters; \"%.40s%s\" has %d", kind,
                  static_cast<int>(nameLimit()), name.c_str(), name.size() > 40 ? "..." : "",
                  static_cast<int>(name.size()));
  } else {
    return true;
  }
  // The log is HTML; the reserved mark byte is left out of the row rather than written raw.
  cLogMgr::instance()->error("Refused to save under a name in %s: %s", m_path.c_str(), why);
  if (message) *message = why;
  return false;
}

// Unlike acceptsName this lets reserved names through, so the program can store its own entries
// with write and saveEntry.
bool cRecordList::storable(const std::string& name) const {
  return !name.empty() && name.size() <= nameLimit() && name.find('\0') == std::string::npos;
}

// Works in two passes, since all names come before the first record: the names are gathered, then
// the nth name is paired with the nth record. On a false return the entries already hold what was
// read whole, and read and find make use of that.
bool cRecordList::parse(const std::string& bytes, std::vector<sListEntry>& entries, uint32_t* declared,
                        size_t* recordsStart) const {
  entries.clear();
  *declared = 0;
  *recordsStart = bytes.size();
  size_t at = 0;
  uint32_t count = 0;
  if (!readLe32(bytes, &at, &count)) return false;
  *declared = count;
  // Every name takes at least its field or its terminator, so a count that promises more names
  // than the file could hold is damage in the count itself: nothing after it can be placed.
  const uint64_t smallestName = m_fixedNames ? SETTINGS_NAME_FIELD : 1;
  // The product is taken in 64 bits so that a huge count cannot wrap. A settings file of 104 bytes
  // has 100 after the count, room for 10 names; a count of 11 needs 110 and is rejected. The test
  // also bounds the reserve below by the size of the file.
  if (static_cast<uint64_t>(count) * smallestName > bytes.size() - at) return false;
  std::vector<std::string> names;
  names.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (m_fixedNames) {
      if (bytes.size() - at < SETTINGS_NAME_FIELD) return false;
      const char* field = bytes.data() + at;
      // Looks at no more than 9 bytes, so a field without a zero gives a 9-character name instead
      // of running into the next field.
      names.emplace_back(field, strnlen(field, SETTINGS_NAME_FIELD - 1));
      at += SETTINGS_NAME_FIELD;
      continue;
    }
    const size_t end = bytes.find('\0', at);
    if (end == std::string::npos || end - at > PLAYER_NAME_MAX) return false;
    names.emplace_back(bytes, at, end - at);
    at = end + 1;
  }
  *recordsStart = at;
  for (std::string& name : names) {
    size_t size = m_recordSize;
    if (size == 0) {
      size_t sizeAt = at;
      uint32_t declaredSize = 0;
      // The stored length includes its own 4 bytes, so a smaller value is damage. It is read
      // through a copy of the offset, which leaves the prefix in the record: a length of 20 takes
      // 20 bytes, the first 4 being the length itself.
      if (!readLe32(bytes, &sizeAt, &declaredSize) || declaredSize < 4) return false;
      size = declaredSize;
    }
    // Written as a subtraction because the offset never passes the end, whereas adding a large
    // declared size to it could overflow.
    if (bytes.size() - at < size) return false;
    entries.push_back(sListEntry{std::move(name), bytes.substr(at, size)});
    at += size;
  }
  // Bytes left over count as damage, although every declared entry has been kept.
  return at == bytes.size();
}

int cRecordList::read(std::vector<sListEntry>& entries, bool* damaged) const {
  entries.clear();
  if (damaged) *damaged = false;
  std::string bytes;
  bool whole = false;
  if (readWholeFile(m_path, MAX_FILE_BYTES, &bytes, &whole) != 0) return -1;
  uint32_t declared = 0;
  size_t recordsStart = 0;
  // parse stands first so that the entries are filled even when the file was not read to its end.
  // Damage still returns 0, so a caller that means to overwrite the file has to ask for the flag.
  if (parse(bytes, entries, &declared, &recordsStart) && whole) return 0;
  if (damaged) *damaged = true;
  cLogMgr::instance()->error(
      "List file \"%s\" is invalid or corrupt: it promises %u entries in %u bytes; the %d read whole before the damage "
      "are kept",
      m_path.c_str(), declared, static_cast<unsigned>(bytes.size()), static_cast<int>(entries.size()));
  return 0;
}

// Builds the complete file in memory and checks each entry on the way, so a refused entry leaves
// the file on disk untouched. Records that carry their own length are written as given; the
// caller's bytes must already begin with it, or parse will not read them back.
int cRecordList::write(const std::vector<sListEntry>& entries) const {
  std::string out;
  appendLe32(out, static_cast<uint32_t>(entries.size()));
  for (const sListEntry& entry : entries) {
    if (!storable(entry.name) || (m_recordSize > 0 && entry.record.size() != m_recordSize)) {
      cLogMgr::instance()->error("Not writing list file \"%s\": an entry's name or record does not fit the file",
                                 m_path.c_str());
      return -1;
    }
    out += entry.name;
    if (m_fixedNames) {
      // A storable name has at most 9 characters, so at least one zero is added; "Low" gets seven.
      out.append(SETTINGS_NAME_FIELD - entry.name.size(), '\0');
    } else {
      out += '\0';
    }
  }
  for (const sListEntry& entry : entries) out += entry.record;
  std::string why;
  if (platform::writeFileAtomically(m_path, out, &why) != 0) {
    cLogMgr::instance()->error("Cannot write list file \"%s\" (%s); the previous file is kept", m_path.c_str(),
                               why.c_str());
    return -1;
  }
  return 0;
}

// A failure here makes saveEntry stop before it replaces the damaged file.
int cRecordList::keepDamagedCopy() const {
  const std::string kept = platform::keepCopy(m_path, ".damaged-" + platform::fileTimeStamp());
  if (kept.empty()) {
    cLogMgr::instance()->error("Could not keep a copy of the damaged \"%s\"; it is not overwritten", m_path.c_str());
    return -1;
  }
  cLogMgr::instance()->info("The damaged \"%s\" is kept as \"%s\"", m_path.c_str(), kept.c_str());
  return 0;
}

// With duplicate names the first one wins. A result of -1 means either no such name or no readable
// file; in the second case the two outputs are left untouched.
int cRecordList::find(const std::string& name, uint32_t* count, long* recordsStart) const {
  std::string bytes;
  bool whole = false;
  if (readWholeFile(m_path, MAX_FILE_BYTES, &bytes, &whole) != 0) return -1;
  std::vector<sListEntry> entries;
  uint32_t declared = 0;
  size_t start = 0;
  // The result is ignored on purpose: entries before the damage can still be found, and the count
  // covers just those, not the number the file declares.
  parse(bytes, entries, &declared, &start);
  if (count) *count = static_cast<uint32_t>(entries.size());
  if (recordsStart) *recordsStart = static_cast<long>(start);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int cRecordList::listNames(std::vector<std::string>& names) const {
  names.clear();
  std::vector<sListEntry> entries;
  if (read(entries) != 0) return -1;
  for (sListEntry& entry : entries) {
    // Skipping reserved entries shifts the positions, so an index into this list is not an index
    // for readRecord; find gives that one.
    if (m_fixedNames && isReserved(entry.name)) continue;
    names.push_back(std::move(entry.name));
  }
  return 0;
}

int cRecordList::saveEntry(const std::string& name, const std::string& record) const {
  if (!storable(name)) {
    cLogMgr::instance()->error("Not saving an entry of \"%s\" under a name that does not fit it", m_path.c_str());
    return -1;
  }
  std::vector<sListEntry> entries;
  bool damaged = false;
  // The return value is not needed: a missing file leaves the list empty and the flag false, and
  // the save then writes a list of one entry.
  read(entries, &damaged);
  if (damaged && keepDamagedCopy() != 0) return -1;
  bool replaced = false;
  for (sListEntry& entry : entries) {
    // Replaces the first match, the same entry that find reports.
    if (entry.name == name) {
      entry.record = record;
      replaced = true;
      break;
    }
  }
  if (!replaced) entries.push_back(sListEntry{name, record});
  return write(entries);
}

// Needs fixed-size records, since the place of one with its own length depends on all those before
// it.
int cRecordList::readRecord(int index, std::string& record) const {
  if (m_recordSize == 0 || index < 0) return -1;
  tFile file(platform::openDataFile(m_path, "rb"));
  if (!file) return -1;
  const long length = fileLength(file.get());
  uint32_t count = 0;
  if (!readLe32(file.get(), &count) || static_cast<uint32_t>(index) >= count) return -1;
  // Skips the count, all the name fields and the earlier records. With 3 entries, record 1 starts
  // at 4 + 30 + 214 = 248, and the file must be at least 462 bytes long to hold it.
  const uint64_t offset =
      4 + SETTINGS_NAME_FIELD * static_cast<uint64_t>(count) + m_recordSize * static_cast<uint64_t>(index);
  if (offset + m_recordSize > static_cast<uint64_t>(length) ||
      std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0) {
    cLogMgr::instance()->error("List file \"%s\" is invalid or corrupt: record %d lies beyond its end", m_path.c_str(),
                               index);
    return -1;
  }
  record.resize(m_recordSize);
  return std::fread(&record[0], 1, m_recordSize, file.get()) == m_recordSize ? 0 : -1;
}

// Zeroing first provides the terminators. A command slot then reads as 15 blanks, and a key slot
// as a question mark and 18 blanks, which fills all but its last byte.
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
  // Words longer than 19 bytes are cut. "Jump" in a fresh command slot reads back as "Jump" and 11
  // blanks.
  std::memcpy(slot, word.data(), std::min<size_t>(word.size(), SLOT - 1));
}

// An index outside the table yields an empty string, so callers never get null; key does the same.
const char* cKeyNames::command(int index) const { return index >= 0 && index < COMMANDS ? m_commands[index] : ""; }

const char* cKeyNames::key(int code) const { return code >= 0 && code < KEYS ? m_keys[code] : ""; }

namespace {

// Accepts a word only if all of it is a decimal number: "48" passes, "4x" does not. errno is
// cleared first because strtol sets it on overflow but does not reset it on success. The output is
// written even when the result is false.
bool parseCode(const std::string& word, long* code) {
  char* end = nullptr;
  errno = 0;
  *code = std::strtol(word.c_str(), &end, 10);
  return !word.empty() && *end == '\0' && errno == 0;
}

}  // namespace

// A file names all 16 commands; one that names fewer goes straight on with its key pairs. The
// command names are the longest run of words, at most 16, holding no number and followed by a
// pair whose second word is a number. So a key named by a digit ("0 48") right after the 16th
// command is still a key, and a short list still finds its first pair.
size_t cKeyNames::commandWordCount(const std::vector<std::string>& words) {
  size_t plain = 0;
  long code = 0;
  while (plain < words.size() && plain < static_cast<size_t>(COMMANDS) && !parseCode(words[plain], &code)) ++plain;
  // Steps back from the longest run until the word after next is a number. For "Up Down Space 57
  // Tab 15" the run is 3; at 3 the word tested is "Tab", at 2 it is "57", so two commands are
  // followed by the pairs Space 57 and Tab 15.
  for (size_t count = plain;; --count) {
    if (count + 1 >= words.size() || parseCode(words[count + 1], &code)) return count;
    if (count == 0) break;
  }
  return std::min(words.size(), static_cast<size_t>(COMMANDS));
}

int cKeyNames::load(const std::string& path) {
  tFile file(platform::openDataFile(path, "rb"));
  if (!file) return -1;
  std::vector<std::string> words;
  std::string word;
  for (int c = std::fgetc(file.get());; c = std::fgetc(file.get())) {
    // End of file closes a word just as white space does, so the last word needs no newline after
    // it.
    if (c == EOF || std::isspace(c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (c == EOF) break;
    } else {
      word += static_cast<char>(c);
    }
  }

  const size_t commands = commandWordCount(words);
  long code = 0;
  if (commands < static_cast<size_t>(COMMANDS))
    cLogMgr::instance()->error("%s names only %d of the %d commands", path.c_str(), static_cast<int>(commands),
                               COMMANDS);
  for (size_t i = 0; i < commands; ++i) fillSlot(m_commands[i], words[i]);
  // Moves on by two even when a code is not a number or lies outside 1 to 321, so one bad pair
  // does not put the following ones out of step.
  for (size_t i = commands; i + 1 < words.size(); i += 2) {
    if (parseCode(words[i + 1], &code) && code >= 1 && code < KEYS) fillSlot(m_keys[code], words[i]);
  }
  return 0;
}

// Minus signs count until the name's first character and belong to the name after that: "-
// -half-elf ~x" gives depth 2 and "half-elf". The name ends at white space or a tilde, and the
// rest of the line is ignored. The outputs are set only on success.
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
    // End of file is handled like a newline, so an unterminated last line still counts.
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

// Makes one pass over the entries, comparing only those at the depth now sought; each match resets
// the counter and goes one level deeper. With Item, Npc, then Orc and Elf at depth 1 and Mage at
// depth 2, looking for Npc, Elf, Mage gives 1, 1 and 0. The order of lines in the file therefore
// decides the indices.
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
