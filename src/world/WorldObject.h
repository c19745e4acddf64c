#ifndef MORROWGLEAM_WORLD_WORLDOBJECT_H
#define MORROWGLEAM_WORLD_WORLDOBJECT_H

#include <cstdint>
#include <memory>

#include "math/CollisionBody.h"
#include "math/Matrix.h"
#include "math/Vector3.h"
#include "world/Controller.h"

// Root of everything a level holds: owns the controller and says what kind of node it is.
class cWorldNode {
 public:
  enum eNodeKind : int32_t { NODE_WORLD_OBJECT = 1, NODE_STATIC = 2, NODE_ANIMATED = 3, NODE_CAMERA = 4 };

  explicit cWorldNode(int32_t nodeKind) : m_nodeKind(nodeKind) {}
  virtual ~cWorldNode();
  cWorldNode(const cWorldNode&) = delete;
  cWorldNode& operator=(const cWorldNode&) = delete;

  virtual void setController(std::unique_ptr<cController> controller);
  cController* controller() const { return m_controller.get(); }
  int32_t nodeKind() const { return m_nodeKind; }

 protected:
  std::unique_ptr<cController> m_controller;
  int32_t m_nodeKind;
};

// A thing with a place, a facing and a look. Its matrix is rebuilt by every setter; its
// collision body lives in the collision world, which keeps the body pointer up to date.
class cWorldObject : public cWorldNode, public cCollisionOwner {
 public:
  explicit cWorldObject(int32_t nodeKind = NODE_WORLD_OBJECT);
  ~cWorldObject() override;

  virtual void drawShadowVolume(cVector3 light) { (void)light; }
  // A radius about the position that holds everything the object's shadow volume starts from;
  // the body's radius leaves room for limbs and held items.
  virtual float shadowCasterRadius() const { return 3.0f * m_boundingRadius + 1.5f; }
  virtual void draw() {}
  virtual void releaseModel() {}

  const cVector3& position() const { return m_position; }
  const cVector3& direction() const { return m_direction; }
  const cVector3& up() const { return m_up; }
  const cMatrix& matrix() const { return m_matrix; }

  void setPosition(const cVector3& p);
  void moveBy(const cVector3& d);
  void setDirection(const cVector3& d);
  void setUp(const cVector3& u);
  // Turns the facing around the up axis.
  void turn(float degrees);

  // Movement goes through the collision world, which moves the object later in the frame.
  void requestMove(const cVector3& displacement, uint32_t flags, float snap);
  // Adds a copy of the body to the collision world and takes its size as the bounding radius.
  void addBody(const cCollisionBody& body);
  // Keeps the body with an object that was put somewhere else.
  void translateBody(const cVector3& d);
  float bodyRadius() const;
  bool airborne() const;

  // What the collision world asks of the object its body moves.
  void linkCollisionBody(cCollisionBody* linked) override { body = linked; }
  float boundingRadius() const override { return m_boundingRadius; }
  void setBoundingRadius(float radius) override { m_boundingRadius = radius; }
  bool controllerEnabled() const override { return m_controller && m_controller->active(); }
  void collisionHit(const cVector3& vector) override;
  cController* controller() const override { return m_controller.get(); }

  cCollisionBody* body = nullptr;
  cMatrix shadowMatrix;
  bool dirty = true;

 protected:
  void rebuildMatrix();

  float m_boundingRadius = 0.0f;
  cVector3 m_position;
  cVector3 m_direction = cVector3(0.0f, 0.0f, -1.0f);
  cVector3 m_up = cVector3(0.0f, 1.0f, 0.0f);
  cMatrix m_matrix;
};

#endif
