/*
 * Converts an MD3 character made of a lower, an upper and a head part to CFF files, and measures
 * such a character. Both entry points load it through loadCharacter, which fills a cAnimModel part
 * by part and notes each skin it had to substitute. dropMd3 checks its numbers before it opens a
 * file, then scales, shifts the height and exports, in that order. Loading errors travel through
 * the SDL error string into the caller's message.
 */
#include "render/Md3Convert.h"

#include <SDL.h>
#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/LogMgr.h"
#include "platform/Platform.h"
#include "render/AnimModel.h"

namespace {

const char* const USAGE = "usage: drop_md3 <folder> <name> [size] [output] [height offset | feet]";

// Tests by opening the file, so one that exists but cannot be read counts as missing.
bool fileExists(const std::string& path) {
  FILE* f = platform::openDataFile(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The first skin file of a part in the folder ("lower_red.skin" before "lower_x.skin"), the
// folder's own spelling of the name kept; empty when there is none.
std::string firstSkin(const std::string& folder, const std::string& part) {
  DIR* dir = opendir(platform::resolveDataPath(folder).c_str());
  if (!dir) return std::string();
  const std::string prefix = part + "_";
  std::vector<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // Something must stand between the prefix and the ending, so "lower_.skin" is passed over. The
    // length test comes first because it also keeps size() - 5 from wrapping on short names.
    if (name.size() > prefix.size() + 5 && strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0 &&
        strcasecmp(name.c_str() + name.size() - 5, ".skin") == 0)
      found.push_back(name);
  }
  closedir(dir);
  if (found.empty()) return std::string();
  // readdir() promises no order; taking the smallest name makes the choice repeatable. The
  // comparison is by bytes, so capitals sort before small letters.
  return *std::min_element(found.begin(), found.end());
}

// Reads the three body parts with their skins and the animation list, as cAnimModel::loadMD3
// does, but takes another skin of a part when its default one is missing.
bool loadCharacter(const std::string& folder, const std::string& name, cAnimModel& model, std::string& notes) {
  // partName builds the file names, and each message takes the path that failed as its one
  // argument.
  struct sStep {
    cAnimPart* part;
    const char* partName;
    const char* modelMessage;
    const char* skinMessage;
  };
  const sStep steps[] = {{&model.lower, "lower", "Cannot load the Lower model: \"%s\"", "Cannot load the Lower skin: \"%s\""},
                         {&model.upper, "upper", "Cannot load the Upper model: \"%s\"", "Cannot load the Upper skin: \"%s\""},
                         {&model.head, "head", "Cannot load the Head model: \"%s\"", "Cannot load the Head skin: \"%s\""}};
  for (const sStep& step : steps) {
    const std::string file = folder + "\\" + name + "_" + step.partName + ".md3";
    if (!step.part->loadMD3(file)) {
      SDL_SetError(step.modelMessage, file.c_str());
      return false;
    }
    ++model.partCount;
    const std::string wanted = std::string(step.partName) + "_default.skin";
    std::string skin = folder + "\\" + wanted;
    // When the folder has no other skin either, `skin` keeps the default path, so the error below
    // names the file that was expected.
    if (!fileExists(skin)) {
      const std::string other = firstSkin(folder, step.partName);
      if (!other.empty()) {
        skin = folder + "\\" + other;
        char text[600];
        std::snprintf(text, sizeof text, "No %s in %s: skin %s used for the %s part", wanted.c_str(), folder.c_str(),
                      other.c_str(), step.partName);
        // The text holds file names, so it goes in as an argument; a percent sign in it would
        // otherwise be read as a format.
        cLogMgr::instance()->info("%s", text);
        // The trailing separator lets callers put their own text straight behind the notes.
        notes += std::string(text) + "; ";
      }
    }
    if (!step.part->loadSkin(folder, skin)) {
      SDL_SetError(step.skinMessage, skin.c_str());
      return false;
    }
  }
  const std::string list = folder + "\\animation.cfg";
  // A missing list is logged and the load goes on; idleFrame() answers 0 for an empty list.
  if (!model.loadAnimations(list)) cLogMgr::instance()->error("Cannot load the animation list \"%s\"", list.c_str());
  model.loadShadowMeshes(folder, name, cAnimModel::SHADOW_MD3);
  // Chains the parts: the lower one carries the upper at the torso tag, and the upper one carries
  // the head.
  cAnimModel::attach(&model.lower, &model.upper, "tag_torso");
  cAnimModel::attach(&model.upper, &model.head, "tag_head");
  return true;
}

// A number within [low, high]; false for text that is not wholly a finite number in range.
bool numberIn(const std::string& text, double low, double high, bool lowIncluded, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The first test catches text without a number, the second leftovers as in "12cm", and the third
  // "inf" and "nan", which strtod accepts. `value` is written even on failure, so only the result
  // tells whether it counts.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return false;
  return (lowIncluded ? value >= low : value > low) && value <= high;
}

// The frame the character stands in when idle: the first frame of the legs idle animation, or
// frame 0 when the list has none.
int idleFrame(const cAnimPart& lower) {
  // The range test keeps a list that does not fit the model from naming a frame the part lacks.
  for (const cAnimationRecord& a : lower.animations)
    if (strcasecmp(a.name, "LEGS_IDLE") == 0 && a.firstFrame >= 0 && a.firstFrame < lower.numFrames) return a.firstFrame;
  return 0;
}

// Lowest vertical coordinate (MD3 z) of the lower part in that frame; false without vertices.
bool lowestPoint(const cAnimPart& lower, int frame, float& lowest) {
  bool any = false;
  // Starts at the largest float so that the first vertex replaces it; without vertices the value
  // means nothing and the result is false.
  lowest = std::numeric_limits<float>::max();
  for (const cAnimMesh& mesh : lower.meshes) {
    const size_t per = static_cast<size_t>(mesh.verticesPerFrame);
    // Frames lie one after another in the vertex list: with 100 vertices per frame, frame 3 covers
    // 300 to 399.
    const size_t first = per * static_cast<size_t>(frame);
    for (size_t i = first; i < first + per && i < mesh.vertices.size(); ++i) {
      lowest = std::min(lowest, mesh.vertices[i].z);
      any = true;
    }
  }
  return any;
}

// The lower part carries the others on its tags, so moving it and its tags moves the whole
// character.
void raise(cAnimPart& lower, float offset) {
  // Vertices of all frames move, and the shadow meshes with them, so the two stay aligned
  // throughout the animation.
  for (std::vector<cAnimMesh>* meshes : {&lower.meshes, &lower.shadowMeshes})
    for (cAnimMesh& mesh : *meshes)
      for (cVector3& v : mesh.vertices) v.z += offset;
  for (cTagRecord& tag : lower.tags) tag.origin.z += offset;
}

}  // namespace

// Returns 0 once the files are written and -1 otherwise; `message` is set either way.
int dropMd3(const std::vector<std::string>& params, std::string& message) {
  char text[700];
  if (params.size() < 2 || params.size() > 5) {
    message = USAGE;
    return -1;
  }
  // 0 stands for "no size given" and skips the scaling. A typed 0 is refused, so the two cannot be
  // confused.
  double size = 0.0;
  if (params.size() >= 3 && !numberIn(params[2], 0.0, MD3_MAX_SIZE, false, size)) {
    std::snprintf(text, sizeof text, "Invalid size \"%s\": give a number above 0 and at most %g", params[2].c_str(),
                  MD3_MAX_SIZE);
    message = text;
    return -1;
  }
  const bool toFeet = params.size() == 5 && strcasecmp(params[4].c_str(), "feet") == 0;
  double offset = 0.0;
  if (params.size() == 5 && !toFeet && !numberIn(params[4], -MD3_MAX_OFFSET, MD3_MAX_OFFSET, true, offset)) {
    std::snprintf(text, sizeof text, "Invalid height \"%s\": give \"feet\" or an offset from %g to %g",
                  params[4].c_str(), -MD3_MAX_OFFSET, MD3_MAX_OFFSET);
    message = text;
    return -1;
  }
  cAnimModel model;
  std::string notes;
  if (!loadCharacter(params[0], params[1], model, notes)) {
    message = SDL_GetError();
    return -1;
  }
  // Scaling comes before the height is measured or changed, so the offset is in units of the
  // finished model.
  if (size > 0.0) model.scaleToSize(static_cast<float>(size));
  if (toFeet) {
    float lowest;
    // A lowest point 10 below MD3_FEET_HEIGHT gives an offset of +10. Without vertices the offset
    // stays 0 and nothing moves.
    if (lowestPoint(model.lower, idleFrame(model.lower), lowest)) offset = MD3_FEET_HEIGHT - lowest;
  }
  if (offset != 0.0) raise(model.lower, static_cast<float>(offset));
  const std::string& output = params.size() >= 4 ? params[3] : params[1];
  // Checked before the export, so an incomplete character leaves no files from this call.
  if (model.head.meshes.empty() || model.upper.meshes.empty() || model.lower.meshes.empty()) {
    std::snprintf(text, sizeof text, "%s has a part without meshes, nothing written", params[1].c_str());
    message = notes + text;
    return -1;
  }
  if (!model.exportCFF(output)) {
    std::snprintf(text, sizeof text, "Could not write the CFF files %s_*.cff", output.c_str());
    message = notes + text;
    return -1;
  }
  // With "feet" the offset is reported even when it came out as 0; a negative one prints as
  // "raised by -2.000".
  if (toFeet || offset != 0.0)
    std::snprintf(text, sizeof text, "CFF animation saved to %s, raised by %.3f", output.c_str(), offset);
  else
    std::snprintf(text, sizeof text, "CFF animation saved to %s", output.c_str());
  message = notes + text;
  return 0;
}

// Gives the size of the character as loaded, unscaled, or -1 with the reason in `message`. On
// success `message` holds the notes on replaced skins and is empty when there were none.
float md3CharacterSize(const std::string& folder, const std::string& name, std::string& message) {
  cAnimModel model;
  std::string notes;
  if (!loadCharacter(folder, name, model, notes)) {
    message = SDL_GetError();
    return -1.0f;
  }
  message = notes;
  return model.size();
}
