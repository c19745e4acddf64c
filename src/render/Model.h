#ifndef MORROWGLEAM_RENDER_MODEL_H
#define MORROWGLEAM_RENDER_MODEL_H

#include <cstdint>
#include <string>
#include <vector>

#include "math/Vector3.h"
#include "render/Mesh.h"

// A static model: a list of meshes, each with its own material. Loaded from 3DS, OBJ or the
// game's own CPM files, chosen by the file extension; everything else is converted to CPM.
class cModel {
 public:
  static constexpr int SHADE_RAMP_WIDTH = 16;

  std::vector<cMesh> meshes;

  int meshCount() const { return static_cast<int>(meshes.size()); }
  void clear() { meshes.clear(); }

  // 0 (or the importer's non-negative result) on success, -1 with the reason in the SDL error
  // string; postProcess computes the normals of what was loaded.
  int load(const char* fileName, bool postProcess);

  void computeNormals();
  void computeEdgeNeighbours();
  // Edge neighbours, then face planes, then lit faces of every mesh for a point light.
  void prepareShadows(const cVector3& light);
  void computeLitFaces(const cVector3& light);
  void computeLitFacesDirectional(const cVector3& direction);
  // Silhouette extrusion of every mesh; a model whose shadow data were never prepared draws
  // nothing.
  void drawShadowVolume(const cVector3& light);
  void drawShadowVolumeDirectional(const cVector3& direction);
  void scaleBy(float factor);
  // Largest absolute coordinate over every vertex of every mesh; 0 for an empty model.
  float maxExtent() const;
  void scaleToSize(float size);
  cVector3 boundsCentre() const;
  // Moves the model so that its bounding box is centred on the origin.
  void centre();
  void translate(float x, float y, float z);
  // Keeps a copy of a mesh that has at least one face and one vertex.
  void addMesh(const cMesh& mesh);
  void addMesh(cMesh&& mesh);
  cMesh* getMesh(int index);
  const cMesh* getMesh(int index) const;
  int faceTotal() const;

  void drawImmediate() const;
  // Records drawImmediate into a new display list (compiled, not run); the caller deletes it.
  unsigned buildDisplayList() const;
  void drawArraysFlat() const;
  void drawCelShaded(const cVector3& light, bool directional, unsigned rampTexture, bool recompute);

  // Gives every mesh the texture of the first source mesh with as many faces: a second layer
  // for a textured mesh, the only texture for an untextured one.
  void applySecondTexture(const cModel& source);

  // 0 on success, -1 (with a log row) when the file cannot be written or read.
  int writeCPM(const char* fileName) const;
  int readCPM(const char* fileName);
  // The plain-text listing for people; nothing reads it back.
  int writeText(const char* fileName) const;

  // The shade ramp's texels (RGB): 5 of grey 128, 3 of grey 192, 8 of white.
  static void shadeRampTexels(uint8_t texels[SHADE_RAMP_WIDTH * 3]);
  // The ramp's texture, made once at start-up; 0 until then.
  static unsigned shadeRamp();
  static void setShadeRamp(unsigned texture);
};

#endif
