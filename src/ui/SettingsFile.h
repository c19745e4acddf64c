#ifndef MORROWGLEAM_UI_SETTINGSFILE_H
#define MORROWGLEAM_UI_SETTINGSFILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "ui/Settings.h"

// settings.cfl: a count, the names in 10-byte fields, then one 214-byte record per name.
// Entry names beginning with the byte 0xA3 belong to the program and are never listed.
class cSettingsFile {
 public:
  static constexpr size_t NAME_FIELD = 10;
  // A name keeps at most this many characters; longer ones are cut to fit their field.
  static constexpr size_t NAME_LIMIT = NAME_FIELD - 1;
  static constexpr char RESERVED_MARK = '\xA3';
  static const char* const LATEST;
  static const char* const DEFAULT;
  static const char* const FILE_NAME;

  enum eReadResult { READ_OK = 0, READ_MISSING = -1, READ_BROKEN = -2 };

  std::vector<std::string> names;
  std::vector<cSettings> records;

  // The name as it is stored: cut at its terminator and to the field.
  static std::string fieldName(const std::string& name);
  static bool isReserved(const std::string& name) { return !name.empty() && name[0] == RESERVED_MARK; }

  // Parses a whole file. A file cut short keeps the entries whose records are complete and
  // reports READ_BROKEN; nothing is read from outside the bytes given.
  eReadResult parse(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> serialize() const;

  // Reads the file; a broken one is reported in the log.
  eReadResult read(const std::string& path);
  // Writes a temporary file beside the old one and renames it over it, so a run that dies
  // while saving leaves the previous file whole. 0 or -1 (logged).
  int32_t write(const std::string& path) const;

  // Index of the entry of that name, or -1.
  int32_t find(const std::string& name) const;
  // Replaces the record of an entry of that name, or appends a new entry.
  void store(const std::string& name, const cSettings& record);
};

#endif
