#ifndef MORROWGLEAM_WORLD_SHADOWCLIP_H
#define MORROWGLEAM_WORLD_SHADOWCLIP_H

#include "math/Vector3.h"

class cFrustum;
class cOctree;

// How far one object's shadow volume needs to reach, worked out before it is drawn: far enough
// to pass the ground its shadow falls on, and not at all when the volume cannot be on screen.
struct cShadowClip {
  // Extrusion as a multiple of a silhouette point's distance from the light.
  float extrusion = 0.0f;
  bool visible = true;
};

// The objects turn the scene light into their own axes without moving it, so each sees the
// light at `light` from its own origin and every volume runs along -light. casterRadius bounds
// the caster about `position`; the ground is traced for the reach (null: no trace, full reach).
cShadowClip clipShadowVolume(const cVector3& position, float casterRadius, const cVector3& light, float fullExtrusion,
                             cOctree* ground, const cFrustum& frustum);

#endif
