#include "world/GameObject.h"

#include <cstdlib>

#include "core/ConfigMgr.h"
#include "core/ListFile.h"
#include "core/LogMgr.h"
#include "math/CollisionBody.h"
#include "render/Renderer.h"
#include "script/CmlNode.h"
#include "script/CmlRuntime.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

constexpr float STEER_EPSILON = 1e-7f;
constexpr float MOVE_EPSILON = 0.0001f;

float squaredLength(const cVector3& v) { return cVector3::dot(v, v); }

// hierarchy.cfl is written by hand and never changes while the game runs: read it once, until
// someone says the file may have changed.
struct sHierarchyCache {
  cHierarchy loaded;
  bool tried = false;
};

sHierarchyCache& hierarchyCache() {
  static sHierarchyCache cache;
  return cache;
}

const cHierarchy& hierarchy() {
  sHierarchyCache& cache = hierarchyCache();
  if (!cache.tried) {
    cache.tried = true;
    if (cache.loaded.load() != 0) cLogMgr::instance()->error("Unable to read hierarchy.cfl");
  }
  return cache.loaded;
}

uint16_t hierarchyCode(int index) {
  return index < 0 ? cController::HIERARCHY_NOT_FOUND : static_cast<uint16_t>(index);
}

cVector3 playerPosition() {
  const cWorldObject* player = cObjectManager::instance()->player();
  return player ? player->position() : cVector3();
}

}  // namespace

void cGameObject::forgetHierarchy() { hierarchyCache() = sHierarchyCache(); }

cGameObject::cGameObject() : cGameObject(nullptr) {}

cGameObject::cGameObject(cWorldObject* worldObject) : cController(worldObject) {
  typeCode = raceCode = classCode = HIERARCHY_NOT_FOUND;
}

const cVector3& cGameObject::position() const {
  static const cVector3 nowhere;
  return m_worldObject ? m_worldObject->position() : nowhere;
}

void cGameObject::readDefinition(cCmlNode* definition) {
  int type = -1, race = -1, cls = -1;
  hierarchy().find(definition->attribute("type"), definition->attribute("race"), definition->attribute("class"), &type,
                   &race, &cls);
  typeCode = hierarchyCode(type);
  raceCode = hierarchyCode(race);
  classCode = hierarchyCode(cls);

  cCmlNode* physics = definition->firstChildOfKind(cCmlNode::KIND_PHYSICS);
  if (physics) {
    if (std::atoi(physics->attribute("gravity").c_str()) > 0) flags |= FLAG_GRAVITY;
    origin = parseVector3(physics->attribute("position"));
    direction = parseVector3(physics->attribute("direction"));
    if (squaredLength(direction) > 0.0f) cVector3::normalize(direction);
    const cCmlNode* bounding = physics->firstChildOfKind(cCmlNode::KIND_BOUNDINGVOLUME);
    if (bounding && std::atoi(bounding->attribute("solid").c_str()) > 0) flags |= FLAG_SOLID;
  }
  speed = 0.0f;
  element = definition;
  const std::string defaultAction = definition->attribute("default_action");
  m_active = true;
  const int32_t index = definition->childIndex(cCmlNode::KIND_ACTION, "name", defaultAction);
  runCalls(definition, this);
  setAction(index);
}

void cGameObject::setAction(int32_t index) {
  cCmlNode* chosen = (element && index >= 0) ? element->child(static_cast<size_t>(index)) : nullptr;
  // Only an action can be current: an index that lands on a dialogue or an item (a call
  // compiled against another object) leaves the object as it is.
  if (chosen && chosen->kind != cCmlNode::KIND_ACTION) return;
  action = chosen;
  if (!chosen) {
    watches[0].armed = watches[1].armed = false;
    return;
  }
  runCalls(chosen, this);
  // The action's own "on_set" may have chosen yet another action; the watches follow the
  // action that is current now.
  if (action != chosen) return;
  for (int w = 0; w < 2; ++w) {
    // The action's table already holds the distance reactions declared on the object itself
    // where the action has none of its own, so those arm the watch too.
    const cCmlNode* reaction = chosen->reaction(REACTION_DISTANCE_EXCEEDS + w);
    if (reaction) {
      watches[w].armed = true;
      watches[w].distance2 = reaction->distance() * reaction->distance();
      watches[w].point = reaction->distancePoint();
    } else {
      watches[w].armed = false;
    }
  }
}

void cGameObject::setFlags(uint32_t value) {
  flags = value;
  // A body that stands still never asks to move, and a move request is how flags usually reach
  // it: hand them over at once.
  cCollisionBody* body = m_worldObject ? m_worldObject->body : nullptr;
  if (body) body->flags = (body->flags & ~(FLAG_NOT_TOUCHABLE | FLAG_SOLID)) | (value & (FLAG_NOT_TOUCHABLE | FLAG_SOLID));
}

void cGameObject::setDirection(const cVector3& d) {
  direction = d;
  if (m_worldObject) m_worldObject->setDirection(d);
  if (!(flags & FLAG_GRAVITY)) updateUpVector();
}

void cGameObject::updateUpVector() {
  if (!m_worldObject) return;
  const cVector3 flat(direction.z, 0.0f, -direction.x);
  // Straight up or down has no side to pitch around: the up vector stays as it is.
  if (squaredLength(flat) == 0.0f) return;
  const cVector3 side = cVector3::normalized(flat);
  m_worldObject->setUp(cVector3::normalized(cVector3::cross(direction, side)));
}

void cGameObject::fireReaction(int32_t type) {
  if (!action || action->kind != cCmlNode::KIND_ACTION) return;
  cCmlNode* reaction = action->reaction(type);
  if (!reaction) return;
  if (reaction->childCount() > 0) {
    for (size_t i = 0; i < reaction->childCount(); ++i) {
      cCmlNode* requirement = reaction->child(i);
      if (testRequirement(requirement, this)) {
        runCalls(requirement, this);
        return;
      }
    }
  }
  runCalls(reaction, this);
}

void cGameObject::update(uint32_t elapsedMs, eGameState* gameState) {
  if (*gameState != GS_PLAYING && *gameState != GS_CINEMATIC) return;
  if (timer != 0) timerStep(elapsedMs);
  if (!m_worldObject) return;
  checkWatches();
  if (!m_worldObject) return;
  if (squaredLength(acceleration) > STEER_EPSILON) steer();
  const cVector3 v = direction * speed;
  if (squaredLength(v) > MOVE_EPSILON)
    m_worldObject->requestMove(v, flags, cConfigMgr::instance()->getFloat("movement", "SNAP_GROUND"));
  addDebugLine();
}

// One line a frame in the debug lines for each character, so a run can be followed from
// outside: where it stands, where it faces and what it is doing. Props are left out; they are
// many and seldom move.
void cGameObject::addDebugLine() const {
  if (!element || !m_worldObject || m_worldObject->nodeKind() != cWorldNode::NODE_ANIMATED) return;
  const std::string& name = element->attribute("name");
  if (name.empty()) return;
  const cVector3& p = m_worldObject->position();
  const cVector3& d = m_worldObject->direction();
  const std::string& current = action ? action->attribute("name") : std::string();
  cRenderer::instance()->addMessage("Object %s position (%2.2f,%2.2f,%2.2f) direction (%2.2f,%2.2f,%2.2f) action %s",
                                    name.c_str(), p.x, p.y, p.z, d.x, d.y, d.z, current.empty() ? "-" : current.c_str());
}

void cGameObject::timerStep(uint32_t elapsedMs) {
  if (timer <= elapsedMs) {
    timer = 0;
    fireReaction(REACTION_TIMER);
  } else {
    timer -= elapsedMs;
  }
}

cVector3 cGameObject::watchReference(const cWatch& watch) const {
  switch (watch.point) {
    case POINT_SELF:
      return position();
    case POINT_PLAYER:
      return playerPosition();
    default:
      return origin;
  }
}

void cGameObject::checkWatches() {
  if (watches[0].armed) {
    const cVector3 a = position() - watchReference(watches[0]);
    const float a2 = squaredLength(a);
    if (a2 > watches[0].distance2 && squaredLength(a + direction) > a2) fireReaction(REACTION_DISTANCE_EXCEEDS);
  }
  if (!m_worldObject) return;
  if (watches[1].armed) {
    const cVector3 a = position() - watchReference(watches[1]);
    if (squaredLength(a) < watches[1].distance2) fireReaction(REACTION_DISTANCE_FALLS_BELOW);
  }
}

void cGameObject::steer() {
  direction += acceleration;
  cVector3::normalize(direction);
  speed += cVector3::dot(direction, cVector3::normalized(acceleration) * 0.1f) * accelerationLength;
  const float limit = 2.0f * m_worldObject->bodyRadius();
  if (speed > limit) speed = limit;
  m_worldObject->setDirection(direction);
  if (!(flags & FLAG_GRAVITY)) updateUpVector();
}
