/*
 * Carries out the calls of level scripts and finds the handler for a script name. Every handler
 * has the same signature: the object it acts on, a parameter count and that many 32-bit values.
 * Some change the object, its world object or its collision body directly; others go through the
 * optional functions in scriptHooks(). The variable procedures share localOp and globalOp, which
 * fetch an operand, and applyOp, which computes the result. Handlers return nothing, so a call
 * that lacks what it needs usually just leaves things as they are. The table at the end ties names
 * to handlers and feeds the lookup functions.
 */
#include "script/CmlProcedures.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "audio/AudioSystem.h"
#include "core/EventQueue.h"
#include "math/CollisionBody.h"
#include "math/Matrix.h"
#include "render/AnimInstance.h"
#include "render/AnimModel.h"
#include "script/CmlNode.h"
#include "script/CmlTargets.h"
#include "script/CmlValue.h"
#include "script/DialogueMgr.h"
#include "script/ScriptGlobals.h"
#include "script/ScriptHooks.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

// A parameter the call may leave out.
int32_t arg(uint8_t count, const int32_t* params, int index, int32_t fallback = 0) {
  // Checking the index first keeps handlers from reading past the parameters the script gave. With
  // count 1, index 1 and fallback 1 the result is 1, and params[1] is not touched.
  return index < count ? params[index] : fallback;
}

// Script arithmetic wraps around like the 32-bit integers the scripts were written for.
int32_t wrapAdd(int32_t a, int32_t b) {
  // Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic: 2147483647 + 1
  // gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// r mod range for a fresh r; a range of 0 has no result, so the variable keeps its value.
bool randomBelow(int32_t range, int32_t* out) {
  // A remainder by 0 is undefined and has to be caught first. rand() is not negative and the
  // remainder takes its sign, so ranges of 6 and -6 both draw from 0 to 5.
  if (range == 0) return false;
  *out = std::rand() % range;
  return true;
}

enum eOp { OP_SET, OP_INC, OP_DEC, OP_RANDOM };

// Pure calculation: it returns the new value and leaves the storing to localOp or globalOp, so
// both kinds of variable follow the same arithmetic.
int32_t applyOp(eOp op, int32_t current, int32_t operand) {
  switch (op) {
    case OP_SET:
      return operand;
    case OP_INC:
      return wrapAdd(current, operand);
    case OP_DEC:
      return wrapSub(current, operand);
    case OP_RANDOM: {
      int32_t drawn = current;
      // The result can be ignored because drawn starts as the current value: with a range of 0 it
      // is returned unchanged.
      randomBelow(operand, &drawn);
      return drawn;
    }
  }
  return current;
}

// Where the second operand of a variable procedure comes from.
enum eOperand { OPERAND_VALUE, OPERAND_PARAM, OPERAND_SLOT };

// Works on a variable of self in three steps: find the target, fetch the operand from the place
// kind names, write the result back. A null from cmlLocal for either slot ends the call before
// anything is written.
void localOp(cGameObject* self, uint8_t count, const int32_t* params, eOp op, eOperand kind) {
  int32_t* variable = cmlLocal(self, arg(count, params, 0, -1));
  if (!variable) return;
  int32_t operand = 0;
  if (kind == OPERAND_VALUE) {
    operand = arg(count, params, 1);
  } else if (kind == OPERAND_PARAM) {
    operand = self->param;
  } else {
    const int32_t* other = cmlLocal(self, arg(count, params, 1, -1));
    if (!other) return;
    // The lookup may have grown the array under the first pointer.
    operand = *other;
    // The operand was copied out by value above, so this second lookup cannot disturb it.
    variable = cmlLocal(self, params[0]);
  }
  *variable = applyOp(op, *variable, operand);
}

// The counterpart of localOp for variables shared through scriptGlobals(). They are read and
// written by slot number, with no pointer held, so the order of lookups does not matter here.
void globalOp(cGameObject* self, uint8_t count, const int32_t* params, eOp op, eOperand kind) {
  cScriptGlobals& globals = scriptGlobals();
  const int32_t slot = arg(count, params, 0, -1);
  if (slot < 0) return;
  int32_t operand = 0;
  if (kind == OPERAND_VALUE) {
    operand = arg(count, params, 1);
  } else if (kind == OPERAND_PARAM) {
    operand = self->param;
  } else {
    // Without a source slot the call is dropped; taking 0 as the operand would make a set clear
    // the variable.
    if (count < 2) return;
    operand = globals.value(params[1]);
  }
  globals.setValue(slot, applyOp(op, globals.value(slot), operand));
}

// Units of an item call: the second parameter when given, else one.
int32_t itemCount(uint8_t count, const int32_t* params) { return arg(count, params, 1, 1); }

void moveTo(cWorldObject* object, const cVector3& point) {
  // The step has to be taken before setPosition overwrites the old place. The body is moved by a
  // distance, not to a point: from x = 2 to x = 5 it gets a step of 3.
  const cVector3 step = point - object->position();
  object->setPosition(point);
  object->translateBody(step);
}

// Null both when no animation hook is installed and when the hook has no instance for this object,
// so each caller tests the result.
cAnimInstance* animationOf(cGameObject* self) {
  const sScriptHooks& hooks = scriptHooks();
  return hooks.animation ? hooks.animation(self) : nullptr;
}

// Changes one channel only; the other keeps its animation. Playing is switched on as well, so the
// new choice runs even after halt_animation.
void selectAndPlay(cGameObject* self, int channel, int32_t nameHash) {
  cAnimInstance* instance = animationOf(self);
  if (!instance) return;
  instance->selectAnimation(channel, nameHash);
  instance->setPlaying(true);
}

// The child index of the action a set_action call means on this object, -1 for none. The call
// carries the index it was compiled to and the hash of the action's name: an object the call
// was not compiled against (a call addressed by name) finds its action by the name.
int32_t actionIndex(const cGameObject* self, uint8_t count, const int32_t* params) {
  if (!self->element) return -1;
  const cCmlNode& element = *self->element;
  const int32_t index = arg(count, params, 0, -1);
  // An index past the last child gives null here and is treated like a child of the wrong kind.
  const cCmlNode* compiled = index >= 0 ? element.child(static_cast<size_t>(index)) : nullptr;
  const bool isAction = compiled && compiled->kind == cCmlNode::KIND_ACTION;
  // Without a name hash there is nothing to search by, so the index counts only if it points at an
  // action.
  if (count < 2) return isAction ? index : -1;
  // The quick way for an object whose child at this index is the named action. If child 3 is an
  // action with another key, or no action at all, the search below decides instead.
  if (isAction && compiled->key == params[1]) return index;
  for (size_t i = 0; i < element.childCount(); ++i) {
    const cCmlNode* child = element.child(i);
    // The first match in document order wins when two actions share a key. The position returned
    // counts all children, not just actions, which is what element.child() expects.
    if (child->kind == cCmlNode::KIND_ACTION && child->key == params[1]) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

namespace cmlprocs {

void setDirection(cGameObject* self, uint8_t count, const int32_t* params) {
  if (count < 1) return;
  // The parameter may be one of the aiming words, so its meaning is left to cmlAim.
  cmlAim(self, params[0]);
}

void setSpeed(cGameObject* self, uint8_t count, const int32_t* params) {
  // Scripts hold whole numbers, so speed is given in thousandths: 1500 becomes 1.5. A call without
  // a parameter stops the object with speed 0.
  self->speed = static_cast<float>(arg(count, params, 0)) / 1000.0f;
}

void setTimer(cGameObject* self, uint8_t count, const int32_t* params) {
  self->timer = static_cast<uint32_t>(arg(count, params, 0));
}

void setPosition(cGameObject* self, uint8_t count, const int32_t* params) {
  cWorldObject* object = self->worldObject();
  if (!object || count < 1) return;
  const int32_t word = params[0];
  // The aiming words that stand for directions have no place to go to.
  if (word == CML_INVERT_TARGET || word == CML_RANDOM || word == CML_INVERT_PLAYER || word == CML_INVERT_ORIGIN ||
      word == CML_INVERTED) {
    return;
  }
  cVector3 point;
  // When cmlPoint finds no place for the word, the object stays where it is.
  if (cmlPoint(self, word, &point)) moveTo(object, point);
}

void setAction(cGameObject* self, uint8_t count, const int32_t* params) {
  // Actions whose "on_set" lists choose each other in a ring would never return; past this
  // depth the ring is cut and the object stays in the action it reached.
  static constexpr int MAX_NESTING = 32;
  // One counter for all objects, so a ring that runs through several of them is cut as well.
  static int nesting = 0;
  const int32_t index = actionIndex(self, count, params);
  // An action the script named wrongly compiles to -1: the object carries on as it is.
  if (index < 0) return;
  // Depths 0 to 31 pass, so 32 calls can be nested and the one inside them is dropped.
  if (nesting >= MAX_NESTING) return;
  // Raised only while setAction runs, since that is when an action's own calls can come back here.
  // Calls made one after the other each start from the same depth.
  ++nesting;
  self->setAction(index);
  --nesting;
}

void destroy(cGameObject* self, uint8_t, const int32_t*) {
  // The script call is still running on self, so the object goes to the manager's destroy queue
  // instead of being deleted on the spot.
  if (self->worldObject()) cObjectManager::instance()->queueDestroy(self->worldObject());
}

void getObject(cGameObject*, uint8_t count, const int32_t* params) {
  const sScriptHooks& hooks = scriptHooks();
  // A call with only the item gives one unit. A count that is given is passed on as it stands,
  // even 0.
  if (count >= 1 && hooks.giveItem) hooks.giveItem(params[0], itemCount(count, params));
}

void runDialogue(cGameObject* self, uint8_t count, const int32_t* params) {
  const int32_t index = arg(count, params, 0, -1);
  if (index < 0 || !self->element) return;
  cCmlNode* dialogue = self->element->child(static_cast<size_t>(index));
  // The index counts all children of the element, so the kind is checked before the child's text
  // is used as a dialogue.
  if (!dialogue || dialogue->kind != cCmlNode::KIND_DIALOGUE) return;
  // The manager gets the address of the element's own text, not a copy, so the element has to stay
  // in place for as long as the manager uses it.
  cDialogueMgr::instance()->start(&dialogue->text, dialogue, self);
  cEventQueue::instance()->post(cEventQueue::EVENT_DIALOGUE_START, nullptr, nullptr, 0.0f);
}

// The variable procedures come in three forms. The plain one takes its operand from the second
// parameter, P from the object's param field, and R from another slot. If slot 0 holds 5,
// inc_local with 0 and 3 makes it 8.
void setLocal(cGameObject* self, uint8_t count, const int32_t* params) { localOp(self, count, params, OP_SET, OPERAND_VALUE); }
void incLocal(cGameObject* self, uint8_t count, const int32_t* params) { localOp(self, count, params, OP_INC, OPERAND_VALUE); }
void decLocal(cGameObject* self, uint8_t count, const int32_t* params) { localOp(self, count, params, OP_DEC, OPERAND_VALUE); }
// The second parameter is the range: 6 draws from 0 to 5. Left out, it counts as 0 and the
// variable keeps its value.
void randomizeLocal(cGameObject* self, uint8_t count, const int32_t* params) {
  localOp(self, count, params, OP_RANDOM, OPERAND_VALUE);
}
// Only the slot is read from the call in the P forms; a second parameter has no effect.
void setLocalP(cGameObject* self, uint8_t count, const int32_t* params) { localOp(self, count, params, OP_SET, OPERAND_PARAM); }
void incLocalP(cGameObject* self, uint8_t count, const int32_t* params) { localOp(self, count, params, OP_INC, OPERAND_PARAM); }
void decLocalP(cGameObject* self, uint8_t count, const int32_t* params) { localOp(self, count, params, OP_DEC, OPERAND_PARAM); }
// Both parameters are slots here. If slot 0 holds 5 and slot 1 holds 3, dec_local_r with 0 and 1
// leaves 2 in slot 0 and does not change slot 1.
void setLocalR(cGameObject* self, uint8_t count, const int32_t* params) { localOp(self, count, params, OP_SET, OPERAND_SLOT); }
void incLocalR(cGameObject* self, uint8_t count, const int32_t* params) { localOp(self, count, params, OP_INC, OPERAND_SLOT); }
void decLocalR(cGameObject* self, uint8_t count, const int32_t* params) { localOp(self, count, params, OP_DEC, OPERAND_SLOT); }
// The range is the current value of the second slot, so a script can change it between draws.
void randomizeLocalR(cGameObject* self, uint8_t count, const int32_t* params) {
  localOp(self, count, params, OP_RANDOM, OPERAND_SLOT);
}

// The same three forms for global variables. They belong to no object, so a change made here is
// seen by every script that reads the slot.
void setGlobal(cGameObject* self, uint8_t count, const int32_t* params) { globalOp(self, count, params, OP_SET, OPERAND_VALUE); }
void incGlobal(cGameObject* self, uint8_t count, const int32_t* params) { globalOp(self, count, params, OP_INC, OPERAND_VALUE); }
void decGlobal(cGameObject* self, uint8_t count, const int32_t* params) { globalOp(self, count, params, OP_DEC, OPERAND_VALUE); }
void randomizeGlobal(cGameObject* self, uint8_t count, const int32_t* params) {
  globalOp(self, count, params, OP_RANDOM, OPERAND_VALUE);
}
// The target is global, but the operand is still the param field of the object the call acts on.
void setGlobalP(cGameObject* self, uint8_t count, const int32_t* params) { globalOp(self, count, params, OP_SET, OPERAND_PARAM); }
void incGlobalP(cGameObject* self, uint8_t count, const int32_t* params) { globalOp(self, count, params, OP_INC, OPERAND_PARAM); }
void decGlobalP(cGameObject* self, uint8_t count, const int32_t* params) { globalOp(self, count, params, OP_DEC, OPERAND_PARAM); }
// Source and target are both global slots; these forms cannot mix a local with a global.
void setGlobalR(cGameObject* self, uint8_t count, const int32_t* params) { globalOp(self, count, params, OP_SET, OPERAND_SLOT); }
void incGlobalR(cGameObject* self, uint8_t count, const int32_t* params) { globalOp(self, count, params, OP_INC, OPERAND_SLOT); }
void decGlobalR(cGameObject* self, uint8_t count, const int32_t* params) { globalOp(self, count, params, OP_DEC, OPERAND_SLOT); }
void randomizeGlobalR(cGameObject* self, uint8_t count, const int32_t* params) {
  globalOp(self, count, params, OP_RANDOM, OPERAND_SLOT);
}

void disablePhysics(cGameObject* self, uint8_t, const int32_t*) {
  // Both bits change in a single setFlags call and the other flags are kept. enablePhysics sets
  // the same two bits the opposite way, so the two have to be changed together.
  self->setFlags((self->flags & ~cGameObject::FLAG_SOLID) | cGameObject::FLAG_NOT_TOUCHABLE);
}

void enablePhysics(cGameObject* self, uint8_t, const int32_t*) {
  self->setFlags((self->flags | cGameObject::FLAG_SOLID) & ~cGameObject::FLAG_NOT_TOUCHABLE);
}

void takeSingleObject(cGameObject*, uint8_t count, const int32_t* params) {
  const sScriptHooks& hooks = scriptHooks();
  // As with get_object, a missing count means one unit.
  if (count >= 1 && hooks.takeItem) hooks.takeItem(params[0], itemCount(count, params));
}

void takeAllObjects(cGameObject*, uint8_t count, const int32_t* params) {
  const sScriptHooks& hooks = scriptHooks();
  if (count >= 1 && hooks.takeAllOfItem) hooks.takeAllOfItem(params[0]);
}

void takeSelectedObject(cGameObject*, uint8_t, const int32_t*) {
  const sScriptHooks& hooks = scriptHooks();
  if (hooks.takeSelectedItem) hooks.takeSelectedItem();
}

// Any number but 0 switches the object on; a call without a parameter switches it off.
void setActive(cGameObject* self, uint8_t count, const int32_t* params) { self->setActive(arg(count, params, 0) != 0); }

void swapActive(cGameObject* self, uint8_t, const int32_t*) { self->setActive(!self->active()); }

void setAnimation(cGameObject* self, uint8_t count, const int32_t* params) {
  cAnimInstance* instance = animationOf(self);
  if (!instance || count < 1) return;
  // The same hash fills both arguments, so one name sets the whole figure; the legs and torso
  // calls choose for a single part.
  instance->setAnimation(params[0], params[0]);
  instance->setPlaying(true);
}

void setAnimationLegs(cGameObject* self, uint8_t count, const int32_t* params) {
  if (count >= 1) selectAndPlay(self, cAnimModel::PART_LOWER, params[0]);
}

void setAnimationTorso(cGameObject* self, uint8_t count, const int32_t* params) {
  if (count >= 1) selectAndPlay(self, cAnimModel::PART_UPPER, params[0]);
}

void setAnimationType(cGameObject* self, uint8_t count, const int32_t* params) {
  cAnimInstance* instance = animationOf(self);
  // Only the loop word turns looping on. A missing parameter or any other value makes the
  // animation run once.
  if (instance) instance->setLoop(arg(count, params, 0, CML_SINGLE) == CML_LOOP);
}

void haltAnimation(cGameObject* self, uint8_t, const int32_t*) {
  cAnimInstance* instance = animationOf(self);
  // Just the playing state is cleared. The chosen animation is not touched, so play_animation can
  // set it going again.
  if (instance) instance->setPlaying(false);
}

void playAnimation(cGameObject* self, uint8_t, const int32_t*) {
  cAnimInstance* instance = animationOf(self);
  if (instance) instance->setPlaying(true);
}

void useItem(cGameObject* self, uint8_t count, const int32_t* params) {
  const sScriptHooks& hooks = scriptHooks();
  // All three values are required; there are no defaults, and a shorter call is ignored.
  if (count >= 3 && hooks.useItem) hooks.useItem(self, params[0], params[1], params[2]);
}

void setSelectedObject(cGameObject*, uint8_t count, const int32_t* params) {
  const sScriptHooks& hooks = scriptHooks();
  if (count >= 1 && hooks.selectItem) hooks.selectItem(params[0]);
}

void getSubobject(cGameObject*, uint8_t count, const int32_t* params) {
  const sScriptHooks& hooks = scriptHooks();
  if (count >= 1 && hooks.giveSubItem) hooks.giveSubItem(params[0], itemCount(count, params));
}

void turn(cGameObject* self, uint8_t count, const int32_t* params) {
  const cWorldObject* object = self->worldObject();
  if (!object) return;
  cMatrix rotation;
  rotation.rotationY(static_cast<float>(arg(count, params, 0)));
  cVector3 turned = rotation.transformPoint(object->direction());
  // An object under gravity keeps a level heading, so any upward or downward part is removed
  // before the length is tested.
  if (self->flags & cGameObject::FLAG_GRAVITY) turned.y = 0.0f;
  // A zero vector has no direction and cannot be normalized. An object under gravity that faces
  // (0, 1, 0) is flattened to (0, 0, 0) and keeps its old direction.
  if (cVector3::dot(turned, turned) <= 0.0f) return;
  self->setDirection(cVector3::normalized(turned));
}

void level(cGameObject* self, uint8_t, const int32_t*) {
  cWorldObject* object = self->worldObject();
  if (!object) return;
  cVector3 flat = object->direction();
  flat.y = 0.0f;
  // Facing straight up or down there is no level direction to choose; only the roll goes.
  if (cVector3::dot(flat, flat) > 0.0f) {
    // Flattening shortens the vector, so it is brought back to length 1: (0.6, 0.8, 0) becomes
    // (0.6, 0, 0) and then (1, 0, 0).
    cVector3::normalize(flat);
    // The script object and the world object each hold a direction, and both are written so that
    // they agree.
    self->direction = flat;
    object->setDirection(flat);
  }
  object->setUp(cVector3(0.0f, 1.0f, 0.0f));
}

void setAcceleration(cGameObject* self, uint8_t count, const int32_t* params) {
  // Given in thousandths per axis, with 0 for an axis left out: 0, -9800, 0 becomes (0, -9.8, 0).
  self->acceleration = cVector3(static_cast<float>(arg(count, params, 0)), static_cast<float>(arg(count, params, 1)),
                                static_cast<float>(arg(count, params, 2))) /
                       1000.0f;
  // The length is stored beside the vector, here 9.8 for the example, and must be renewed whenever
  // the vector changes.
  self->accelerationLength = cVector3::length(self->acceleration);
}

// The collision capsule takes the radius; the bounding sphere that the object queries reach
// for grows or shrinks with it, as when the body was added.
void setRadius(cGameObject* self, uint8_t count, const int32_t* params) {
  cWorldObject* object = self->worldObject();
  if (!object) return;
  // Given in thousandths, and a negative radius is raised to 0.
  const float radius = std::max(0.0f, static_cast<float>(arg(count, params, 0)) / 1000.0f);
  if (object->body) {
    object->body->capsule.radius = radius;
    // Has to follow the new radius, so that what the capsule works out from its fields is up to
    // date.
    object->body->capsule.update();
    // The sphere must reach the rounded ends of the capsule: radius 0.5 and length 2 give 0.5 + 1
    // = 1.5.
    object->setBoundingRadius(radius + object->body->capsule.length / 2.0f);
  } else {
    object->setBoundingRadius(radius);
  }
}

void runCinematic(cGameObject*, uint8_t count, const int32_t* params) {
  const sScriptHooks& hooks = scriptHooks();
  // A negative index names no cinematic and never reaches the hook.
  if (count >= 1 && params[0] >= 0 && hooks.runCinematic) hooks.runCinematic(params[0]);
}

void playSound(cGameObject* self, uint8_t count, const int32_t* params) {
  if (count < 1 || !self->worldObject()) return;
  cVector3 at = self->worldObject()->position();
  const cWorldObject* player = cObjectManager::instance()->player();
  if (count >= 2 && player) {
    const cVector3 from = player->position();
    // The second parameter is a percentage of the way from the player to the object. With the
    // player at x = 0 and the object at x = 10, 50 places the sound at 5, 100 at the object and 0
    // at the player. Smaller values bring it nearer without moving anything.
    at = from + (at - from) * (static_cast<float>(params[1]) / 100.0f);
  }
  const sScriptHooks& hooks = scriptHooks();
  // An installed hook replaces the audio system, so the sound is not started twice.
  if (hooks.playSoundAt) {
    hooks.playSoundAt(params[0], at);
  } else {
    cAudioSystem::instance()->playSoundAt(params[0], at);
  }
}

// Only a vehicle the player actually takes stops running its own script.
void runVehicle(cGameObject* self, uint8_t, const int32_t*) {
  const sScriptHooks& hooks = scriptHooks();
  if (hooks.enterVehicle && hooks.enterVehicle(self)) self->setActive(false);
}

void swapLevel(cGameObject* self, uint8_t, const int32_t*) {
  const sScriptHooks& hooks = scriptHooks();
  // The destination comes from attributes of the object's element, not from the call. An attribute
  // that is absent arrives as empty text.
  if (self->element && hooks.swapLevel) hooks.swapLevel(self->element->attribute("file"), self->element->attribute("spawnpoint"));
}

void playStream(cGameObject* self, uint8_t, const int32_t*) {
  const sScriptHooks& hooks = scriptHooks();
  if (self->element && hooks.playStream) hooks.playStream(self->element->attribute("file"));
}

void intensity(cGameObject*, uint8_t, const int32_t*) {
  const sScriptHooks& hooks = scriptHooks();
  if (hooks.actionMusic) hooks.actionMusic();
}

}  // namespace cmlprocs

namespace {

struct sProcedure {
  const char* name;
  tCmlProcedure handler;
};

// Adding a procedure takes a handler, its declaration in the header and a row here. The row's
// place is the index procedureName() uses, so inserting in the middle shifts the names after it.
const sProcedure PROCEDURES[] = {
    {"set_direction", &cmlprocs::setDirection},
    {"set_speed", &cmlprocs::setSpeed},
    {"set_timer", &cmlprocs::setTimer},
    {"set_position", &cmlprocs::setPosition},
    {"set_action", &cmlprocs::setAction},
    {"destroy", &cmlprocs::destroy},
    {"get_object", &cmlprocs::getObject},
    {"run_dialogue", &cmlprocs::runDialogue},
    {"set_local", &cmlprocs::setLocal},
    {"inc_local", &cmlprocs::incLocal},
    {"dec_local", &cmlprocs::decLocal},
    {"randomize_local", &cmlprocs::randomizeLocal},
    {"set_local_p", &cmlprocs::setLocalP},
    {"inc_local_p", &cmlprocs::incLocalP},
    {"dec_local_p", &cmlprocs::decLocalP},
    {"set_local_r", &cmlprocs::setLocalR},
    {"inc_local_r", &cmlprocs::incLocalR},
    {"dec_local_r", &cmlprocs::decLocalR},
    {"randomize_local_r", &cmlprocs::randomizeLocalR},
    {"set_global", &cmlprocs::setGlobal},
    {"inc_global", &cmlprocs::incGlobal},
    {"dec_global", &cmlprocs::decGlobal},
    {"randomize_global", &cmlprocs::randomizeGlobal},
    {"set_global_p", &cmlprocs::setGlobalP},
    {"inc_global_p", &cmlprocs::incGlobalP},
    {"dec_global_p", &cmlprocs::decGlobalP},
    {"set_global_r", &cmlprocs::setGlobalR},
    {"inc_global_r", &cmlprocs::incGlobalR},
    {"dec_global_r", &cmlprocs::decGlobalR},
    {"randomize_global_r", &cmlprocs::randomizeGlobalR},
    {"disable_physics", &cmlprocs::disablePhysics},
    {"enable_physics", &cmlprocs::enablePhysics},
    {"take_single_object", &cmlprocs::takeSingleObject},
    {"take_all_objects", &cmlprocs::takeAllObjects},
    {"take_selected_object", &cmlprocs::takeSelectedObject},
    {"set_active", &cmlprocs::setActive},
    {"swap_active", &cmlprocs::swapActive},
    {"set_animation", &cmlprocs::setAnimation},
    {"set_animation_legs", &cmlprocs::setAnimationLegs},
    {"set_animation_torso", &cmlprocs::setAnimationTorso},
    {"set_animation_type", &cmlprocs::setAnimationType},
    {"halt_animation", &cmlprocs::haltAnimation},
    {"play_animation", &cmlprocs::playAnimation},
    {"use_item", &cmlprocs::useItem},
    {"set_selected_object", &cmlprocs::setSelectedObject},
    {"get_subobject", &cmlprocs::getSubobject},
    {"turn", &cmlprocs::turn},
    {"level", &cmlprocs::level},
    {"set_acceleration", &cmlprocs::setAcceleration},
    {"set_radius", &cmlprocs::setRadius},
    {"run_cinematic", &cmlprocs::runCinematic},
    {"play_sound", &cmlprocs::playSound},
    {"run_vehicle", &cmlprocs::runVehicle},
    {"swap_level", &cmlprocs::swapLevel},
    {"play_stream", &cmlprocs::playStream},
    {"intensity", &cmlprocs::intensity},
};

constexpr int PROCEDURE_COUNT = static_cast<int>(sizeof PROCEDURES / sizeof PROCEDURES[0]);

}  // namespace

tCmlProcedure lookupProcedure(const char* name) {
  // Same answer as walking the table, without walking it for each of a level's calls.
  static const std::unordered_map<std::string, tCmlProcedure> byName = [] {
    std::unordered_map<std::string, tCmlProcedure> all;
    // emplace keeps the first entry for a repeated name, which is the one a walk from the top
    // would find.
    for (const auto& entry : PROCEDURES) all.emplace(entry.name, entry.handler);
    return all;
  }();
  // The name is turned into a std::string for the search, so it must not be null.
  const auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second;
}

int procedureCount() { return PROCEDURE_COUNT; }

const char* procedureName(int index) {
  return index >= 0 && index < PROCEDURE_COUNT ? PROCEDURES[index].name : nullptr;
}
