#include "ValleyGround.h"

#include <algorithm>
#include <cmath>

namespace valleyGround {

const sPath PATHS[] = {
    {-10, 3, -10, -6},  {-10, -6, 0, -26}, {-10, -6, 18, -20}, {0, -10, 25, -14},
    {35, -14, 44, -14}, {-10, 3, 22, 8},   {0, -37, 0, -49},   {0, -50, 0, -58},
};
const int PATH_COUNT = static_cast<int>(sizeof PATHS / sizeof PATHS[0]);

namespace {

float smoothstep(float a, float b, float x) {
  const float t = std::min(1.0f, std::max(0.0f, (x - a) / (b - a)));
  return t * t * (3 - 2 * t);
}

// A slow, smooth wander in [-1, 1] along a line, so that no cliff runs ruler-straight.
float wobble(float t, float seed) {
  return 0.55f * std::sin(0.31f * t + seed) + 0.3f * std::sin(0.83f * t + 1.7f * seed) +
         0.15f * std::sin(1.9f * t + 2.9f * seed);
}

float distanceToSegment(float px, float pz, const sPath& p) {
  const float dx = p.bx - p.ax, dz = p.bz - p.az;
  const float t = std::min(1.0f, std::max(0.0f, ((px - p.ax) * dx + (pz - p.az) * dz) / (dx * dx + dz * dz)));
  return std::hypot(px - p.ax - t * dx, pz - p.az - t * dz);
}

// The steps from the meadow to the plateau: twelve treads of 0.25, each 0.7 deep, northwards
// from z -27.6 between x -3 and 3. The cliff stays under them.
constexpr float STEPS_HALF_WIDTH = 3, STEPS_START = -27.6f, STEP_DEPTH = 0.7f, STEP_RISE = 0.25f;
constexpr int STEP_COUNT = 12;
// The top step reaches a unit further back, onto the plateau.
constexpr float STEPS_END = STEPS_START - STEP_COUNT * STEP_DEPTH - 1;

float stepTop(float z) {
  if (z > STEPS_START) return 0;
  const float k = std::floor((STEPS_START - z) / STEP_DEPTH);
  return STEP_RISE * std::min(static_cast<float>(STEP_COUNT), k + 1);
}

// Where the plateau's cliff begins to rise out of the meadow. By the steps it stands further
// south, so the whole flight climbs it.
float cliffFoot(float x) {
  const float bySteps = 1 - smoothstep(4, 8, std::fabs(x));
  return -34.5f + 0.9f * wobble(x, 1.3f) * (1 - bySteps) + 1.9f * bySteps;
}

// The plateau's cliff, d units north of its foot: a scree slope, a first face, a grassy ledge
// that narrows and widens along the cliff, and the upper face to the plateau's top.
float plateauCliff(float x, float z) {
  const float d = cliffFoot(x) - z;
  const float ledge = 1.75f + 0.25f * wobble(0.7f * x, 4.1f);
  const float upper = 2.0f + 0.5f * wobble(x, 7.7f);
  return 0.45f * smoothstep(-3, 0, d) + (ledge - 0.45f) * smoothstep(0, 0.9f, d) +
         (PLATEAU - ledge) * smoothstep(upper, upper + 0.8f, d);
}

// How deep the ravine cuts below the meadow: a narrow bottom, a steep lower face, a ledge, and
// a shorter upper face to the meadow's lip; the west side is the steeper. It opens out of the
// foot of the plateau's cliff and shallows towards the lake, whose water it meets at the shore.
float ravineDepth(float x, float z) {
  if (z < -35 || z > 6) return 0;
  float across = x - ravineCentre(z);
  across = across < 0 ? -1.12f * across : across;
  const float ledgeIn = 2.0f + 0.25f * wobble(z, 2.2f), ledgeOut = 3.0f + 0.3f * wobble(1.3f * z, 5.1f);
  const float depth = 2.5f - 1.4f * smoothstep(1.3f, ledgeIn, across) - 0.2f * smoothstep(ledgeIn, ledgeOut, across) -
                      0.9f * smoothstep(ledgeOut, ledgeOut + 0.7f, across);
  return depth * smoothstep(-34, -30, z) * (1 - 0.82f * smoothstep(-10, -0.6f, z)) * (1 - smoothstep(-0.6f, 6, z));
}

// The rim of cliffs that closes the valley: a scree slope, then three faces taller than any
// jump with ledges between them, rising on into the hills. Its line wanders, its corners are
// round, and it keeps back from the cave's mouth.
float rim(float x, float z) {
  const float ax = std::fabs(x) / 60, az = std::fabs(z) / 60;
  const float r = 60 * std::pow(std::pow(ax, 8.0f) + std::pow(az, 8.0f), 0.125f);
  const float along = std::atan2(z, x) * 62;
  const float byCave = (1 - smoothstep(7, 11, std::fabs(x))) * smoothstep(-50, -56, z);
  const float start = (61 + wobble(0.5f * along, 3.3f)) * (1 - byCave) + 62.5f * byCave;
  const float s = r - start;
  if (s <= 0) return 0;
  const float second = 6.0f + 0.8f * wobble(along, 6.1f), third = second + 2.7f + 0.8f * wobble(1.3f * along, 8.3f);
  return 0.9f * smoothstep(0, 3, s) + 2.6f * smoothstep(3, 4.1f, s) + 0.3f * smoothstep(4.1f, second, s) +
         3.4f * smoothstep(second, second + 1.2f, s) + 0.3f * smoothstep(second + 1.2f, third, s) +
         4.5f * smoothstep(third, third + 1.5f, s) + 0.35f * std::max(0.0f, s - third - 1.5f);
}

// How far from the middle the valley's ground is ever seen up close: the rim's first two
// faces stop every walk before this.
constexpr float REACH = 69;

}  // namespace

float ravineCentre(float z) { return 30 + 0.6f * std::sin(0.21f * z); }

float pathDistance(float x, float z) {
  float d = 1e9f;
  for (const sPath& p : PATHS) d = std::min(d, distanceToSegment(x, z, p));
  return d;
}

float height(float x, float z) {
  // The plateau behind its cliff, with a ramp up its east end.
  const float ramp = PLATEAU * smoothstep(-22, -36, z) * (1 - smoothstep(22, 23.5f, x)) * smoothstep(14.5f, 16, x);
  float h = std::max(plateauCliff(x, z), ramp);
  // Under the steps the ground stays below the tread a unit further south as well, so that no
  // piece of ground between two of its points pokes up through a step.
  if (std::fabs(x) <= STEPS_HALF_WIDTH && z < STEPS_START + 1 && z > STEPS_END - 1)
    h = std::min(h, stepTop(z + 1) - 0.05f);
  // A steep rocky mound in the west and a gentle hill in the south-west.
  const float mound = std::hypot(x + 40, z + 8);
  h += std::max(0.0f, 10 * (1 - mound / 6.5f));
  h += 4 * std::exp(-((x + 30) * (x + 30) + (z - 30) * (z - 30)) / 120.0f);
  h -= ravineDepth(x, z);
  // The lake's bowl.
  const float dl = std::hypot(x - LAKE_X, z - LAKE_Z);
  if (dl < LAKE_R) h = std::min(h, -3.0f * (1 - (dl / LAKE_R) * (dl / LAKE_R)));
  h += rim(x, z);
  // The paths are worn a little into the meadow and the plateau.
  const float path = pathDistance(x, z);
  if (path < PATH_HALF_WIDTH + 0.2f && h > -0.2f && h < PLATEAU + 0.01f)
    h -= 0.05f * (1 - smoothstep(PATH_HALF_WIDTH - 0.3f, PATH_HALF_WIDTH + 0.2f, path));
  return h;
}

std::string material(float x, float z, float ny) {
  if (ny < 0.75f) return "rock";
  if (ny < 0.9f) return "gravel";
  const float h = height(x, z);
  if (pathDistance(x, z) < PATH_HALF_WIDTH && h > -0.3f) return "dirt";
  const float dl = std::hypot(x - LAKE_X, z - LAKE_Z);
  if (dl < LAKE_R + 3 && h < 0.2f) return "sand";
  return "grass";
}

bool needsDetail(float x0, float z0, float cell) {
  // Beyond the reach of any walk the rim is seen from afar only.
  if (std::min(std::fabs(x0), std::fabs(x0 + cell)) > REACH || std::min(std::fabs(z0), std::fabs(z0 + cell)) > REACH)
    return false;
  const float h00 = height(x0, z0), h01 = height(x0, z0 + cell), h10 = height(x0 + cell, z0),
              h11 = height(x0 + cell, z0 + cell);
  int onPath = 0;
  constexpr int N = 4;
  for (int j = 0; j <= N; ++j)
    for (int i = 0; i <= N; ++i) {
      const float u = static_cast<float>(i) / N, v = static_cast<float>(j) / N;
      const float x = x0 + u * cell, z = z0 + v * cell;
      const float flat = (h00 * (1 - u) + h10 * u) * (1 - v) + (h01 * (1 - u) + h11 * u) * v;
      if (std::fabs(height(x, z) - flat) > 0.08f) return true;
      onPath += pathDistance(x, z) < PATH_HALF_WIDTH;
    }
  // A path's edge crosses the cell.
  return onPath > 0 && onPath < (N + 1) * (N + 1);
}

}  // namespace valleyGround
