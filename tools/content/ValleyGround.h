#pragma once

#include <string>

// The shape of the valley's ground: the meadow, the cliff up to the plateau with its ledges,
// the ravine under the bridge, the lake's bowl, the rim of cliffs round it all and the paths.
// The light-map bake, the stream and everything set on the ground ask it for their height.
namespace valleyGround {

constexpr float PLATEAU = 3;
constexpr float LAKE_X = 42, LAKE_Z = 14, LAKE_R = 20;

struct sPath {
  float ax, az, bx, bz;
};
extern const sPath PATHS[];
extern const int PATH_COUNT;
// Half the width of a path.
constexpr float PATH_HALF_WIDTH = 1.6f;

float height(float x, float z);
std::string material(float x, float z, float normalY);
float pathDistance(float x, float z);
// The x of the ravine's bottom at a z: it winds a little.
float ravineCentre(float z);
// Whether a ground cell has shape finer than itself: a ledge, a steep face, a path's edge.
bool needsDetail(float x0, float z0, float cell);

}  // namespace valleyGround
