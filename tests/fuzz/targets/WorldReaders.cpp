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
  cCollisionWorld* world = cCollisionWorld::instance();
  world->loadGeometry(name);
  world->step();
  // Queries through whatever was read: every face they meet is looked at through its box.
  cSegment across(-1000.0f, 0.5f, 0.0f, 1000.0f, -0.5f, 0.0f);
  across.update();
  traceSegment(across, world->geometry());
  world->sphereOverlapsLevel(cSphere(0.0f, 0.0f, 0.0f, 50.0f));
}

void environment(const uint8_t* data, size_t size) {
  writeFile("input.env", data, size);
  cEnvironment environment;
  environment.load("input.env");
}

}  // namespace fuzz
