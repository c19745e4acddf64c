#ifndef MORROWGLEAM_WORLD_CAMERA_H
#define MORROWGLEAM_WORLD_CAMERA_H

#include "math/Vector3.h"
#include "world/WorldObject.h"

// Where the third-person eye goes when the way from the pivot is blocked: the trace ran from the
// pivot past the eye by the margin, and stopped at freeFraction of that length. The eye stays the
// margin short of the obstruction, and never beyond where it was asked to be.
cVector3 eyeBeforeObstruction(const cVector3& pivot, const cVector3& eye, float freeFraction, float margin);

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

  // While a conversation runs the view turns onto the one the hero talks to: over the hero's
  // shoulder in third person, straight at the point in first person. The point is where the
  // speaker's head is; clearing it brings the player's own view back unchanged.
  void setFocus(const cVector3& point);
  void clearFocus() { m_hasFocus = false; }
  bool hasFocus() const { return m_hasFocus; }
  const cVector3& focus() const { return m_focus; }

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
  // The over-the-shoulder shot onto the focus point.
  void conversationView(const cVector3& pivot, cVector3* eye, cVector3* direction) const;

  cVector3 m_viewDirection;
  cVector3 m_side;
  cVector3 m_eye;
  cVector3 m_focus;
  bool m_hasFocus = false;
};

#endif
