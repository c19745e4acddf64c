/*
 * Keeps an object's matrix in step with its position, direction and up vector, and ties the object
 * to its body in the collision world. The setters store a vector and rebuild the matrix at once,
 * while requestMove() just passes the wish on to the body. The body pointer may be null, and the
 * methods that use it check for that.
 */
#include "world/WorldObject.h"

#include "math/CollisionWorld.h"
#include "render/Model.h"

cWorldNode::~cWorldNode() = default;

void cWorldNode::setController(std::unique_ptr<cController> controller) { m_controller = std::move(controller); }

cWorldObject::cWorldObject(int32_t nodeKind) : cWorldNode(nodeKind) {
  m_matrix.identity();
  shadowMatrix.zero();
  rebuildMatrix();
}

cWorldObject::~cWorldObject() {
  if (body) cCollisionWorld::instance()->removeBody(body);
}

void cWorldObject::rebuildMatrix() {
  dirty = true;
  m_matrix.fromFrame(m_position, m_direction, m_up);
}

void cWorldObject::setPosition(const cVector3& p) {
  m_position = p;
  rebuildMatrix();
}

void cWorldObject::moveBy(const cVector3& d) {
  m_position += d;
  rebuildMatrix();
}

void cWorldObject::setDirection(const cVector3& d) {
  m_direction = d;
  rebuildMatrix();
}

void cWorldObject::setUp(const cVector3& u) {
  m_up = u;
  rebuildMatrix();
}

void cWorldObject::turn(float degrees) {
  cMatrix rotation;
  rotation.rotationAxis(degrees, m_up.x, m_up.y, m_up.z);
  m_direction = rotation.transformPoint(m_direction);
  rebuildMatrix();
}

void cWorldObject::requestMove(const cVector3& displacement, uint32_t flags, float snap) {
  if (body) body->requestMove(displacement, flags, snap);
}

// body is read after the collision world has taken the copy, since it is linkCollisionBody() that
// sets it. A capsule of radius 0.5 and length 1 gives a bounding radius of 0.5 + 1 / 2 = 1.
void cWorldObject::addBody(const cCollisionBody& added) {
  cCollisionWorld::instance()->addBody(added);
  if (body) m_boundingRadius = body->capsule.radius + body->capsule.length / 2.0f;
}

// setPosition() and moveBy() leave the capsule where it is, so a caller that places the object
// itself shifts the body by the same amount here.
void cWorldObject::translateBody(const cVector3& d) {
  if (!body) return;
  body->capsule.start += d;
  body->capsule.end += d;
}

float cWorldObject::bodyRadius() const { return body ? body->capsule.radius : 0.0f; }

// Without a body the object counts as airborne.
bool cWorldObject::airborne() const { return body ? body->airborne : true; }

void cWorldObject::collisionHit(const cVector3& vector) {
  if (m_controller) m_controller->onCollision(vector);
}
