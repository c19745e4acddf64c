/*
 * Declares the handlers that test the state of an object, its target or the inventory, and the
 * lookup that ties script names to them. The compiler calls the lookup at load and keeps the
 * pointer; running a condition then needs no name. All handlers share one signature, since they
 * are stored as tCmlCondition in one table.
 */
#ifndef MORROWGLEAM_SCRIPT_CMLCONDITIONS_H
#define MORROWGLEAM_SCRIPT_CMLCONDITIONS_H

#include <cstdint>

#include "script/CmlCall.h"

// The predicates a requirement may test. Like the procedures, every name has its handler from
// the start so that load-time checking is complete; the tests themselves come with the runtime.

// The handler of a condition name (exact, case-sensitive), null for a name the language lacks.
tCmlCondition lookupCondition(const char* name);

// Together with conditionName this lists the table by index, from 0 up to one less than the count;
// other indexes give a null name.
int conditionCount();
const char* conditionName(int index);

namespace cmlconds {

// False whenever the object has no live target with a controller.
bool targetType(cGameObject* self, uint8_t count, const int32_t* params);
bool targetRace(cGameObject* self, uint8_t count, const int32_t* params);
bool targetClass(cGameObject* self, uint8_t count, const int32_t* params);
// The first parameter is a variable slot from the compiler, not a name.
bool localEquals(cGameObject* self, uint8_t count, const int32_t* params);
bool localMoreThan(cGameObject* self, uint8_t count, const int32_t* params);
bool localLessThan(cGameObject* self, uint8_t count, const int32_t* params);
// Compares with the object's own param field.
bool localEqualsP(cGameObject* self, uint8_t count, const int32_t* params);
bool localMoreThanP(cGameObject* self, uint8_t count, const int32_t* params);
bool localLessThanP(cGameObject* self, uint8_t count, const int32_t* params);
// Compares with a second variable, whose slot is the second parameter.
bool localEqualsR(cGameObject* self, uint8_t count, const int32_t* params);
bool localMoreThanR(cGameObject* self, uint8_t count, const int32_t* params);
bool localLessThanR(cGameObject* self, uint8_t count, const int32_t* params);
bool globalEquals(cGameObject* self, uint8_t count, const int32_t* params);
bool globalMoreThan(cGameObject* self, uint8_t count, const int32_t* params);
bool globalLessThan(cGameObject* self, uint8_t count, const int32_t* params);
bool globalEqualsP(cGameObject* self, uint8_t count, const int32_t* params);
bool globalMoreThanP(cGameObject* self, uint8_t count, const int32_t* params);
bool globalLessThanP(cGameObject* self, uint8_t count, const int32_t* params);
bool globalEqualsR(cGameObject* self, uint8_t count, const int32_t* params);
bool globalMoreThanR(cGameObject* self, uint8_t count, const int32_t* params);
bool globalLessThanR(cGameObject* self, uint8_t count, const int32_t* params);
// Asks only whether there is an entry for the item, not how many pieces are left.
bool objectOwned(cGameObject* self, uint8_t count, const int32_t* params);
bool objectEquipped(cGameObject* self, uint8_t count, const int32_t* params);
bool active(cGameObject* self, uint8_t count, const int32_t* params);
bool objectHasMoreThan(cGameObject* self, uint8_t count, const int32_t* params);
bool objectHasLessThan(cGameObject* self, uint8_t count, const int32_t* params);
// False as well when the point cannot be found, just like its counterpart.
bool distanceLessThan(cGameObject* self, uint8_t count, const int32_t* params);
bool distanceMoreThan(cGameObject* self, uint8_t count, const int32_t* params);
// Needs a clear line to the point and an angle within the element's field of view.
bool inFov(cGameObject* self, uint8_t count, const int32_t* params);

}  // namespace cmlconds

#endif
