/*
 * Resolves the target words of scripts into points, directions and turns. A word first becomes a
 * position through cmlPoint, cmlAimVector makes a vector of it, and cmlAim applies the gravity
 * rule and turns the object; cmlUseItemAim adds the point to shoot at. Lookups go through the
 * object manager at each call, so they follow the level as it is now. The file also gives access
 * to an element's local values.
 */
#include "script/CmlTargets.h"

#include <cstdlib>

#include "script/CmlNode.h"
#include "script/CmlValue.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

// Far beyond what a level names, so a stray slot cannot make an element allocate gigabytes.
constexpr int32_t MAX_LOCAL_SLOTS = 1 << 16;

// The output is left untouched on failure, so callers must check the result first.
bool objectPosition(const cWorldObject* object, cVector3* point) {
  if (!object) return false;
  *point = object->position();
  return true;
}

}  // namespace

cWorldObject* cmlLiveTarget(const cGameObject* self) {
  if (!self || !self->target) return nullptr;
  const cObjectManager* manager = cObjectManager::instance();
  // Only pointers are compared, because the recorded target may already be destroyed and must not
  // be dereferenced before it is found here.
  for (size_t i = 0; i < manager->count(); ++i) {
    if (manager->object(i) == self->target) return self->target;
  }
  return nullptr;
}

bool cmlPoint(const cGameObject* self, int32_t code, cVector3* point) {
  switch (code) {
    case CML_PLAYER:
      return objectPosition(cObjectManager::instance()->player(), point);
    case CML_TARGET:
      return objectPosition(cmlLiveTarget(self), point);
    case CML_ORIGIN:
      *point = self->origin;
      return true;
    default:
      // Any other code is taken as a name hash.
      return objectPosition(cObjectManager::instance()->findByName(code), point);
  }
}

// The remainder minus 500 runs from -500 to 499, giving -1.0 to 0.998 in steps of 0.002.
float cmlRandomComponent() { return static_cast<float>(std::rand() % 1000 - 500) / 500.0f; }

bool cmlAimVector(const cGameObject* self, int32_t word, cVector3* vector) {
  const cVector3 here = self->position();
  cVector3 point;
  switch (word) {
    case CML_INVERT_TARGET:
      if (!cmlPoint(self, CML_TARGET, &point)) return false;
      *vector = here - point;
      return true;
    case CML_INVERT_PLAYER:
      if (!cmlPoint(self, CML_PLAYER, &point)) return false;
      *vector = here - point;
      return true;
    case CML_INVERT_ORIGIN:
      *vector = here - self->origin;
      return true;
    case CML_RANDOM: {
      // Separate statements fix the order of the draws; as constructor arguments their order would
      // be unspecified.
      const float x = cmlRandomComponent();
      const float y = cmlRandomComponent();
      const float z = cmlRandomComponent();
      *vector = cVector3(x, y, z);
      return true;
    }
    case CML_INVERTED: {
      const cWorldObject* object = self->worldObject();
      *vector = -(object ? object->direction() : self->direction);
      return true;
    }
    // Player, target and origin also arrive here, as cmlPoint knows their codes.
    default:
      if (!cmlPoint(self, word, &point)) return false;
      *vector = point - here;
      return true;
  }
}

bool cmlAim(cGameObject* self, int32_t word) {
  cVector3 vector;
  if (!cmlAimVector(self, word, &vector)) return false;
  if (self->flags & cGameObject::FLAG_GRAVITY) vector.y = 0.0f;
  // Tested after flattening: for a gravity object, a target straight above gives (0,5,0), then
  // (0,0,0), and the facing is kept.
  if (cVector3::dot(vector, vector) <= 0.0f) return false;
  self->setDirection(cVector3::normalized(vector));
  return true;
}

cVector3 cmlUseItemAim(cGameObject* self, int32_t word) {
  static constexpr float PLAYER_AIM_RAISE = 0.5f;
  const cWorldObject* object = self->worldObject();
  const cVector3 here = self->position();
  cmlAim(self, word);
  // Read after the turn, so a random word aims along the vector just drawn instead of drawing
  // another.
  const cVector3 facing = object ? object->direction() : self->direction;
  const cVector3 ahead = here + (cVector3::dot(facing, facing) > 0.0f ? cVector3::normalized(facing) : facing);
  cVector3 point;
  switch (word) {
    case CML_PLAYER:
      if (!cmlPoint(self, CML_PLAYER, &point)) return ahead;
      return point + cVector3(0.0f, PLAYER_AIM_RAISE, 0.0f);
    case CML_TARGET:
    case CML_ORIGIN:
      return cmlPoint(self, word, &point) ? point : ahead;
    case CML_INVERT_TARGET:
    case CML_RANDOM:
    case CML_INVERT_PLAYER:
    case CML_INVERT_ORIGIN:
    case CML_INVERTED:
      return ahead;
    default:
      return cmlPoint(self, word, &point) ? point : ahead;
  }
}

int32_t* cmlLocal(cGameObject* self, int32_t slot) {
  if (!self || !self->element || slot < 0 || slot >= MAX_LOCAL_SLOTS) return nullptr;
  std::vector<int32_t>& values = self->element->localValues;
  // Slot 4 in an array of two grows it to five, with zeros in the new places. Growing can move the
  // array, so a pointer returned earlier must not be kept across calls.
  if (static_cast<size_t>(slot) >= values.size()) values.resize(static_cast<size_t>(slot) + 1, 0);
  return &values[static_cast<size_t>(slot)];
}
