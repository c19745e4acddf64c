#ifndef MORROWGLEAM_RENDER_ANIMPART_H
#define MORROWGLEAM_RENDER_ANIMPART_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/AnimMesh.h"
#include "render/AnimTag.h"

// One line of animation.cfg as a part keeps it: 276 bytes in a CFF file.
struct cAnimationRecord {
  static constexpr int NAME_LENGTH = 256;
  static constexpr int FILE_SIZE = 276;

  char name[NAME_LENGTH] = {0};
  int32_t nameHash = 0;
  int32_t firstFrame = 0;
  int32_t endFrame = 0;
  int32_t loopFrames = 0;
  int32_t fps = 0;

  void setName(const std::string& text);
  // The stored hash is never trusted: every copy into a part or channel hashes the name again.
  void rehash();
};

// The name hash scripts use for objects, animations and sounds: the first byte plus every
// later byte times its position, bytes taken as signed.
int32_t animationNameHash(const char* name);

// One body part of a character (lower body, upper body, head or weapon).
class cAnimPart {
 public:
  // Texture loading as the renderer offers it; -1 when the picture cannot be loaded.
  using tTextureLoader = std::function<int(const std::string& fileName)>;

  std::vector<cAnimMesh> meshes;
  // A coarser closed copy of the body, frame for frame with the meshes, that only the stencil
  // shadow uses and nothing draws; empty when the character brings none, and then the drawn
  // meshes cast the shadow.
  std::vector<cAnimMesh> shadowMeshes;
  std::vector<std::string> textureNames;
  std::vector<cAnimationRecord> animations;
  int numFrames = 0;
  int numTags = 0;
  // numFrames * numTags records, all tags of frame 0 first.
  std::vector<cTagRecord> tags;
  // The part drawn at each tag; not owned.
  std::vector<cAnimPart*> attachments;
  // Bytes between the tag block and the first surface in the MD3 file, kept in the CFF file.
  int32_t tagBlockLength = 0;

  void clear();
  bool loadMD3(const std::string& fileName);
  bool loadSkin(const std::string& modelDirectory, const std::string& skinFile);
  bool writeCFF(const std::string& fileName) const;
  // Into the game's frame: (x, y, z) of the file becomes (-y, z, -x).
  bool readCFF(const std::string& fileName);
  bool readCFFRaw(const std::string& fileName);

  void addAnimation(const cAnimationRecord& record);
  // Index of the first frame-0 tag of that name (any case), or -1.
  int findTag(const char* name) const;
  const cTagRecord* tag(int frame, int index) const;
  // Looks every texture name up without regard to case and hands the file to the loader; a
  // missing one is logged once per name in reported and leaves its mesh untextured.
  void loadTextures(const tTextureLoader& loader, std::vector<std::string>& reported);
  int maxVerticesPerFrame() const;
  std::vector<cAnimMesh>& shadowCasters() { return shadowMeshes.empty() ? meshes : shadowMeshes; }
  const std::vector<cAnimMesh>& shadowCasters() const { return shadowMeshes.empty() ? meshes : shadowMeshes; }
};

#endif
