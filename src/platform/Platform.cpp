/*
 * Turns data paths into names that open on this system, and wraps the clocks, the sleep and the GL
 * loader behind plain functions. Opening a file and creating its folders both go through the same
 * path resolution, so the two agree on spelling. Nothing is kept between calls: a file made in the
 * meantime is seen by the next one.
 */
#include "platform/Platform.h"

#include <SDL.h>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <ctime>
#include <vector>

namespace platform {
namespace {

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Empty parts are kept, so joining with slashes gives back the same shape: "/a//b" splits into "",
// "a", "", "b".
std::vector<std::string> splitComponents(const std::string& path) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

// The entry of dir whose name equals name without regard to case, or name itself.
std::string matchInDirectory(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return name;
  std::string found = name;
  while (dirent* e = readdir(d)) {
    // If two entries differ only in case, whichever readdir returns first wins.
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string formatLocalTime(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  const size_t n = std::strftime(buf, sizeof buf, format, &local);
  // strftime returns 0 when the text does not fit, which gives an empty string here.
  return std::string(buf, n);
}

}  // namespace

std::string resolveDataPath(const std::string& path) {
  std::string direct = path;
  for (char& c : direct) {
    if (c == '\\') c = '/';
  }
  if (direct.empty() || exists(direct)) return direct;

  const std::vector<std::string> parts = splitComponents(path);
  std::string result;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::string name = part;
    if (!part.empty() && part != "." && part != "..") {
      // result already holds the corrected spelling of the parents and ends in a slash. With a
      // folder "img" on disk, "IMG\alpha.tga" first becomes "img/", and alpha.tga is then looked
      // for in there.
      const std::string candidate = result + part;
      if (!exists(candidate)) name = matchInDirectory(result, part);
    }
    result += name;
    if (i + 1 < parts.size()) result += '/';
  }
  return result;
}

FILE* openDataFile(const std::string& path, const char* mode) {
  return std::fopen(resolveDataPath(path).c_str(), mode);
}

void makeParentDirectories(const std::string& path) {
  const std::string resolved = resolveDataPath(path);
  // Starting at 1 skips the slash of an absolute path. What follows the last slash is the file
  // name and is not created. An existing folder only makes mkdir fail, and the loop goes on.
  for (size_t pos = resolved.find('/', 1); pos != std::string::npos; pos = resolved.find('/', pos + 1)) {
    mkdir(resolved.substr(0, pos).c_str(), 0755);
  }
}

std::string timeOfDayString() { return formatLocalTime("%H:%M:%S"); }

std::string dateString() { return formatLocalTime("%m/%d/%y"); }

uint32_t ticks() { return SDL_GetTicks(); }

bool isRegularFile(FILE* file) {
  struct stat info;
  return file && fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

void sleepMs(uint32_t ms) { SDL_Delay(ms); }

void* glProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

// The pointer refers to the characters of configured, so it is valid only while that string lives
// unchanged.
const char* audioDeviceName(const std::string& configured) { return configured.empty() ? nullptr : configured.c_str(); }

}  // namespace platform
