#ifndef MORROWGLEAM_RENDER_SHADOWSCISSOR_H
#define MORROWGLEAM_RENDER_SHADOWSCISSOR_H

#include <cstddef>

#include "math/Vector3.h"

// While the stencil passes of the shadows run, every volume is drawn with the scissor set to the
// window rectangle its quads cover (clipped at the near plane), so that the rasteriser walks
// only where the volume is; the union of the rectangles bounds the darkening.
namespace shadowScissor {

// Starts a frame's volumes: reads the projection and the viewport. Nothing is clipped outside
// begin and end.
void begin();
void end();
bool active();
// Scissors to the quads (four corners each, in the current model-view); false when none of
// them reaches the window, and the volume can then be left out.
bool apply(const cVector3* corners, size_t count);
// The union of every rectangle applied since begin; false when nothing was applied.
bool covered(int rect[4]);

// The window rectangle (x, y, width, height) of the quads under the given column-major
// matrices and viewport; false when they lie wholly off the window or behind the eye.
bool quadsRect(const float projection[16], const float modelView[16], const int viewport[4], const cVector3* corners,
               size_t count, int rect[4]);

}  // namespace shadowScissor

#endif
