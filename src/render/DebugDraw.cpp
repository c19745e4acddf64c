/*
 * Draws a sphere with a GLU quadric made and deleted within the call; the matrix push and pop keep
 * its translation from leaking into later drawing.
 */
#include "render/DebugDraw.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "render/Renderer.h"

namespace debugDraw {

void sphere(const cSphere& shape, unsigned drawStyle) {
  if (!cRenderer::instance()->hasWindow()) return;
  GLUquadric* quadric = gluNewQuadric();
  if (!quadric) return;
  gluQuadricDrawStyle(quadric, static_cast<GLenum>(drawStyle));
  glPushMatrix();
  glTranslatef(shape.x, shape.y, shape.z);
  gluSphere(quadric, shape.radius, SPHERE_SLICES, SPHERE_STACKS);
  glPopMatrix();
  gluDeleteQuadric(quadric);
}

}  // namespace debugDraw
