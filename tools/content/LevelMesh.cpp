/*
 * Collects level and prop geometry as triangles grouped by material and writes it out as OBJ text.
 * Quads, boxes, boulders and terrain all end in triangle(), which works out a tiling base
 * coordinate and a light map coordinate for each corner. The groups are the shared state: their
 * positions and both coordinate lists grow in step, and indices point into them. Shapes come
 * first, then separateFaceCounts(), which needs the final counts, then write(), which walks the
 * same groups for the base, light map and collision files.
 */
#include "LevelMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "FileWriter.h"
#include "Random.h"

// Projects the point along the axis its normal leans to most, so the texture isn't stretched on
// steep faces. Ties go to y, then x. With tile 2, a floor point at x 3, z 1 gets (1.5, 0.5), and
// the texture repeats every 2 units.
void planarUv(sV3 p, sV3 n, float tile, float& u, float& v) {
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  if (ay >= ax && ay >= az) {
    u = p.x / tile;
    v = p.z / tile;
  } else if (ax >= az) {
    u = p.z / tile;
    v = p.y / tile;
  } else {
    u = p.x / tile;
    v = p.y / tile;
  }
}

// Finds the material's group by linear search, or appends an empty one, so merely asking for an
// unknown material creates it. Groups keep the order of first use, which is also the order they
// are written in.
sLevelGroup& cLevelMesh::group(const std::string& material) {
  for (sLevelGroup& g : m_groups)
    if (g.material == material) return g;
  m_groups.push_back(sLevelGroup());
  m_groups.back().material = material;
  return m_groups.back();
}

void cLevelMesh::mapCoordinates(sV3 p, float& u, float& v) const {
  // For a map from -80 with size 160, x = 0 gives u 0.5, z = -80 gives v 1 and z = 80 gives v 0.
  u = (p.x - m_minX) / m_size;
  // Row 0 of the light map picture is its top, texture t = 1, and lies at the smallest z.
  v = 1.0f - (p.z - m_minZ) / m_size;
}

void cLevelMesh::triangle(const std::string& material, sV3 a, sV3 b, sV3 c, float tile) {
  const sV3 n = normalised(cross(b - a, c - a));
  // Slivers with no usable normal are dropped before group() is called, so they don't create a
  // group either.
  if (length(cross(b - a, c - a)) < 1e-6f) return;
  sLevelGroup& g = group(material);
  for (const sV3& p : {a, b, c}) {
    float u, v, u2, v2;
    planarUv(p, n, tile, u, v);
    mapCoordinates(p, u2, v2);
    // Corners are never shared between triangles: neighbouring faces may project their texture
    // along different axes and so need different coordinates at the same point.
    g.triangles.push_back(static_cast<uint32_t>(g.positions.size()));
    g.positions.push_back(p);
    g.uv.push_back(u);
    g.uv.push_back(v);
    g.uv2.push_back(u2);
    g.uv2.push_back(v2);
  }
}

// Splits along the diagonal a to c; the corners must run round the outline, since their order sets
// which way both halves face.
void cLevelMesh::quad(const std::string& material, sV3 a, sV3 b, sV3 c, sV3 d, float tile) {
  triangle(material, a, b, c, tile);
  triangle(material, a, c, d, tile);
}

void cLevelMesh::box(const std::string& material, sV3 lo, sV3 hi, float tile, unsigned skip) {
  const sV3 p[8] = {v3(lo.x, lo.y, lo.z), v3(hi.x, lo.y, lo.z), v3(hi.x, hi.y, lo.z), v3(lo.x, hi.y, lo.z),
                    v3(lo.x, lo.y, hi.z), v3(hi.x, lo.y, hi.z), v3(hi.x, hi.y, hi.z), v3(lo.x, hi.y, hi.z)};
  // Counter-clockwise seen from outside.
  const int faces[6][4] = {{1, 2, 6, 5}, {0, 4, 7, 3}, {3, 7, 6, 2}, {0, 1, 5, 4}, {4, 5, 6, 7}, {0, 3, 2, 1}};
  // Bits of skip follow the rows of faces: 0 is +x, 1 is -x, 2 the top, 3 the underside, 4 is +z
  // and 5 is -z. So 1u << 3 leaves out the underside.
  for (int f = 0; f < 6; ++f) {
    if (skip & (1u << f)) continue;
    quad(material, p[faces[f][0]], p[faces[f][1]], p[faces[f][2]], p[faces[f][3]], tile);
  }
}

void cLevelMesh::boulder(const std::string& material, sV3 centre, sV3 radii, uint64_t seed) {
  cRandom rng(seed);
  constexpr int RINGS = 6, SEGMENTS = 9;
  // One bump per grid point, all drawn before any face is built, so faces that meet at a point
  // read the same value and the surface stays closed.
  std::vector<float> bumps((RINGS + 1) * SEGMENTS);
  for (float& b : bumps) b = 0.8f + 0.35f * rng.uniform();
  auto point = [&](int ring, int seg) {
    const float theta = 3.14159265f * ring / RINGS, phi = 2 * 3.14159265f * (seg % SEGMENTS) / SEGMENTS;
    float k = bumps[ring * SEGMENTS + seg % SEGMENTS];
    // Every segment has its own bump at the poles; a fixed factor brings them together in one
    // point.
    if (ring == 0 || ring == RINGS) k = 0.9f;
    return centre + v3(std::sin(theta) * std::cos(phi) * radii.x * k, std::cos(theta) * radii.y * k,
                       std::sin(theta) * std::sin(phi) * radii.z * k);
  };
  for (int r = 0; r < RINGS; ++r)
    for (int s = 0; s < SEGMENTS; ++s) {
      const sV3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1), d = point(r + 1, s);
      // At the first ring a and b are the same pole, at the last c and d are, so one triangle of
      // the pair is left out there: 90 remain of 108.
      if (r > 0) triangle(material, a, b, d, 2.0f);
      if (r < RINGS - 1) triangle(material, b, c, d, 2.0f);
    }
}

void cLevelMesh::terrain(float minX, float minZ, int cellsX, int cellsZ, float cell, const tHeight& height,
                         const tMaterial& material, const tDetail& detailed) {
  std::vector<char> fine(static_cast<size_t>(cellsX) * cellsZ, 0);
  // Without a detail function every cell stays coarse.
  if (detailed)
    for (int j = 0; j < cellsZ; ++j)
      for (int i = 0; i < cellsX; ++i)
        fine[static_cast<size_t>(j) * cellsX + i] = detailed(minX + i * cell, minZ + j * cell, cell);
  // Cells outside the grid count as coarse, so the terrain's outer border is not split on their
  // account.
  auto isFine = [&](int i, int j) {
    return i >= 0 && j >= 0 && i < cellsX && j < cellsZ && fine[static_cast<size_t>(j) * cellsX + i];
  };
  auto at = [&](float x, float z) { return v3(x, height(x, z), z); };
  auto piece = [&](sV3 a, sV3 b, sV3 c, sV3 d) {
    // Summing both halves' cross products gives one normal for the whole piece, so a bent quad
    // gets a single material. Its y is 1 on level ground and falls as the slope steepens.
    const sV3 n = normalised(cross(b - a, c - a) + cross(c - a, d - a));
    quad(material((a.x + c.x) / 2, (a.z + c.z) / 2, n.y), a, b, c, d, 4.0f);
  };
  const float sub = cell / SUBCELLS;
  for (int j = 0; j < cellsZ; ++j)
    for (int i = 0; i < cellsX; ++i) {
      const float x0 = minX + i * cell, z0 = minZ + j * cell, x1 = x0 + cell, z1 = z0 + cell;
      if (isFine(i, j)) {
        for (int b = 0; b < SUBCELLS; ++b)
          for (int a = 0; a < SUBCELLS; ++a) {
            const float u0 = x0 + a * sub, w0 = z0 + b * sub, u1 = u0 + sub, w1 = w0 + sub;
            piece(at(u0, w0), at(u0, w1), at(u1, w1), at(u1, w0));
          }
        continue;
      }
      // The edges in the order a (x0, z0), b (x0, z1), c (x1, z1), d (x1, z0): counter-clockwise
      // seen from above, each shared with the cell west, south, east and north of this one.
      const bool split[4] = {isFine(i - 1, j), isFine(i, j + 1), isFine(i + 1, j), isFine(i, j - 1)};
      if (!split[0] && !split[1] && !split[2] && !split[3]) {
        piece(at(x0, z0), at(x0, z1), at(x1, z1), at(x1, z0));
        continue;
      }
      // A coarse cell beside a fine one takes the fine cell's points along the shared edge and is
      // filled as a fan from its centre. With one long straight edge there, the ground would show
      // cracks wherever the height bends between the corners.
      const float corners[5][2] = {{x0, z0}, {x0, z1}, {x1, z1}, {x1, z0}, {x0, z0}};
      std::vector<sV3> rim;
      for (int e = 0; e < 4; ++e) {
        const int steps = split[e] ? SUBCELLS : 1;
        // Each edge adds its start but not its end, which the next edge adds. One split side
        // therefore gives SUBCELLS + 3 rim points and as many triangles.
        for (int s = 0; s < steps; ++s) {
          const float k = static_cast<float>(s) / steps;
          rim.push_back(at(corners[e][0] + (corners[e + 1][0] - corners[e][0]) * k,
                           corners[e][1] + (corners[e + 1][1] - corners[e][1]) * k));
        }
      }
      const sV3 centre = at((x0 + x1) / 2, (z0 + z1) / 2);
      for (size_t k = 0; k < rim.size(); ++k) {
        const sV3 p = rim[k], q = rim[(k + 1) % rim.size()];
        const sV3 n = normalised(cross(p - centre, q - centre));
        triangle(material((centre.x + p.x + q.x) / 3, (centre.z + p.z + q.z) / 3, n.y), centre, p, q, 4.0f);
      }
    }
}

// Gives every group a different face count by adding tiny triangles at a spot the caller picks out
// of sight. Counts of 12, 12 and 13 become 12, 13 and 14. Geometry added afterwards could make two
// counts equal again.
void cLevelMesh::separateFaceCounts(sV3 hidden) {
  std::set<int> seen;
  for (sLevelGroup& g : m_groups) {
    while (seen.count(g.faceCount())) {
      const uint32_t base = static_cast<uint32_t>(g.positions.size());
      const float k = 0.01f * (1 + g.faceCount() % 7);
      for (const sV3& p : {hidden, hidden + v3(k, 0, 0), hidden + v3(0, 0, -k)}) {
        g.positions.push_back(p);
        float u2, v2;
        mapCoordinates(p, u2, v2);
        g.uv.push_back(0);
        g.uv.push_back(0);
        g.uv2.push_back(u2);
        g.uv2.push_back(v2);
      }
      for (uint32_t i = 0; i < 3; ++i) g.triangles.push_back(base + i);
    }
    seen.insert(g.faceCount());
  }
}

namespace {

// OBJ files keep z up: the game's (x, y, z) is written as (x, -z, y).
void appendObject(std::string& text, const sLevelGroup& g, const std::vector<float>& uv, const std::string& material,
                  int& vertexBase) {
  // OBJ indices start at 1 and run on through the whole file, so vertexBase carries over from
  // group to group. The axis swap is a pure rotation, so the winding stays as it was.
  char line[160];
  text += "o " + g.material + "\n";
  for (const sV3& p : g.positions) {
    std::snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", p.x, -p.z, p.y);
    text += line;
  }
  for (size_t i = 0; i + 1 < uv.size(); i += 2) {
    std::snprintf(line, sizeof line, "vt %.5f %.5f\n", uv[i], uv[i + 1]);
    text += line;
  }
  if (!material.empty()) text += "usemtl " + material + "\n";
  // One index serves both position and coordinate, which holds because uv has exactly one pair per
  // position.
  const bool textured = !uv.empty();
  for (size_t i = 0; i + 2 < g.triangles.size(); i += 3) {
    const int a = vertexBase + static_cast<int>(g.triangles[i]);
    const int b = vertexBase + static_cast<int>(g.triangles[i + 1]);
    const int c = vertexBase + static_cast<int>(g.triangles[i + 2]);
    if (textured)
      std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\n", a, a, b, b, c, c);
    else
      std::snprintf(line, sizeof line, "f %d %d %d\n", a, b, c);
    text += line;
  }
  vertexBase += static_cast<int>(g.positions.size());
}

}  // namespace

bool cLevelMesh::write(const std::string& folder, const std::string& name,
                       const std::vector<sLevelGroup>& extraCollision) const {
  std::string obj = "# " + name + ": level geometry, base textures\nmtllib " + name + ".mtl\n";
  std::string mtl, light = "# " + name + ": the same faces with the baked light map\nmtllib " + name + "_light.mtl\n";
  std::string collision = "# " + name + ": what the player collides with\n";
  int base = 1, lightBase = 1, collisionBase = 1;
  for (const sLevelGroup& g : m_groups) {
    appendObject(obj, g, g.uv, g.material, base);
    // Same groups, same order, same faces as the base file; only the coordinates and the material
    // differ.
    appendObject(light, g, g.uv2, "light", lightBase);
    if (g.solid) appendObject(collision, g, std::vector<float>(), "", collisionBase);
    mtl += "newmtl " + g.material + "\nKd 1 1 1\nmap_Kd " + g.material + ".tga\n\n";
  }
  // These groups go into the collision file alone, whatever their solid flag says.
  for (const sLevelGroup& g : extraCollision) appendObject(collision, g, std::vector<float>(), "", collisionBase);
  const std::string dir = folder + "/";
  // The first failed write stops the rest and returns false; files already written stay. The light
  // material expects the picture under the name bakeLightMap() gives it.
  return writeTextFile(dir + name + ".obj", obj) && writeTextFile(dir + name + ".mtl", mtl) &&
         writeTextFile(dir + name + "_light.obj", light) &&
         writeTextFile(dir + name + "_light.mtl", "newmtl light\nKd 1 1 1\nmap_Kd " + name + "_light.tga\n") &&
         writeTextFile(dir + name + "_collision.obj", collision);
}
