#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Space.h"

// One MD3 surface: its triangles and texture coordinates are shared by every frame, its
// positions are stored frame after frame.
struct sMd3Surface {
  std::string name;
  std::string shader;
  std::vector<uint32_t> triangles;  // three indices per triangle, clockwise seen from outside
  std::vector<float> st;            // two per vertex; t grows downwards as MD3 stores it
  std::vector<sV3> positions;       // frames x vertices
  int vertexCount() const { return static_cast<int>(st.size() / 2); }
};

struct sMd3Tag {
  std::string name;
  sXf place;
};

// An MD3 (version 15) part: frames x tags tag records, frame-major. Positions are in model units
// and are stored as 16-bit values of 1/64 unit, so they must lie within +-511 units.
bool writeMd3(const std::string& path, const std::string& name, int frameCount, const std::vector<sMd3Tag>& tags,
              const std::vector<sMd3Surface>& surfaces);
