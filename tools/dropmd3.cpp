// Converts a character's MD3 set to the game's CFF files, as the console's drop_md3 does.
#include <cstdio>
#include <string>
#include <vector>

#include "core/LogMgr.h"
#include "render/Md3Convert.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) {
    std::fprintf(stderr, "usage: %s <folder> <name> [size] [output]\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> params(argv + 1, argv + argc);
  std::string message;
  const int result = dropMd3(params, message);
  std::fprintf(result == 0 ? stdout : stderr, "%s\n", message.c_str());
  destroyLogMgr();
  return result == 0 ? 0 : 1;
}
