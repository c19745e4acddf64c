/*
 * Turns one XML element into a filled cItemDef. read takes the plain attributes, derives the
 * article, plural suffix and sound hash from the strings it has just read, then hands an optional
 * weapon element to readWeapon, which fills a different set of fields for each weapon type.
 * Nothing is reset first, so fields whose element is absent keep the values the object already
 * had; cItemCatalogue passes a fresh definition each time.
 */
#include "script/ItemDef.h"

#include <cctype>

#include "core/LogMgr.h"
#include "core/XmlNode.h"
#include "script/CmlHash.h"
#include "script/CmlValue.h"

namespace {

// Looks at direct children only and returns the first match, so a repeated element is ignored;
// null when there is none.
const cXmlNode* findChild(const cXmlNode& node, const char* name) {
  for (const auto& child : node.children) {
    if (child->name == name) return child.get();
  }
  return nullptr;
}

int32_t intOf(const cXmlNode& node, const char* attribute) { return cmlInteger(node.getAttribute(attribute)); }
float floatOf(const cXmlNode& node, const char* attribute) { return cmlDecimal(node.getAttribute(attribute)); }

// Authors indent the description inside its element; the window shows it without that.
std::string trimmed(const std::string& text) {
  // The casts to unsigned char matter because isspace is undefined for negative values, which
  // plain char can give for non-ASCII text. For all-blank text first runs to the end, the second
  // loop stops at once and the result is empty.
  size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  size_t last = text.size();
  while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

}  // namespace

std::string cItemDef::articleFor(const std::string& name) {
  if (name.empty()) return "a";
  // Upper-casing makes the match ignore case: "axe" gives 'A' and so "an", "shotgun" gives 'S' and
  // so "a".
  const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  static const char VOWEL_SOUNDS[] = "AOUEIYH18";
  for (const char* c = VOWEL_SOUNDS; *c; ++c) {
    if (first == *c) return "an";
  }
  return "a";
}

std::string cItemDef::pluralSuffixFor(const std::string& name) {
  // "key" takes "s" and "keys" takes nothing; an empty name takes "s", and the first test keeps
  // back() off an empty string.
  return !name.empty() && name.back() == 's' ? "" : "s";
}

int32_t cItemDef::soundHash(const std::string& name) { return name.size() < 2 ? 0 : cmlHash(name); }

void cItemDef::read(const cXmlNode& element) {
  name = element.getAttribute("name");
  subobjectName = element.getAttribute("subobject_name");
  description = trimmed(element.text);
  // An item without an image is logged but kept, with its icon position left at the defaults.
  if (const cXmlNode* image = findChild(element, "image")) {
    column = floatOf(*image, "column");
    row = floatOf(*image, "row");
  } else {
    cLogMgr::instance()->error("Object %s is missing image subobject!", name.c_str());
  }
  article = articleFor(name);
  pluralSuffix = pluralSuffixFor(name);
  allowGrouping = intOf(element, "allow_grouping") != 0;
  usageConsumes = intOf(element, "usage_consumes") != 0;
  differentSubobjects = intOf(element, "different_subobjects") != 0;
  useSoundName = element.getAttribute("use_sound");
  useSound = soundHash(useSoundName);
  if (const cXmlNode* animation = findChild(element, "animation")) {
    animationLength = intOf(*animation, "length");
    animationAction = intOf(*animation, "action");
  }
  if (const cXmlNode* weapon = findChild(element, "weapon")) readWeapon(*weapon);
}

void cItemDef::readWeapon(const cXmlNode& weapon) {
  const std::string type = weapon.getAttribute("type");
  if (type == "ballistic") {
    weaponType = WEAPON_BALLISTIC;
    range = intOf(weapon, "range");
    damage = intOf(weapon, "damage");
  } else if (type == "projectile") {
    weaponType = WEAPON_PROJECTILE;
    hitSoundName = weapon.getAttribute("hit_sound");
    hitSound = soundHash(hitSoundName);
    if (const cXmlNode* modelNode = findChild(weapon, "model")) {
      modelFile = modelNode->getAttribute("file");
      modelSize = floatOf(*modelNode, "size");
      // Acts as a switch on presence: any non-empty explosion text sets it, even "0".
      explodes = !modelNode->getAttribute("explosion").empty();
    }
    if (const cXmlNode* physics = findChild(weapon, "physics")) {
      radius = floatOf(*physics, "radius");
      acceleration = floatOf(*physics, "acceleration");
      duration = intOf(*physics, "duration");
      // The same field holds gravity for a projectile and the offset for a melee weapon, so
      // whoever reads it must look at weaponType first. radius is shared in the same way.
      vector = parseVector3(physics->getAttribute("gravity"));
      maxSpeed = floatOf(*physics, "max_speed");
      charge = intOf(*physics, "charge") != 0;
    }
    // For a projectile, damage is a child element with its own attributes; the other weapon types
    // read it as an attribute of the weapon element.
    if (const cXmlNode* blast = findChild(weapon, "damage")) {
      blastRadius = floatOf(*blast, "radius");
      falloff = floatOf(*blast, "falloff");
      damage = intOf(*blast, "amount");
    }
  } else {
    // The fallback: a missing, empty or misspelt type ends up here as melee, without a log row.
    weaponType = WEAPON_MELEE;
    damage = intOf(weapon, "damage");
    vector = parseVector3(weapon.getAttribute("offset"));
    radius = floatOf(weapon, "radius");
  }
}
