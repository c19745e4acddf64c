#ifndef MORROWGLEAM_MATH_MATRIX_H
#define MORROWGLEAM_MATH_MATRIX_H

#include "math/Vector3.h"

// Sixteen floats in OpenGL order (index = 4 * column + row), ready for glMultMatrixf.
// An object matrix holds the side axis in m[0..2], up in m[4..6], the negated facing in
// m[8..10] and the position in m[12..14].
struct cMatrix {
  float m[16] = {0};

  void zero();
  void identity();
  void setRows(float a0, float a1, float a2, float b0, float b1, float b2, float c0, float c1, float c2);
  void fromFrame(const cVector3& position, const cVector3& direction, const cVector3& up);
  void fromFrameWithSide(const cVector3& position, const cVector3& direction, const cVector3& up, const cVector3& side);
  void setTranslation(float x, float y, float z);
  void setTranslation(const cVector3& p) { setTranslation(p.x, p.y, p.z); }
  void rotationY(float degrees);
  void rotationAxis(float degrees, float x, float y, float z);
  // Reads the array row by row: on a rotation it turns by the opposite angle, on an object
  // matrix it applies the transposed 3x3 part and leaves the position out.
  cVector3 transformPoint(const cVector3& p) const;
};

#endif
