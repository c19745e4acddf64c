/*
 * Answers the yes-or-no questions of a script at play time. The compiler asks lookupCondition for
 * a handler once, at load, and stores it with the integer parameters; later the handler gets the
 * object, the parameter count and the array. The handlers are thin: variable, target and distance
 * tests share one helper each, and the wrapper fixes the comparison, operand or level. What they
 * read lives elsewhere: the object, the script globals, the script hooks and the collision world.
 * Missing parameters, targets or hooks give a plain answer, mostly false.
 */
#include "script/CmlConditions.h"

#include <string>
#include <unordered_map>

#include "math/CollisionWorld.h"
#include "render/Model.h"
#include "math/Geometry.h"
#include "script/CmlNode.h"
#include "script/CmlTargets.h"
#include "script/CmlValue.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptHooks.h"
#include "world/GameObject.h"
#include "world/WorldObject.h"

namespace {

// Reads a missing parameter as 0 and so never touches the array beyond its count.
int32_t arg(uint8_t count, const int32_t* params, int index) { return index < count ? params[index] : 0; }

// The comparison a wrapper asks for; the variable's value is the left side and the operand the
// right.
enum eCompare { COMPARE_EQUAL, COMPARE_MORE, COMPARE_LESS };

bool compare(eCompare how, int32_t a, int32_t b) {
  switch (how) {
    case COMPARE_EQUAL:
      return a == b;
    case COMPARE_MORE:
      return a > b;
    case COMPARE_LESS:
      return a < b;
  }
  return false;
}

// Where the right side comes from: the number in the second parameter, the param field of the
// object, or the variable whose slot is in the second parameter. The compiler chooses among them
// with no suffix, "_p" and "_r".
enum eOperand { OPERAND_VALUE, OPERAND_PARAM, OPERAND_SLOT };

// A local the object does not have yet reads 0 (and is made, so that it can be written later).
int32_t localValue(cGameObject* self, int32_t slot) {
  const int32_t* value = cmlLocal(self, slot);
  return value ? *value : 0;
}

// With local_more_than(hp,5) and hp at 7 this tests 7 > 5. A missing second parameter counts as 0,
// for a number as well as for a slot, and without a first one there is no variable to test, so the
// answer is false.
bool testLocal(cGameObject* self, uint8_t count, const int32_t* params, eCompare how, eOperand kind) {
  if (count < 1) return false;
  const int32_t operand = kind == OPERAND_VALUE   ? arg(count, params, 1)
                          : kind == OPERAND_PARAM ? self->param
                                                  : (count < 2 ? 0 : localValue(self, params[1]));
  return compare(how, localValue(self, params[0]), operand);
}

// Works as testLocal does, on values shared by all objects; self matters only for the "_p" forms,
// which read its param.
bool testGlobal(cGameObject* self, uint8_t count, const int32_t* params, eCompare how, eOperand kind) {
  if (count < 1) return false;
  const cScriptGlobals& globals = scriptGlobals();
  const int32_t operand = kind == OPERAND_VALUE   ? arg(count, params, 1)
                          : kind == OPERAND_PARAM ? self->param
                                                  : (count < 2 ? 0 : globals.value(params[1]));
  return compare(how, globals.value(params[0]), operand);
}

// The three hierarchy levels, broadest first; a level matches when it and every broader one do.
enum eLevel { LEVEL_TYPE = 1, LEVEL_RACE = 2, LEVEL_CLASS = 3 };

bool testTarget(const cGameObject* self, uint8_t count, const int32_t* params, eLevel level) {
  const cWorldObject* target = cmlLiveTarget(self);
  const cController* other = target ? target->controller() : nullptr;
  // Without a live target that has a controller the answer is false even for CML_NOT_EQUAL: "not
  // equal" needs somebody to differ from.
  if (!other) return false;
  const int32_t word = arg(count, params, 0);
  if (word == CML_EQUAL || word == CML_NOT_EQUAL) {
    // The levels add up: for the class test all three codes must agree. CML_NOT_EQUAL negates the
    // whole, so a target of the same type but another race passes it at race level.
    bool same = other->typeCode == self->typeCode;
    if (level >= LEVEL_RACE) same = same && other->raceCode == self->raceCode;
    if (level >= LEVEL_CLASS) same = same && other->classCode == self->classCode;
    return word == CML_EQUAL ? same : !same;
  }
  // A code written out in the script is compared at its own level alone; the broader levels are
  // not looked at.
  const uint16_t code = level == LEVEL_TYPE ? other->typeCode : level == LEVEL_RACE ? other->raceCode : other->classCode;
  // The code is unsigned, so widening keeps it positive: 40000 stays 40000 and matches a parameter
  // of 40000.
  return static_cast<int32_t>(code) == word;
}

// With no hook installed every item counts as 0, so object_has_less_than with a limit of 1 is then
// true.
int32_t inventoryCount(int32_t item) {
  const sScriptHooks& hooks = scriptHooks();
  return hooks.itemCount ? hooks.itemCount(item) : 0;
}

// Distance from the object to the point of the first parameter; false when there is no point.
bool distanceTo(const cGameObject* self, uint8_t count, const int32_t* params, float* distance) {
  cVector3 point;
  // The distance is written only when the result is true, so callers must test the result first,
  // as the && in both distance conditions does.
  if (count < 1 || !self->worldObject() || !cmlPoint(self, params[0], &point)) return false;
  *distance = cVector3::length(point - self->worldObject()->position());
  return true;
}

}  // namespace

namespace cmlconds {

// The three target tests differ only in how many levels CML_EQUAL compares and in which code a
// written-out word is held against.
bool targetType(cGameObject* self, uint8_t count, const int32_t* params) {
  return testTarget(self, count, params, LEVEL_TYPE);
}
bool targetRace(cGameObject* self, uint8_t count, const int32_t* params) {
  return testTarget(self, count, params, LEVEL_RACE);
}
bool targetClass(cGameObject* self, uint8_t count, const int32_t* params) {
  return testTarget(self, count, params, LEVEL_CLASS);
}

// Plain forms: the second parameter is the number itself.
bool localEquals(cGameObject* self, uint8_t count, const int32_t* params) {
  return testLocal(self, count, params, COMPARE_EQUAL, OPERAND_VALUE);
}
bool localMoreThan(cGameObject* self, uint8_t count, const int32_t* params) {
  return testLocal(self, count, params, COMPARE_MORE, OPERAND_VALUE);
}
bool localLessThan(cGameObject* self, uint8_t count, const int32_t* params) {
  return testLocal(self, count, params, COMPARE_LESS, OPERAND_VALUE);
}
// The "_p" forms ignore the second parameter, which the compiler leaves at 0.
bool localEqualsP(cGameObject* self, uint8_t count, const int32_t* params) {
  return testLocal(self, count, params, COMPARE_EQUAL, OPERAND_PARAM);
}
bool localMoreThanP(cGameObject* self, uint8_t count, const int32_t* params) {
  return testLocal(self, count, params, COMPARE_MORE, OPERAND_PARAM);
}
bool localLessThanP(cGameObject* self, uint8_t count, const int32_t* params) {
  return testLocal(self, count, params, COMPARE_LESS, OPERAND_PARAM);
}
// The "_r" forms take both parameters as slots of the same object, so two of its locals are
// compared.
bool localEqualsR(cGameObject* self, uint8_t count, const int32_t* params) {
  return testLocal(self, count, params, COMPARE_EQUAL, OPERAND_SLOT);
}
bool localMoreThanR(cGameObject* self, uint8_t count, const int32_t* params) {
  return testLocal(self, count, params, COMPARE_MORE, OPERAND_SLOT);
}
bool localLessThanR(cGameObject* self, uint8_t count, const int32_t* params) {
  return testLocal(self, count, params, COMPARE_LESS, OPERAND_SLOT);
}

// The nine global tests mirror the local ones; their slots index the script globals.
bool globalEquals(cGameObject* self, uint8_t count, const int32_t* params) {
  return testGlobal(self, count, params, COMPARE_EQUAL, OPERAND_VALUE);
}
bool globalMoreThan(cGameObject* self, uint8_t count, const int32_t* params) {
  return testGlobal(self, count, params, COMPARE_MORE, OPERAND_VALUE);
}
bool globalLessThan(cGameObject* self, uint8_t count, const int32_t* params) {
  return testGlobal(self, count, params, COMPARE_LESS, OPERAND_VALUE);
}
bool globalEqualsP(cGameObject* self, uint8_t count, const int32_t* params) {
  return testGlobal(self, count, params, COMPARE_EQUAL, OPERAND_PARAM);
}
bool globalMoreThanP(cGameObject* self, uint8_t count, const int32_t* params) {
  return testGlobal(self, count, params, COMPARE_MORE, OPERAND_PARAM);
}
bool globalLessThanP(cGameObject* self, uint8_t count, const int32_t* params) {
  return testGlobal(self, count, params, COMPARE_LESS, OPERAND_PARAM);
}
bool globalEqualsR(cGameObject* self, uint8_t count, const int32_t* params) {
  return testGlobal(self, count, params, COMPARE_EQUAL, OPERAND_SLOT);
}
bool globalMoreThanR(cGameObject* self, uint8_t count, const int32_t* params) {
  return testGlobal(self, count, params, COMPARE_MORE, OPERAND_SLOT);
}
bool globalLessThanR(cGameObject* self, uint8_t count, const int32_t* params) {
  return testGlobal(self, count, params, COMPARE_LESS, OPERAND_SLOT);
}

// An entry counts even when its count is 0: a carried weapon with no ammunition left is still
// carried.
bool objectOwned(cGameObject*, uint8_t count, const int32_t* params) {
  const sScriptHooks& hooks = scriptHooks();
  return count >= 1 && hooks.ownsItem && hooks.ownsItem(params[0]);
}

bool objectEquipped(cGameObject*, uint8_t count, const int32_t* params) {
  const sScriptHooks& hooks = scriptHooks();
  // A missing hook answers false, whatever the item.
  return count >= 1 && hooks.equippedItem && hooks.equippedItem() == params[0];
}

bool active(cGameObject* self, uint8_t, const int32_t*) { return self->active(); }

bool objectHasMoreThan(cGameObject*, uint8_t count, const int32_t* params) {
  // The comparison is strict: with 3 pieces carried, a limit of 3 fails here and in
  // objectHasLessThan too.
  return count >= 1 && inventoryCount(params[0]) > arg(count, params, 1);
}

bool objectHasLessThan(cGameObject*, uint8_t count, const int32_t* params) {
  return count >= 1 && inventoryCount(params[0]) < arg(count, params, 1);
}

bool distanceLessThan(cGameObject* self, uint8_t count, const int32_t* params) {
  float distance = 0.0f;
  // When no point can be found both distance conditions are false, so one is not the negation of
  // the other. They also both fail at exactly the given distance.
  return distanceTo(self, count, params, &distance) && distance < static_cast<float>(arg(count, params, 1));
}

bool distanceMoreThan(cGameObject* self, uint8_t count, const int32_t* params) {
  float distance = 0.0f;
  return distanceTo(self, count, params, &distance) && distance > static_cast<float>(arg(count, params, 1));
}

bool inFov(cGameObject* self, uint8_t count, const int32_t* params) {
  const cWorldObject* eye = self->worldObject();
  cVector3 point;
  if (count < 1 || !eye || !cmlPoint(self, params[0], &point)) return false;
  cSegment sight(eye->position(), point);
  // Called after the end points are set and before the segment is traced.
  sight.update();
  // A result below 1 is taken to mean that level geometry stands between eye and point. The view
  // angle is not worked out in that case.
  if (traceSegment(sight, cCollisionWorld::instance()->geometry()) < 1.0f) return false;
  const cVector3 towards = point - eye->position();
  const float length = cVector3::length(towards);
  // A point exactly at the eye has no direction; 0 is used there so that nothing is divided by a
  // zero length.
  const float facing = length > 0.0f ? cVector3::dot(eye->direction(), towards / length) : 0.0f;
  // An object without its element gets the limit 1, which the cosine of an angle cannot exceed, so
  // it sees nothing.
  const float cosine = self->element ? self->element->fovCosine() : 1.0f;
  // A larger cosine means a smaller angle from the view direction. With a limit of 0.5 (60
  // degrees), a point 45 degrees off gives about 0.71 and is seen.
  return facing > cosine;
}

}  // namespace cmlconds

namespace {

struct sCondition {
  const char* name;
  tCmlCondition handler;
};

// A row's position is its index for conditionName. The "_p" and "_r" names must keep exactly these
// suffixes, because the compiler builds them by appending to the plain name.
const sCondition CONDITIONS[] = {
    {"target_type", &cmlconds::targetType},
    {"target_race", &cmlconds::targetRace},
    {"target_class", &cmlconds::targetClass},
    {"local_equals", &cmlconds::localEquals},
    {"local_more_than", &cmlconds::localMoreThan},
    {"local_less_than", &cmlconds::localLessThan},
    {"local_equals_p", &cmlconds::localEqualsP},
    {"local_more_than_p", &cmlconds::localMoreThanP},
    {"local_less_than_p", &cmlconds::localLessThanP},
    {"local_equals_r", &cmlconds::localEqualsR},
    {"local_more_than_r", &cmlconds::localMoreThanR},
    {"local_less_than_r", &cmlconds::localLessThanR},
    {"global_equals", &cmlconds::globalEquals},
    {"global_more_than", &cmlconds::globalMoreThan},
    {"global_less_than", &cmlconds::globalLessThan},
    {"global_equals_p", &cmlconds::globalEqualsP},
    {"global_more_than_p", &cmlconds::globalMoreThanP},
    {"global_less_than_p", &cmlconds::globalLessThanP},
    {"global_equals_r", &cmlconds::globalEqualsR},
    {"global_more_than_r", &cmlconds::globalMoreThanR},
    {"global_less_than_r", &cmlconds::globalLessThanR},
    {"object_owned", &cmlconds::objectOwned},
    {"object_equipped", &cmlconds::objectEquipped},
    {"active", &cmlconds::active},
    {"object_has_more_than", &cmlconds::objectHasMoreThan},
    {"object_has_less_than", &cmlconds::objectHasLessThan},
    {"distance_less_than", &cmlconds::distanceLessThan},
    {"distance_more_than", &cmlconds::distanceMoreThan},
    {"in_fov", &cmlconds::inFov},
};

// Derived from the table, so a new row is counted without further changes.
constexpr int CONDITION_COUNT = static_cast<int>(sizeof CONDITIONS / sizeof CONDITIONS[0]);

}  // namespace

// The name must not be null, since a std::string is built from it for the search. The map is
// filled on the first call and only read afterwards.
tCmlCondition lookupCondition(const char* name) {
  // Same answer as walking the table, without walking it for each of a level's calls.
  static const std::unordered_map<std::string, tCmlCondition> byName = [] {
    std::unordered_map<std::string, tCmlCondition> all;
    // emplace keeps the first entry of a name, which is also the one a walk from the top would
    // find.
    for (const auto& entry : CONDITIONS) all.emplace(entry.name, entry.handler);
    return all;
  }();
  const auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second;
}

int conditionCount() { return CONDITION_COUNT; }

// Gives null outside 0 to conditionCount() - 1, so a loop may also stop at the first null.
const char* conditionName(int index) {
  return index >= 0 && index < CONDITION_COUNT ? CONDITIONS[index].name : nullptr;
}
