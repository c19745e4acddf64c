#ifndef MORROWGLEAM_SCRIPT_CMLNODE_H
#define MORROWGLEAM_SCRIPT_CMLNODE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/XmlNode.h"
#include "math/Vector3.h"
#include "script/CmlCall.h"

class cItemDef;

// The triggers an action can react to, in the order of every reactions table.
enum eCmlReaction : int32_t {
  REACTION_TIMER = 0,
  REACTION_DISTANCE_EXCEEDS,
  REACTION_DISTANCE_FALLS_BELOW,
  REACTION_COLLISION_CHR,
  REACTION_COLLISION_MESH,
  REACTION_CONTEXT,
  REACTION_ANIMATION_END,
  REACTION_BALLISTIC_HIT,
  REACTION_PROJECTILE_HIT,
  REACTION_MELEE_HIT,
  REACTION_COUNT
};

// The "type" word of each reaction, by index.
const char* cmlReactionName(int32_t reaction);

// What a distance reaction measures from.
enum eCmlDistancePoint : int32_t { POINT_ORIGIN = 0, POINT_SELF = 1, POINT_PLAYER = 2 };

// An element of a level script. The reader builds the whole tree below a CML root from these;
// the loader then classifies each one and compiles the calls its attributes hold.
class cCmlNode : public cXmlNode {
 public:
  enum eKind : int32_t {
    KIND_LEVEL = 0,
    KIND_FILES,
    KIND_OBJECT,
    KIND_APPEARANCE,
    KIND_MODEL,
    KIND_PHYSICS,
    KIND_BOUNDINGVOLUME,
    KIND_ACTION,
    KIND_REACTION,
    KIND_REQUIREMENT,
    KIND_DIALOGUE,
    KIND_ITEM,
    KIND_PLAYER,
    KIND_ENVIROMENT,
    KIND_CINEMATIC,
    KIND_CAMERA,
    KIND_FRAME,
    KIND_PLAYER_CIN,
    KIND_FILTER,
    KIND_FOG,
    KIND_COUNT
  };

  // The reader's factory for children of a CML root.
  static std::unique_ptr<cXmlNode> create();
  // Kind of an element name, -1 for a name the language does not have.
  static int32_t kindOf(std::string_view elementName);
  static const char* elementName(int32_t kind);
  // The attribute whose hash is the element's key, null for kinds without one.
  static const char* keyAttribute(int32_t kind);

  cCmlNode() = default;

  // The attribute's value, or the empty text.
  cXmlText attribute(std::string_view attributeName) const;
  size_t childCount() const { return children.size(); }
  // The child at a position in document order, null past the end.
  cCmlNode* child(size_t index) const;
  cCmlNode* firstChildOfKind(int32_t childKind) const;
  cCmlNode* findChild(int32_t childKind, const std::string& attributeName, const std::string& value) const;
  // Position among all children of the first child of that kind whose attribute has the
  // value; -1 if there is none.
  int32_t childIndex(int32_t childKind, const std::string& attributeName, const std::string& value) const;
  // Slot of a local variable of this object element, created (value 0) on first use.
  int32_t localSlot(const std::string& variable);

  // This node if it is an object element, else the nearest enclosing one; null outside objects.
  cCmlNode* enclosingObject();
  // Where the element sits, for messages to level authors: level/object[door]/action[open].
  std::string path() const;

  // Reactions table of an object or action; null where the type has no reaction.
  cCmlNode* reaction(int32_t type) const;
  // The two halves of a cinematic; either may be null.
  cCmlNode* cinematicCamera() const { return reactions.size() == 2 ? reactions[0] : nullptr; }
  cCmlNode* cinematicPlayer() const { return reactions.size() == 2 ? reactions[1] : nullptr; }

  // The kind-dependent fields under names that say what they hold.
  int32_t distancePoint() const { return valueA; }
  float distance() const { return valueF; }
  int32_t skill() const { return valueA; }
  int32_t length() const { return valueA; }
  int32_t frameNumber() const { return key; }
  int32_t upperAnimation() const { return valueA; }
  int32_t lowerAnimation() const { return valueB; }
  float speed() const { return valueF; }
  float alpha() const { return valueF; }
  float fovCosine() const { return valueF; }

  int32_t kind = KIND_LEVEL;
  cCmlNode* parent = nullptr;
  // Hash of the key attribute; the frame number for frame and filter elements.
  int32_t key = 0;
  // Object and action: one entry per reaction type. Cinematic: camera and player_cin.
  // Empty where the element has no table.
  std::vector<cCmlNode*> reactions;
  std::vector<CmlCall> calls;
  std::vector<CmlCall> conditions;
  // Reaction: distance point. Item: skill. Cinematic: length. Frame: upper-body animation.
  int32_t valueA = 0;
  // Frame: lower-body animation.
  int32_t valueB = 0;
  // Reaction: distance. Object: cosine of the field of view. Frame: speed. Filter: alpha.
  float valueF = 0.0f;
  // Frame: position, target (or direction), up. Filter: colour, and one spare.
  std::vector<cVector3> vectors;
  const cItemDef* item = nullptr;
  std::map<std::string, int32_t> localSlots;
  std::vector<int32_t> localValues;
};

#endif
