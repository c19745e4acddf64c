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

  static cRecordList players(const std::string& path = "players.cfl");
  static cRecordList settings(const std::string& path = "settings.cfl");
  // The program's own entries: the mark byte followed by LATEST, UNLOADED or DEFAULT.
  static std::string reservedName(const char* word);
  static bool isReserved(const std::string& name);

  // The name as this list stores it: longer names are cut to fit their field.
  std::string boundedName(const std::string& name) const;

  // Every entry in order; -1 when the file is missing or broken (a broken one is logged).
  int read(std::vector<sListEntry>& entries) const;
  int write(const std::vector<sListEntry>& entries) const;
  // Index of the named entry or -1; also the entry count and the file offset of record 0.
  int find(const std::string& name, uint32_t* count = nullptr, long* recordsStart = nullptr) const;
  // The names in order (settings.cfl leaves the reserved ones out); -1 without a readable file.
  int listNames(std::vector<std::string>& names) const;
  // Replaces the record of the named entry or appends a new entry, then rewrites the file.
  int saveEntry(const std::string& name, const std::string& record) const;
  // Fixed-size records only: record i read straight from its offset.
  int readRecord(int index, std::string& record) const;

  const std::string& path() const { return m_path; }

 private:
  cRecordList(std::string path, bool fixedNames, size_t recordSize);
  int readNames(FILE* file, long length, std::vector<std::string>& names) const;
  int readOneRecord(FILE* file, long length, std::string& record) const;
  void logBroken() const;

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
