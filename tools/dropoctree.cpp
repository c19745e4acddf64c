// Builds a level octree from a model without opening a window: the dropOctree console command
// for the content pipeline and for level authors at a terminal.
#include <cstdio>
#include <string>
#include <vector>

#include "core/LogMgr.h"
#include "render/Octree.h"
#include "render/TextureNames.h"

int main(int argc, char** argv) {
  // With no window there is no texture registry; the octree file only needs the names, so they
  // are kept whether or not the pictures are there yet, and the missing ones are reported.
  cTextureNames textures;
  cTextureSource::install(&textures);
  const std::vector<std::string> params(argv + 1, argv + argc);
  const int result = dropOctree(params, [](const char* line) { std::printf("%s\n", line); });
  for (const std::string& name : textures.missing())
    std::printf("Texture %s not found; its name is kept in the octree\n", name.c_str());
  cTextureSource::install(nullptr);
  destroyLogMgr();
  return result == 0 ? 0 : 1;
}
