/*
 * Builds the rolling test ground as a cModel and offers its height formula separately, so that
 * callers can place things relative to the surface.
 */
#ifndef MORROWGLEAM_BENCH_BENCHTERRAIN_H
#define MORROWGLEAM_BENCH_BENCHTERRAIN_H

#include <cmath>
#include <cstdint>

#include "render/Model.h"

// A valley-sized landscape: a 200 x 200 grid of 1-unit cells (80,000 triangles) over rolling
// hills, two meshes as a textured level would have.
inline float benchHeight(float x, float z) {
  return 2.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f) + 0.5f * std::sin(x * 0.31f + z * 0.17f);
}

inline cModel benchTerrain() {
  cModel model;
  const int cells = 200;
  for (int half = 0; half < 2; ++half) {
    cMesh mesh;
    // The halves start at x = -100 and x = 0. Both hold the vertices at x = 0, so they meet
    // without a gap.
    const int x0 = half * cells / 2 - cells / 2;
    for (int i = 0; i <= cells / 2; ++i) {
      for (int j = 0; j <= cells; ++j) {
        const float x = static_cast<float>(x0 + i), z = static_cast<float>(j - cells / 2);
        mesh.vertices.push_back(cVector3(x, benchHeight(x, z), z));
      }
    }
    const uint32_t row = cells + 1;
    for (uint32_t i = 0; i < static_cast<uint32_t>(cells / 2); ++i) {
      for (uint32_t j = 0; j < static_cast<uint32_t>(cells); ++j) {
        const uint32_t a = i * row + j, b = a + 1, c = a + row, d = c + 1;
        // Both triangles are wound so that their normals point up; the first cell gives 0, 1, 202
        // and 0, 202, 201.
        const uint32_t corners[6] = {a, b, d, a, d, c};
        for (uint32_t k : corners) {
          mesh.faces.push_back(k);
          mesh.faceTexCoords.push_back(0);
        }
      }
    }
    model.meshes.push_back(mesh);
  }
  return model;
}

#endif
