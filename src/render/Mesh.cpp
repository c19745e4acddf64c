/*
 * Holds a triangle mesh's geometry work on the CPU and sends it to OpenGL in fixed-function style:
 * plain, two-texture, cel-shaded, and as shadow volumes. Vertices and face indices are the base
 * data; normals, shade, face planes, edge neighbours and lit flags are derived from them and go
 * stale when vertices move. Cel shading needs computeNormals before computeShade. A shadow volume
 * needs computeEdgeNeighbours, then computeFacePlanes, then one of the computeLitFaces calls for
 * the current light, after which the silhouette edges are extruded into quads. The drawing methods
 * check array sizes and index ranges before they rely on them.
 */
#include "render/Mesh.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "render/CharacterLight.h"
#include "render/GlExtensions.h"
#include "render/HeightFog.h"
#include "render/ShadowScissor.h"

namespace {

// Positions compared exactly, as component-wise float equality does: -0 and +0 are one position.
struct cPositionKey {
  // Bit patterns from floatBits, so integer equality stands in for float equality; keys must not
  // be built from NaN, which would then match itself.
  uint32_t bits[3];
  bool operator==(const cPositionKey& o) const {
    return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
  }
};

// Mixes the three words by xor and multiply; the final shift folds high bits into the low ones,
// which a hash table depends on most.
struct cPositionHash {
  size_t operator()(const cPositionKey& k) const {
    uint64_t h = 1469598103934665603ull;
    for (uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// Adding +0 turns -0 into +0, so both zeros give the same bits; other values keep theirs. The
// memcpy reads the bits without breaking the aliasing rules.
uint32_t floatBits(float f) {
  f += 0.0f;
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

bool hasNaN(const cVector3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
bool isFinite(const cVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Grid cells for the neighbour search: twice the 0.001 tolerance, so two points that compare
// equal always lie in the same or adjacent cells, whatever the rounding of the division.
constexpr double NEIGHBOUR_CELL = 0.002;
// Keeps the conversion to int64_t in cellOf defined for huge coordinates and leaves room for the
// one-cell steps of the neighbour search.
constexpr double CELL_LIMIT = 1099511627776.0;  // 2^40: far beyond any level, and clamping keeps order

struct cCellKey {
  int64_t c[3];
  bool operator==(const cCellKey& o) const { return c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2]; }
};

struct cCellHash {
  size_t operator()(const cCellKey& k) const {
    uint64_t h = 1469598103934665603ull;
    for (int64_t c : k.c) h = (h ^ static_cast<uint64_t>(c)) * 1099511628211ull;
    return static_cast<size_t>(h ^ (h >> 31));
  }
};

// Rounds down rather than towards zero, so cells are equally wide on both sides of the origin:
// 0.005 falls in cell 2 and -0.001 in cell -1. Callers filter out NaN first, since it has no
// integer value to convert to.
int64_t cellOf(float x) {
  const double c = std::floor(static_cast<double>(x) / NEIGHBOUR_CELL);
  return static_cast<int64_t>(std::clamp(c, -CELL_LIMIT, CELL_LIMIT));
}

// The entry points are null until loaded, so the two-texture paths ask here before calling through
// them.
bool multitextureReady() {
  return ext::glActiveTextureARB && ext::glMultiTexCoord2fARB && ext::glClientActiveTextureARB;
}

}  // namespace

// Stores the low 16 bits of the id in the first two colour bytes: 0x1234 becomes 0x34 and 0x12.
// The bytes are shared with setMaterial, so a later setMaterial call overwrites the id.
void cMesh::setSecondTexture(int id) {
  colour[0] = static_cast<uint8_t>(id & 0xFF);
  colour[1] = static_cast<uint8_t>((id >> 8) & 0xFF);
}

// A negative texture means untextured and gives zero layers; 0 and above count as one layer.
void cMesh::setMaterial(const uint8_t rgb[3], int texture) {
  colour[0] = rgb[0];
  colour[1] = rgb[1];
  colour[2] = rgb[2];
  textureId = texture;
  layers = texture >= 0 ? 1 : 0;
}

void cMesh::setTexCoords(std::vector<cTexCoord> coords) { texCoords = std::move(coords); }

// Slots 0-2 hold vertex indices, 3-5 texture coordinate indices and 6-8 second-layer indices.
// Missing layers and an out-of-range face leave zeros, which look the same as a real index 0, so
// check the index and the layer arrays where that matters.
std::array<uint32_t, 9> cMesh::getFace(int index) const {
  std::array<uint32_t, 9> out{};
  if (index < 0 || index >= faceCount()) return out;
  const size_t base = static_cast<size_t>(index) * 3;
  for (size_t k = 0; k < 3; ++k) {
    out[k] = faces[base + k];
    if (base + k < faceTexCoords.size()) out[3 + k] = faceTexCoords[base + k];
    if (base + k < faceLayer2.size()) out[6 + k] = faceLayer2[base + k];
  }
  return out;
}

cVector3 cMesh::getVertex(int index) const {
  if (index < 0 || index >= vertexCount()) return cVector3();
  return vertices[static_cast<size_t>(index)];
}

// Starting from the first vertex instead of 0 keeps the result right for a mesh away from the
// origin: x values 5 to 9 give 5, not 0. An empty mesh gives 0. The five methods below follow the
// same pattern.
float cMesh::minX() const {
  float m = vertices.empty() ? 0.0f : vertices[0].x;
  for (const cVector3& v : vertices) m = std::min(m, v.x);
  return m;
}
float cMesh::maxX() const {
  float m = vertices.empty() ? 0.0f : vertices[0].x;
  for (const cVector3& v : vertices) m = std::max(m, v.x);
  return m;
}
float cMesh::minY() const {
  float m = vertices.empty() ? 0.0f : vertices[0].y;
  for (const cVector3& v : vertices) m = std::min(m, v.y);
  return m;
}
float cMesh::maxY() const {
  float m = vertices.empty() ? 0.0f : vertices[0].y;
  for (const cVector3& v : vertices) m = std::max(m, v.y);
  return m;
}
float cMesh::minZ() const {
  float m = vertices.empty() ? 0.0f : vertices[0].z;
  for (const cVector3& v : vertices) m = std::min(m, v.z);
  return m;
}
float cMesh::maxZ() const {
  float m = vertices.empty() ? 0.0f : vertices[0].z;
  for (const cVector3& v : vertices) m = std::max(m, v.z);
  return m;
}

// Half the edge of the smallest origin-centred cube around the mesh, not its extent: a single
// vertex (1, -7, 3) gives 7.
float cMesh::maxAbsCoordinate() const {
  float m = vertices.empty() ? 0.0f : std::fabs(vertices[0].x);
  for (const cVector3& v : vertices) m = std::max({m, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
  return m;
}

// Collision boxes kept from the old position would no longer fit, so they are dropped. Face planes
// are left as they were; run computeFacePlanes again before the next lit-face test.
void cMesh::translate(const cVector3& offset) {
  for (cVector3& v : vertices) v += offset;
  collisionBoxes.boxes.clear();
}

// Drops the boxes for the same reason as translate. Edge neighbours are matched with a fixed
// tolerance, so scaling can change which vertices count as touching.
void cMesh::scaleBy(float factor) {
  for (cVector3& v : vertices) v *= factor;
  collisionBoxes.boxes.clear();
}

// Tests the index arrays against the arrays they point into, without changing anything. A mesh
// with no faces passes.
bool cMesh::indicesValid() const {
  if (faces.size() % 3 != 0) return false;
  const auto below = [](const std::vector<uint32_t>& indices, size_t limit) {
    return std::all_of(indices.begin(), indices.end(), [limit](uint32_t i) { return i < limit; });
  };
  if (!below(faces, vertices.size())) return false;
  // Face arrays of the texture layers are only looked at while their coordinates exist.
  if (!texCoords.empty() && !below(faceTexCoords, texCoords.size())) return false;
  // With no second-layer coordinates the indices are not range-checked, but their number is still
  // checked below.
  if (!layer2Coords.empty() && !below(faceLayer2, layer2Coords.size())) return false;
  // A layer's index array is either absent or has one entry per face corner, because drawing walks
  // it in step with faces.
  if (!faceTexCoords.empty() && faceTexCoords.size() != faces.size()) return false;
  if (!faceLayer2.empty() && faceLayer2.size() != faces.size()) return false;
  return true;
}

// Gives vertices at the same position one shared smooth normal, even when they are separate
// entries, as at a texture seam. Positions are numbered first, face normals are then summed per
// position, and the sums are normalized back onto the vertices.
void cMesh::computeNormals() {
  const size_t n = vertices.size();
  std::unordered_map<cPositionKey, int, cPositionHash> groupOf;
  groupOf.reserve(n);
  std::vector<int> group(n, -1);
  for (size_t i = 0; i < n; ++i) {
    const cVector3& v = vertices[i];
    // A NaN compares equal to nothing, itself included.
    if (hasNaN(v)) continue;
    const cPositionKey key{{floatBits(v.x), floatBits(v.y), floatBits(v.z)}};
    // A new position takes the current map size as its number and a known one keeps its old
    // number, so numbers run from 0 without gaps and can index sums directly.
    group[i] = groupOf.emplace(key, static_cast<int>(groupOf.size())).first->second;
  }

  // Faces are summed in index order, as a search over all faces per vertex would add them.
  std::vector<cVector3> sums(groupOf.size());
  const int count = faceCount();
  for (int f = 0; f < count; ++f) {
    const uint32_t* corner = &faces[static_cast<size_t>(f) * 3];
    if (corner[0] >= n || corner[1] >= n || corner[2] >= n) continue;
    const cVector3& a = vertices[corner[0]];
    const cVector3& b = vertices[corner[1]];
    const cVector3& c = vertices[corner[2]];
    // Left unnormalized on purpose of the sum: its length is twice the triangle's area, so large
    // faces weigh more. A right triangle with legs of 2 counts four times as much as one with legs
    // of 1.
    const cVector3 faceNormal = cVector3::cross(b - a, c - a);
    // The comparisons below add a face once per position even if two of its corners coincide; -1
    // marks a NaN corner, which has no sum.
    const int g0 = group[corner[0]], g1 = group[corner[1]], g2 = group[corner[2]];
    if (g0 >= 0) sums[g0] += faceNormal;
    if (g1 >= 0 && g1 != g0) sums[g1] += faceNormal;
    if (g2 >= 0 && g2 != g0 && g2 != g1) sums[g2] += faceNormal;
  }

  normals.assign(n, cVector3());
  for (size_t i = 0; i < n; ++i) {
    if (group[i] < 0) continue;
    // A face with one NaN corner also spoils the sums of its other corners; such a sum fails the
    // length test below and leaves a zero normal.
    const cVector3& sum = sums[group[i]];
    // A position no face touches (or only flat ones) has no direction; it stays zero rather
    // than becoming NaN.
    if (cVector3::length(sum) > 0.0f) normals[i] = cVector3::normalized(sum);
  }
}

namespace {
// Counts candidate pairs over all meshes and is not reset here, so measure one build by the
// difference between two readings.
uint64_t g_neighbourComparisons = 0;
}

uint64_t cMesh::neighbourComparisons() { return g_neighbourComparisons; }

void cMesh::computeEdgeNeighbours() { edgeNeighbours = edgeNeighboursOf(vertices.data(), vertices.size(), faces); }

// Returns three entries per face: entry f * 3 + e is the face across the edge from corner e to
// corner (e + 1) % 3, or the face count if there is none. Edges are matched by vertex position
// within the tolerance, not by index, so faces that use duplicated vertices still join up. With 12
// faces the result has 36 entries, and 12 means an open edge.
std::vector<uint32_t> cMesh::edgeNeighboursOf(const cVector3* vertices, size_t n, const std::vector<uint32_t>& faces) {
  const uint32_t count = static_cast<uint32_t>(faces.size() / 3);

  std::unordered_map<cCellKey, std::vector<uint32_t>, cCellHash> grid;
  grid.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const cVector3& v = vertices[i];
    // approxEquals of an infinite or NaN coordinate is never true.
    if (!isFinite(v)) continue;
    grid[cCellKey{{cellOf(v.x), cellOf(v.y), cellOf(v.z)}}].push_back(static_cast<uint32_t>(i));
  }

  std::vector<std::vector<uint32_t>> facesOfVertex(n);
  for (uint32_t f = 0; f < count; ++f)
    for (int k = 0; k < 3; ++k) {
      const uint32_t v = faces[f * 3 + k];
      if (v < n) facesOfVertex[v].push_back(f);
    }

  // Faces with a corner within the tolerance of a vertex, sorted; made once per vertex.
  std::vector<std::vector<uint32_t>> near(n);
  std::vector<bool> nearDone(n, false);
  // Returned references stay valid across calls because near has its full size from the start; the
  // edge loop holds two of them at once.
  const auto facesNear = [&](uint32_t vi) -> const std::vector<uint32_t>& {
    if (nearDone[vi]) return near[vi];
    // Set before the work, so a vertex with a non-finite position is also remembered, with an
    // empty list.
    nearDone[vi] = true;
    const cVector3& p = vertices[vi];
    if (!isFinite(p)) return near[vi];
    const int64_t cx = cellOf(p.x), cy = cellOf(p.y), cz = cellOf(p.z);
    std::vector<uint32_t>& out = near[vi];
    // Visits the vertex's own cell and its 26 neighbours, as a match may lie just across a cell
    // border.
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy)
        for (int64_t dz = -1; dz <= 1; ++dz) {
          const auto cell = grid.find(cCellKey{{cx + dx, cy + dy, cz + dz}});
          if (cell == grid.end()) continue;
          for (uint32_t u : cell->second) {
            ++g_neighbourComparisons;
            if (cVector3::approxEquals(vertices[u], p))
              out.insert(out.end(), facesOfVertex[u].begin(), facesOfVertex[u].end());
          }
        }
    // The merge in the edge loop needs ascending lists without repeats; several matching vertices
    // can contribute the same face.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };

  std::vector<uint32_t> edgeNeighbours(static_cast<size_t>(count) * 3, count);
  for (uint32_t f = 0; f < count; ++f)
    for (int e = 0; e < 3; ++e) {
      const uint32_t va = faces[f * 3 + e];
      const uint32_t vb = faces[f * 3 + (e + 1) % 3];
      // Such an edge stays open; facesNear must not be called with an index outside the vertices.
      if (va >= n || vb >= n) continue;
      const std::vector<uint32_t>& nearA = facesNear(va);
      const std::vector<uint32_t>& nearB = facesNear(vb);
      // The smallest face index present in both lists other than f itself.
      size_t i = 0, j = 0;
      // Walks both sorted lists in step. For f = 5 with lists {2, 5, 9} and {3, 5, 9}, it passes 2
      // and 3, skips the shared 5 because it is f, and takes 9. If more than two faces meet at an
      // edge, the lowest index wins.
      while (i < nearA.size() && j < nearB.size()) {
        if (nearA[i] < nearB[j]) {
          ++i;
        } else if (nearB[j] < nearA[i]) {
          ++j;
        } else {
          if (nearA[i] != f) {
            edgeNeighbours[f * 3 + e] = nearA[i];
            break;
          }
          ++i;
          ++j;
        }
      }
    }
  return edgeNeighbours;
}

// For a directional light, light points towards the source and is used as given, so it should have
// unit length; otherwise it is a position. computeLitFacesDirectional takes the opposite sense,
// the way the light travels.
void cMesh::computeShade(const cVector3& light, bool directional) {
  const size_t n = vertices.size();
  shade.assign(n, 1.0f);
  // Without normals (two-layer meshes) there is nothing to shade by; such vertices stay lit.
  if (normals.size() < n) return;
  for (size_t i = 0; i < n; ++i) {
    const cVector3 toLight = directional ? light : cVector3::normalized(light - vertices[i]);
    const float s = cVector3::dot(normals[i], toLight);
    // Serves as the coordinate into the ramp texture: 0.8 stays 0.8, while -0.3, facing away,
    // becomes 0.
    shade[i] = s > 0.0f ? s : 0.0f;
  }
}

// Leaves GL_TEXTURE_2D switched on or off for the draw that follows. A negative texture id binds
// texture 0 instead of wrapping to a huge name.
void cMesh::bindMaterial() const {
  if (textured()) {
    glEnable(GL_TEXTURE_2D);
    characterLight::applyToProp();
    glBindTexture(GL_TEXTURE_2D, textureId >= 0 ? static_cast<GLuint>(textureId) : 0);
  } else {
    glDisable(GL_TEXTURE_2D);
    characterLight::applyToProp(colour);
  }
}

// Sends corners one by one, so a vertex can have different texture coordinates in different faces,
// which the array paths cannot express. Normals are sent if there is one for each vertex.
void cMesh::drawImmediate() const {
  bindMaterial();
  const bool withNormals = normals.size() >= vertices.size() && !normals.empty();
  const bool withTexCoords = !texCoords.empty() && faceTexCoords.size() == faces.size();
  const size_t n = vertices.size();
  glBegin(GL_TRIANGLES);
  for (size_t i = 0; i < faces.size(); ++i) {
    const uint32_t v = faces[i];
    if (v >= n) continue;
    if (withNormals) glNormal3f(normals[v].x, normals[v].y, normals[v].z);
    if (withTexCoords && faceTexCoords[i] < texCoords.size()) {
      const cTexCoord& t = texCoords[faceTexCoords[i]];
      glTexCoord2f(t.u, t.v);
    }
    glVertex3f(vertices[v].x, vertices[v].y, vertices[v].z);
  }
  glEnd();
}

// Blends two textures in one pass, with the base on unit 0 and the second on unit 1, and falls
// back to drawImmediate if a layer or the extension is absent.
void cMesh::drawLayered() const {
  if (faceLayer2.size() != faces.size() || faceTexCoords.size() != faces.size() || layer2Coords.empty() ||
      texCoords.empty() || !multitextureReady()) {
    drawImmediate();
    return;
  }
  const cHeightFog& fog = cHeightFog::current();
  const bool fogged = fog.enabled && ext::glFogCoordfEXT;
  glColor3ub(255, 255, 255);
  ext::glActiveTextureARB(GL_TEXTURE0_ARB);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, textureId >= 0 ? static_cast<GLuint>(textureId) : 0);
  ext::glActiveTextureARB(GL_TEXTURE1_ARB);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(secondTexture()));

  const size_t n = vertices.size();
  glBegin(GL_TRIANGLES);
  for (size_t i = 0; i < faces.size(); ++i) {
    const uint32_t v = faces[i];
    if (v >= n || faceTexCoords[i] >= texCoords.size() || faceLayer2[i] >= layer2Coords.size()) continue;
    const cTexCoord& t = texCoords[faceTexCoords[i]];
    const cLayer2Coord& l = layer2Coords[faceLayer2[i]];
    ext::glMultiTexCoord2fARB(GL_TEXTURE0_ARB, t.u, t.v);
    ext::glMultiTexCoord2fARB(GL_TEXTURE1_ARB, l.u, l.v);
    // Must come before glVertex3f, which takes the current fog and texture coordinates with it.
    if (fogged) ext::glFogCoordfEXT(fog.coordinate(vertices[v].y));
    glVertex3f(vertices[v].x, vertices[v].y, vertices[v].z);
  }
  glEnd();
  // The fog coordinate is lasting GL state; without the reset, later drawing would inherit the
  // last vertex's fog.
  if (ext::glFogCoordfEXT) ext::glFogCoordfEXT(0.0f);
  // Unit 1 is still active here, so this turns off the second texture before unit 0 is selected
  // again.
  glDisable(GL_TEXTURE_2D);
  ext::glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Array drawing uses one index for both position and texture coordinate, so it needs a coordinate
// for each vertex and ignores faceTexCoords.
bool cMesh::hasVertexTexCoords() const { return !texCoords.empty() && texCoords.size() >= vertices.size(); }

bool cMesh::facesWithinVertices() const {
  const size_t n = vertices.size();
  return std::all_of(faces.begin(), faces.end(), [n](uint32_t i) { return i < n; });
}

void cMesh::drawArraysFlat() const {
  // GL would read past the vertex array for an index beyond it.
  if (vertices.empty() || faces.empty() || !facesWithinVertices()) return;
  bindMaterial();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices.data());
  const bool withTexCoords = textured() && hasVertexTexCoords();
  if (withTexCoords) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
  }
  glDisableClientState(GL_NORMAL_ARRAY);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(faces.size()), GL_UNSIGNED_INT, faces.data());
  // Arrays left enabled would point into this mesh after it is gone.
  if (withTexCoords) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// The cached shade is checked by size alone, so pass recompute when the light, the normals or the
// vertices have changed.
void cMesh::drawCelShaded(const cVector3& light, bool directional, unsigned rampTexture, bool recompute) {
  if (recompute || shade.size() != vertices.size()) computeShade(light, directional);
  if (vertices.empty() || faces.empty() || !facesWithinVertices()) return;
  if (textured() && hasVertexTexCoords() && multitextureReady())
    drawCelShadedTextured(rampTexture);
  else
    drawCelShadedFlat(rampTexture);
}

namespace {
// The ramp clamps at its edges (the renderer makes it so), so a surface facing the light
// head-on gets the brightest band.
void bindRamp(unsigned rampTexture) {
  // Acts on the active texture unit; the caller selects it beforehand and disables GL_TEXTURE_1D
  // afterwards.
  glEnable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_1D, rampTexture);
}
}  // namespace

// Relies on drawCelShaded having checked the indices, the texture coordinates and the extension.
// Unit 0 carries the texture and unit 1 the ramp, looked up with one shade value per vertex.
void cMesh::drawCelShadedTextured(unsigned rampTexture) const {
  characterLight::applyToProp();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices.data());

  ext::glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
  ext::glActiveTextureARB(GL_TEXTURE0_ARB);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, textureId >= 0 ? static_cast<GLuint>(textureId) : 0);

  // The client unit decides which coordinate array is set, the active unit which texture is bound;
  // both have to be switched.
  ext::glClientActiveTextureARB(GL_TEXTURE1_ARB);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(1, GL_FLOAT, 0, shade.data());
  ext::glActiveTextureARB(GL_TEXTURE1_ARB);
  bindRamp(rampTexture);

  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(faces.size()), GL_UNSIGNED_INT, faces.data());

  glDisable(GL_TEXTURE_1D);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  ext::glActiveTextureARB(GL_TEXTURE0_ARB);
  ext::glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void cMesh::drawCelShadedFlat(unsigned rampTexture) const {
  // In fixed-function GL an enabled 2D texture takes precedence over a 1D one on the same unit and
  // would hide the ramp.
  glDisable(GL_TEXTURE_2D);
  bindRamp(rampTexture);
  characterLight::applyToProp(colour);
  if (ext::glClientActiveTextureARB) ext::glClientActiveTextureARB(GL_TEXTURE0_ARB);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, vertices.data());
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(1, GL_FLOAT, 0, shade.data());
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(faces.size()), GL_UNSIGNED_INT, faces.data());
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_TEXTURE_1D);
}

void cMesh::computeFacePlanes() {
  const uint32_t count = static_cast<uint32_t>(faceCount());
  const size_t n = vertices.size();
  facePlanes.assign(count, cPlane());
  for (uint32_t f = 0; f < count; ++f) {
    const uint32_t a = faces[f * 3], b = faces[f * 3 + 1], c = faces[f * 3 + 2];
    // A face with a corner outside the vertices keeps the zero plane; the extrusion refuses
    // such a mesh anyway.
    if (a >= n || b >= n || c >= n) continue;
    cPlane plane = cPlane::fromTriangle(vertices.data(), static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
    plane.normalize();
    facePlanes[f] = plane;
  }
}

// Takes a light position. The sum is the signed distance from the face's plane: a normal of (0, 1,
// 0) with d = 0 and a light at (0, 5, 0) gives 5, so the face is lit. A light exactly in the plane
// counts as lit. Without matching planes the flags stay 0 and no shadow is extruded.
void cMesh::computeLitFaces(const cVector3& light) {
  const size_t count = static_cast<size_t>(faceCount());
  faceLit.assign(count, 0);
  if (facePlanes.size() != count) return;
  for (size_t f = 0; f < count; ++f)
    faceLit[f] = cVector3::dot(facePlanes[f].normal, light) + facePlanes[f].d >= 0.0f ? 1 : 0;
}

// Takes the direction the light travels: (0, -1, 0) against a normal of (0, 1, 0) gives -1, which
// is lit. An edge-on face counts as unlit here, unlike with a point light.
void cMesh::computeLitFacesDirectional(const cVector3& direction) {
  const size_t count = static_cast<size_t>(faceCount());
  faceLit.assign(count, 0);
  if (facePlanes.size() != count) return;
  for (size_t f = 0; f < count; ++f) faceLit[f] = cVector3::dot(facePlanes[f].normal, direction) < 0.0f ? 1 : 0;
}

// Compares sizes and index ranges, so it cannot tell data left over from an earlier light or
// shape.
bool cMesh::shadowDataReady() const {
  const size_t count = static_cast<size_t>(faceCount());
  return faceLit.size() == count && edgeNeighbours.size() == count * 3 && facesWithinVertices();
}

// Writes four corners for each edge of a lit face whose neighbour is unlit or absent. Edges
// between two lit faces lie inside the outline and are skipped. farPoint supplies the extruded end
// of a corner.
template <typename tFar>
void cMesh::collectSilhouette(tFar farPoint, std::vector<cVector3>& out) const {
  out.clear();
  if (!shadowDataReady()) return;
  const uint32_t count = static_cast<uint32_t>(faceCount());
  for (uint32_t f = 0; f < count; ++f) {
    if (!faceLit[f]) continue;
    for (uint32_t e = 0; e < 3; ++e) {
      const uint32_t neighbour = edgeNeighbours[f * 3 + e];
      // The range test comes first because an open edge holds the face count, which is one past
      // the end of faceLit.
      if (neighbour < count && faceLit[neighbour]) continue;
      const cVector3& a = vertices[faces[f * 3 + e]];
      const cVector3& b = vertices[faces[f * 3 + (e + 1) % 3]];
      // The near edge runs from b to a, against the lit face's own order, so the sides are wound
      // consistently with that face.
      out.push_back(b);
      out.push_back(a);
      out.push_back(farPoint(a));
      out.push_back(farPoint(b));
    }
  }
}

namespace {
// Shared by all meshes and used for point lights; the directional volume has its own fixed length.
float g_shadowExtrusion = cMesh::FULL_SHADOW_EXTRUSION;
}

void cMesh::setShadowExtrusion(float factor) { g_shadowExtrusion = factor; }

float cMesh::shadowExtrusion() { return g_shadowExtrusion; }

// Moves a corner away from the light by k times its distance from it: light (0, 10, 0), corner (0,
// 8, 0) and k = 2 give (0, 4, 0).
void cMesh::shadowVolumeQuads(const cVector3& light, std::vector<cVector3>& out) const {
  const float k = g_shadowExtrusion;
  collectSilhouette([&light, k](const cVector3& p) { return p + (p - light) * k; }, out);
}

void cMesh::shadowVolumeQuadsDirectional(const cVector3& direction, std::vector<cVector3>& out) const {
  collectSilhouette([&direction](const cVector3& p) { return p + direction * 100.0f; }, out);
}

// Draws nothing when the scissor step returns false. Just the quads are sent; stencil, depth and
// culling state are not set here.
void cMesh::drawQuads(const std::vector<cVector3>& quads) const {
  if (quads.empty() || !shadowScissor::apply(quads.data(), quads.size())) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, quads.data());
  glDisableClientState(GL_NORMAL_ARRAY);
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(quads.size()));
  glDisableClientState(GL_VERTEX_ARRAY);
}

// m_shadowQuads is refilled on each call and keeps its capacity, which avoids allocating again
// every frame.
void cMesh::drawShadowVolume(const cVector3& light) {
  shadowVolumeQuads(light, m_shadowQuads);
  drawQuads(m_shadowQuads);
}

void cMesh::drawShadowVolumeDirectional(const cVector3& direction) {
  shadowVolumeQuadsDirectional(direction, m_shadowQuads);
  drawQuads(m_shadowQuads);
}
