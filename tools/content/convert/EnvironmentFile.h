#ifndef MORROWGLEAM_TOOLS_CONTENT_ENVIRONMENTFILE_H
#define MORROWGLEAM_TOOLS_CONTENT_ENVIRONMENTFILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "math/Vector3.h"

// One backdrop or water mesh of a level environment, with everything indexed per vertex (the
// environment draws its meshes from vertex arrays).
struct sEnvironmentMesh {
  std::string texture;        // data path; empty for a flat-coloured mesh
  std::string secondTexture;  // data path of the second layer; empty for one layer
  uint8_t colour[3] = {255, 255, 255};
  std::vector<cVector3> vertices;
  std::vector<float> texCoords;  // two per vertex, or none
  std::vector<float> layer2;     // two per vertex with a second texture
  std::vector<uint32_t> faces;
  uint8_t layers() const { return !secondTexture.empty() ? 2 : !texture.empty() ? 1 : 0; }
};

// The environment file of a level: its header, one material per mesh and the mesh records of
// the backdrop, the drifting backdrop and, with water, the water sheet.
struct sEnvironmentFile {
  cVector3 light;
  float waterSize = 0, killHeight = 0;
  bool hasWater = false;
  float waveScale = 0, waterHeight = 0;
  uint8_t waveDelay = 0;
  sEnvironmentMesh backdrop, layeredBackdrop, water;
  std::vector<cVector3> fires;  // where fires burn; written after the meshes when there are any
  // The colour of the light on the characters; after the fires (their count written even when
  // 0) unless it is white.
  uint8_t lightColour[3] = {255, 255, 255};

  std::vector<uint8_t> bytes() const;
  bool save(const std::string& path) const;
};

#endif
