// The libFuzzer entry of one target, chosen when the target is built.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzTargets.h"

namespace {
const sFuzzTarget* g_target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_target = findFuzzTarget(MORROWGLEAM_FUZZ_TARGET);
  if (!g_target) {
    std::fprintf(stderr, "no fuzz target %s\n", MORROWGLEAM_FUZZ_TARGET);
    std::abort();
  }
  // Readers work in the current directory, as the game does in its own: give them a scratch one.
  const char* base = std::getenv("MORROWGLEAM_FUZZ_DIR");
  std::string dir = base ? base : "/tmp";
  dir += "/morrowgleam-fuzz-" + std::string(MORROWGLEAM_FUZZ_TARGET) + "-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  if (chdir(dir.c_str()) != 0) {
    std::perror(dir.c_str());
    std::abort();
  }
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_target->run(data, size);
  fuzz::keepLogSmall();
  return 0;
}
