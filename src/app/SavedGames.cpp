/*
 * Turns saved games into byte records and back, and keeps them by player name in one list file. A
 * record holds its size, the inventory, four zero-terminated texts and a check word, with numbers
 * stored low byte first; encode and decode must follow the same order. save checks the game, reads
 * the whole list, replaces or appends the player's record and writes everything back. load and
 * listPlayers only read.
 */
#include "app/SavedGames.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "core/ListFile.h"
#include "core/LogMgr.h"
#include "platform/Platform.h"

const char* const cSavedGames::FILE_NAME = "players.cfl";

namespace {

// Chosen once for the players.cfl format; changing them invalidates every saved game.
constexpr int32_t LEVEL_FACTOR = 7;
constexpr int32_t SETTINGS_FACTOR = 13;
constexpr int32_t SPAWN_FACTOR = 31;

// Written byte by byte, so the file does not depend on the machine's byte order: 300 becomes 44,
// 1, 0, 0.
void appendLe32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool readLe32(const std::string& bytes, size_t* at, uint32_t* value) {
  // The size is tested first because size() - 4 is unsigned and would wrap to a huge number for a
  // shorter string. On failure neither the position nor the value changes.
  if (bytes.size() < 4 || *at > bytes.size() - 4) return false;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[*at + i])) << (8 * i);
  *value = v;
  *at += 4;
  return true;
}

void appendText(std::string& out, const std::string& text) {
  out += text;
  out += '\0';
}

// A text ends at its zero byte within the record and fits the 128-byte buffer it is read into.
bool readText(const std::string& bytes, size_t* at, std::string* text) {
  const size_t end = bytes.find('\0', *at);
  if (end == std::string::npos || end - *at >= cSavedGame::TEXT_BUFFER) return false;
  text->assign(bytes, *at, end - *at);
  *at = end + 1;
  return true;
}

int32_t signedChar(const std::string& text, size_t index) {
  // Past the end the stored text has its terminator, which counts as 0.
  if (index >= text.size()) return 0;
  // The explicit signed char gives the same check word whether plain char is signed or not: byte
  // 228 counts as -28.
  return static_cast<int32_t>(static_cast<signed char>(text[index]));
}

}  // namespace

// Must match what append writes: 8 bytes for the count and the selection, then each name with its
// zero byte and a 4-byte count. One item named "bow" takes 8 + 3 + 1 + 4 = 16.
size_t cStoredInventory::storedLength() const {
  size_t length = 8;
  for (const sEntry& entry : entries) length += entry.itemName.size() + 1 + 4;
  return length;
}

void cStoredInventory::append(std::string& out) const {
  appendLe32(out, static_cast<uint32_t>(entries.size()));
  appendLe32(out, static_cast<uint32_t>(selected));
  for (const sEntry& entry : entries) {
    appendText(out, entry.itemName);
    appendLe32(out, static_cast<uint32_t>(entry.count));
  }
}

// After a failure the entries read so far stay in the object, so the result is usable only when
// this returns true.
bool cStoredInventory::read(const std::string& bytes, size_t* at) {
  entries.clear();
  uint32_t count = 0;
  uint32_t chosen = 0;
  if (!readLe32(bytes, at, &count) || !readLe32(bytes, at, &chosen)) return false;
  // Each entry takes at least five bytes, so a count larger than that is a broken record.
  if (count > (bytes.size() - *at) / 5) return false;
  selected = static_cast<int32_t>(chosen);
  for (uint32_t i = 0; i < count; ++i) {
    sEntry entry;
    uint32_t itemCount = 0;
    if (!readText(bytes, at, &entry.itemName) || !readLe32(bytes, at, &itemCount)) return false;
    entry.count = static_cast<int32_t>(itemCount);
    entries.push_back(std::move(entry));
  }
  return true;
}

// Adds up one character of each text, times its factor. For level file "a1.xml", settings "X" and
// spawn point "s1" that is 46 * 7 + 88 * 13 + 49 * 31 = 2985.
int32_t cSavedGame::checkWord(const std::string& levelFile, const std::string& settingsName,
                              const std::string& spawnPoint) {
  return signedChar(levelFile, 2) * LEVEL_FACTOR + signedChar(settingsName, 0) * SETTINGS_FACTOR +
         signedChar(spawnPoint, 1) * SPAWN_FACTOR;
}

std::string cSavedGame::encode(uint32_t size) const {
  // The check word below is computed from this substituted name, since decode computes it from the
  // name found in the record.
  const std::string settings = settingsName.empty() ? cRecordList::reservedName("LATEST") : settingsName;
  std::string body;
  inventory.append(body);
  appendText(body, playerName);
  appendText(body, spawnPoint);
  appendText(body, levelFile);
  appendText(body, settings);
  appendLe32(body, static_cast<uint32_t>(checkWord(levelFile, settings, spawnPoint)));
  std::string out;
  // The stored size counts its own four bytes, hence the + 4; a size argument above 0 is written
  // in its place.
  appendLe32(out, size > 0 ? size : static_cast<uint32_t>(body.size() + 4));
  return out + body;
}

bool cSavedGame::decode(const std::string& record, cSavedGame* out) {
  size_t at = 0;
  uint32_t size = 0;
  if (!readLe32(record, &at, &size) || size < 4 || size > record.size()) return false;
  // Cut from the record's start, not from behind the size field, so that the position, now 4,
  // stays valid. Bytes beyond the stated size are ignored.
  const std::string bytes = record.substr(0, size);
  cSavedGame game;
  uint32_t stored = 0;
  if (!game.inventory.read(bytes, &at) || !readText(bytes, &at, &game.playerName) ||
      !readText(bytes, &at, &game.spawnPoint) || !readText(bytes, &at, &game.levelFile) ||
      !readText(bytes, &at, &game.settingsName) || !readLe32(bytes, &at, &stored))
    return false;
  // A wrong check word does not fail the decoding: name and inventory survive, but the place to
  // start from is emptied. save drops such an entry, and a caller of load must expect an empty
  // spawn point.
  if (static_cast<int32_t>(stored) != checkWord(game.levelFile, game.settingsName, game.spawnPoint)) {
    game.spawnPoint.clear();
    game.levelFile.clear();
  }
  *out = std::move(game);
  return true;
}

// Returns the first reason against saving, or an empty string. Texts of 128 characters or more, or
// with a zero byte inside, are refused because readText could not bring them back whole.
std::string cSavedGames::refusal(const cSavedGame& game) {
  std::string why;
  if (!cRecordList::players().acceptsName(game.playerName, &why)) return why;
  std::vector<std::pair<const char*, const std::string*>> all = {
      {"spawn point", &game.spawnPoint}, {"level file", &game.levelFile}, {"settings name", &game.settingsName}};
  for (const cStoredInventory::sEntry& entry : game.inventory.entries) all.emplace_back("item name", &entry.itemName);
  for (const auto& text : all) {
    if (text.second->size() < cSavedGame::TEXT_BUFFER && text.second->find('\0') == std::string::npos) continue;
    char buf[200];
    std::snprintf(buf, sizeof buf, "The game of %.40s cannot be saved: its %s has %d characters, a saved game holds %d",
                  game.playerName.c_str(), text.first, static_cast<int>(text.second->size()),
                  static_cast<int>(cSavedGame::TEXT_BUFFER - 1));
    return buf;
  }
  return std::string();
}

// The order protects the old file: a refused game stops before the file is read, and when entries
// would be lost the copy of the old file is made first. If that copy fails, the short-circuit
// skips the write.
int32_t cSavedGames::save(const cSavedGame& game, std::string* message) const {
  const std::string why = refusal(game);
  if (!why.empty()) {
    cLogMgr::instance()->error("%s; %s is left as it was", why.c_str(), m_path.c_str());
    if (message) *message = why;
    return -1;
  }
  const cRecordList list = cRecordList::players(m_path);
  std::vector<sListEntry> entries;
  bool damaged = false;
  list.read(entries, &damaged);
  std::vector<sListEntry> kept;
  bool replaced = false;
  for (sListEntry& entry : entries) {
    cSavedGame stored;
    const bool readable = cSavedGame::decode(entry.record, &stored);
    // An entry without a place to start from is dropped, the player's own one included: the
    // player's fresh record is then appended at the end.
    if (!readable || stored.spawnPoint.empty()) continue;
    if (entry.name == game.playerName) {
      // The first usable entry of the player is replaced in its place in the list; later ones of
      // the same name are dropped.
      if (replaced) continue;
      entry.record = game.encode();
      replaced = true;
    }
    kept.push_back(std::move(entry));
  }
  // Compared before the new record is appended, which would hide a loss: with three entries and
  // the player's own one dropped, 2 < 3 shows it, but after appending it would be 3 < 3.
  const bool dropsEntries = kept.size() < entries.size();
  if (!replaced) kept.push_back(sListEntry{game.playerName, game.encode()});

  // What the rewrite leaves out stays on the disk beside it.
  if (((damaged || dropsEntries) && list.keepDamagedCopy() != 0) || list.write(kept) != 0) {
    cLogMgr::instance()->error("Could not save the game of %s; the previous %s is kept", game.playerName.c_str(),
                               m_path.c_str());
    if (message) *message = "The game could not be saved; the previous saved games are kept";
    return -1;
  }
  return 0;
}

// The first entry with the name decides; if it is broken, later ones are not tried. An unknown
// player gives -1 without a log line, and out is changed only on success.
int32_t cSavedGames::load(const std::string& playerName, cSavedGame* out) const {
  std::vector<sListEntry> entries;
  if (cRecordList::players(m_path).read(entries) != 0) return -1;
  for (const sListEntry& entry : entries) {
    if (entry.name != playerName) continue;
    if (!cSavedGame::decode(entry.record, out)) {
      cLogMgr::instance()->error("The saved game of %s in %s is broken", playerName.c_str(), m_path.c_str());
      return -1;
    }
    return 0;
  }
  return -1;
}

int32_t cSavedGames::listPlayers(std::vector<std::string>* names) const {
  std::vector<std::string> all;
  // Cleared before the file is read, so a failure leaves an empty list and not the caller's old
  // names.
  names->clear();
  if (cRecordList::players(m_path).listNames(all) != 0) return -1;
  for (std::string& name : all)
    if (!cRecordList::isReserved(name)) names->push_back(std::move(name));
  return 0;
}

int32_t cSavedGames::findPlayer(const std::string& playerName, uint32_t* count, long* recordsStart) const {
  return cRecordList::players(m_path).find(playerName, count, recordsStart);
}
