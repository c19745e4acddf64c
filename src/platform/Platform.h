#ifndef MORROWGLEAM_PLATFORM_PLATFORM_H
#define MORROWGLEAM_PLATFORM_PLATFORM_H

// The one seam between the game and the operating system. Everything that differs between
// desktops (path spelling, clocks, the GL extension loader, the audio device) goes through here.

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// Data files name their paths with backslashes ("sounds\action", "IMG\alpha.tga") and were
// written on a file system that ignores case. Turns such a path into one that opens here: the
// separators become slashes, and each component that does not exist as written is matched
// against its directory without regard to case. Components that match nothing are kept as
// written, so the result is also right for a file about to be created.
std::string resolveDataPath(const std::string& path);

// fopen on a data path, after resolveDataPath.
FILE* openDataFile(const std::string& path, const char* mode);
// Whether an open file is a plain file: a folder or a device opens like one and reports a size
// that means nothing.
bool isRegularFile(FILE* file);

// Creates the directories leading to a data path that is about to be written.
void makeParentDirectories(const std::string& path);

// Local time of day as "HH:MM:SS".
std::string timeOfDayString();
// Local date as "MM/DD/YY".
std::string dateString();

// Milliseconds since SDL started, and a sleep of that unit (both SDL's).
uint32_t ticks();
void sleepMs(uint32_t ms);

// Address of a GL entry point, or null when the driver lacks it.
void* glProcAddress(const char* name);

// The OpenAL device to open: null asks for the system's default device; a non-empty
// configured name asks for that device.
const char* audioDeviceName(const std::string& configured);

}  // namespace platform

#endif
