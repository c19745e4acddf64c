/*
 * Maps target names to reader functions in one fixed table, which the fuzzer's entry and the
 * regression test both search. The helpers prepare a run's input, restart the log now and then,
 * and release the managers at the end.
 */
#include "FuzzTargets.h"

#include <cstdio>

#include "core/ConfigMgr.h"
#include "core/LogMgr.h"
#include "math/CollisionWorld.h"

namespace {

const sFuzzTarget TARGETS[] = {
    {"image", fuzz::image},
    {"listfile", fuzz::listFile},
    {"config", fuzz::config},
    {"records", fuzz::records},
    {"xml", fuzz::xml},
    {"levelcheck", fuzz::levelCheck},
    {"levelstart", fuzz::levelStart},
    {"cpm", fuzz::cpm},
    {"3ds", fuzz::model3ds},
    {"obj", fuzz::obj},
    {"md3", fuzz::md3},
    {"cff", fuzz::cff},
    {"octree", fuzz::octree},
    {"collision", fuzz::collision},
    {"environment", fuzz::environment},
    {"wav", fuzz::wav},
    {"ogg", fuzz::ogg},
    {"demo", fuzz::demoFile},
};

}  // namespace

const sFuzzTarget* fuzzTargets(size_t* count) {
  *count = sizeof TARGETS / sizeof TARGETS[0];
  return TARGETS;
}

// The match is exact; an unknown name gives nullptr, which callers check before running.
const sFuzzTarget* findFuzzTarget(const std::string& name) {
  for (const sFuzzTarget& target : TARGETS)
    if (name == target.name) return &target;
  return nullptr;
}

namespace fuzz {

// Opening with "wb" empties the previous run's file, so even a zero-length input leaves a new,
// empty one.
void writeFile(const char* name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(name, "wb");
  if (!file) return;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

// Empty input picks way 0. Otherwise, with 4 ways, a first byte of 7 picks 3 and the remaining
// bytes follow. ways must not be 0.
sSplit choose(const uint8_t* data, size_t size, unsigned ways) {
  if (size == 0) return {0, data, 0};
  return {data[0] % ways, data + 1, size - 1};
}

void keepLogSmall() {
  static unsigned runs = 0;
  if (++runs % 20000 == 0) destroyLogMgr();
}

void finish() {
  // This does nothing if no level session was started, so the collision world is also destroyed
  // below for targets that made it alone.
  finishSession();
  finishAudio();
  cCollisionWorld::destroy();
  cConfigMgr::destroy();
}

}  // namespace fuzz
