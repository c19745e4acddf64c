/*
 * Handles a model as a list of meshes: load() picks an importer by the file name and fills the
 * list, and the other methods pass one operation on to each mesh or combine a figure over them.
 * For shadow volumes prepareShadows() has to run before the drawing, since it fills the per-mesh
 * data that the extrusion rests on. applySecondTexture() pairs meshes by face count and then
 * carries texture coordinates over by corner position. The shade ramp's texture name is one value
 * shared by all models.
 */
#include "render/Model.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "core/LogMgr.h"
#include "render/Importer3ds.h"
#include "render/ImporterObj.h"

namespace {

// 0 means that setShadeRamp() has not been given a texture yet. The models only pass the name
// around; nothing here creates or deletes the texture.
unsigned g_shadeRamp = 0;

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A triangle's three corner positions in a fixed order, so that the same triangle matches
// whatever corner it starts from. -0 and +0 are one position, as float equality has it.
struct cTriangleKey {
  // Sorted by x, then y, then z: corners (1,0,0), (0,0,0), (0,1,0) become (0,0,0), (0,1,0),
  // (1,0,0). Sorting drops the winding as well, so a triangle and its oppositely wound twin share
  // a key.
  std::array<std::array<float, 3>, 3> corners;
  bool operator<(const cTriangleKey& o) const { return corners < o.corners; }
};

// False for a triangle with a NaN coordinate: NaN compares false with everything, which would
// break the strict ordering that std::sort and std::map need.
bool makeTriangleKey(const cMesh& mesh, size_t face, cTriangleKey& key) {
  for (size_t k = 0; k < 3; ++k) {
    const cVector3 p = mesh.getVertex(static_cast<int>(mesh.faces[face * 3 + k]));
    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z)) return false;
    key.corners[k] = {p.x + 0.0f, p.y + 0.0f, p.z + 0.0f};
  }
  std::sort(key.corners.begin(), key.corners.end());
  return true;
}

// The texture of `source` laid over `target`, whose faces have the same corner positions.
void applyTexture(cMesh& target, const cMesh& source) {
  // One source coordinate index per target corner. Corners that find no match keep index 0, so the
  // array still covers each face.
  std::vector<uint32_t> mapping(target.faces.size(), 0);
  std::map<cTriangleKey, size_t> targetFaces;
  for (size_t f = 0; f < static_cast<size_t>(target.faceCount()); ++f) {
    cTriangleKey key;
    // emplace keeps the first entry for a key, so of several target faces in the same place the
    // one with the lowest index receives the coordinates.
    if (makeTriangleKey(target, f, key)) targetFaces.emplace(key, f);
  }
  for (size_t g = 0; g < static_cast<size_t>(source.faceCount()); ++g) {
    cTriangleKey key;
    if (!makeTriangleKey(source, g, key)) continue;
    const auto match = targetFaces.find(key);
    if (match == targetFaces.end()) continue;
    const size_t f = match->second;
    for (size_t k = 0; k < 3; ++k) {
      // Equal keys say nothing about which corner is which, so corners are paired again by
      // position. With target corners A, B, C and source corners B, C, A holding indices 7, 8, 9,
      // the target gets 9, 7, 8.
      const cVector3 p = target.getVertex(static_cast<int>(target.faces[f * 3 + k]));
      for (size_t j = 0; j < 3; ++j) {
        if (source.getVertex(static_cast<int>(source.faces[g * 3 + j])) != p) continue;
        mapping[f * 3 + k] = g * 3 + j < source.faceTexCoords.size() ? source.faceTexCoords[g * 3 + j] : 0;
        break;
      }
    }
  }

  if (target.textured()) {
    target.layers = 2;
    // secondTexture() reads the id back from colour bytes 0 and 1 (300 is 44 + 1 * 256), so the
    // mesh gives up its flat red and green for it.
    target.setSecondTexture(source.textureId);
    target.layer2Coords.clear();
    for (const cTexCoord& t : source.texCoords) target.layer2Coords.push_back(cLayer2Coord{t.u, t.v, 0.0f});
    target.faceLayer2 = std::move(mapping);
    // Two-layer meshes carry no normals.
    target.normals.clear();
  } else {
    // An untextured mesh had no coordinates of its own to show the texture with, so it takes
    // the source's as its only layer.
    target.layers = 1;
    target.textureId = source.textureId;
    target.texCoords = source.texCoords;
    target.faceTexCoords = std::move(mapping);
  }
}

}  // namespace

int cModel::load(const char* fileName, bool postProcess) {
  // A null name becomes an empty path, which matches no type and ends in the unsupported-file
  // error. "art/box.3ds" splits into "art/" and "box.3ds".
  const std::string path = fileName ? fileName : "";
  const size_t cut = path.find_last_of("\\/");
  const std::string directory = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  const std::string file = cut == std::string::npos ? path : path.substr(cut + 1);
  clear();

  int result;
  // Only the file part is searched, so a folder called "old.obj" cannot choose the importer.
  // Lower-case and upper-case spellings match, mixed ones do not.
  if (contains(file, ".3ds") || contains(file, ".3DS")) {
    result = load3DS(directory.c_str(), file.c_str(), this);
  } else if (contains(file, ".obj") || contains(file, ".OBJ")) {
    result = loadOBJ(path.c_str(), this);
  } else if (contains(file, ".cpm") || contains(file, ".CPM")) {
    result = readCPM(path.c_str());
  } else {
    SDL_SetError("Unsupported file \"%s\"", path.c_str());
    return -1;
  }
  if (result < 0) return result;
  if (postProcess) computeNormals();
  return result;
}

void cModel::computeNormals() {
  // Two-layer meshes keep their second-layer coordinates where normals would go.
  for (cMesh& mesh : meshes)
    if (mesh.layers < 2) mesh.computeNormals();
}

void cModel::computeEdgeNeighbours() {
  for (cMesh& mesh : meshes) mesh.computeEdgeNeighbours();
}

// Neighbours and planes do not depend on the light; only the last step takes it. The vertices must
// be in their final place before this runs.
void cModel::prepareShadows(const cVector3& light) {
  for (cMesh& mesh : meshes) mesh.computeEdgeNeighbours();
  for (cMesh& mesh : meshes) mesh.computeFacePlanes();
  computeLitFaces(light);
}

void cModel::computeLitFaces(const cVector3& light) {
  for (cMesh& mesh : meshes) mesh.computeLitFaces(light);
}

void cModel::computeLitFacesDirectional(const cVector3& direction) {
  for (cMesh& mesh : meshes) mesh.computeLitFacesDirectional(direction);
}

void cModel::drawShadowVolume(const cVector3& light) {
  for (cMesh& mesh : meshes) mesh.drawShadowVolume(light);
}

void cModel::drawShadowVolumeDirectional(const cVector3& direction) {
  for (cMesh& mesh : meshes) mesh.drawShadowVolumeDirectional(direction);
}

void cModel::scaleBy(float factor) {
  for (cMesh& mesh : meshes) mesh.scaleBy(factor);
}

float cModel::maxExtent() const {
  float extent = 0.0f;
  for (const cMesh& mesh : meshes) extent = std::max(extent, mesh.maxAbsCoordinate());
  return extent;
}

// size is the wanted largest absolute coordinate, not a width: with an extent of 4 and a size of
// 10 the factor is 2.5, and the farthest coordinate lands on 10 or -10.
void cModel::scaleToSize(float size) {
  const float extent = maxExtent();
  // A model without extent (empty, or all at the origin) has nothing to scale.
  if (extent > 0.0f) scaleBy(size / extent);
}

cVector3 cModel::boundsCentre() const {
  bool first = true;
  cVector3 lo, hi;
  for (const cMesh& mesh : meshes) {
    // A mesh without vertices reports 0 for its extremes, which would stretch the box to the
    // origin.
    if (mesh.vertices.empty()) continue;
    const cVector3 meshLo(mesh.minX(), mesh.minY(), mesh.minZ());
    const cVector3 meshHi(mesh.maxX(), mesh.maxY(), mesh.maxZ());
    if (first) {
      lo = meshLo;
      hi = meshHi;
      first = false;
      continue;
    }
    lo = cVector3(std::min(lo.x, meshLo.x), std::min(lo.y, meshLo.y), std::min(lo.z, meshLo.z));
    hi = cVector3(std::max(hi.x, meshHi.x), std::max(hi.y, meshHi.y), std::max(hi.z, meshHi.z));
  }
  return (lo + hi) * 0.5f;
}

void cModel::centre() {
  if (meshes.empty()) return;
  // Taken once before any mesh moves, so the meshes keep their places relative to each other. A
  // box from x = 2 to 6 has its centre at 4 and ends up from -2 to 2.
  const cVector3 offset = -boundsCentre();
  for (cMesh& mesh : meshes) mesh.translate(offset);
}

void cModel::translate(float x, float y, float z) {
  for (cMesh& mesh : meshes) mesh.translate(cVector3(x, y, z));
}

void cModel::addMesh(const cMesh& mesh) {
  if (mesh.faceCount() > 0 && mesh.vertexCount() > 0) meshes.push_back(mesh);
}

// A mesh that is turned down is not moved from, so the caller still has it whole.
void cModel::addMesh(cMesh&& mesh) {
  if (mesh.faceCount() > 0 && mesh.vertexCount() > 0) meshes.push_back(std::move(mesh));
}

// The pointer leads into the mesh vector: adding a mesh or clearing the model can leave it
// dangling.
cMesh* cModel::getMesh(int index) {
  if (index < 0 || index >= meshCount()) return nullptr;
  return &meshes[static_cast<size_t>(index)];
}

const cMesh* cModel::getMesh(int index) const {
  if (index < 0 || index >= meshCount()) return nullptr;
  return &meshes[static_cast<size_t>(index)];
}

int cModel::faceTotal() const {
  int total = 0;
  for (const cMesh& mesh : meshes) total += mesh.faceCount();
  return total;
}

void cModel::drawImmediate() const {
  for (const cMesh& mesh : meshes) {
    if (mesh.layers >= 2)
      mesh.drawLayered();
    else
      mesh.drawImmediate();
  }
}

unsigned cModel::buildDisplayList() const {
  // glGenLists returns 0 when it cannot reserve a list, and this method hands that 0 on as its
  // failure value.
  const GLuint list = glGenLists(1);
  if (list == 0) return 0;
  glNewList(list, GL_COMPILE);
  drawImmediate();
  glEndList();
  return list;
}

void cModel::drawArraysFlat() const {
  for (const cMesh& mesh : meshes) mesh.drawArraysFlat();
}

void cModel::drawCelShaded(const cVector3& light, bool directional, unsigned rampTexture, bool recompute) {
  for (cMesh& mesh : meshes) mesh.drawCelShaded(light, directional, rampTexture, recompute);
}

void cModel::applySecondTexture(const cModel& source) {
  for (cMesh& target : meshes) {
    // Only the face count decides the pairing, and one source mesh may serve several targets. A
    // target without a partner is logged and keeps its material.
    const auto match = std::find_if(source.meshes.begin(), source.meshes.end(),
                                    [&target](const cMesh& m) { return m.faceCount() == target.faceCount(); });
    if (match == source.meshes.end()) {
      cLogMgr::instance()->error("Failed to apply second texture");
      continue;
    }
    applyTexture(target, *match);
  }
}

void cModel::shadeRampTexels(uint8_t texels[SHADE_RAMP_WIDTH * 3]) {
  for (int i = 0; i < SHADE_RAMP_WIDTH; ++i) {
    const uint8_t level = i < 5 ? 128 : (i < 8 ? 192 : 255);
    texels[i * 3] = texels[i * 3 + 1] = texels[i * 3 + 2] = level;
  }
}

unsigned cModel::shadeRamp() { return g_shadeRamp; }

void cModel::setShadeRamp(unsigned texture) { g_shadeRamp = texture; }
