#ifndef MORROWGLEAM_UI_SETTINGSFILE_H
#define MORROWGLEAM_UI_SETTINGSFILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "ui/Settings.h"

// settings.cfl as settings records: the list file's entries, each record decoded. Entry names
// beginning with the byte 0xA3 belong to the program and are never listed.
class cSettingsFile {
 public:
  static const std::string LATEST;
  static const std::string DEFAULT;
  static const char* const FILE_NAME;

  enum eReadResult { READ_OK = 0, READ_MISSING = -1, READ_BROKEN = -2 };

  std::vector<std::string> names;
  std::vector<cSettings> records;

  // The name as it is stored: cut at its terminator and to its 10-byte field.
  static std::string fieldName(const std::string& name);
  static bool isReserved(const std::string& name);

  // A broken file is logged and counts as empty.
  eReadResult read(const std::string& path);
  // Writes a temporary file beside the old one and renames it over it once it is complete, so
  // a run that dies while saving leaves the previous file whole. 0, or -1 (logged).
  int32_t write(const std::string& path) const;

  // Index of the entry of that name, or -1.
  int32_t find(const std::string& name) const;
  // Replaces the record of an entry of that name, or appends a new entry.
  void store(const std::string& name, const cSettings& record);
};

#endif
