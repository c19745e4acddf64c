// Converts a 3DS, OBJ or CPM model into the game's CPM file, or into the plain-text listing.
//
//   convertmodel [--scale S | --size S] [--centre] [--text] INPUT OUTPUT
//
// Paths are data paths as the game writes them (backslashes allowed). Texture names are kept as
// the source names them; the pictures themselves are not needed, and those missing are listed.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/LogMgr.h"
#include "render/Model.h"
#include "render/TextureNames.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: convertmodel [--scale S | --size S] [--centre] [--text] INPUT OUTPUT\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  float scale = 0.0f, size = 0.0f;
  bool centre = false, text = false;
  int arg = 1;
  for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; ++arg) {
    const std::string option = argv[arg];
    if ((option == "--scale" || option == "--size") && arg + 1 < argc) {
      (option == "--scale" ? scale : size) = std::strtof(argv[++arg], nullptr);
    } else if (option == "--centre") {
      centre = true;
    } else if (option == "--text") {
      text = true;
    } else {
      return usage();
    }
  }
  if (argc - arg != 2) return usage();
  const char* input = argv[arg];
  const char* output = argv[arg + 1];

  cTextureNames names;
  cTextureSource::install(&names);
  cModel model;
  int status = 0;
  if (model.load(input, true) < 0) {
    std::fprintf(stderr, "convertmodel: %s\n", SDL_GetError());
    status = 1;
  } else {
    if (centre) model.centre();
    if (scale != 0.0f) model.scaleBy(scale);
    if (size != 0.0f) model.scaleToSize(size);
    const int written = text ? model.writeText(output) : model.writeCPM(output);
    if (written < 0) {
      std::fprintf(stderr, "convertmodel: cannot write %s\n", output);
      status = 1;
    } else {
      std::printf("%s: %d meshes, %d triangles\n", output, model.meshCount(), model.faceTotal());
    }
    for (const std::string& name : names.missing())
      std::printf("Texture %s not found; its name is kept in %s\n", name.c_str(), output);
  }
  cTextureSource::install(nullptr);
  destroyLogMgr();
  return status;
}
