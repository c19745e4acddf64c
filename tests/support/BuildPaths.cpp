/*
 * Locates the build from the running executable's own path, falling back to the current directory.
 */
#include "support/BuildPaths.h"

#include <unistd.h>

#include <cstdlib>

std::string buildDir() {
  char self[4096];
  // readlink adds no terminator, so one byte is kept free for it.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  self[n] = 0;
  std::string path(self);
  for (int i = 0; i < 2; ++i) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    path.erase(slash);
  }
  return path;
}

std::string gameDir() {
  const char* env = std::getenv("MORROWGLEAM_GAME_DIR");
  return env && *env ? env : buildDir() + "/game";
}
