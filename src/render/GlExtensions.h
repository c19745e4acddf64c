#ifndef MORROWGLEAM_RENDER_GLEXTENSIONS_H
#define MORROWGLEAM_RENDER_GLEXTENSIONS_H

#include <GL/gl.h>

// The two extension families the model and level drawing use, fetched when the window opens;
// null while no window is open or when the driver lacks them. They live in a namespace of their
// own because Mesa's gl.h already declares functions of these names.
namespace ext {
typedef void (*tActiveTextureARB)(GLenum texture);
typedef void (*tMultiTexCoord2fARB)(GLenum target, GLfloat s, GLfloat t);
typedef void (*tClientActiveTextureARB)(GLenum texture);
typedef void (*tFogCoordfEXT)(GLfloat coord);

extern tActiveTextureARB glActiveTextureARB;
extern tMultiTexCoord2fARB glMultiTexCoord2fARB;
extern tClientActiveTextureARB glClientActiveTextureARB;
extern tFogCoordfEXT glFogCoordfEXT;

}  // namespace ext

#endif
