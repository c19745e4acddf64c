#ifndef MORROWGLEAM_RENDER_FRUSTUM_H
#define MORROWGLEAM_RENDER_FRUSTUM_H

#include "math/Vector3.h"

// The six view planes, each (a, b, c, d) with (a, b, c) of unit length and the inside where
// a x + b y + c z + d > 0.
class cFrustum {
 public:
  enum ePlane { PLANE_RIGHT, PLANE_LEFT, PLANE_BOTTOM, PLANE_TOP, PLANE_FAR, PLANE_NEAR, PLANE_COUNT };
  enum eCubeResult { CUBE_INSIDE = 0, CUBE_OUTSIDE = 1, CUBE_INTERSECTS = 2 };

  static cFrustum* instance();
  static void destroy();

  // From the current GL projection and model-view matrices; nothing while no window is open.
  void update();
  // Column-major matrices as GL keeps them.
  void setFromMatrices(const float projection[16], const float modelView[16]);
  void setPlane(int index, float a, float b, float c, float d);
  const float* plane(int index) const { return m_planes[index]; }
  // The eye of the model-view matrix the planes came from (its rotation taken as rigid).
  const cVector3& eye() const { return m_eye; }

  // A corner exactly on a plane counts as outside it.
  int testCube(const cVector3& centre, float size) const;
  // The same for an axis-aligned box from its lowest to its highest corner.
  int testBox(const cVector3& lo, const cVector3& hi) const;
  // False only when the sphere lies wholly behind one of the six planes; touching a plane from
  // behind counts as behind it.
  bool sphereVisible(const cVector3& centre, float radius) const;

 private:
  cFrustum() = default;

  float m_planes[PLANE_COUNT][4] = {};
  cVector3 m_eye;
};

#endif
