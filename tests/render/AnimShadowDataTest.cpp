#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "render/AnimMesh.h"
#include "render/Mesh.h"

namespace {

// The rule the neighbours follow, searched the slow way: for edge e of face f, the first other
// face in index order with a corner at each end of the edge (within the 0.001 tolerance).
std::vector<uint32_t> slowNeighbours(const cAnimMesh& mesh) {
  const uint32_t count = static_cast<uint32_t>(mesh.faceCount());
  std::vector<uint32_t> out(count * 3, count);
  const auto hasCorner = [&mesh](uint32_t g, const cVector3& p) {
    for (int k = 0; k < 3; ++k)
      if (cVector3::approxEquals(mesh.vertices[mesh.faces[g * 3 + k]], p)) return true;
    return false;
  };
  for (uint32_t f = 0; f < count; ++f)
    for (uint32_t e = 0; e < 3; ++e) {
      const cVector3& a = mesh.vertices[mesh.faces[f * 3 + e]];
      const cVector3& b = mesh.vertices[mesh.faces[f * 3 + (e + 1) % 3]];
      for (uint32_t g = 0; g < count; ++g)
        if (g != f && hasCorner(g, a) && hasCorner(g, b)) {
          out[f * 3 + e] = g;
          break;
        }
    }
  return out;
}

// A strip of columns x rows quads (two faces each) in frame 0, raised by 1 in frame 1, with each
// face's corners stored apart and a little off, as converted characters store them.
cAnimMesh strip(int columns, int rows) {
  cAnimMesh mesh;
  std::vector<cVector3> frame;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const float x = static_cast<float>(c), z = static_cast<float>(r);
      const float off = ((c + r) % 3) * 0.0002f;
      const cVector3 quad[6] = {cVector3(x, 0, z),     cVector3(x + 1, 0, z + off), cVector3(x + 1, 0, z + 1),
                                cVector3(x, 0, z - off), cVector3(x + 1, 0, z + 1), cVector3(x, 0, z + 1)};
      for (const cVector3& v : quad) {
        mesh.faces.push_back(static_cast<uint32_t>(frame.size()));
        frame.push_back(v);
      }
    }
  mesh.verticesPerFrame = static_cast<int>(frame.size());
  mesh.vertices = frame;
  for (const cVector3& v : frame) mesh.vertices.push_back(v + cVector3(0, 1, 0));
  return mesh;
}

TEST(AnimShadowData, NeighboursFollowTheFirstFaceRule) {
  const int sizes[][2] = {{1, 1}, {3, 2}, {7, 5}};
  for (const auto& size : sizes) {
    cAnimMesh mesh = strip(size[0], size[1]);
    mesh.computeShadowData();
    EXPECT_EQ(mesh.edgeNeighbours, slowNeighbours(mesh)) << size[0] << "x" << size[1];
    EXPECT_EQ(mesh.facePlanes.size(), static_cast<size_t>(mesh.faceCount()) * 2);
  }
}

TEST(AnimShadowData, TwentyThousandFacesTakeWorkInProportionToTheFaces) {
  cAnimMesh mesh = strip(100, 100);
  ASSERT_EQ(mesh.faceCount(), 20000);
  const uint64_t before = cMesh::neighbourComparisons();
  mesh.computeShadowData();
  const uint64_t work = cMesh::neighbourComparisons() - before;
  // A search of every face for every edge compares 3 x 20,000 x 20,000 corners.
  EXPECT_GT(work, 0u);
  EXPECT_LT(work, 100u * 20000u);
  // A quad in the middle of the strip: its lower triangle meets its own upper triangle across
  // the diagonal (edge 2), the corners a little apart.
  const uint32_t lower = 2 * (50 * 100 + 50);
  EXPECT_EQ(mesh.edgeNeighbours[lower * 3 + 2], lower + 1);
}

}  // namespace
