#ifndef MORROWGLEAM_WORLD_CAMERA_H
#define MORROWGLEAM_WORLD_CAMERA_H

#include "math/Vector3.h"
#include "world/WorldObject.h"

// The one view of the game: it orbits or looks out of the object it follows, or flies freely
// when it follows nothing.
class cCamera : public cWorldNode {
 public:
  cCamera() : cWorldNode(NODE_CAMERA) {}

  void computeView(cVector3* eyeOut, cVector3* directionOut, cVector3* upOut, cVector3* sideOut);
  // Loads the view into the GL model-view matrix (after pulling the third-person eye in front
  // of the level geometry).
  void apply();
  // The same without touching GL: computes and stores the eye.
  void computeEye();
  void mouseLook(float a, float b);
  void zoom(float delta);
  void freeFly();
  void toggleMode();

  const cVector3& viewDirection() const { return m_viewDirection; }
  const cVector3& side() const { return m_side; }
  const cVector3& eye() const { return m_eye; }

  cVector3 pivotOffset;
  cVector3 spareVector;
  cVector3 viewVector;
  cWorldObject* target = nullptr;
  bool firstPerson = false;
  bool collide = true;

 private:
  // The eye after the third-person pull-in; the plain eye in every other mode.
  cVector3 collidedEye(const cVector3& eye) const;

  cVector3 m_viewDirection;
  cVector3 m_side;
  cVector3 m_eye;
};

#endif
