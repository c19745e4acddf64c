#ifndef MORROWGLEAM_RENDER_ANIMMESH_H
#define MORROWGLEAM_RENDER_ANIMMESH_H

#include <cstdint>
#include <string>
#include <vector>

#include "math/Geometry.h"
#include "math/Vector3.h"

// One vertex-animated surface of a character part. The vertices hold every frame one after
// another (vertex v of frame k is vertices[k * verticesPerFrame + v]); faces index within one
// frame, and so do the texture coordinates. The draws take the positions from a pose buffer
// that the instance fills for the frame pair it shows.
class cAnimMesh {
 public:
  // Surface name from the MD3 file; only the skin reader needs it.
  std::string name;
  std::vector<cVector3> vertices;
  // Per-frame normals, laid out like the vertices.
  std::vector<cVector3> normals;
  // Two floats (s, t) per vertex of one frame.
  std::vector<float> texCoords;
  std::vector<uint32_t> faces;
  int verticesPerFrame = 0;
  int textureId = -1;
  unsigned char colour[3] = {255, 255, 255};

  // Shadow data of the whole animation: edge neighbours from frame 0, one plane per face per frame.
  std::vector<uint32_t> edgeNeighbours;
  std::vector<cPlane> facePlanes;
  std::vector<unsigned char> faceLit;
  // Counts the preparations of the shadow data, so that a volume kept from before one is known
  // to be stale.
  int shadowDataVersion = 0;

  int faceCount() const { return static_cast<int>(faces.size() / 3); }
  int frameCount() const { return verticesPerFrame > 0 ? static_cast<int>(vertices.size()) / verticesPerFrame : 0; }
  // A frame number that exists in this mesh: out-of-range frames show the nearest one.
  int clampFrame(int frame) const;
  bool textured() const { return textureId >= 0 && texCoords.size() >= 2u * verticesPerFrame; }

  // Normalised sum of the face normals around each vertex, frame by frame; vertices at the same
  // position share one normal. MD3 triangles wind clockwise seen from outside (the draws set the
  // front face to match), so their outward face normal is the clockwise one.
  void computeFrameNormals(bool clockwise);
  void computeShadowData();

  // Fills pose (and, when wanted, the current normals) for frames a and b at blend t.
  void pose(int frameA, int frameB, float t, cVector3* poseBuffer, bool withNormals);
  void drawPlain(const cVector3* poseBuffer) const;
  // The ramp coordinate of each vertex for the light, from the normals the last pose blended.
  void computeShade(const cVector3* poseBuffer, const cVector3& light, bool directional);
  void drawCelShaded(const cVector3* poseBuffer, const cVector3& light, bool directional, unsigned rampTexture);
  // Appends four corners per silhouette edge (seen from the light) of frames a and b at blend
  // t, pushed far away from the light; recompute first decides which faces are lit.
  void extrudeSilhouette(int frameA, int frameB, float t, const cVector3& light, bool recompute,
                         std::vector<cVector3>& quads);
  void drawShadowVolume(int frameA, int frameB, float t, const cVector3& light, bool recompute);
  // Draws quads that extrudeSilhouette made, scissored to where they reach the window.
  static void drawShadowQuads(const std::vector<cVector3>& quads);

 private:
  void drawPlainArrays(const cVector3* poseBuffer) const;

  // Scratch of the cel-shaded draw: the blended normals and the ramp coordinate of each vertex.
  std::vector<cVector3> m_currentNormals;
  std::vector<float> m_shade;
  // Scratch of the shadow volume draw.
  std::vector<cVector3> m_volume;
};

#endif
