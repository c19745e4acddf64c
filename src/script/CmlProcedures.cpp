#include "script/CmlProcedures.h"

#include <string>
#include <unordered_map>

namespace cmlprocs {

// Until the object runtime lands these only stand for their names.

void setDirection(cGameObject*, uint8_t, const int32_t*) {}
void setSpeed(cGameObject*, uint8_t, const int32_t*) {}
void setTimer(cGameObject*, uint8_t, const int32_t*) {}
void setPosition(cGameObject*, uint8_t, const int32_t*) {}
void setAction(cGameObject*, uint8_t, const int32_t*) {}
void destroy(cGameObject*, uint8_t, const int32_t*) {}
void getObject(cGameObject*, uint8_t, const int32_t*) {}
void runDialogue(cGameObject*, uint8_t, const int32_t*) {}
void setLocal(cGameObject*, uint8_t, const int32_t*) {}
void incLocal(cGameObject*, uint8_t, const int32_t*) {}
void decLocal(cGameObject*, uint8_t, const int32_t*) {}
void randomizeLocal(cGameObject*, uint8_t, const int32_t*) {}
void setLocalP(cGameObject*, uint8_t, const int32_t*) {}
void incLocalP(cGameObject*, uint8_t, const int32_t*) {}
void decLocalP(cGameObject*, uint8_t, const int32_t*) {}
void setLocalR(cGameObject*, uint8_t, const int32_t*) {}
void incLocalR(cGameObject*, uint8_t, const int32_t*) {}
void decLocalR(cGameObject*, uint8_t, const int32_t*) {}
void randomizeLocalR(cGameObject*, uint8_t, const int32_t*) {}
void setGlobal(cGameObject*, uint8_t, const int32_t*) {}
void incGlobal(cGameObject*, uint8_t, const int32_t*) {}
void decGlobal(cGameObject*, uint8_t, const int32_t*) {}
void randomizeGlobal(cGameObject*, uint8_t, const int32_t*) {}
void setGlobalP(cGameObject*, uint8_t, const int32_t*) {}
void incGlobalP(cGameObject*, uint8_t, const int32_t*) {}
void decGlobalP(cGameObject*, uint8_t, const int32_t*) {}
void setGlobalR(cGameObject*, uint8_t, const int32_t*) {}
void incGlobalR(cGameObject*, uint8_t, const int32_t*) {}
void decGlobalR(cGameObject*, uint8_t, const int32_t*) {}
void randomizeGlobalR(cGameObject*, uint8_t, const int32_t*) {}
void disablePhysics(cGameObject*, uint8_t, const int32_t*) {}
void enablePhysics(cGameObject*, uint8_t, const int32_t*) {}
void takeSingleObject(cGameObject*, uint8_t, const int32_t*) {}
void takeAllObjects(cGameObject*, uint8_t, const int32_t*) {}
void takeSelectedObject(cGameObject*, uint8_t, const int32_t*) {}
void setActive(cGameObject*, uint8_t, const int32_t*) {}
void swapActive(cGameObject*, uint8_t, const int32_t*) {}
void setAnimation(cGameObject*, uint8_t, const int32_t*) {}
void setAnimationLegs(cGameObject*, uint8_t, const int32_t*) {}
void setAnimationTorso(cGameObject*, uint8_t, const int32_t*) {}
void setAnimationType(cGameObject*, uint8_t, const int32_t*) {}
void haltAnimation(cGameObject*, uint8_t, const int32_t*) {}
void playAnimation(cGameObject*, uint8_t, const int32_t*) {}
void useItem(cGameObject*, uint8_t, const int32_t*) {}
void setSelectedObject(cGameObject*, uint8_t, const int32_t*) {}
void getSubobject(cGameObject*, uint8_t, const int32_t*) {}
void turn(cGameObject*, uint8_t, const int32_t*) {}
void level(cGameObject*, uint8_t, const int32_t*) {}
void setAcceleration(cGameObject*, uint8_t, const int32_t*) {}
void setRadius(cGameObject*, uint8_t, const int32_t*) {}
void runCinematic(cGameObject*, uint8_t, const int32_t*) {}
void playSound(cGameObject*, uint8_t, const int32_t*) {}
void runVehicle(cGameObject*, uint8_t, const int32_t*) {}
void swapLevel(cGameObject*, uint8_t, const int32_t*) {}
void playStream(cGameObject*, uint8_t, const int32_t*) {}
void intensity(cGameObject*, uint8_t, const int32_t*) {}

}  // namespace cmlprocs

namespace {

struct sProcedure {
  const char* name;
  tCmlProcedure handler;
};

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
    for (const auto& entry : PROCEDURES) all.emplace(entry.name, entry.handler);
    return all;
  }();
  const auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second;
}

int procedureCount() { return PROCEDURE_COUNT; }

const char* procedureName(int index) {
  return index >= 0 && index < PROCEDURE_COUNT ? PROCEDURES[index].name : nullptr;
}
