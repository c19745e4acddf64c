#include "script/CmlConditions.h"

#include <string>
#include <unordered_map>

namespace cmlconds {

// Until the object runtime lands nothing can be tested, so nothing holds.

bool targetType(cGameObject*, uint8_t, const int32_t*) { return false; }
bool targetRace(cGameObject*, uint8_t, const int32_t*) { return false; }
bool targetClass(cGameObject*, uint8_t, const int32_t*) { return false; }
bool localEquals(cGameObject*, uint8_t, const int32_t*) { return false; }
bool localMoreThan(cGameObject*, uint8_t, const int32_t*) { return false; }
bool localLessThan(cGameObject*, uint8_t, const int32_t*) { return false; }
bool localEqualsP(cGameObject*, uint8_t, const int32_t*) { return false; }
bool localMoreThanP(cGameObject*, uint8_t, const int32_t*) { return false; }
bool localLessThanP(cGameObject*, uint8_t, const int32_t*) { return false; }
bool localEqualsR(cGameObject*, uint8_t, const int32_t*) { return false; }
bool localMoreThanR(cGameObject*, uint8_t, const int32_t*) { return false; }
bool localLessThanR(cGameObject*, uint8_t, const int32_t*) { return false; }
bool globalEquals(cGameObject*, uint8_t, const int32_t*) { return false; }
bool globalMoreThan(cGameObject*, uint8_t, const int32_t*) { return false; }
bool globalLessThan(cGameObject*, uint8_t, const int32_t*) { return false; }
bool globalEqualsP(cGameObject*, uint8_t, const int32_t*) { return false; }
bool globalMoreThanP(cGameObject*, uint8_t, const int32_t*) { return false; }
bool globalLessThanP(cGameObject*, uint8_t, const int32_t*) { return false; }
bool globalEqualsR(cGameObject*, uint8_t, const int32_t*) { return false; }
bool globalMoreThanR(cGameObject*, uint8_t, const int32_t*) { return false; }
bool globalLessThanR(cGameObject*, uint8_t, const int32_t*) { return false; }
bool objectOwned(cGameObject*, uint8_t, const int32_t*) { return false; }
bool objectEquipped(cGameObject*, uint8_t, const int32_t*) { return false; }
bool active(cGameObject*, uint8_t, const int32_t*) { return false; }
bool objectHasMoreThan(cGameObject*, uint8_t, const int32_t*) { return false; }
bool objectHasLessThan(cGameObject*, uint8_t, const int32_t*) { return false; }
bool distanceLessThan(cGameObject*, uint8_t, const int32_t*) { return false; }
bool distanceMoreThan(cGameObject*, uint8_t, const int32_t*) { return false; }
bool inFov(cGameObject*, uint8_t, const int32_t*) { return false; }

}  // namespace cmlconds

namespace {

struct sCondition {
  const char* name;
  tCmlCondition handler;
};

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

constexpr int CONDITION_COUNT = static_cast<int>(sizeof CONDITIONS / sizeof CONDITIONS[0]);

}  // namespace

tCmlCondition lookupCondition(const char* name) {
  // Same answer as walking the table, without walking it for each of a level's calls.
  static const std::unordered_map<std::string, tCmlCondition> byName = [] {
    std::unordered_map<std::string, tCmlCondition> all;
    for (const auto& entry : CONDITIONS) all.emplace(entry.name, entry.handler);
    return all;
  }();
  const auto found = byName.find(name);
  return found == byName.end() ? nullptr : found->second;
}

int conditionCount() { return CONDITION_COUNT; }

const char* conditionName(int index) {
  return index >= 0 && index < CONDITION_COUNT ? CONDITIONS[index].name : nullptr;
}
