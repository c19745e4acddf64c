#ifndef MORROWGLEAM_RENDER_ANIMMODEL_H
#define MORROWGLEAM_RENDER_ANIMMODEL_H

#include <string>

#include "render/AnimPart.h"

// A character: lower body, upper body and head (and a weapon) hung on each other by tags. The
// geometry is shared by every instance that shows it.
class cAnimModel {
 public:
  // Parts by the channel numbering the instances use.
  enum ePart { PART_LOWER = 0, PART_UPPER = 1, PART_HEAD = 2, PART_WEAPON = 3, PART_COUNT = 4 };
  // animation.cfg lines whose first frames give the legs offset: the first torso and the first
  // legs animation of the usual layout.
  static constexpr int FIRST_TORSO_LINE = 6;
  static constexpr int FIRST_LEGS_LINE = 13;

  cAnimPart head, upper, lower, weapon;
  int partCount = 0;

  cAnimPart& part(int index);
  const cAnimPart& part(int index) const;

  bool loadCFF(const std::string& directory, const std::string& name);
  bool loadCFFRaw(const std::string& directory, const std::string& name);
  bool loadMD3(const std::string& directory, const std::string& name);
  // Writes "N_upper.cff", "N_lower.cff", "N_head.cff" (and "N_weapon.cff" with a weapon) when
  // the three body parts all have meshes, and "N_upper_shadow.cff" and so on for the parts that
  // have shadow meshes; false when nothing or not everything was written.
  bool exportCFF(const std::string& name) const;

  // Where a part's optional shadow mesh comes from: "N_lower_shadow.md3" beside "N_lower.md3",
  // "N_lower_shadow.cff" beside "N_lower.cff", and so on for the upper body and the head.
  enum eShadowSource { SHADOW_MD3, SHADOW_CFF, SHADOW_CFF_RAW };
  // Reads the shadow meshes of the three body parts. A part without the file keeps casting its
  // shadow from its drawn meshes; a file that cannot be read, or whose frames are not its
  // part's, is logged and left out. Returns how many parts got one.
  int loadShadowMeshes(const std::string& directory, const std::string& name, eShadowSource source);

  static void attach(cAnimPart* parent, cAnimPart* child, const char* tagName);
  bool loadAnimations(const std::string& fileName);
  int maxVerticesPerFrame() const;

  float size() const;
  void scale(float factor);
  void scaleToSize(float wanted);

  // Gives every mesh its texture through the loader (the current texture source by default);
  // the CFF loads do this once their parts are in.
  void loadTextures(const cAnimPart::tTextureLoader& loader);
  void loadTextures();

  int animationCount(int partIndex) const { return static_cast<int>(part(partIndex).animations.size()); }

 private:
  bool loadCFFParts(const std::string& directory, const std::string& name, bool toGameFrame);
  void attachBody();
};

#endif
