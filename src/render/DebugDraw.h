#ifndef MORROWGLEAM_RENDER_DEBUGDRAW_H
#define MORROWGLEAM_RENDER_DEBUGDRAW_H

#include "math/Geometry.h"

// Debug views of the collision shapes, drawn in the current colour and matrices.
namespace debugDraw {

constexpr int SPHERE_SLICES = 30;
constexpr int SPHERE_STACKS = 16;

// A GLU quadric sphere of 30 slices and 16 stacks at the sphere's centre. drawStyle is a GLU
// draw style (GLU_FILL, GLU_LINE, GLU_SILHOUETTE or GLU_POINT); nothing without a GL context.
void sphere(const cSphere& shape, unsigned drawStyle);

}  // namespace debugDraw

#endif
