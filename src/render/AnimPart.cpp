/*
 * Keeps the look-up side of a body part: animation records with their name hash, tags found by
 * name or by frame, and the textures of the meshes. Texture work runs in two steps tied by mesh
 * index: loadSkin matches skin lines to mesh names and fills textureNames, then loadTextures turns
 * each name into a texture id. The meshes must be loaded before either, since both size
 * textureNames to them.
 */
#include "render/AnimPart.h"

#include <SDL.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/LogMgr.h"
#include "platform/Platform.h"
#include "render/CffByteReader.h"
#include "script/CmlHash.h"

namespace {

bool fileExists(const std::string& dataPath) {
  FILE* f = platform::openDataFile(dataPath, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// Skin files come from many exporters: CR before the line feed, blanks around the text.
std::string trimSkinLine(std::string line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
  size_t start = 0;
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  return line.substr(start);
}

// "surface,path/to/picture.tga," names its picture after the comma; only the file name counts,
// because the picture is looked for beside the model whatever folder the exporter had.
std::string skinTextureFile(const std::string& line) {
  // The line "torso,models/a/torso.tga," yields torso.tga; a line without a comma is treated as a
  // path in full.
  const size_t comma = line.find(',');
  std::string field = comma == std::string::npos ? line : line.substr(comma + 1);
  while (!field.empty() && (field.back() == ',' || field.back() == ' ' || field.back() == '\t')) field.pop_back();
  const size_t slash = field.find_last_of("/\\");
  return slash == std::string::npos ? field : field.substr(slash + 1);
}

}  // namespace

void cAnimationRecord::setName(const std::string& text) {
  std::memset(name, 0, sizeof name);
  // Copies at most 255 bytes, so the zero set by memset ends even a name that is cut.
  std::strncpy(name, text.c_str(), NAME_LENGTH - 1);
}

void cAnimationRecord::rehash() {
  name[NAME_LENGTH - 1] = '\0';
  nameHash = animationNameHash(name);
}

int32_t animationNameHash(const char* name) { return name ? cmlHash(name) : 0; }

void cAnimPart::clear() { *this = cAnimPart(); }

void cAnimPart::addAnimation(const cAnimationRecord& record) {
  animations.push_back(record);
  animations.back().rehash();
}

int cAnimPart::findTag(const char* name) const {
  if (!name) return -1;
  // Bounded to frame 0, where the tag's index is also its slot in attachments.
  const int count = std::min<int>(numTags, static_cast<int>(tags.size()));
  for (int i = 0; i < count; ++i) {
    if (strncasecmp(tags[i].name, name, cTagRecord::NAME_LENGTH) == 0) return i;
  }
  return -1;
}

const cTagRecord* cAnimPart::tag(int frame, int index) const {
  if (frame < 0 || index < 0 || index >= numTags) return nullptr;
  // With 3 tags per frame, tag 1 of frame 2 is record 2 * 3 + 1 = 7. A frame past the last falls
  // outside tags and gives null.
  const size_t at = static_cast<size_t>(frame) * numTags + index;
  return at < tags.size() ? &tags[at] : nullptr;
}

int cAnimPart::maxVerticesPerFrame() const {
  int most = 0;
  for (const cAnimMesh& mesh : meshes) most = std::max(most, mesh.verticesPerFrame);
  return most;
}

bool cAnimPart::loadSkin(const std::string& modelDirectory, const std::string& skinFile) {
  std::vector<unsigned char> bytes;
  if (!cCffByteReader::readFile(skinFile, bytes)) {
    SDL_SetError("Could not load skin: %s", skinFile.c_str());
    return false;
  }
  textureNames.resize(meshes.size());
  const std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimSkinLine(text.substr(start, end - start));
    start = end + 1;
    // Tag lines name attachment points, and "tag_torso" would otherwise match a "torso" mesh.
    if (line.empty() || strncasecmp(line.c_str(), "tag_", 4) == 0) continue;
    const std::string file = skinTextureFile(line);
    if (file.empty()) continue;
    // The mesh name may stand anywhere in the line, the path included, so one line can serve
    // several meshes, and a later match replaces an earlier one.
    for (size_t i = 0; i < meshes.size(); ++i) {
      if (!meshes[i].name.empty() && line.find(meshes[i].name) != std::string::npos)
        textureNames[i] = modelDirectory + "\\" + file;
    }
  }
  return true;
}

void cAnimPart::loadTextures(const tTextureLoader& loader, std::vector<std::string>& reported) {
  textureNames.resize(meshes.size());
  for (size_t i = 0; i < meshes.size(); ++i) {
    const std::string& name = textureNames[i];
    // Reset first, so a mesh with no name or a failed load does not keep an id from before.
    meshes[i].textureId = -1;
    if (name.empty()) continue;
    // Looked for before the loader runs, so the log can tell a missing file from an unreadable
    // one.
    const bool found = fileExists(name);
    if (found) meshes[i].textureId = loader(name);
    if (meshes[i].textureId >= 0) continue;
    if (std::find(reported.begin(), reported.end(), name) != reported.end()) continue;
    reported.push_back(name);
    if (!found)
      cLogMgr::instance()->error("Cannot find the texture \"%s\"; the mesh is drawn without it", name.c_str());
    else
      cLogMgr::instance()->error("Cannot load the texture \"%s\"; the mesh is drawn without it", name.c_str());
  }
}
