#ifndef MORROWGLEAM_SCRIPT_ITEMDEF_H
#define MORROWGLEAM_SCRIPT_ITEMDEF_H

#include <cstdint>
#include <string>

#include "math/Vector3.h"

class cModel;
class cXmlNode;

// One thing the player can carry, as the item catalogue describes it: how it is named in
// messages, where its icon sits in the icon sheet, how its units stack and what using it does.
class cItemDef {
 public:
  enum eWeaponType : int32_t { WEAPON_NONE = 0, WEAPON_BALLISTIC = 1, WEAPON_PROJECTILE = 2, WEAPON_MELEE = 3 };

  // Fills every field from the item's element of the catalogue; logs a missing icon.
  void read(const cXmlNode& element);

  // "an" before names that start with a vowel sound (A O U E I Y H 1 8), else "a".
  static std::string articleFor(const std::string& name);
  // "" for names that already end in a lower-case s, else "s".
  static std::string pluralSuffixFor(const std::string& name);
  // The hash a sound attribute stands for; names shorter than two characters mean no sound.
  static int32_t soundHash(const std::string& name);

  std::string name;
  std::string subobjectName;
  std::string description;
  float column = 0.0f;
  float row = 0.0f;
  std::string article;
  std::string pluralSuffix;
  int32_t weaponType = WEAPON_NONE;
  bool allowGrouping = false;
  bool usageConsumes = false;
  bool differentSubobjects = false;
  int32_t useSound = 0;
  std::string useSoundName;
  int32_t animationLength = 0;
  int32_t animationAction = 0;
  int32_t damage = 0;
  // The projectile's model file and the size it is scaled to; the model itself is made by
  // whoever loads models for the game (see cItemCatalogue::setModelLoader).
  std::string modelFile;
  float modelSize = 0.0f;
  cModel* model = nullptr;
  float radius = 0.0f;
  float acceleration = 0.0f;
  float maxSpeed = 0.0f;
  int32_t duration = 0;
  float blastRadius = 0.0f;
  float falloff = 0.0f;
  bool charge = false;
  bool explodes = false;
  int32_t hitSound = 0;
  std::string hitSoundName;
  int32_t range = 0;
  cVector3 vector;

 private:
  void readWeapon(const cXmlNode& weapon);
};

#endif
