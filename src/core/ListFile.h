#ifndef MORROWGLEAM_CORE_LISTFILE_H
#define MORROWGLEAM_CORE_LISTFILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The ".cfl" lists. Two are binary lists of named records that the game writes (players.cfl,
// settings.cfl); two are hand-written text lists it only reads (keynames.cfl, hierarchy.cfl).

struct sListEntry {
  std::string name;
  // The record's bytes exactly as stored; what they mean belongs to the list's owner.
  std::string record;
};

// A binary named-record list: a 32-bit little-endian count, the names, then the records.
// players.cfl ends each name with a zero byte and starts each record with its own length;
// settings.cfl keeps names in 10-byte fields and records of 214 bytes.
class cRecordList {
 public:
  static constexpr size_t PLAYER_NAME_MAX = 127;
  static constexpr size_t SETTINGS_NAME_FIELD = 10;
  static constexpr size_t SETTINGS_RECORD_SIZE = 214;
  static constexpr unsigned char RESERVED_MARK = 0xA3;
  // Far beyond any real list; a larger file is read only this far, as damaged.
  static constexpr size_t MAX_FILE_BYTES = 64u << 20;

  static cRecordList players(const std::string& path = "players.cfl");
  static cRecordList settings(const std::string& path = "settings.cfl");
  // The program's own entries: the mark byte followed by LATEST, UNLOADED or DEFAULT.
  static std::string reservedName(const char* word);
  static bool isReserved(const std::string& name);

  // The name as this list stores it: longer names are cut to fit their field.
  std::string boundedName(const std::string& name) const;
  // Longest name a player may give an entry of this list (9 in settings.cfl, 127 in players.cfl).
  size_t nameLimit() const;
  // Whether a name the player typed may be saved in this list: not empty, not one of the
  // program's reserved names, and no longer than nameLimit() (a longer name is refused, never
  // cut, so two long names can never overwrite each other). A refusal is logged; *message, when
  // given, receives the one line to show the player.
  bool acceptsName(const std::string& name, std::string* message = nullptr) const;

  // Every entry in order: 0 when the file could be opened, -1 when it is missing. A damaged
  // file (cut short, a record overrunning the file, bytes after the last record) still gives
  // every entry read whole before the damage; it is logged with the number of entries kept,
  // and *damaged is set.
  int read(std::vector<sListEntry>& entries, bool* damaged = nullptr) const;
  // Rewrites the whole file atomically. A name that cannot be stored exactly (empty, longer
  // than its field, holding a zero byte) is refused before anything is written. 0 or -1.
  int write(const std::vector<sListEntry>& entries) const;
  // Keeps the file as it stands beside itself, as path + ".damaged-" + date and time, never
  // over an earlier kept copy. 0, or -1 (logged) when no copy could be made.
  int keepDamagedCopy() const;
  // Index of the named entry or -1; also the entry count and the file offset of record 0.
  int find(const std::string& name, uint32_t* count = nullptr, long* recordsStart = nullptr) const;
  // The names in order (settings.cfl leaves the reserved ones out); -1 without the file.
  int listNames(std::vector<std::string>& names) const;
  // Replaces the record of the named entry or appends a new entry, then rewrites the file. A
  // damaged file is kept aside first, and the new file holds every entry saved from it.
  int saveEntry(const std::string& name, const std::string& record) const;
  // Fixed-size records only: record i read straight from its offset.
  int readRecord(int index, std::string& record) const;

  const std::string& path() const { return m_path; }

 private:
  cRecordList(std::string path, bool fixedNames, size_t recordSize);
  // Splits the file's bytes into entries up to the first damage; false when damaged.
  bool parse(const std::string& bytes, std::vector<sListEntry>& entries, uint32_t* declared,
             size_t* recordsStart) const;
  bool storable(const std::string& name) const;

  std::string m_path;
  bool m_fixedNames;
  // 0: each record begins with its own 32-bit length.
  size_t m_recordSize;
};

// keynames.cfl: the names of the 16 bindable commands, then pairs of key name and key code.
class cKeyNames {
 public:
  static constexpr int COMMANDS = 16;
  static constexpr int KEYS = 322;
  static constexpr int SLOT = 20;

  cKeyNames();
  // -1 when the file cannot be opened; the tables then keep their blanks and question marks.
  int load(const std::string& path = "keynames.cfl");
  const char* command(int index) const;
  const char* key(int code) const;

 private:
  static void fillSlot(char* slot, const std::string& word);
  // How many of the file's first words name commands.
  static size_t commandWordCount(const std::vector<std::string>& words);

  char m_commands[COMMANDS][SLOT];
  char m_keys[KEYS][SLOT];
};

// hierarchy.cfl: object types at depth 0, races below them at depth 1, classes at depth 2. Each
// minus sign before the name adds one to the depth; a tilde starts a comment.
class cHierarchy {
 public:
  static constexpr size_t MAX_LINE = 254;

  // -1 when the file cannot be opened.
  int load(const std::string& path = "hierarchy.cfl");
  // Each index counts the entries of its depth before the match, from the match of the level
  // above; the index of a level that is not found keeps the caller's value.
  void find(const std::string& type, const std::string& race, const std::string& cls, int* typeIndex, int* raceIndex,
            int* classIndex) const;
  // Depth and name of one line; false for a line without a name.
  static bool parseLine(const std::string& line, int* depth, std::string* name);

 private:
  struct sEntry {
    int depth;
    std::string name;
  };
  std::vector<sEntry> m_entries;
};

#endif
