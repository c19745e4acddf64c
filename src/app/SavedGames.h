#ifndef MORROWGLEAM_APP_SAVEDGAMES_H
#define MORROWGLEAM_APP_SAVEDGAMES_H

#include <cstdint>
#include <string>
#include <vector>

// The inventory as a saved game stores it: entry count, selected index, then per entry the
// item's name with its zero byte and its count, all integers 32-bit little-endian. Items are
// named rather than numbered so a saved game survives a catalogue that gains or reorders items.
struct cStoredInventory {
  struct sEntry {
    std::string itemName;
    int32_t count = 0;
  };
  std::vector<sEntry> entries;
  int32_t selected = 0;

  size_t storedLength() const;
  void append(std::string& out) const;
  // Reads from at, which moves past what was read; false when the bytes run out first.
  bool read(const std::string& bytes, size_t* at);
};

// One entry of players.cfl: where a player starts again, with what, under which settings.
struct cSavedGame {
  static constexpr size_t TEXT_BUFFER = 128;

  cStoredInventory inventory;
  std::string playerName;
  std::string spawnPoint;
  std::string levelFile;
  std::string settingsName;

  // Guards the level file and spawn point against hand edits: three characters of the texts
  // (taken as signed bytes) weighed by fixed factors.
  static int32_t checkWord(const std::string& levelFile, const std::string& settingsName,
                           const std::string& spawnPoint);

  // The record bytes; a size above 0 is written into the size field instead of the real one.
  // An empty settings name is stored as the LATEST entry.
  std::string encode(uint32_t size = 0) const;
  // False for a record whose size field or texts do not fit its bytes. A record failing its
  // check word keeps everything but its spawn point and level file, which come back empty.
  static bool decode(const std::string& record, cSavedGame* out);
};

// players.cfl as a whole: one saved game per player name.
class cSavedGames {
 public:
  static const char* const FILE_NAME;

  explicit cSavedGames(std::string path = FILE_NAME) : m_path(std::move(path)) {}

  // Stores the game under its player name, dropping every record whose spawn point is empty,
  // and rewrites the file atomically. A game whose player name may not be saved (empty,
  // reserved) or whose texts do not fit their 128-byte buffers is refused before anything is
  // touched. A damaged file, or one losing entries to the drop, is kept aside first, and every
  // entry read whole from it stays. 0, or -1 with the reason in *message (also logged).
  int32_t save(const cSavedGame& game, std::string* message = nullptr) const;
  // Why the game cannot be saved as it is, or "" when it can.
  static std::string refusal(const cSavedGame& game);
  // 0, or -1 when the file or the entry is missing or the record is broken (logged).
  int32_t load(const std::string& playerName, cSavedGame* out) const;
  // 0, or -1 without a readable file.
  int32_t listPlayers(std::vector<std::string>* names) const;
  // Index of the entry or -1; also the entry count and the file position of the first record.
  int32_t findPlayer(const std::string& playerName, uint32_t* count = nullptr, long* recordsStart = nullptr) const;

 private:
  std::string m_path;
};

#endif
