#include "world/WorldTestFixture.h"

#include "core/EventQueue.h"
#include "render/Renderer.h"

namespace {

std::vector<std::string> g_ran;
// Names of the recorded lists; a recorded call carries the index of its list's name.
std::vector<std::string> g_listNames;

void recordingProcedure(cGameObject*, uint8_t, const int32_t* params) {
  g_ran.push_back(g_listNames[static_cast<size_t>(params[0])]);
}

}  // namespace

void cWorldTest::SetUp() {
  cCmlTest::SetUp();
  g_ran.clear();
}

void cWorldTest::TearDown() {
  cObjectManager::destroy();
  cCollisionWorld::destroy();
  cEventQueue::destroy();
  // Objects post messages and look up models through the renderer; a renderer left behind
  // would carry them into the next test.
  cRenderer::destroy();
  cCmlTest::TearDown();
}

std::vector<std::string>& cWorldTest::ran() { return g_ran; }

// Each call carries its list's index as its sole parameter, which recordingProcedure turns back
// into a name. A list with three calls therefore logs its name three times when all of them run.
void cWorldTest::record(cCmlNode* node) {
  g_listNames.push_back(node->attribute("name").empty() ? node->attribute("type") : node->attribute("name"));
  const int32_t index = static_cast<int32_t>(g_listNames.size() - 1);
  for (CmlCall& call : node->calls) {
    call.compiled = true;
    call.target = 0;
    call.params.assign(1, index);
    call.count = 1;
    call.procedure = recordingProcedure;
  }
}

cWorldObject* cWorldTest::addObject(const cVector3& position, float radius, float bodyRadius, uint32_t bodyFlags) {
  auto object = std::make_unique<cWorldObject>();
  cWorldObject* raw = object.get();
  auto controller = std::make_unique<cGameObject>(raw);
  controller->setActive(true);
  raw->setController(std::move(controller));
  raw->setBoundingRadius(radius);
  raw->setPosition(position);
  if (bodyRadius > 0.0f) {
    // The segment reaches 0.5 above and below the position, so a body radius of 0.5 gives a
    // capsule 2 units high.
    cCapsule capsule(cSegment(position + cVector3(0, 0.5f, 0), position - cVector3(0, 0.5f, 0)), bodyRadius);
    capsule.update();
    cCollisionBody body(capsule, raw);
    body.flags = bodyFlags;
    raw->addBody(body);
    // Set again after addBody so that the radius the caller asked for is the one that stands.
    raw->setBoundingRadius(radius);
  }
  return cObjectManager::instance()->add(std::move(object));
}

cGameObject* cWorldTest::controllerOf(cWorldObject* object) const {
  return static_cast<cGameObject*>(object->controller());
}
