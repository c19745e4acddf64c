// Converts a character's MD3 set to the game's CFF files, as the console's drop_md3 does.
//
//   dropmd3 <folder> <name> [size] [output] [height offset | feet]
//   dropmd3 --measure <folder> <name>      prints the set's size before scaling
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/LogMgr.h"
#include "render/Md3Convert.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--measure") == 0) {
    std::string message;
    const float size = md3CharacterSize(argv[2], argv[3], message);
    if (!message.empty()) std::fprintf(size < 0 ? stderr : stdout, "%s\n", message.c_str());
    if (size >= 0) std::printf("%g\n", size);
    destroyLogMgr();
    return size < 0 ? 1 : 0;
  }
  if (argc < 3 || argc > 6) {
    std::fprintf(stderr, "usage: %s <folder> <name> [size] [output] [height offset | feet]\n", argv[0]);
    std::fprintf(stderr, "       %s --measure <folder> <name>\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> params(argv + 1, argv + argc);
  std::string message;
  const int result = dropMd3(params, message);
  std::fprintf(result == 0 ? stdout : stderr, "%s\n", message.c_str());
  destroyLogMgr();
  return result == 0 ? 0 : 1;
}
