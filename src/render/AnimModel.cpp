/*
 * Builds a character from its lower body, upper body and head files, either CFF or MD3, then hangs
 * the parts on each other and can measure, scale and export the result. Both load paths read the
 * body parts first, because shadow meshes are checked against their frame counts and attachments
 * are looked up among their tags. The CFF path ends by loading the textures, while the MD3 path
 * reads skins and the animation list and leaves loadTextures to the caller. An unreadable body
 * part or skin fails the load, but trouble with shadow meshes or the animation list is only
 * logged.
 */
#include "render/AnimModel.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/LogMgr.h"
#include "platform/Platform.h"
#include "render/CffByteReader.h"
#include "render/TextureSource.h"

namespace {

struct cAnimationLine {
  cAnimationRecord record;
  bool complete = false;
  // Every number, and the end frame they make, fits the record's 32-bit fields.
  bool inRange = true;
};

bool fitsInt32(long long value) { return value >= INT32_MIN && value <= INT32_MAX; }

std::string partFile(const std::string& directory, const std::string& name, const char* suffix) {
  return directory + "\\" + name + suffix;
}

// "first count loop fps // NAME ...": the name is the first word of the comment.
cAnimationLine parseAnimationLine(const std::string& line) {
  cAnimationLine parsed;
  const char* p = line.c_str();
  long long values[4] = {0, 0, 0, 0};
  int read = 0;
  for (; read < 4; ++read) {
    char* end = nullptr;
    values[read] = std::strtoll(p, &end, 10);
    // strtoll leaves end at p when no number follows, so read stays below four and the line counts
    // as incomplete. The numbers not reached keep their zeros.
    if (end == p) break;
    if (!fitsInt32(values[read])) {
      parsed.inRange = false;
      values[read] = 0;
    }
    p = end;
  }
  // Both fit 32 bits, so their sum fits 64.
  if (!fitsInt32(values[0] + values[1])) {
    parsed.inRange = false;
    values[1] = 0;
  }
  while (*p == ' ' || *p == '\t' || *p == '/') ++p;
  const char* nameEnd = p;
  while (*nameEnd && !std::isspace(static_cast<unsigned char>(*nameEnd))) ++nameEnd;
  parsed.record.setName(std::string(p, nameEnd));
  parsed.record.firstFrame = static_cast<int32_t>(values[0]);
  // The end frame is one past the last: first 90 and count 40 give 130, so the animation covers
  // frames 90 to 129.
  parsed.record.endFrame = static_cast<int32_t>(values[0] + values[1]);
  parsed.record.loopFrames = static_cast<int32_t>(values[2]);
  parsed.record.fps = static_cast<int32_t>(values[3]);
  parsed.record.rehash();
  parsed.complete = read == 4;
  return parsed;
}

// The largest absolute coordinate over all frames of the drawn meshes once moved by offset, so it
// is half the side of an origin-centred cube that holds them, not a distance. A part without
// vertices gives 0.
float extent(const cAnimPart& part, const cVector3& offset) {
  float most = 0.0f;
  for (const cAnimMesh& mesh : part.meshes) {
    for (const cVector3& v : mesh.vertices) {
      const cVector3 p = offset + v;
      most = std::max({most, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
  }
  return most;
}

cVector3 firstTagOrigin(const cAnimPart& part) { return part.tags.empty() ? cVector3() : part.tags[0].origin; }

void scaleVertices(cAnimPart& part, float factor) {
  for (std::vector<cAnimMesh>* meshes : {&part.meshes, &part.shadowMeshes})
    for (cAnimMesh& mesh : *meshes)
      for (cVector3& v : mesh.vertices) v *= factor;
}

bool dataFileExists(const std::string& path) {
  FILE* f = platform::openDataFile(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// A shadow mesh follows its part frame for frame, so it needs every frame the part has.
bool shadowFits(const cAnimPart& shadow, const cAnimPart& part) {
  if (shadow.meshes.empty() || shadow.numFrames != part.numFrames) return false;
  for (const cAnimMesh& mesh : shadow.meshes) {
    if (mesh.verticesPerFrame <= 0 || mesh.faces.empty()) return false;
    // Each mesh must hold its own vertex count for every frame: 100 vertices over 30 frames need
    // exactly 3000. The product is formed in size_t so that it is not limited to the range of an
    // int.
    if (mesh.vertices.size() != static_cast<size_t>(mesh.verticesPerFrame) * static_cast<size_t>(part.numFrames))
      return false;
  }
  return true;
}

// What a shadow part keeps: positions and triangles; nothing draws it, so no normals or
// texture coordinates.
cAnimPart shadowPartOf(const cAnimPart& part) {
  cAnimPart out;
  out.numFrames = part.numFrames;
  out.meshes = part.shadowMeshes;
  for (cAnimMesh& mesh : out.meshes) {
    mesh.normals.clear();
    mesh.texCoords.clear();
  }
  out.textureNames.assign(out.meshes.size(), std::string());
  return out;
}

void scaleTagOrigins(cAnimPart& part, size_t count, float factor) {
  count = std::min(count, part.tags.size());
  for (size_t i = 0; i < count; ++i) part.tags[i].origin *= factor;
}

}  // namespace

// Any index other than the three body parts gives the weapon, so a bad index is not reported.
cAnimPart& cAnimModel::part(int index) {
  switch (index) {
    case PART_LOWER:
      return lower;
    case PART_UPPER:
      return upper;
    case PART_HEAD:
      return head;
    default:
      return weapon;
  }
}

const cAnimPart& cAnimModel::part(int index) const { return const_cast<cAnimModel*>(this)->part(index); }

// Does nothing when the tag is not found or has no slot in attachments; a second child on the same
// tag replaces the first.
void cAnimModel::attach(cAnimPart* parent, cAnimPart* child, const char* tagName) {
  if (!parent || !child || !tagName) return;
  const int index = parent->findTag(tagName);
  if (index < 0 || index >= static_cast<int>(parent->attachments.size())) return;
  parent->attachments[index] = child;
}

// The stored pointers lead to this object's own members, so a copy of the model would still have
// the first one's parts hung on it until attachBody runs for the copy.
void cAnimModel::attachBody() {
  attach(&lower, &upper, "tag_torso");
  attach(&upper, &head, "tag_head");
}

// Stops at the first file that cannot be read; parts read before it stay loaded and counted in
// partCount. toGameFrame picks the reader for the body and the shadow files alike, so that both
// end up in the same axes.
bool cAnimModel::loadCFFParts(const std::string& directory, const std::string& name, bool toGameFrame) {
  if (directory.empty() || name.empty()) return false;
  struct cStep {
    cAnimPart* part;
    const char* suffix;
    const char* message;
  };
  const cStep steps[] = {{&head, "_head.cff", "Cannot load the Head model: \"%s\""},
                         {&upper, "_upper.cff", "Cannot load the Upper model: \"%s\""},
                         {&lower, "_lower.cff", "Cannot load the Lower model: \"%s\""}};
  for (const cStep& step : steps) {
    const std::string file = partFile(directory, name, step.suffix);
    const bool ok = toGameFrame ? step.part->readCFF(file) : step.part->readCFFRaw(file);
    if (!ok) {
      SDL_SetError(step.message, file.c_str());
      return false;
    }
    ++partCount;
  }
  loadShadowMeshes(directory, name, toGameFrame ? SHADOW_CFF : SHADOW_CFF_RAW);
  attachBody();
  loadTextures();
  return true;
}

int cAnimModel::loadShadowMeshes(const std::string& directory, const std::string& name, eShadowSource source) {
  const char* const extension = source == SHADOW_MD3 ? ".md3" : ".cff";
  struct cStep {
    cAnimPart* part;
    const char* partName;
  };
  const cStep steps[] = {{&lower, "lower"}, {&upper, "upper"}, {&head, "head"}};
  int loaded = 0;
  for (const cStep& step : steps) {
    // Cleared before the file is looked for, so a part whose file is absent or rejected falls back
    // to its drawn meshes rather than to an earlier shadow.
    step.part->shadowMeshes.clear();
    const std::string file = directory + "\\" + name + "_" + step.partName + "_shadow" + extension;
    if (!dataFileExists(file)) continue;
    cAnimPart shadow;
    const bool read = source == SHADOW_MD3   ? shadow.loadMD3(file)
                      : source == SHADOW_CFF ? shadow.readCFF(file)
                                             : shadow.readCFFRaw(file);
    if (!read) {
      cLogMgr::instance()->error("Cannot load the shadow mesh \"%s\": the drawn mesh casts the shadow", file.c_str());
      continue;
    }
    if (!shadowFits(shadow, *step.part)) {
      cLogMgr::instance()->error(
          "The shadow mesh \"%s\" does not follow the %d frames of its part: the drawn mesh casts the shadow",
          file.c_str(), step.part->numFrames);
      continue;
    }
    step.part->shadowMeshes = std::move(shadow.meshes);
    ++loaded;
  }
  return loaded;
}

bool cAnimModel::loadCFF(const std::string& directory, const std::string& name) {
  return loadCFFParts(directory, name, true);
}

bool cAnimModel::loadCFFRaw(const std::string& directory, const std::string& name) {
  return loadCFFParts(directory, name, false);
}

// Each part needs both its model and its skin, and the skin is read second because its lines are
// matched to the names of the meshes just loaded.
bool cAnimModel::loadMD3(const std::string& directory, const std::string& name) {
  if (directory.empty() || name.empty()) return false;
  struct cStep {
    cAnimPart* part;
    const char* suffix;
    const char* skin;
    const char* modelMessage;
    const char* skinMessage;
  };
  const cStep steps[] = {{&lower, "_lower.md3", "lower_default.skin", "Cannot load the Lower model: \"%s\"",
                          "Cannot load the Lower skin: \"%s\""},
                         {&upper, "_upper.md3", "upper_default.skin", "Cannot load the Upper model: \"%s\"",
                          "Cannot load the Upper skin: \"%s\""},
                         {&head, "_head.md3", "head_default.skin", "Cannot load the Head model: \"%s\"",
                          "Cannot load the Head skin: \"%s\""}};
  for (const cStep& step : steps) {
    const std::string file = partFile(directory, name, step.suffix);
    if (!step.part->loadMD3(file)) {
      SDL_SetError(step.modelMessage, file.c_str());
      return false;
    }
    ++partCount;
    const std::string skin = directory + "\\" + step.skin;
    if (!step.part->loadSkin(directory, skin)) {
      SDL_SetError(step.skinMessage, skin.c_str());
      return false;
    }
  }
  const std::string list = directory + "\\animation.cfg";
  if (!loadAnimations(list)) cLogMgr::instance()->error("Cannot load the animation list \"%s\"", list.c_str());
  loadShadowMeshes(directory, name, SHADOW_MD3);
  attachBody();
  return true;
}

// Fills the lower and upper lists from the text file. All lines are parsed before any is handed
// out, since the legs offset needs the fourteenth. A file that cannot be read returns false and
// leaves both lists as they were.
bool cAnimModel::loadAnimations(const std::string& fileName) {
  std::vector<unsigned char> bytes;
  if (!cCffByteReader::readFile(fileName, bytes)) return false;
  const std::string text(bytes.begin(), bytes.end());

  std::vector<cAnimationLine> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only lines that open with a digit count towards the line numbers, so comments and headers do
    // not move the torso and legs lines.
    if (line.empty() || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
    // Faulty lines are stored too: dropping one would shift every later line and take the offset
    // from the wrong animations.
    lines.push_back(parseAnimationLine(line));
    if (!lines.back().complete)
      cLogMgr::instance()->error("Animation line %d of \"%s\" needs four numbers", static_cast<int>(lines.size() - 1),
                                 fileName.c_str());
    else if (!lines.back().inRange)
      cLogMgr::instance()->error("Animation line %d of \"%s\" has a number out of range",
                                 static_cast<int>(lines.size() - 1), fileName.c_str());
  }

  lower.animations.clear();
  upper.animations.clear();
  // The legs file leaves out the torso-only frames, so legs animations move down by their count.
  int64_t legsOffset = 0;
  // With the first torso animation at frame 90 and the first legs animation at 153, the offset is
  // 63, and that legs animation then starts at 90 in the lower body. Lists of thirteen lines or
  // fewer leave the offset at 0.
  if (lines.size() > static_cast<size_t>(FIRST_LEGS_LINE))
    legsOffset = static_cast<int64_t>(lines[FIRST_LEGS_LINE].record.firstFrame) -
                 static_cast<int64_t>(lines[FIRST_TORSO_LINE].record.firstFrame);
  for (const cAnimationLine& line : lines) {
    if (!line.complete || !line.inRange) continue;
    const cAnimationRecord& record = line.record;
    // The name decides the part, tested in this order and with regard to case; a name with none of
    // the three words is dropped.
    if (std::strstr(record.name, "BOTH")) {
      lower.addAnimation(record);
      upper.addAnimation(record);
    } else if (std::strstr(record.name, "TORSO")) {
      upper.addAnimation(record);
    } else if (std::strstr(record.name, "LEGS")) {
      const int64_t first = static_cast<int64_t>(record.firstFrame) - legsOffset;
      const int64_t end = static_cast<int64_t>(record.endFrame) - legsOffset;
      if (!fitsInt32(first) || !fitsInt32(end)) {
        cLogMgr::instance()->error("Legs animation %s of \"%s\" moves out of range", record.name, fileName.c_str());
        continue;
      }
      cAnimationRecord legs = record;
      legs.firstFrame = static_cast<int32_t>(first);
      legs.endFrame = static_cast<int32_t>(end);
      lower.addAnimation(legs);
    }
  }
  return true;
}

int cAnimModel::maxVerticesPerFrame() const {
  return std::max({head.maxVerticesPerFrame(), upper.maxVerticesPerFrame(), lower.maxVerticesPerFrame(),
                   weapon.maxVerticesPerFrame()});
}

// Stacks the parts by the first tag record of the lower and upper body, adding origins without
// turning anything. With origins 20 and 15 up one axis, the head's vertices are measured from 35.
// The weapon is left out.
float cAnimModel::size() const {
  const cVector3 o1 = firstTagOrigin(lower);
  const cVector3 o2 = firstTagOrigin(upper);
  return std::max({extent(lower, cVector3()), extent(upper, o1), extent(head, o1 + o2)});
}

// Vertices and tag origins must change together, or the parts would drift apart or sink into each
// other. Tag axes hold directions only and stay as they are.
void cAnimModel::scale(float factor) {
  for (int i = 0; i < PART_COUNT; ++i) scaleVertices(part(i), factor);
  scaleTagOrigins(lower, lower.tags.size(), factor);
  scaleTagOrigins(upper, upper.tags.size(), factor);
  // The head hangs nothing in a character, so only its first frame of tags is kept in step.
  scaleTagOrigins(head, static_cast<size_t>(std::max(head.numTags, 0)), factor);
}

// Size grows in step with the factor because vertices and tag origins are both multiplied: a size
// of 40 with 60 wanted gives the factor 1.5.
void cAnimModel::scaleToSize(float wanted) {
  const float current = size();
  // An empty character has no size to scale from.
  if (current > 0.0f) scale(wanted / current);
}

bool cAnimModel::exportCFF(const std::string& name) const {
  if (head.meshes.empty() || upper.meshes.empty() || lower.meshes.empty()) return false;
  bool written = upper.writeCFF(name + "_upper.cff");
  // The write stands before && so that it still runs after an earlier one failed; written only
  // remembers the failure.
  written = lower.writeCFF(name + "_lower.cff") && written;
  written = head.writeCFF(name + "_head.cff") && written;
  if (!weapon.meshes.empty()) written = weapon.writeCFF(name + "_weapon.cff") && written;
  struct cShadowStep {
    const cAnimPart* part;
    const char* suffix;
  };
  const cShadowStep shadows[] = {
      {&lower, "_lower_shadow.cff"}, {&upper, "_upper_shadow.cff"}, {&head, "_head_shadow.cff"}};
  for (const cShadowStep& step : shadows) {
    if (!step.part->shadowMeshes.empty())
      written = shadowPartOf(*step.part).writeCFF(name + step.suffix) && written;
    else  // one left from an earlier conversion would cast another figure's shadow
      std::remove(platform::resolveDataPath(name + step.suffix).c_str());
  }
  return written;
}

void cAnimModel::loadTextures(const cAnimPart::tTextureLoader& loader) {
  // Shared by the four parts, so a texture name that fails in several is logged once.
  std::vector<std::string> reported;
  for (int i = 0; i < PART_COUNT; ++i) part(i).loadTextures(loader, reported);
}

void cAnimModel::loadTextures() {
  loadTextures([](const std::string& file) { return cTextureSource::current()->load(file.c_str()); });
}
