#ifndef MORROWGLEAM_PLATFORM_DURABLEFILE_H
#define MORROWGLEAM_PLATFORM_DURABLEFILE_H

// Writes that survive a crash or a power cut at any moment: the player's saved games and
// settings are never left half written.

#include <string>

namespace platform {

// Replaces the data file at path by bytes, so that at every moment the file is either the old
// one or the new one, whole. The bytes go to path + ".tmp" in the same folder (a stale one from
// a killed run is simply overwritten), are flushed to the disk, renamed over the old file, and
// the folder is flushed so that the rename itself is kept. 0, or -1 with *error (when given)
// saying which step failed; the old file is then untouched and no temporary file is left.
int writeFileAtomically(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// Keeps the data file at path beside itself under path + suffix, never replacing a file that
// already has that name: "-2", "-3" and so on are added until the name is free. The kept copy
// is on the disk before this returns. The path of the copy, or "" when it could not be made.
std::string keepCopy(const std::string& path, const std::string& suffix);

// Local date and time as "YYYYMMDD-HHMMSS", to tell kept files apart by name: now, or the
// given seconds since 1970.
std::string fileTimeStamp();
std::string fileTimeStamp(long long secondsSince1970);

}  // namespace platform

#endif
