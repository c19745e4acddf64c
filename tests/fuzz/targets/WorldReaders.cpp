// Level geometry: octree files for drawing and for collision, and environment files.
#include "../FuzzTargets.h"
#include "math/CollisionWorld.h"
#include "render/Octree.h"
#include "world/Environment.h"

namespace fuzz {

void octree(const uint8_t* data, size_t size) {
  writeFile("input.oct", data, size);
  cOctree tree;
  tree.load("input.oct", true);
}

void collision(const uint8_t* data, size_t size) {
  // The collision world keeps a file it has loaded until another name comes.
  static bool other = false;
  other = !other;
  const char* name = other ? "input.col" : "other.col";
  writeFile(name, data, size);
  cCollisionWorld::instance()->loadGeometry(name);
  cCollisionWorld::instance()->step();
}

void environment(const uint8_t* data, size_t size) {
  writeFile("input.env", data, size);
  cEnvironment environment;
  environment.load("input.env");
}

}  // namespace fuzz
