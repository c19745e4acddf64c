/*
 * Declares the handlers behind the procedure names of level scripts and the functions that find
 * them. A caller passes a name to lookupProcedure, keeps the handler it returns, and calls it with
 * an object, the number of parameters and the parameters themselves. procedureCount and
 * procedureName walk the same table, for instance to list the names. The handlers report nothing
 * back, so a caller cannot tell a call that was skipped from one that took effect.
 */
#ifndef MORROWGLEAM_SCRIPT_CMLPROCEDURES_H
#define MORROWGLEAM_SCRIPT_CMLPROCEDURES_H

#include <cstdint>

#include "script/CmlCall.h"

// The verbs of the level language. Every name a script may call has its handler here from the
// start, so a level's misspelt calls are reported at load time; what each one does to the world
// is filled in with the object runtime.

// The handler of a procedure name (exact, case-sensitive), null for a name the language lacks.
tCmlProcedure lookupProcedure(const char* name);

// Number of procedures the language knows, and the i-th name in table order.
int procedureCount();
// Null for an index below 0 or from procedureCount() upwards.
const char* procedureName(int index);

namespace cmlprocs {

// All handlers share one signature so that a single table can hold them. count must not exceed the
// number of values behind params, since it is the only bound the handlers check against.
void setDirection(cGameObject* self, uint8_t count, const int32_t* params);
void setSpeed(cGameObject* self, uint8_t count, const int32_t* params);
void setTimer(cGameObject* self, uint8_t count, const int32_t* params);
void setPosition(cGameObject* self, uint8_t count, const int32_t* params);
// May run further script calls before it returns, so the object's state can have changed more than
// once by then.
void setAction(cGameObject* self, uint8_t count, const int32_t* params);
void destroy(cGameObject* self, uint8_t count, const int32_t* params);
void getObject(cGameObject* self, uint8_t count, const int32_t* params);
void runDialogue(cGameObject* self, uint8_t count, const int32_t* params);
// Variables are addressed by slot number, not by name; names have to be resolved before the call
// is made.
void setLocal(cGameObject* self, uint8_t count, const int32_t* params);
void incLocal(cGameObject* self, uint8_t count, const int32_t* params);
void decLocal(cGameObject* self, uint8_t count, const int32_t* params);
void randomizeLocal(cGameObject* self, uint8_t count, const int32_t* params);
void setLocalP(cGameObject* self, uint8_t count, const int32_t* params);
void incLocalP(cGameObject* self, uint8_t count, const int32_t* params);
void decLocalP(cGameObject* self, uint8_t count, const int32_t* params);
void setLocalR(cGameObject* self, uint8_t count, const int32_t* params);
void incLocalR(cGameObject* self, uint8_t count, const int32_t* params);
void decLocalR(cGameObject* self, uint8_t count, const int32_t* params);
void randomizeLocalR(cGameObject* self, uint8_t count, const int32_t* params);
void setGlobal(cGameObject* self, uint8_t count, const int32_t* params);
void incGlobal(cGameObject* self, uint8_t count, const int32_t* params);
void decGlobal(cGameObject* self, uint8_t count, const int32_t* params);
void randomizeGlobal(cGameObject* self, uint8_t count, const int32_t* params);
void setGlobalP(cGameObject* self, uint8_t count, const int32_t* params);
void incGlobalP(cGameObject* self, uint8_t count, const int32_t* params);
void decGlobalP(cGameObject* self, uint8_t count, const int32_t* params);
void setGlobalR(cGameObject* self, uint8_t count, const int32_t* params);
void incGlobalR(cGameObject* self, uint8_t count, const int32_t* params);
void decGlobalR(cGameObject* self, uint8_t count, const int32_t* params);
void randomizeGlobalR(cGameObject* self, uint8_t count, const int32_t* params);
// Takes no parameters, like the other handlers that ignore count and params; the signature stays
// the same for the table.
void disablePhysics(cGameObject* self, uint8_t count, const int32_t* params);
void enablePhysics(cGameObject* self, uint8_t count, const int32_t* params);
void takeSingleObject(cGameObject* self, uint8_t count, const int32_t* params);
void takeAllObjects(cGameObject* self, uint8_t count, const int32_t* params);
void takeSelectedObject(cGameObject* self, uint8_t count, const int32_t* params);
void setActive(cGameObject* self, uint8_t count, const int32_t* params);
void swapActive(cGameObject* self, uint8_t count, const int32_t* params);
// Animation calls need the animation hook and have no effect on an object it knows no instance
// for.
void setAnimation(cGameObject* self, uint8_t count, const int32_t* params);
void setAnimationLegs(cGameObject* self, uint8_t count, const int32_t* params);
void setAnimationTorso(cGameObject* self, uint8_t count, const int32_t* params);
void setAnimationType(cGameObject* self, uint8_t count, const int32_t* params);
void haltAnimation(cGameObject* self, uint8_t count, const int32_t* params);
void playAnimation(cGameObject* self, uint8_t count, const int32_t* params);
// Relies on a hook, as do the other item calls, so without one the inventory does not change.
void useItem(cGameObject* self, uint8_t count, const int32_t* params);
void setSelectedObject(cGameObject* self, uint8_t count, const int32_t* params);
void getSubobject(cGameObject* self, uint8_t count, const int32_t* params);
// Turns from the present direction, so repeated calls add up, while setDirection aims afresh each
// time.
void turn(cGameObject* self, uint8_t count, const int32_t* params);
void level(cGameObject* self, uint8_t count, const int32_t* params);
void setAcceleration(cGameObject* self, uint8_t count, const int32_t* params);
void setRadius(cGameObject* self, uint8_t count, const int32_t* params);
void runCinematic(cGameObject* self, uint8_t count, const int32_t* params);
void playSound(cGameObject* self, uint8_t count, const int32_t* params);
void runVehicle(cGameObject* self, uint8_t count, const int32_t* params);
// Reads its file and spawn point from the object's element, so the object must have one.
void swapLevel(cGameObject* self, uint8_t count, const int32_t* params);
void playStream(cGameObject* self, uint8_t count, const int32_t* params);
void intensity(cGameObject* self, uint8_t count, const int32_t* params);

}  // namespace cmlprocs

#endif
