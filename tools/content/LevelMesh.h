#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Space.h"

// Level geometry in the game's own axes (y up, north towards -z) while the generator builds it:
// one triangle list per material, counter-clockwise seen from the side the player stands on,
// with base texture coordinates and the coordinates of the level's baked light map.
struct sLevelGroup {
  std::string material;  // also the base texture "<material>.tga"
  std::vector<sV3> positions;
  std::vector<float> uv, uv2;  // two per position
  std::vector<uint32_t> triangles;
  bool solid = true;  // part of the collision file
  int faceCount() const { return static_cast<int>(triangles.size() / 3); }
};

class cLevelMesh {
 public:
  // Square area of the light map, in world x and z.
  cLevelMesh(float mapMinX, float mapMinZ, float mapSize) : m_minX(mapMinX), m_minZ(mapMinZ), m_size(mapSize) {}

  sLevelGroup& group(const std::string& material);
  // A triangle with texture coordinates from world positions: tile is world units per repeat.
  void triangle(const std::string& material, sV3 a, sV3 b, sV3 c, float tile);
  void quad(const std::string& material, sV3 a, sV3 b, sV3 c, sV3 d, float tile);
  // An axis-aligned box; faces listed in skip (+x, -x, +y, -y, +z, -z as 0..5) are left out.
  void box(const std::string& material, sV3 lo, sV3 hi, float tile, unsigned skip = 0);
  // A lumpy boulder around a centre.
  void boulder(const std::string& material, sV3 centre, sV3 radii, uint64_t seed);

  typedef std::function<float(float x, float z)> tHeight;
  typedef std::function<std::string(float x, float z, float normalY)> tMaterial;
  // Where the ground has shape finer than a cell: given the cell's corner and size.
  typedef std::function<bool(float x0, float z0, float cell)> tDetail;
  // Heightfield ground in cells of `cell` units. A cell the detail test picks is cut into
  // SUBCELLS x SUBCELLS, so that ledges and the edges of paths keep their shape; a plain
  // cell beside it takes the finer points of the shared edge into a fan round its centre, so
  // the ground has no cracks. Each piece takes its material from its middle and slope.
  static constexpr int SUBCELLS = 4;
  void terrain(float minX, float minZ, int cellsX, int cellsZ, float cell, const tHeight& height,
               const tMaterial& material, const tDetail& detailed = tDetail());

  // Light map coordinates of a world point.
  void mapCoordinates(sV3 p, float& u, float& v) const;
  float mapMinX() const { return m_minX; }
  float mapMinZ() const { return m_minZ; }
  float mapSize() const { return m_size; }

  // The applying of the light map finds each mesh's light-map twin by its face count, so no
  // two groups may have the same count: a tiny triangle hidden under the ground fixes a tie.
  void separateFaceCounts(sV3 hiddenPoint);

  // base.obj/.mtl with the textures, base_light.obj/.mtl with the light map as texture, and
  // base_collision.obj with the solid groups and any extra walls. Folder is the game-directory
  // folder, name the file stem, textureFolder the data folder the MTL names pictures in.
  bool write(const std::string& folder, const std::string& name, const std::vector<sLevelGroup>& extraCollision) const;

  std::vector<sLevelGroup>& groups() { return m_groups; }

 private:
  std::vector<sLevelGroup> m_groups;
  float m_minX, m_minZ, m_size;
};

// Planar texture coordinates of a point on a face with the given normal.
void planarUv(sV3 p, sV3 normal, float tile, float& u, float& v);
