#ifndef MORROWGLEAM_SCRIPT_CMLTARGETS_H
#define MORROWGLEAM_SCRIPT_CMLTARGETS_H

#include <cstdint>

#include "math/Vector3.h"

class cGameObject;
class cWorldObject;

// How scripts name places and directions, shared by the procedures, the conditions and the
// weapons that characters use.

// The object's target if it is still part of the level; null otherwise. A target that was
// destroyed since it was recorded is not followed.
cWorldObject* cmlLiveTarget(const cGameObject* self);

// The point a code stands for: 0 the player, 1 the target, 5 the origin point, anything else
// the named object. False when there is no such object.
bool cmlPoint(const cGameObject* self, int32_t code, cVector3* point);

// The unnormalised vector a target word aims along, before the gravity rule; false when the
// word names nothing that exists (a missing object, no target, no player).
bool cmlAimVector(const cGameObject* self, int32_t word, cVector3* vector);

// Turns the object along the target word as set_direction does: gravity objects stay level,
// and a word that names nothing (or a zero vector) keeps the current direction. True when the
// direction changed.
bool cmlAim(cGameObject* self, int32_t word);

// The aiming step of use_item: turns the object along the target word exactly as cmlAim does
// and returns the point its weapon aims at. The player is aimed at half a unit above his
// position; the target, the origin and a named object at their positions; the directions
// (random, inverted and the invert words) at one unit along the new facing. A word that names
// nothing that exists keeps the facing and aims one unit along it.
cVector3 cmlUseItemAim(cGameObject* self, int32_t word);

// A random component in [-1, 1) from the standard generator, as scripts draw them.
float cmlRandomComponent();

// The local slot of an object's element; grows the element's value array when the slot was
// compiled against another object. Null when the object has no element or the slot is negative.
int32_t* cmlLocal(cGameObject* self, int32_t slot);

#endif
