/*
 * Runs a level's objects frame by frame: update() drives their controllers, then carries out the
 * queued removals and arrivals, while draw() lays the shadows and then draws the objects. The
 * remaining methods walk the same owning list to answer touch, shot, sphere and name queries.
 * Position in that list carries meaning: draw() takes index 0 for the player, and the touch,
 * sphere and name lookups answer with the earliest match. The name index is a lazily filled cache
 * of raw pointers into the list, so code that adds, erases or renames objects has to keep it and
 * m_firstUnnamed in step.
 */
#include "world/ObjectManager.h"

#include <GL/gl.h>

#include <algorithm>

#include "core/EventQueue.h"
#include "core/LogMgr.h"
#include "math/CollisionPrimitives.h"
#include "math/CollisionWorld.h"
#include "render/Frustum.h"
#include "render/GlExtensions.h"
#include "render/Mesh.h"
#include "render/ShadowScissor.h"
#include "render/Model.h"
#include "script/CmlNode.h"
#include "world/AnimatedObject.h"
#include "world/GameObject.h"
#include "world/StaticObject.h"
#include "world/WorldObject.h"
#include "script/ItemDef.h"
#include "world/ProjectileController.h"

namespace {

// Made on first use. After destroy() the next instance() builds a fresh manager without hooks, and
// pointers to the old one dangle.
std::unique_ptr<cObjectManager> g_objectManager;

float squaredLength(const cVector3& v) { return cVector3::dot(v, v); }

// Beyond this distance from the camera no object was near enough to be shaded last frame.
constexpr float CASTER_DISTANCE = cStaticObject::NEAR_DISTANCE + 10.0f;

// Nodes of other kinds are passed over by the touch, shot and sphere queries and by the model
// release in clear().
bool isDrawable(const cWorldObject* object) {
  const int32_t kind = object->nodeKind();
  return kind == cWorldNode::NODE_WORLD_OBJECT || kind == cWorldNode::NODE_STATIC || kind == cWorldNode::NODE_ANIMATED;
}

}  // namespace

cObjectManager* cObjectManager::instance() {
  if (!g_objectManager) g_objectManager.reset(new cObjectManager());
  return g_objectManager.get();
}

void cObjectManager::destroy() { g_objectManager.reset(); }

void cObjectManager::update(uint32_t elapsedMs, eGameState* state) {
  // size() is read afresh on each pass, so an object that a controller appends through add() is
  // reached in the same frame. Indexing, unlike an iterator, survives the reallocation this may
  // cause.
  for (size_t i = 0; i < m_objects.size(); ++i) {
    cController* controller = m_objects[i]->controller();
    if (controller && controller->active()) controller->update(elapsedMs, state);
  }
  // Queued removals wait until the loop is over, so none of them shifts the list or deletes a
  // controller while it is being walked.
  while (!m_destroyQueue.empty()) {
    cWorldObject* doomed = m_destroyQueue.back();
    m_destroyQueue.pop_back();
    destroyObject(doomed);
  }
  // Taken from the back, so arrivals join in reverse: A then B queued end up as B, A. Lookups that
  // answer with the first match see that order.
  while (!m_addQueue.empty()) {
    m_objects.push_back(std::move(m_addQueue.back()));
    m_addQueue.pop_back();
  }
}

cVector3 cObjectManager::sceneLight() const {
  // The fallback's y of -50 fails the light.y > 0 test in draw(), so without a light hook no
  // shadows are drawn.
  return m_hooks.sceneLight ? m_hooks.sceneLight() : cVector3(0.0f, -50.0f, 0.0f);
}

cVector3 cObjectManager::cameraPosition() const {
  return m_hooks.cameraPosition ? m_hooks.cameraPosition() : cVector3();
}

bool cObjectManager::clipShadowVolumes(size_t first, const cVector3& light) {
  cOctree* ground = &cCollisionWorld::instance()->geometry();
  const cFrustum& frustum = *cFrustum::instance();
  // Sized for the whole list so that clip i belongs to object i even when `first` skips the
  // player. The list must not change between this and drawShadowVolumes().
  m_volumeClips.assign(m_objects.size(), cShadowClip());
  const cVector3 eye = cameraPosition();
  bool any = false;
  for (size_t i = first; i < m_objects.size(); ++i) {
    const cWorldObject& object = *m_objects[i];
    cShadowClip& clip = m_volumeClips[i];
    // Only objects shaded near the camera in the last frame cast a volume, and the camera
    // moves far less than this between two frames.
    const cVector3 toEye = eye - object.position();
    if (cVector3::dot(toEye, toEye) > CASTER_DISTANCE * CASTER_DISTANCE) {
      clip.visible = false;
      continue;
    }
    clip = clipShadowVolume(object.position(), object.shadowCasterRadius(), light, cMesh::FULL_SHADOW_EXTRUSION, ground,
                            frustum);
    any = any || clip.visible;
  }
  return any;
}

// Runs twice a frame on the same clips, once for each stencil pass. The extrusion is state shared
// through cMesh: it is set for each volume and put back to full at the end, so later users don't
// inherit the last volume's reach.
void cObjectManager::drawShadowVolumes(size_t first, const cVector3& light) {
  for (size_t i = first; i < m_objects.size(); ++i) {
    const cShadowClip& clip = m_volumeClips[i];
    if (!clip.visible) continue;
    cMesh::setShadowExtrusion(clip.extrusion);
    m_objects[i]->drawShadowVolume(light);
  }
  cMesh::setShadowExtrusion(cMesh::FULL_SHADOW_EXTRUSION);
}

// Depth-pass stencil count: faces of the volumes in front of the scene count up, faces behind
// them count down, and whatever is left non-zero lies inside a volume.
void cObjectManager::drawStencilShadows(size_t first, const cVector3& light) {
  // A volume that cannot reach the screen leaves every stencil count at 0, and so does the frame
  // when none can.
  if (!clipShadowVolumes(first, light)) return;
  glEnable(GL_BLEND);
  // Saves the masks, enables, culling, blend, stencil and scissor settings changed below, so that
  // one pop undoes them. Only settings are saved: nothing here clears the stencil buffer, so the
  // counting relies on its being zero on entry.
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT | GL_STENCIL_BUFFER_BIT |
               GL_SCISSOR_BIT);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glDisable(GL_LIGHTING);
  glDepthMask(GL_FALSE);
  // Only the stencil counts: a texture, the fog or blending left on from what was drawn before
  // would still be worked out for every fragment of every volume.
  glDisable(GL_BLEND);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_FOG);
  if (ext::glActiveTextureARB) {
    // The active unit is not among the pushed groups, so it is read here and restored by hand.
    // Disabling a texture target acts on the active unit alone, hence the loop over both units.
    GLint active = GL_TEXTURE0_ARB;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    for (const GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
      ext::glActiveTextureARB(unit);
      glDisable(GL_TEXTURE_1D);
      glDisable(GL_TEXTURE_2D);
    }
    ext::glActiveTextureARB(static_cast<GLenum>(active));
  } else {
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_TEXTURE_2D);
  }
  glCullFace(GL_BACK);
  glEnable(GL_CULL_FACE);
  // The stencil test lets everything through; the third operation does the counting and applies
  // where the depth test passes as well.
  glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  shadowScissor::begin();
  drawShadowVolumes(first, light);

  // The counting down has to come second because GL_DECR stops at 0. A point behind a whole volume
  // goes 0, 1, 0 and stays lit; in the opposite order it would go 0, 0, 1 and turn dark. A point
  // inside goes 0, 1 and keeps its 1, as the far face fails the depth test.
  glCullFace(GL_FRONT);
  glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  drawShadowVolumes(first, light);
  int covered[4] = {0, 0, 0, 0};
  const bool clipped = shadowScissor::active();
  const bool anyVolume = shadowScissor::covered(covered);
  shadowScissor::end();

  glCullFace(GL_BACK);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilFunc(GL_NOTEQUAL, 0, 0xFFFFFFFFu);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDisable(GL_CULL_FACE);
  // The stencil is 0 outside the volumes, so the quad is only needed over them.
  if (clipped) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(covered[0], covered[1], covered[2], covered[3]);
  }
  glEnable(GL_BLEND);
  // With clipping on and nothing covered, the quad is skipped. With clipping off there is no
  // covered area to go by, so the quad is drawn over the whole window and the stencil alone limits
  // it.
  if (anyVolume || !clipped) drawDarkening();
  glPopAttrib();
  // Blending was switched on before the push, so the pop turns it on again; this leaves it off for
  // what is drawn next.
  glDisable(GL_BLEND);
}

// A quad on the near plane may or may not survive clipping, depending on the GL; drawn as an
// overlay in clip space it covers the whole window everywhere.
void cObjectManager::drawDarkening() {
  // Black at alpha 96 keeps 1 - 96/255, about 62%, of the colour underneath: a channel of 200
  // becomes about 125. The settings changed here are undone by the glPopAttrib() in
  // drawStencilShadows(), so this must run inside that pair.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_1D);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_FOG);
  // Matrices are not covered by the caller's attribute push, so both stacks are saved here. With
  // identity in both, the corners at -1 and 1 are the edges of clip space.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glColor4ub(0, 0, 0, SHADOW_ALPHA);
  glBegin(GL_QUADS);
  glVertex3f(-1.0f, -1.0f, 0.0f);
  glVertex3f(1.0f, -1.0f, 0.0f);
  glVertex3f(1.0f, 1.0f, 0.0f);
  glVertex3f(-1.0f, 1.0f, 0.0f);
  glEnd();
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

void cObjectManager::draw(bool drawPlayer) {
  const size_t first = drawPlayer ? 0 : 1;
  const cVector3 light = sceneLight();
  // The shadows darken what is already in the frame buffer. The objects are drawn afterwards, so
  // this pass does not darken them.
  if (m_shadows && light.y > 0.0f) drawStencilShadows(first, light);
  for (size_t i = first; i < m_objects.size(); ++i) m_objects[i]->draw();
}

cWorldObject* cObjectManager::createCharacter(cAnimInstance* model, const cCapsule& capsule, int32_t controllerKind) {
  auto object = std::make_unique<cAnimatedObject>(model);
  // The object stays at the same address when its unique_ptr moves into the list, so the raw
  // pointer held by the body and the controller remains valid.
  cAnimatedObject* raw = object.get();
  cCapsule shape = capsule;
  shape.update();
  raw->addBody(cCollisionBody(shape, raw));
  if (controllerKind == cController::KIND_PASSIVE) {
    raw->setController(std::make_unique<cPassiveController>(raw));
  } else if (controllerKind == cController::KIND_PLAYER) {
    // Without the hook the character still joins the list, but with no controller: update() skips
    // it and the touch, shot and sphere queries ignore it.
    if (m_hooks.makePlayerController)
      raw->setController(m_hooks.makePlayerController(raw));
    else
      cLogMgr::instance()->error("No player controller available for a new character");
  }
  return add(std::move(object));
}

cWorldObject* cObjectManager::spawnProjectile(const cItemDef* definition, const cVector3& position,
                                              const cVector3& velocity) {
  // The null return is the one case where nothing is queued. Otherwise the caller gets a pointer
  // to an object that count() and the queries don't see until the update has drained the queue.
  if (!definition) return nullptr;
  // The session may dress projectiles differently; by default they show the item's own model.
  cModel* model = m_hooks.projectileModel ? m_hooks.projectileModel(definition) : definition->model;
  auto object = std::make_unique<cStaticObject>(model);
  cStaticObject* raw = object.get();
  raw->setBoundingRadius(m_hooks.projectileRadius ? m_hooks.projectileRadius(definition) : definition->radius);
  raw->setPosition(position);
  if (m_hooks.makeProjectileController)
    raw->setController(m_hooks.makeProjectileController(raw, definition, position, velocity));
  else
    raw->setController(std::make_unique<cProjectileController>(raw, definition, position, velocity));
  queueAdd(std::move(object));
  return raw;
}

void cObjectManager::queueAdd(std::unique_ptr<cWorldObject> object) { m_addQueue.push_back(std::move(object)); }

// The object must not be null and stays alive until the queue is drained. Switching its controller
// off already hides it from update() and from isCandidate().
void cObjectManager::queueDestroy(cWorldObject* object) {
  if (object->controller()) object->controller()->setActive(false);
  m_destroyQueue.push_back(object);
}

void cObjectManager::destroyObject(cWorldObject* object) {
  // The pointer is compared before it is followed, so an object queued twice is destroyed the
  // first time and merely logged the second.
  const auto found = std::find_if(m_objects.begin(), m_objects.end(),
                                  [object](const std::unique_ptr<cWorldObject>& o) { return o.get() == object; });
  if (found == m_objects.end()) {
    cLogMgr::instance()->error("Attempted to destroy unexisting object");
    return;
  }
  // Queued events refer to controllers by pointer, so they have to go before the erase below
  // deletes this one.
  if (object->controller()) cEventQueue::instance()->dropEventsOf(object->controller());
  if (object == m_player) m_player = nullptr;
  const size_t index = static_cast<size_t>(found - m_objects.begin());
  // Everything behind the erased slot moves down by one, so the boundary must follow. With
  // m_firstUnnamed at 5 and index 2 erased, the first unfiled object now sits at 4. At or past the
  // boundary the object was not filed yet and there is nothing to strike off.
  if (index < m_firstUnnamed) {
    unindexName(object);
    --m_firstUnnamed;
  }
  // The body leaves the collision world in the object's destructor.
  m_objects.erase(found);
}

cWorldObject* cObjectManager::add(std::unique_ptr<cWorldObject> object) {
  m_objects.push_back(std::move(object));
  return m_objects.back().get();
}

void cObjectManager::clear() {
  while (!m_objects.empty()) {
    cWorldObject* last = m_objects.back().get();
    // The model is released while the object still exists, just before pop_back() deletes it.
    if (isDrawable(last)) last->releaseModel();
    m_objects.pop_back();
  }
  // The index holds raw pointers to the objects just deleted, so it is emptied and filing starts
  // again from the front.
  m_names.clear();
  m_filedAs.clear();
  m_firstUnnamed = 0;
  // Objects queued during the last level's frame belong to it, models and all.
  m_addQueue.clear();
  m_destroyQueue.clear();
  m_player = nullptr;
}

namespace {

// The cast rests on the controller's kind, so a controller that reports KIND_SCRIPTED has to be a
// cGameObject. The element itself may be null, which callers treat as having no name.
const cCmlNode* scriptedElement(const cWorldObject& object) {
  const cController* controller = object.controller();
  if (!controller || controller->kind() != cController::KIND_SCRIPTED) return nullptr;
  return static_cast<const cGameObject*>(controller)->element;
}

}  // namespace

// Reactions ask for named points every frame, so a lookup is one hash probe whatever the size
// of the level; the index follows the list object by object as it grows and shrinks.
cWorldObject* cObjectManager::findByName(int32_t hash) const {
  indexNewNames();
  const auto found = m_names.find(hash);
  // A miss is final: only a stale hit leads to a rebuild. An object whose key changed is therefore
  // sure to be found under its new hash only after renamed().
  if (found == m_names.end()) return nullptr;
  // front() needs a non-empty list, which holds because unindexName() removes a name together with
  // its last object.
  cWorldObject* first = found->second.front();
  const cCmlNode* element = scriptedElement(*first);
  if (element && element->key == hash) return first;
  // Someone gave the object another name or controller without saying so: file everything anew.
  rebuildNames();
  const auto again = m_names.find(hash);
  return again == m_names.end() ? nullptr : again->second.front();
}

void cObjectManager::renamed(cWorldObject* object) {
  // Files pending objects first, so that this one is struck off and filed again rather than filed
  // twice. An object still waiting in the add queue is not in the list and is left for
  // indexNewNames().
  indexNewNames();
  const auto at = std::find_if(m_objects.begin(), m_objects.end(),
                               [object](const std::unique_ptr<cWorldObject>& o) { return o.get() == object; });
  if (at == m_objects.end()) return;
  unindexName(object);
  const cCmlNode* element = scriptedElement(*object);
  if (!element) return;
  // Among the others of the same name it goes where it stands in the list.
  std::vector<cWorldObject*>& sameName = m_names[element->key];
  // Steps past each namesake that stands before the object. With the list A, B, C, D and A and D
  // already under this name, filing C passes A, stops at D and gives A, C, D.
  auto place = sameName.begin();
  for (auto it = m_objects.begin(); it != at && place != sameName.end(); ++it)
    if (it->get() == *place) ++place;
  sameName.insert(place, object);
  m_filedAs[object] = element->key;
}

void cObjectManager::indexNewNames() const {
  // Appending keeps each name's objects in list order. An object without an element is passed by
  // as well and is not looked at again until renamed() or a rebuild.
  for (; m_firstUnnamed < m_objects.size(); ++m_firstUnnamed) {
    cWorldObject* object = m_objects[m_firstUnnamed].get();
    const cCmlNode* element = scriptedElement(*object);
    if (!element) continue;
    m_names[element->key].push_back(object);
    m_filedAs[object] = element->key;
  }
}

void cObjectManager::unindexName(const cWorldObject* object) const {
  // Looks up the name the object was filed under, because its element's key may have changed
  // since.
  const auto filed = m_filedAs.find(object);
  if (filed == m_filedAs.end()) return;
  const auto name = m_names.find(filed->second);
  m_filedAs.erase(filed);
  if (name == m_names.end()) return;
  std::vector<cWorldObject*>& objects = name->second;
  objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
  if (objects.empty()) m_names.erase(name);
}

void cObjectManager::rebuildNames() const {
  m_names.clear();
  m_filedAs.clear();
  m_firstUnnamed = 0;
  indexNewNames();
}

// An object without an active controller, such as one queued for destruction, does not answer the
// touch, shot and sphere queries.
bool cObjectManager::isCandidate(const cWorldObject* object, const cWorldObject* excluded) const {
  if (object == excluded || !isDrawable(object)) return false;
  const cController* controller = object->controller();
  return controller && controller->active();
}

cWorldObject* cObjectManager::findTouching(const cWorldObject* object) const {
  for (const auto& other : m_objects) {
    if (!isCandidate(other.get(), object)) continue;
    // Returns the first overlap in list order, not the nearest. Radii of 0.5 and 1 reach 1.5, and
    // centres exactly 1.5 apart don't touch.
    const float reach = other->boundingRadius() + object->boundingRadius();
    if (squaredLength(other->position() - object->position()) < reach * reach) return other.get();
  }
  return nullptr;
}

cWorldObject* cObjectManager::firstHitBySegment(const cWorldObject* excluded, cSegment segment) const {
  // The segment is a copy, so its direction and length can be brought up to date here before they
  // are used.
  segment.update();
  const cVector3 u = -segment.direction;
  // The level geometry sets the first limit, so an object behind a wall is not hit. Each hit then
  // lowers the limit, which leaves the nearest one as the result.
  float limit = traceSegment(segment, cCollisionWorld::instance()->geometry()) * segment.length;
  cWorldObject* result = nullptr;
  for (const auto& object : m_objects) {
    if (!isCandidate(object.get(), excluded)) continue;
    // A body made untouchable (a corpse) lets shots through as it lets movers through.
    if (object->body && (object->body->flags & cCollisionBody::FLAG_IGNORED)) continue;
    const cVector3& p = object->position();
    // Projects the centre onto the shot's line; the sign of u cancels out because it is used
    // twice. From the origin along (1, 0, 0), a centre at (5, 2, 0) has its foot at (5, 0, 0), at
    // distance 5.
    const cVector3 foot = segment.start + u * cVector3::dot(u, p - segment.start);
    const float r = object->boundingRadius();
    // A coarse sieve of about 2.45 radii around the centre. With a body the capsule test below
    // decides; without one this is the hit test itself.
    if (!(squaredLength(foot - p) < 6.0f * r * r)) continue;
    if (object->body && !segmentHitsCapsule(object->body->capsule, segment)) continue;
    const float dist = cVector3::length(foot - segment.start);
    if (dist < limit) {
      result = object.get();
      limit = dist;
    }
  }
  return result;
}

cWorldObject* cObjectManager::findInSphere(const cWorldObject* excluded, const cSphere& sphere) const {
  const cVector3 centre(sphere.x, sphere.y, sphere.z);
  for (const auto& object : m_objects) {
    if (!isCandidate(object.get(), excluded)) continue;
    const float reach = object->boundingRadius() + sphere.radius;
    if (!(squaredLength(centre - object->position()) < reach * reach)) continue;
    if (!object->body) return object.get();
    cCapsule capsule = object->body->capsule;
    const cVector3 axis = capsule.end - capsule.start;
    const float length = cVector3::length(axis);
    // A capsule whose ends coincide has no axis to divide by; a zero direction makes it act as a
    // sphere around its start.
    const cVector3 unit = length > 0.0f ? axis / length : cVector3();
    const cVector3 closest = closestPointOnSegment(centre, capsule.start, unit, length);
    const float touch = capsule.radius + sphere.radius;
    // Overlapping the capsule is not enough: a body without the solid flag does not answer,
    // whereas an object with no body was already accepted on its bounding sphere.
    if (squaredLength(centre - closest) <= touch * touch && (object->body->flags & cCollisionBody::FLAG_SOLID))
      return object.get();
  }
  return nullptr;
}

bool cObjectManager::sphereBlocked(const cSphere& sphere, const cWorldObject* excluded) const {
  if (cCollisionWorld::instance()->sphereOverlapsLevel(sphere)) return true;
  return findInSphere(excluded, sphere) != nullptr;
}

void cObjectManager::collectCharacters(std::vector<cController*>& list) const {
  // Appends without clearing the list first. The pointers stay owned by their objects and last no
  // longer than these do.
  for (const auto& object : m_objects) {
    cController* controller = object->controller();
    if (!controller) continue;
    const int32_t kind = controller->kind();
    if (kind == cController::KIND_PLAYER || kind == cController::KIND_SCRIPTED) list.push_back(controller);
  }
}

void cObjectManager::moveObject(size_t index, const cVector3& d) {
  cWorldObject* object = m_objects[index].get();
  object->setPosition(object->position() + d);
  // The body keeps its own coordinates, so without this shift it would stay behind at the old
  // place.
  object->translateBody(d);
}
