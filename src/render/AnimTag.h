#ifndef MORROWGLEAM_RENDER_ANIMTAG_H
#define MORROWGLEAM_RENDER_ANIMTAG_H

#include <string>

#include "math/Matrix.h"
#include "math/Vector3.h"

// Where a part hangs its children in one frame: 112 bytes in MD3 and CFF files.
struct cTagRecord {
  static constexpr int NAME_LENGTH = 64;
  static constexpr int FILE_SIZE = 112;

  char name[NAME_LENGTH] = {0};
  cVector3 origin;
  // The rows as stored; row i is where the child's axis i points in the parent's frame.
  cVector3 axis[3] = {cVector3(1, 0, 0), cVector3(0, 1, 0), cVector3(0, 0, 1)};

  void setName(const std::string& text);
};

struct cQuaternion {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  cQuaternion() = default;
  cQuaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  // From the three axis rows of a tag.
  static cQuaternion fromAxes(const cVector3 axis[3]);
  // Sixteen floats in GL order with no translation; each axis row comes back as a column.
  cMatrix toMatrix() const;
  // Not normalised: close quaternions are blended linearly and keep the shortened length.
  static cQuaternion slerp(const cQuaternion& a, cQuaternion b, float t);
};

// The matrix that places a child between two tag frames at blend factor t.
cMatrix interpolateTag(const cTagRecord& a, const cTagRecord& b, float t);

#endif
