// The levels' geometry: the valley of the first level, the ruins of the second and the hill of
// the intro, each as an OBJ with its base textures, a twin OBJ whose coordinates address the
// level's baked light map, and a collision OBJ. The props the level scripts place (crate,
// barrel, door, chest) are OBJ models of their own. Positions the level scripts rely on are
// listed in the README's modding notes; keep the two in step.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "FileWriter.h"
#include "Generator.h"
#include "LevelMesh.h"
#include "LevelTextures.h"
#include "Random.h"
#include "SkyLayout.h"
#include "ValleyGround.h"

namespace {

constexpr int LIGHT_MAP = 256;

// A box that shades the light map (hut, walls, pillars) or a sphere (boulders, tree crowns).
struct sOccluder {
  sV3 lo, hi;
  bool sphere = false;
  bool inside(sV3 p) const {
    if (!sphere) return p.x > lo.x && p.x < hi.x && p.y > lo.y && p.y < hi.y && p.z > lo.z && p.z < hi.z;
    const sV3 c = (lo + hi) * 0.5f, r = (hi - lo) * 0.5f;
    const sV3 d = v3((p.x - c.x) / r.x, (p.y - c.y) / r.y, (p.z - c.z) / r.z);
    return dot(d, d) < 1;
  }
};

struct sPointLight {
  sV3 at;
  sColour colour;
  float radius;
};

struct sLighting {
  std::function<float(float, float)> ground;  // height of the lit surface
  std::vector<sOccluder> occluders;
  std::vector<sPointLight> lights;
  sV3 sun = normalised(v3(0.5f, 0.8f, 0.3f));
  float sunStrength = 0.65f, ambient = 0.4f;
  // The colours of the direct light and of the light from the sky.
  sColour sunColour = {1.0f, 0.97f, 0.9f, 1}, skyColour = {1.0f, 1.0f, 1.05f, 1};
};

sV3 toV3(const skyLayout::sDirection& d) { return normalised(v3(d.x, d.y, d.z)); }

void boxOccluder(sLighting& l, sV3 lo, sV3 hi) { l.occluders.push_back(sOccluder{lo, hi, false}); }

// The light map: sunlight with cast shadows, sky light and the warm glow of fires, over the
// level's square in x and z.
bool bakeLightMap(const sContext& ctx, const std::string& name, const cLevelMesh& mesh, const sLighting& l) {
  const float texel = mesh.mapSize() / LIGHT_MAP;
  std::vector<sColour> light(LIGHT_MAP * LIGHT_MAP);
  for (int j = 0; j < LIGHT_MAP; ++j)
    for (int i = 0; i < LIGHT_MAP; ++i) {
      const float x = mesh.mapMinX() + (i + 0.5f) * texel, z = mesh.mapMinZ() + (j + 0.5f) * texel;
      const float y = l.ground(x, z);
      const sV3 n = normalised(v3(l.ground(x - 0.5f, z) - l.ground(x + 0.5f, z), 1.0f,
                                  l.ground(x, z - 0.5f) - l.ground(x, z + 0.5f)));
      float visible = 1;
      const sV3 start = v3(x, y + 0.15f, z);
      for (float t = 0.4f; t < 60 && visible > 0; t += 0.4f) {
        const sV3 p = start + l.sun * t;
        if (l.ground(p.x, p.z) > p.y + 0.05f) visible = 0;
        for (const sOccluder& o : l.occluders)
          if (o.inside(p)) visible = 0;
      }
      const float diffuse = std::max(0.0f, dot(n, l.sun)) * l.sunStrength * visible;
      sColour c = {l.ambient * l.skyColour.r + diffuse * l.sunColour.r, l.ambient * l.skyColour.g + diffuse * l.sunColour.g,
                   l.ambient * l.skyColour.b + diffuse * l.sunColour.b, 1};
      for (const sPointLight& p : l.lights) {
        const float d = length(p.at - v3(x, y, z));
        const float k = std::max(0.0f, 1 - d / p.radius);
        c.r += p.colour.r * k * k;
        c.g += p.colour.g * k * k;
        c.b += p.colour.b * k * k;
      }
      light[static_cast<size_t>(j) * LIGHT_MAP + i] = c;
    }
  cCanvas canvas(LIGHT_MAP, LIGHT_MAP);
  for (int j = 0; j < LIGHT_MAP; ++j)
    for (int i = 0; i < LIGHT_MAP; ++i) {
      // A small blur softens the shadow edges of the marching.
      sColour sum;
      int count = 0;
      for (int dj = -1; dj <= 1; ++dj)
        for (int di = -1; di <= 1; ++di) {
          const int a = std::min(LIGHT_MAP - 1, std::max(0, i + di)), b = std::min(LIGHT_MAP - 1, std::max(0, j + dj));
          const sColour& s = light[static_cast<size_t>(b) * LIGHT_MAP + a];
          sum.r += s.r;
          sum.g += s.g;
          sum.b += s.b;
          ++count;
        }
      const sColour c = {std::min(1.0f, sum.r / count), std::min(1.0f, sum.g / count), std::min(1.0f, sum.b / count),
                         1};
      canvas.fillRect(i, j, i + 1, j + 1, solid(c));
    }
  return writeTga(ctx.out("levels/" + name + "_light.tga"), canvas, false);
}

// ---- the valley ----

// The fire burns on the meadow before the hut door, west of the path; the level script's
// fire object stands here too.
constexpr float VALLEY_FIRE_X = skyLayout::VALLEY_FIRE[0], VALLEY_FIRE_Z = skyLayout::VALLEY_FIRE[2];
// Lanterns on posts: by the hut door, at both ends of the bridge and either side of the gate.
const float VALLEY_LANTERNS[][3] = {{-8.2f, 2.2f, 3.4f}, {24.6f, 2.0f, -16.2f}, {35.4f, 2.0f, -11.8f},
                                    {-3.2f, 5.2f, -48.6f}, {3.2f, 5.2f, -48.6f}};
using valleyGround::PLATEAU;
float valleyHeight(float x, float z) { return valleyGround::height(x, z); }

// A smooth stone or leafy blob: a finer sphere than a boulder, its surface swelling gently.
void roundedBlob(cLevelMesh& mesh, const std::string& material, sV3 centre, sV3 radii, uint64_t seed) {
  cRandom rng(seed);
  constexpr int RINGS = 10, SEGMENTS = 16;
  const float p1 = rng.range(0, 6.28f), p2 = rng.range(0, 6.28f), p3 = rng.range(0, 6.28f);
  auto point = [&](int ring, int seg) {
    const float theta = 3.14159265f * ring / RINGS, phi = 2 * 3.14159265f * (seg % SEGMENTS) / SEGMENTS;
    const float k = 1 + 0.09f * std::sin(2 * phi + p1) * std::sin(theta * 2 + p2) + 0.06f * std::sin(3 * phi + p3);
    // A flatter underside, so a stone sits on the ground.
    const float down = std::cos(theta) < 0 ? 0.75f : 1.0f;
    return centre + v3(std::sin(theta) * std::cos(phi) * radii.x * k, std::cos(theta) * radii.y * k * down,
                       std::sin(theta) * std::sin(phi) * radii.z * k);
  };
  for (int r = 0; r < RINGS; ++r)
    for (int s = 0; s < SEGMENTS; ++s) {
      const sV3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
      if (r > 0) mesh.triangle(material, a, b, d, 2.0f);
      if (r < RINGS - 1) mesh.triangle(material, b, c, d, 2.0f);
    }
}

// A tree: a tapering trunk with two boughs and a crown of several leafy blobs. What the hero
// bumps into stays the simple box and ball of before (in the collision mesh only).
void tree(cLevelMesh& mesh, cLevelMesh& collision, sLighting& l, float x, float z, float size, uint64_t seed) {
  const float y = valleyHeight(x, z);
  const sV3 lo = v3(x - 0.35f * size, y - 0.3f, z - 0.35f * size), hi = v3(x + 0.35f * size, y + 3.2f * size, z + 0.35f * size);
  collision.box("edge", lo, hi, 2.0f, 1u << 3);
  const sV3 crown = v3(x, y + 4.2f * size, z), radii = v3(2.2f * size, 2.0f * size, 2.2f * size);
  collision.boulder("edge", crown, radii, seed);
  l.occluders.push_back(sOccluder{crown - radii * 0.9f, crown + radii * 0.9f, true});

  constexpr int SIDES = 8;
  const float top = y + 3.6f * size, r0 = 0.42f * size, r1 = 0.2f * size;
  for (int k = 0; k < SIDES; ++k) {
    const float a0 = 6.2831853f * k / SIDES, a1 = 6.2831853f * (k + 1) / SIDES;
    const sV3 b0 = v3(x + r0 * std::cos(a0), y - 0.3f, z + r0 * std::sin(a0));
    const sV3 b1 = v3(x + r0 * std::cos(a1), y - 0.3f, z + r0 * std::sin(a1));
    const sV3 t0 = v3(x + r1 * std::cos(a0), top, z + r1 * std::sin(a0));
    const sV3 t1 = v3(x + r1 * std::cos(a1), top, z + r1 * std::sin(a1));
    mesh.quad("bark", b0, t0, t1, b1, 2.0f);
  }
  cRandom rng(seed * 7 + 1);
  const float turn = rng.range(0, 6.28f);
  for (int k = 0; k < 2; ++k) {
    const float a = turn + k * 3.14159265f, reach = 1.3f * size;
    const sV3 from = v3(x, y + 2.4f * size, z), to = v3(x + reach * std::cos(a), y + 3.5f * size, z + reach * std::sin(a));
    const sV3 side = v3(-std::sin(a), 0, std::cos(a)) * (0.1f * size);
    mesh.quad("bark", from - side, to - side, to + side, from + side, 1.0f);
    mesh.quad("bark", from + side, to + side, to - side, from - side, 1.0f);
  }
  roundedBlob(mesh, "leaves", crown, radii * 0.85f, seed);
  for (int k = 0; k < 4; ++k) {
    const float a = turn + k * 1.5708f + rng.range(-0.3f, 0.3f);
    const sV3 at = crown + v3(std::cos(a) * 1.1f * size, rng.range(-0.6f, 0.5f) * size, std::sin(a) * 1.1f * size);
    roundedBlob(mesh, "leaves", at, radii * rng.range(0.45f, 0.6f), seed * 13 + k);
  }
}

// The stream at the bottom of the ravine, running north to south into the lake: a ribbon of
// water just above the ravine's narrow bottom, wider where the ravine opens, in half-unit
// pieces so that it lies along the ground as it falls from the foot of the cliff.
void stream(cLevelMesh& mesh) {
  constexpr float STEP = 0.5f;
  for (float z = -31; z < 0; z += STEP) {
    const float w0 = 0.55f + 0.01f * (z + 31), w1 = 0.55f + 0.01f * (z + STEP + 31);
    const float x0 = valleyGround::ravineCentre(z), x1 = valleyGround::ravineCentre(z + STEP);
    auto at = [&](float x, float zz) { return v3(x, valleyHeight(x, zz) + 0.07f, zz); };
    mesh.quad("stream", at(x0 - w0, z), at(x1 - w1, z + STEP), at(x1 + w1, z + STEP), at(x0 + w0, z), 2.0f);
  }
}

void hut(cLevelMesh& mesh, sLighting& l) {
  // Walls from x -14 to -6 and z 4 to 10, 3 high; the doorway (x -11 to -9, 2.4 high) faces north.
  const float x0 = -14, x1 = -6, z0 = 4, z1 = 10, t = 0.3f, top = 3.0f;
  mesh.box("wood", v3(x0, -0.3f, z0), v3(x1, 0.1f, z1), 3.0f, 1u << 3);
  mesh.box("stone", v3(x0, 0, z1 - t), v3(x1, top, z1), 3.0f, 1u << 3);
  mesh.box("stone", v3(x0, 0, z0), v3(x0 + t, top, z1 - t), 3.0f, 1u << 3);
  mesh.box("stone", v3(x1 - t, 0, z0), v3(x1, top, z1 - t), 3.0f, 1u << 3);
  mesh.box("stone", v3(x0 + t, 0, z0), v3(-11, top, z0 + t), 3.0f, 1u << 3);
  mesh.box("stone", v3(-9, 0, z0), v3(x1 - t, top, z0 + t), 3.0f, 1u << 3);
  mesh.box("stone", v3(-11, 2.4f, z0), v3(-9, top, z0 + t), 3.0f, 1u << 3);
  // Gable roof along x, ridge at 5, eaves reaching past the walls; both sides visible.
  const float ridge = 5.0f, eave = 2.8f, ze0 = z0 - 0.6f, ze1 = z1 + 0.6f, zm = (z0 + z1) / 2;
  const float xa = x0 - 0.5f, xb = x1 + 0.5f;
  const sV3 n0 = v3(xa, eave, ze0), n1 = v3(xb, eave, ze0), r0 = v3(xa, ridge, zm), r1 = v3(xb, ridge, zm),
            s0 = v3(xa, eave, ze1), s1 = v3(xb, eave, ze1);
  mesh.quad("thatch", n0, r0, r1, n1, 2.0f);
  mesh.quad("thatch", s1, r1, r0, s0, 2.0f);
  mesh.quad("thatch", n0, n1, r1, r0, 2.0f);
  mesh.quad("thatch", s0, r0, r1, s1, 2.0f);
  // Gable ends above the side walls.
  mesh.triangle("wood", v3(x0, top, z0), v3(x0, top, z1), v3(x0, ridge - 0.1f, zm), 2.0f);
  mesh.triangle("wood", v3(x1, top, z1), v3(x1, top, z0), v3(x1, ridge - 0.1f, zm), 2.0f);
  mesh.triangle("wood", v3(x0 + t, top, z1), v3(x0 + t, top, z0), v3(x0 + t, ridge - 0.2f, zm), 2.0f);
  mesh.triangle("wood", v3(x1 - t, top, z0), v3(x1 - t, top, z1), v3(x1 - t, ridge - 0.2f, zm), 2.0f);
  boxOccluder(l, v3(x0, 0.3f, z0), v3(x1, ridge, z1));
}

void bridge(cLevelMesh& mesh, sLighting& l) {
  // Deck from x 25 to 35 at z -15.5 to -12.5, top 0.2: a step up from the path.
  mesh.box("wood", v3(25, -0.1f, -15.5f), v3(35, 0.2f, -12.5f), 2.0f);
  for (float z : {-15.5f, -12.7f}) {
    mesh.box("wood", v3(25, 0.9f, z), v3(35, 1.1f, z + 0.2f), 2.0f);
    for (float x = 25; x <= 35.01f; x += 2.5f) mesh.box("wood", v3(x - 0.1f, -2.6f, z), v3(x + 0.1f, 1.1f, z + 0.2f), 2.0f);
  }
  boxOccluder(l, v3(25, -0.1f, -15.5f), v3(35, 0.2f, -12.5f));
}

// The lanterns on their posts and the ring of stones round the fire: looks only, nothing to
// bump into, so the paths stay as they were.
void lanternsAndFirePit(cLevelMesh& mesh) {
  for (const auto& at : VALLEY_LANTERNS) {
    const float x = at[0], y = at[1], z = at[2], foot = valleyHeight(x, z) - 0.2f;
    mesh.box("lanternpost", v3(x - 0.07f, foot, z - 0.07f), v3(x + 0.07f, y + 0.45f, z + 0.07f), 1.0f, 1u << 3);
    mesh.box("lanternpost", v3(x - 0.22f, y + 0.45f, z - 0.22f), v3(x + 0.22f, y + 0.52f, z + 0.22f), 1.0f);
    mesh.box("lantern", v3(x - 0.17f, y, z - 0.17f), v3(x + 0.17f, y + 0.45f, z + 0.17f), 0.5f);
  }
  const float y = valleyHeight(VALLEY_FIRE_X, VALLEY_FIRE_Z);
  for (int k = 0; k < 9; ++k) {
    const float a = k * 6.2831853f / 9;
    const sV3 c = v3(VALLEY_FIRE_X + 0.75f * std::cos(a), y + 0.08f, VALLEY_FIRE_Z + 0.75f * std::sin(a));
    mesh.boulder("lanternpost", c, v3(0.2f, 0.16f, 0.2f), 300 + k);
  }
  mesh.group("lantern").solid = false;
  mesh.group("lanternpost").solid = false;
}

void stepsUp(cLevelMesh& mesh, const std::string& material, float x0, float x1, float zStart, float depth, float rise,
             int count, float baseY) {
  // Northwards (towards -z), one box per step from below the ground up to its tread.
  for (int k = 0; k < count; ++k) {
    const float zHi = zStart - k * depth, zLo = zHi - depth;
    const float top = baseY + rise * (k + 1);
    mesh.box(material, v3(x0, baseY - 0.5f, zLo - (k == count - 1 ? 1.0f : 0)), v3(x1, top, zHi), 2.0f, 1u << 3);
  }
}

bool makeValley(const sContext& ctx) {
  cLevelMesh mesh(-80, -80, 160);
  sLighting l;
  l.ground = valleyHeight;
  // Night under the moon: blue moonlight with long shadows, a dark blue sky light, and the warm
  // pools of the fire before the hut and the lanterns by the bridge and the gate.
  l.sun = toV3(skyLayout::valleyMoon());
  l.sunStrength = 1.0f;
  l.sunColour = {0.46f, 0.54f, 0.78f, 1};
  l.ambient = 1.0f;
  l.skyColour = {0.15f, 0.19f, 0.3f, 1};
  l.lights.push_back(sPointLight{v3(VALLEY_FIRE_X, 0.8f, VALLEY_FIRE_Z), rgba(255, 140, 50), 9});
  for (const auto& at : VALLEY_LANTERNS) l.lights.push_back(sPointLight{v3(at[0], at[1], at[2]), rgba(230, 150, 70), 6});
  mesh.terrain(-80, -80, 80, 80, 2.0f, valleyGround::height, valleyGround::material, valleyGround::needsDetail);
  hut(mesh, l);
  bridge(mesh, l);
  lanternsAndFirePit(mesh);
  // Twelve steps of 0.25 from the meadow up to the plateau, x -3 to 3, from z -27.6 to -36.
  stepsUp(mesh, "stone", -3, 3, -27.6f, 0.7f, 0.25f, 12, 0);
  // The wall across the plateau with its gate opening (x -1.6 to 1.6) at z -50.
  mesh.box("stone", v3(-32, PLATEAU - 0.5f, -50.5f), v3(-1.6f, PLATEAU + 4, -49.5f), 3.0f, 1u << 3);
  mesh.box("stone", v3(1.6f, PLATEAU - 0.5f, -50.5f), v3(32, PLATEAU + 4, -49.5f), 3.0f, 1u << 3);
  mesh.box("stone", v3(-2.4f, PLATEAU - 0.5f, -51), v3(-1.6f, PLATEAU + 5, -49), 3.0f, 1u << 3);
  mesh.box("stone", v3(1.6f, PLATEAU - 0.5f, -51), v3(2.4f, PLATEAU + 5, -49), 3.0f, 1u << 3);
  boxOccluder(l, v3(-32, PLATEAU, -50.5f), v3(32, PLATEAU + 4, -49.5f));
  // The cave mouth beyond the gate, the way to the second level.
  mesh.box("rock", v3(-6, PLATEAU - 0.5f, -64), v3(-2.5f, PLATEAU + 6, -58), 3.0f, 1u << 3);
  mesh.box("rock", v3(2.5f, PLATEAU - 0.5f, -64), v3(6, PLATEAU + 6, -58), 3.0f, 1u << 3);
  mesh.box("rock", v3(-6, PLATEAU + 4, -64), v3(6, PLATEAU + 7, -58), 3.0f);
  mesh.box("rock", v3(-6, PLATEAU - 0.5f, -66), v3(6, PLATEAU + 7, -64), 3.0f, 1u << 3);
  boxOccluder(l, v3(-6, PLATEAU, -66), v3(6, PLATEAU + 7, -58));
  // What the hero bumps into beside the drawn shapes: the stones as they are drawn, the trees as
  // a trunk and a ball, and past the rim's cliffs, out of every reach, the edge of the world.
  cLevelMesh walls(-80, -80, 160);
  const float rocks[][4] = {{-20, -12, 1.6f, 1}, {6, 12, 1.2f, 2}, {-35, 12, 2.0f, 3}, {20, 30, 1.4f, 4},
                            {50, -30, 2.4f, 5},  {-5, -45, 1.3f, 6}, {14, -44, 1.8f, 7}, {26, 22, 1.1f, 8}};
  for (const auto& r : rocks) {
    const sV3 c = v3(r[0], valleyHeight(r[0], r[1]) + r[2] * 0.4f, r[1]);
    const sV3 radii = v3(r[2], r[2] * 0.75f, r[2] * 1.1f);
    roundedBlob(mesh, "boulder", c, radii * 0.97f, static_cast<uint64_t>(r[3]));
    roundedBlob(walls, "edge", c, radii * 0.97f, static_cast<uint64_t>(r[3]));
    l.occluders.push_back(sOccluder{c - radii * 0.85f, c + radii * 0.85f, true});
  }
  const float trees[][3] = {{-24, -2, 1.0f}, {-18, 16, 1.2f}, {8, 24, 0.9f}, {-45, 30, 1.1f},
                            {12, -30, 1.0f}, {-20, -42, 1.1f}, {40, -40, 1.2f}, {-2, 16, 0.8f}};
  for (size_t i = 0; i < sizeof trees / sizeof trees[0]; ++i)
    tree(mesh, walls, l, trees[i][0], trees[i][1], trees[i][2], 200 + i);
  stream(mesh);
  for (const char* looks : {"bark", "leaves", "boulder", "stream"}) mesh.group(looks).solid = false;
  mesh.separateFaceCounts(v3(-70, -1, -70));

  for (float s : {-1.0f, 1.0f}) {
    walls.box("edge", v3(-68, -5, s * 68 - 1), v3(68, 40, s * 68 + 1), 4.0f);
    walls.box("edge", v3(s * 68 - 1, -5, -68), v3(s * 68 + 1, 40, 68), 4.0f);
  }
  const std::vector<sLevelGroup> fence = walls.groups();
  return mesh.write(ctx.out("levels"), "valley", fence) && bakeLightMap(ctx, "valley", mesh, l);
}

// ---- the ruins ----

float ruinsFloor(float x, float z) {
  // The dais at the north end: x -10 to 10, z -34 to -24, 1.5 high.
  if (x > -10 && x < 10 && z > -34 && z < -24) return 1.5f;
  return 0;
}

bool makeRuins(const sContext& ctx) {
  cLevelMesh mesh(-40, -40, 80);
  sLighting l;
  // Dusk: a low orange sun from the west-north-west, a violet sky light.
  l.sun = toV3(skyLayout::ruinsSun());
  l.sunStrength = 1.0f;
  l.sunColour = {0.95f, 0.6f, 0.36f, 1};
  l.ambient = 1.0f;
  l.skyColour = {0.3f, 0.27f, 0.4f, 1};
  std::vector<sOccluder> walls;
  auto wall = [&](sV3 lo, sV3 hi, const std::string& material) {
    mesh.box(material, lo, hi, 3.0f, 1u << 3);
    boxOccluder(l, lo, hi);
  };
  mesh.terrain(-40, -40, 40, 40, 2.0f, [](float, float) { return 0.0f; },
          [](float x, float z, float) {
            const float n = tilingNoise(x * 0.15f + 40, z * 0.15f + 40, 1000, 5);
            return std::string(n > 0.68f ? "gravel" : "flagstone");
          });
  // The outer walls, broken to different heights.
  cRandom rng(77);
  for (int k = 0; k < 8; ++k) {
    const float a = -36 + k * 9, b = a + 9;
    wall(v3(a, -0.5f, -37), v3(b, 5 + 4 * rng.uniform(), -36), "ruinwall");
    if (k != 3 && k != 4) wall(v3(a, -0.5f, 36), v3(b, 5 + 4 * rng.uniform(), 37), "ruinwall");
    wall(v3(-37, -0.5f, a), v3(-36, 5 + 4 * rng.uniform(), b), "ruinwall");
    wall(v3(36, -0.5f, a), v3(37, 5 + 4 * rng.uniform(), b), "ruinwall");
  }
  // The entrance gap in the south wall (x -9 to 9) is closed by a low rubble bank outside it.
  wall(v3(-9, -0.5f, 38), v3(9, 6, 39), "ruinwall");
  // The inner hall: walls with doorways, two rows of pillars.
  wall(v3(-22, -0.5f, 4), v3(-4, 6, 5), "ruinwall");
  wall(v3(4, -0.5f, 4), v3(22, 4.5f, 5), "ruinwall");
  wall(v3(-22, -0.5f, -18), v3(-21, 6, 4), "ruinwall");
  wall(v3(21, -0.5f, -14), v3(22, 5, 4), "ruinwall");
  for (int k = 0; k < 5; ++k) {
    const float z = -14 + k * 4.5f;
    for (float x : {-8.0f, 8.0f}) {
      const float h = (k == 2 && x > 0) ? 2.2f : 6.5f;
      wall(v3(x - 0.7f, -0.5f, z - 0.7f), v3(x + 0.7f, h, z + 0.7f), "marble");
    }
  }
  // The dais and its steps (six of 0.25 from z -18.6 to -24).
  mesh.box("marble", v3(-10, -0.5f, -34), v3(10, 1.5f, -24), 3.0f, 1u << 3);
  stepsUp(mesh, "marble", -4, 4, -18.6f, 0.9f, 0.25f, 6, 0);
  // The arch on the dais: the way out of the ruins.
  wall(v3(-3.5f, 1, -31), v3(-2.5f, 7, -30), "marble");
  wall(v3(2.5f, 1, -31), v3(3.5f, 7, -30), "marble");
  wall(v3(-3.5f, 6, -31), v3(3.5f, 7.2f, -30), "marble");
  // Fallen blocks and rubble.
  const float rubble[][4] = {{-15, 20, 1.4f, 1}, {14, 24, 1.0f, 2}, {-28, -8, 1.8f, 3}, {27, -22, 1.3f, 4},
                             {12, 10, 0.9f, 5},  {-12, -26, 1.1f, 6}};
  for (const auto& r : rubble) {
    const sV3 c = v3(r[0], r[2] * 0.3f, r[1]), radii = v3(r[2], r[2] * 0.7f, r[2]);
    mesh.boulder("rock", c, radii, static_cast<uint64_t>(r[3]) + 40);
    l.occluders.push_back(sOccluder{c - radii * 0.85f, c + radii * 0.85f, true});
  }
  // Braziers by the steps and in the hall.
  for (float x : {-6.0f, 6.0f}) {
    mesh.box("metal", v3(x - 0.4f, 0, -19.6f), v3(x + 0.4f, 1.2f, -18.8f), 1.0f, 1u << 3);
    l.lights.push_back(sPointLight{v3(x, 1.5f, -19.2f), rgba(255, 150, 60), 12});
  }
  l.lights.push_back(sPointLight{v3(0, 1.5f, 12), rgba(230, 140, 60), 10});
  l.ground = [](float x, float z) { return ruinsFloor(x, z); };
  mesh.separateFaceCounts(v3(-35, -0.3f, -35));
  return mesh.write(ctx.out("levels"), "ruins", {}) && bakeLightMap(ctx, "ruins", mesh, l);
}

// ---- the intro hill ----

float introHeight(float x, float z) { return 4 * std::exp(-(x * x + z * z) / 300.0f) - 0.02f * (x * x + z * z) / 30; }

bool makeIntro(const sContext& ctx) {
  cLevelMesh mesh(-30, -30, 60);
  sLighting l;
  l.sun = toV3(skyLayout::introMoon());
  l.sunStrength = 1.0f;
  l.sunColour = {0.66f, 0.74f, 0.95f, 1};
  l.ambient = 1.0f;
  l.skyColour = {0.24f, 0.29f, 0.42f, 1};
  l.ground = introHeight;
  mesh.terrain(-30, -30, 30, 30, 2.0f, introHeight,
          [](float, float, float ny) { return std::string(ny < 0.85f ? "rock" : "grass"); });
  // A ring of standing stones round an altar on the hill top.
  for (int k = 0; k < 8; ++k) {
    const float a = k * 3.14159265f / 4, x = 7 * std::cos(a), z = 7 * std::sin(a);
    const float y = introHeight(x, z), h = k % 3 == 1 ? 1.8f : 3.4f;
    const sV3 lo = v3(x - 0.6f, y - 0.5f, z - 0.4f), hi = v3(x + 0.6f, y + h, z + 0.4f);
    mesh.box("stone", lo, hi, 2.0f, 1u << 3);
    boxOccluder(l, lo, hi);
  }
  mesh.box("marble", v3(-1.2f, 3.5f, -0.7f), v3(1.2f, 4.6f, 0.7f), 2.0f, 1u << 3);
  boxOccluder(l, v3(-1.2f, 3.5f, -0.7f), v3(1.2f, 4.6f, 0.7f));
  mesh.separateFaceCounts(v3(-25, -3, -25));
  return mesh.write(ctx.out("levels"), "intro", {}) && bakeLightMap(ctx, "intro", mesh, l);
}

// ---- props: base at y = 0, centred on x and z ----

bool writeProp(const sContext& ctx, const std::string& name, const std::function<void(cLevelMesh&)>& build) {
  cLevelMesh mesh(-2, -2, 4);
  build(mesh);
  std::string obj = "# " + name + "\nmtllib " + name + ".mtl\n", mtl;
  int base = 1;
  for (const sLevelGroup& g : mesh.groups()) {
    char line[160];
    for (const sV3& p : g.positions) {
      std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", p.x, -p.z, p.y);
      obj += line;
    }
    for (size_t i = 0; i + 1 < g.uv.size(); i += 2) {
      std::snprintf(line, sizeof line, "vt %.5f %.5f\n", g.uv[i], g.uv[i + 1]);
      obj += line;
    }
    obj += "usemtl " + g.material + "\n";
    for (size_t i = 0; i + 2 < g.triangles.size(); i += 3) {
      const int a = base + static_cast<int>(g.triangles[i]), b = base + static_cast<int>(g.triangles[i + 1]),
                c = base + static_cast<int>(g.triangles[i + 2]);
      std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
      obj += line;
    }
    base += static_cast<int>(g.positions.size());
    mtl += "newmtl " + g.material + "\nKd 1 1 1\nmap_Kd " + g.material + ".tga\n\n";
    // The props keep their pictures beside them, so they can be moved together.
    std::FILE* in = std::fopen(ctx.out("levels/" + g.material + ".tga").c_str(), "rb");
    if (!in) return false;
    std::vector<uint8_t> bytes;
    for (int ch; (ch = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<uint8_t>(ch));
    std::fclose(in);
    if (!writeFile(ctx.out("models/props/" + g.material + ".tga"), bytes)) return false;
  }
  return writeTextFile(ctx.out("models/props/" + name + ".obj"), obj) &&
         writeTextFile(ctx.out("models/props/" + name + ".mtl"), mtl);
}

bool makeProps(const sContext& ctx) {
  bool ok = writeProp(ctx, "crate", [](cLevelMesh& m) {
    m.box("wood", v3(-0.6f, 0, -0.6f), v3(0.6f, 1.2f, 0.6f), 1.2f);
    for (float y : {0.0f, 1.1f}) m.box("bark", v3(-0.62f, y, -0.62f), v3(0.62f, y + 0.1f, 0.62f), 1.2f);
  });
  ok = writeProp(ctx, "barrel", [](cLevelMesh& m) {
    constexpr int N = 12;
    for (int k = 0; k < N; ++k) {
      const float a0 = k * 6.2831853f / N, a1 = (k + 1) * 6.2831853f / N;
      const float ys[4] = {0, 0.5f, 1.0f, 1.5f}, rs[4] = {0.42f, 0.52f, 0.52f, 0.42f};
      for (int s = 0; s < 3; ++s) {
        const sV3 a = v3(rs[s] * std::cos(a0), ys[s], rs[s] * std::sin(a0));
        const sV3 b = v3(rs[s] * std::cos(a1), ys[s], rs[s] * std::sin(a1));
        const sV3 c = v3(rs[s + 1] * std::cos(a1), ys[s + 1], rs[s + 1] * std::sin(a1));
        const sV3 d = v3(rs[s + 1] * std::cos(a0), ys[s + 1], rs[s + 1] * std::sin(a0));
        m.quad(s == 1 ? "wood" : "metal", a, d, c, b, 1.0f);
      }
      m.triangle("wood", v3(0, 1.5f, 0), v3(0.42f * std::cos(a1), 1.5f, 0.42f * std::sin(a1)),
                 v3(0.42f * std::cos(a0), 1.5f, 0.42f * std::sin(a0)), 1.0f);
      m.triangle("wood", v3(0, 0, 0), v3(0.42f * std::cos(a0), 0, 0.42f * std::sin(a0)),
                 v3(0.42f * std::cos(a1), 0, 0.42f * std::sin(a1)), 1.0f);
    }
  }) && ok;
  // The gate door: 3.2 wide (x), 4 high, 0.3 thick. Its hinge is the model's origin and the
  // door reaches from there along +x, so the level script swings it by turning the object.
  ok = writeProp(ctx, "door", [](cLevelMesh& m) {
    m.box("wood", v3(0.05f, 0, -0.15f), v3(3.2f, 4, 0.15f), 2.0f);
    for (float y : {0.6f, 2.0f, 3.4f}) m.box("metal", v3(0.1f, y, -0.22f), v3(3.15f, y + 0.25f, 0.22f), 1.0f);
    m.box("metal", v3(-0.08f, 0.2f, -0.08f), v3(0.08f, 3.8f, 0.08f), 1.0f);
  }) && ok;
  // The chest without its lid, 0.6 high, its front towards -z; the lid is a model of its own.
  ok = writeProp(ctx, "chest", [](cLevelMesh& m) {
    m.box("wood", v3(-0.7f, 0, -0.45f), v3(0.7f, 0.6f, 0.45f), 1.0f);
    m.box("cavedark", v3(-0.62f, 0.45f, -0.37f), v3(0.62f, 0.601f, 0.37f), 1.0f, 1u << 3);
    m.box("metal", v3(-0.12f, 0.4f, -0.5f), v3(0.12f, 0.58f, -0.44f), 0.5f);
    for (float x : {-0.55f, 0.55f}) m.box("metal", v3(x - 0.05f, 0, -0.49f), v3(x + 0.05f, 0.6f, 0.49f), 0.5f);
  }) && ok;
  // The lid, hinged along the model's x axis at its origin and reaching forwards (-z): the level
  // script opens it by aiming the lid object upwards.
  ok = writeProp(ctx, "chest_lid", [](cLevelMesh& m) {
    m.box("wood", v3(-0.72f, 0, -0.94f), v3(0.72f, 0.25f, 0), 1.0f);
    m.box("metal", v3(-0.12f, -0.12f, -0.98f), v3(0.12f, 0.12f, -0.92f), 0.5f);
    for (float x : {-0.55f, 0.55f}) m.box("metal", v3(x - 0.05f, 0, -0.96f), v3(x + 0.05f, 0.27f, 0.02f), 0.5f);
  }) && ok;
  // The cave's archway: stone jambs and an arch round a dark opening, 4.4 wide and 3.8 high,
  // the dark set back behind the stones (towards +z, into the cave).
  ok = writeProp(ctx, "archway", [](cLevelMesh& m) {
    // Seen from either side: both windings of every face.
    auto face = [&](const std::string& material, sV3 a, sV3 b, sV3 c, sV3 d) {
      m.quad(material, a, b, c, d, 1.5f);
      m.quad(material, d, c, b, a, 1.5f);
    };
    constexpr int STEPS = 12;
    const float half = 2.2f, spring = 2.0f, rise = 1.8f, t = 0.4f, deep = 0.5f;
    m.box("stone", v3(-half - t, 0, -0.3f), v3(-half, spring, 0.3f), 1.5f);
    m.box("stone", v3(half, 0, -0.3f), v3(half + t, spring, 0.3f), 1.5f);
    for (int k = 0; k < STEPS; ++k) {
      const float a0 = 3.14159265f * k / STEPS, a1 = 3.14159265f * (k + 1) / STEPS;
      const sV3 i0 = v3(half * std::cos(a0), spring + rise * std::sin(a0), 0);
      const sV3 i1 = v3(half * std::cos(a1), spring + rise * std::sin(a1), 0);
      const sV3 o0 = v3((half + t) * std::cos(a0), spring + (rise + t) * std::sin(a0), 0);
      const sV3 o1 = v3((half + t) * std::cos(a1), spring + (rise + t) * std::sin(a1), 0);
      const sV3 front = v3(0, 0, -0.3f), back = v3(0, 0, 0.3f), dark = v3(0, 0, deep);
      face("stone", i0 + front, o0 + front, o1 + front, i1 + front);
      face("stone", i1 + front, i1 + back, i0 + back, i0 + front);
      face("stone", o0 + front, o0 + back, o1 + back, o1 + front);
      // The dark of the cave: a fan under the arch, set back behind the stones.
      face("cavedark", v3(0, spring, deep), i1 + dark, i0 + dark, v3(0, spring, deep));
    }
    face("cavedark", v3(-half, 0, deep), v3(-half, spring, deep), v3(half, spring, deep), v3(half, 0, deep));
  }) && ok;
  // What lies about to be picked up: a bundle tied with a strap, 0.6 wide, 0.35 high.
  ok = writeProp(ctx, "bundle", [](cLevelMesh& m) {
    m.box("bark", v3(-0.3f, 0, -0.22f), v3(0.3f, 0.35f, 0.22f), 0.6f);
    m.box("metal", v3(-0.05f, 0, -0.24f), v3(0.05f, 0.37f, 0.24f), 0.3f);
  }) && ok;
  // The target range's board on its post: the board faces +z, its bull's-eye 1.5 up.
  ok = writeProp(ctx, "target", [](cLevelMesh& m) {
    m.box("bark", v3(-0.08f, 0, -0.08f), v3(0.08f, 1.0f, 0.08f), 1.0f);
    m.box("wood", v3(-0.6f, 0.9f, -0.06f), v3(0.6f, 2.1f, 0.06f), 1.2f);
    m.box("metal", v3(-0.3f, 1.2f, 0.0f), v3(0.3f, 1.8f, 0.09f), 0.6f);
    m.box("bark", v3(-0.12f, 1.38f, 0.0f), v3(0.12f, 1.62f, 0.11f), 0.3f);
  }) && ok;
  return ok;
}

}  // namespace

bool makeLandscapes(const sContext& ctx) {
  bool ok = writeLevelTextures(ctx);
  ok = makeValley(ctx) && ok;
  ok = makeRuins(ctx) && ok;
  ok = makeIntro(ctx) && ok;
  ok = makeProps(ctx) && ok;
  return ok;
}
