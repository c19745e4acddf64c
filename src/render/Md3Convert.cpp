#include "render/Md3Convert.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "render/AnimModel.h"

int dropMd3(const std::vector<std::string>& params, std::string& message) {
  char text[512];
  if (params.size() < 2 || params.size() > 4) {
    message = "usage: drop_md3 <folder> <name> [size] [output]";
    return -1;
  }
  cAnimModel model;
  if (!model.loadMD3(params[0], params[1])) {
    message = SDL_GetError();
    return -1;
  }
  if (params.size() >= 3) {
    char* end = nullptr;
    const double size = std::strtod(params[2].c_str(), &end);
    if (end == params[2].c_str() || !(size > 0.0)) {
      std::snprintf(text, sizeof text, "Invalid size \"%s\"", params[2].c_str());
      message = text;
      return -1;
    }
    model.scaleToSize(static_cast<float>(size));
  }
  const std::string& output = params.size() == 4 ? params[3] : params[1];
  if (model.head.meshes.empty() || model.upper.meshes.empty() || model.lower.meshes.empty()) {
    std::snprintf(text, sizeof text, "%s has a part without meshes, nothing written", params[1].c_str());
    message = text;
    return -1;
  }
  if (!model.exportCFF(output)) {
    std::snprintf(text, sizeof text, "Could not write the CFF files %s_*.cff", output.c_str());
    message = text;
    return -1;
  }
  std::snprintf(text, sizeof text, "CFF animation saved to %s", output.c_str());
  message = text;
  return 0;
}
