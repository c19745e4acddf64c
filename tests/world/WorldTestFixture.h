#ifndef MORROWGLEAM_TESTS_WORLD_WORLDTESTFIXTURE_H
#define MORROWGLEAM_TESTS_WORLD_WORLDTESTFIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include "math/CollisionWorld.h"
#include "render/Model.h"
#include "script/CmlNode.h"
#include "script/CmlTestFixture.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

// Levels loaded from small documents, world objects made by hand, and a recorder that stands
// in for the procedures of a call list so a test can see which lists ran.
class cWorldTest : public cCmlTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Every call of the node records the node's name (its "name" or "type" attribute) instead of
  // doing its work.
  static void record(cCmlNode* node);
  static std::vector<std::string>& ran();

  // A world object with a scripted controller, active, with an optional body of that radius
  // around its position, appended to the object manager at once.
  cWorldObject* addObject(const cVector3& position, float radius, float bodyRadius = 0.0f, uint32_t bodyFlags = 0);
  cGameObject* controllerOf(cWorldObject* object) const;
};

#endif
