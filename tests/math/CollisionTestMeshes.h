#ifndef MORROWGLEAM_TESTS_MATH_COLLISIONTESTMESHES_H
#define MORROWGLEAM_TESTS_MATH_COLLISIONTESTMESHES_H

#include <cstdint>

#include "math/Vector3.h"
#include "render/Mesh.h"
#include "render/Model.h"

// Hand-built level geometry for the collision and octree tests.
namespace testmesh {

inline void addTriangle(cMesh& mesh, const cVector3& a, const cVector3& b, const cVector3& c) {
  const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
  mesh.vertices.push_back(a);
  mesh.vertices.push_back(b);
  mesh.vertices.push_back(c);
  for (uint32_t k = 0; k < 3; ++k) {
    mesh.faces.push_back(base + k);
    mesh.faceTexCoords.push_back(0);
  }
}

// Two triangles facing along cross(b - a, c - a).
inline void addQuad(cMesh& mesh, const cVector3& a, const cVector3& b, const cVector3& c, const cVector3& d) {
  addTriangle(mesh, a, b, c);
  addTriangle(mesh, a, c, d);
}

// A floor at height y from (x0, z0) to (x1, z1) in square cells of the given size, facing up.
inline void addFloor(cMesh& mesh, float x0, float z0, float x1, float z1, float y, float cell) {
  for (float x = x0; x < x1 - 1e-4f; x += cell) {
    for (float z = z0; z < z1 - 1e-4f; z += cell) {
      const float xe = x + cell < x1 ? x + cell : x1, ze = z + cell < z1 ? z + cell : z1;
      addQuad(mesh, cVector3(x, y, z), cVector3(x, y, ze), cVector3(xe, y, ze), cVector3(xe, y, z));
    }
  }
}

inline cModel modelOf(const cMesh& mesh) {
  cModel model;
  model.meshes.push_back(mesh);
  return model;
}

}  // namespace testmesh

#endif
