#include "world/ShadowClip.h"

#include <algorithm>
#include <cmath>

#include "math/CollisionWorld.h"
#include "math/Geometry.h"
#include "render/Frustum.h"

namespace {

// The ground is looked for this far along the shadow; beyond it the volume keeps its full length.
constexpr float GROUND_SEARCH = 60.0f;

// Reach past the ground hit below the caster's middle: every other point of the caster lies
// within its radius, and the ground round the hit need not be flat.
float reachPast(float groundDistance, float radius) { return groundDistance + 1.5f * radius + 1.0f; }

}  // namespace

cShadowClip clipShadowVolume(const cVector3& position, float casterRadius, const cVector3& light, float fullExtrusion,
                             cOctree* ground, const cFrustum& frustum) {
  cShadowClip clip;
  clip.extrusion = fullExtrusion;
  const float radius = std::max(casterRadius, 0.0f);
  const float lightDistance = cVector3::length(light);
  if (!std::isfinite(lightDistance) || lightDistance <= 2.0f * radius) return clip;
  const cVector3 along = light * (-1.0f / lightDistance);

  float reach = fullExtrusion * lightDistance;
  if (ground) {
    cSegment path(position, position + along * GROUND_SEARCH);
    path.update();
    const float t = traceSegment(path, *ground);
    if (t < 1.0f) reach = std::min(reach, reachPast(t * GROUND_SEARCH, radius));
  }
  // The nearest silhouette point to the light is pushed the least.
  clip.extrusion = std::min(fullExtrusion, reach / (lightDistance - radius));

  // Every silhouette point lies within the radius of the position and is pushed along its own
  // ray from the light, which strays from `along` by at most radius / (lightDistance - radius).
  const float length = clip.extrusion * (lightDistance + radius);
  const float endRadius = radius + length * radius / (lightDistance - radius);
  const cVector3 middle = position + along * (length * 0.5f);
  clip.visible = frustum.sphereVisible(middle, length * 0.5f + endRadius);
  return clip;
}
