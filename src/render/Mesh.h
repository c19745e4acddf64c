#ifndef MORROWGLEAM_RENDER_MESH_H
#define MORROWGLEAM_RENDER_MESH_H

#include <array>
#include <cstdint>
#include <vector>

#include "math/Geometry.h"
#include "math/Vector3.h"

struct cTexCoord {
  float u = 0.0f, v = 0.0f;
};

// Second-layer coordinates carry a third float that nothing uses; the files keep it.
struct cLayer2Coord {
  float u = 0.0f, v = 0.0f, w = 0.0f;
};

// Boxes a mesh's faces keep for the collision tests, made by them on first use. A copy of the
// mesh starts without them: it may be edited before anything tests against it.
struct cFaceBoxCache {
  std::vector<float> boxes;

  cFaceBoxCache() = default;
  cFaceBoxCache(const cFaceBoxCache&) {}
  cFaceBoxCache(cFaceBoxCache&& other) noexcept = default;
  cFaceBoxCache& operator=(const cFaceBoxCache&) {
    boxes.clear();
    return *this;
  }
  cFaceBoxCache& operator=(cFaceBoxCache&& other) noexcept = default;
};

// One triangle list with one material: a flat colour (layers 0), one texture (layers 1), or a
// base texture with a second layer such as baked lighting (layers 2). Face arrays hold three
// entries per triangle. Two-layer meshes carry no normals.
class cMesh {
 public:
  std::vector<cVector3> vertices;
  std::vector<cVector3> normals;
  std::vector<cLayer2Coord> layer2Coords;
  std::vector<cTexCoord> texCoords;
  // Cel-shading coordinate per vertex, filled by drawCelShaded.
  std::vector<float> shade;
  std::vector<uint32_t> faces;
  std::vector<uint32_t> faceTexCoords;
  std::vector<uint32_t> faceLayer2;
  // Shadow-volume data: neighbour face of every edge (faceCount where none), face planes, and
  // whether each face looks towards the light.
  std::vector<uint32_t> edgeNeighbours;
  std::vector<uint8_t> faceLit;
  std::vector<cPlane> facePlanes;
  // Filled by the collision tests from the faces and vertices as they stand then; a mesh the
  // collision tests have seen keeps its faces and vertices (translate and scaleBy drop them).
  mutable cFaceBoxCache collisionBoxes;

  // R, G, B and a spare byte. Two-layer meshes keep the second texture's GL name in bytes 0
  // (low) and 1 (high), which limits second textures to names below 65,536.
  uint8_t colour[4] = {255, 255, 255, 0};
  int textureId = -1;
  uint8_t layers = 0;

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  int faceCount() const { return static_cast<int>(faces.size() / 3); }
  int texCoordCount() const { return static_cast<int>(texCoords.size()); }
  int layer2Count() const { return static_cast<int>(layer2Coords.size()); }
  bool textured() const { return layers != 0; }
  int secondTexture() const { return colour[0] | (colour[1] << 8); }
  void setSecondTexture(int id);

  // layers becomes 1 with a texture (textureId >= 0), 0 without.
  void setMaterial(const uint8_t rgb[3], int texture);
  void setTexCoords(std::vector<cTexCoord> coords);
  // Vertex, texture-coordinate and layer-2 indices of the three corners; zeros outside the faces.
  std::array<uint32_t, 9> getFace(int index) const;
  // (0, 0, 0) outside the vertices.
  cVector3 getVertex(int index) const;

  // Extremes over the vertices; 0 for a mesh without any.
  float minX() const;
  float maxX() const;
  float minY() const;
  float maxY() const;
  float minZ() const;
  float maxZ() const;
  float maxAbsCoordinate() const;

  void translate(const cVector3& offset);
  void scaleBy(float factor);

  // Every index within its array: what the loaders demand before they keep a mesh.
  bool indicesValid() const;

  // Vertices at the same position share one smooth normal: the normalised sum of the
  // (area-weighted) normals of every face touching that position.
  void computeNormals();
  // For edge e of face f (entry 3f + e; edge 0 runs corner 0 to 1, edge 1 corner 1 to 2, edge 2
  // corner 2 to 0): the first other face in index order with corners at both end points, within
  // the 0.001 tolerance of cVector3::approxEquals; faceCount when there is none.
  void computeEdgeNeighbours();
  // The same search over a bare face list of positions, for meshes of other kinds: the
  // neighbour of edge e of face f at entry 3f + e, faceCount where there is none.
  static std::vector<uint32_t> edgeNeighboursOf(const cVector3* positions, size_t positionCount,
                                                const std::vector<uint32_t>& faceCorners);
  // Positions compared by all neighbour searches so far: the work they did, which grows with
  // the faces and not with their square.
  static uint64_t neighbourComparisons();
  // Cel-shading coordinate of every vertex: the diffuse term for a light direction (directional)
  // or a light position, never below 0.
  void computeShade(const cVector3& light, bool directional);
  // Unit plane of every face through its three corners.
  void computeFacePlanes();
  // A face is lit when the light lies on its front side or on its plane; for a light
  // direction, when the face turns against that direction.
  void computeLitFaces(const cVector3& light);
  void computeLitFacesDirectional(const cVector3& direction);
  // Four corners (B, A, A', B') for every silhouette edge of the lit faces, the far pair pushed
  // away from the light by shadowExtrusion() times their distance; edges without a neighbour
  // always count.
  void shadowVolumeQuads(const cVector3& light, std::vector<cVector3>& out) const;
  void shadowVolumeQuadsDirectional(const cVector3& direction, std::vector<cVector3>& out) const;
  // The volume has no caps: it is meant for the depth-pass stencil count.
  void drawShadowVolume(const cVector3& light);
  // How far the point-light volumes push a silhouette point, as a multiple of its distance from
  // the light: 100 unless the object drawing shows a shorter push reaches every surface its
  // shadow can fall on. Static and animated meshes share it.
  static constexpr float FULL_SHADOW_EXTRUSION = 100.0f;
  static void setShadowExtrusion(float factor);
  static float shadowExtrusion();
  void drawShadowVolumeDirectional(const cVector3& direction);

  void drawImmediate() const;
  // Base texture on unit 0, the second texture on unit 1, height fog per vertex.
  void drawLayered() const;
  void drawArraysFlat() const;
  void drawCelShaded(const cVector3& light, bool directional, unsigned rampTexture, bool recompute);

 private:
  void bindMaterial() const;
  void drawCelShadedTextured(unsigned rampTexture) const;
  void drawCelShadedFlat(unsigned rampTexture) const;
  // Texture coordinates indexed by vertex, as the vertex-array paths need them.
  bool hasVertexTexCoords() const;
  bool facesWithinVertices() const;
  // Whether the lit flags and neighbours cover every face, as the extrusion needs.
  bool shadowDataReady() const;
  template <typename tFar>
  void collectSilhouette(tFar farPoint, std::vector<cVector3>& out) const;
  void drawQuads(const std::vector<cVector3>& quads) const;

  // Reused from frame to frame so that drawing a volume does not allocate.
  std::vector<cVector3> m_shadowQuads;
};

static_assert(sizeof(cVector3) == 3 * sizeof(float), "vertex arrays hand cVector3 to GL as three floats");
static_assert(sizeof(cTexCoord) == 2 * sizeof(float), "texture-coordinate arrays are two floats per entry");

#endif
