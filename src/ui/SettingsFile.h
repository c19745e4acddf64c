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
  // Whether the player may save settings under this name (see cRecordList::acceptsName): false
  // for an empty, reserved or over-long name, with the line to show in *message; logged.
  static bool acceptsName(const std::string& name, std::string* message = nullptr);

  // READ_BROKEN: the file is damaged; the entries read whole before the damage are here all
  // the same (logged). A damaged or missing file that lost its DEFAULT entry gets the built-in
  // defaults back under that name.
  eReadResult read(const std::string& path);
  // Rewrites the file atomically, so a run that dies while saving leaves the previous file
  // whole. When this object read the same file damaged, the damaged file is first kept beside
  // it (and nothing is written if that fails). 0, or -1 (logged).
  int32_t write(const std::string& path) const;

  // Index of the entry of exactly that name, or -1.
  int32_t find(const std::string& name) const;
  // Replaces the record of an entry of that name, or appends a new entry. -1, with the entries
  // unchanged, for a name the file cannot hold as it is (empty, longer than 9 characters) and
  // for the DEFAULT entry once there is one: the shipped defaults are never overwritten.
  int32_t store(const std::string& name, const cSettings& record);

 private:
  std::string m_damagedPath;
};

#endif
