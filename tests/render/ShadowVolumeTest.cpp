#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "render/Model.h"
#include "render/ModelTestSupport.h"

namespace {

cMesh preparedCube(const cVector3& light) {
  cModel model;
  model.meshes.push_back(makeCube(false));
  model.prepareShadows(light);
  return model.meshes[0];
}

// The quad's corners must lie in one plane whose front side (counter-clockwise) faces away from
// the cube: the depth-pass count adds on front faces and takes away on back faces.
cVector3 quadNormal(const std::vector<cVector3>& q, size_t at) {
  return cVector3::cross(q[at + 1] - q[at], q[at + 2] - q[at]);
}

bool onTop(const cVector3& p) { return std::fabs(p.y - 1.0f) < 1e-5f; }

TEST(ShadowVolumeTest, PrepareFillsNeighboursUnitPlanesAndLitFaces) {
  const cMesh cube = preparedCube(cVector3(0, 10, 0));
  ASSERT_EQ(cube.edgeNeighbours.size(), 36u);
  for (uint32_t g : cube.edgeNeighbours) EXPECT_LT(g, 12u);
  ASSERT_EQ(cube.facePlanes.size(), 12u);
  ASSERT_EQ(cube.faceLit.size(), 12u);
  int lit = 0;
  for (int f = 0; f < 12; ++f) {
    const cPlane& p = cube.facePlanes[f];
    EXPECT_NEAR(cVector3::length(p.normal), 1.0f, 1e-5f);
    // Every side of the cube is one unit from its centre, outward.
    EXPECT_NEAR(p.d, -1.0f, 1e-5f);
    const bool top = p.normal.y > 0.99f;
    EXPECT_EQ(cube.faceLit[f], top ? 1 : 0) << f;
    lit += cube.faceLit[f];
  }
  EXPECT_EQ(lit, 2);
}

TEST(ShadowVolumeTest, LightOverheadExtrudesTheFourTopEdgesOutwardAndDown) {
  const cVector3 light(0, 10, 0);
  const cMesh cube = preparedCube(light);
  std::vector<cVector3> quads;
  cube.shadowVolumeQuads(light, quads);
  // The diagonal between the two lit top triangles is not a silhouette edge.
  ASSERT_EQ(quads.size(), 16u);
  for (size_t q = 0; q < quads.size(); q += 4) {
    const cVector3 &b = quads[q], &a = quads[q + 1], &aFar = quads[q + 2], &bFar = quads[q + 3];
    EXPECT_TRUE(onTop(a) && onTop(b));
    EXPECT_EQ(aFar, a + (a - light) * 100.0f);
    EXPECT_EQ(bFar, b + (b - light) * 100.0f);
    const cVector3 middle = (a + b) * 0.5f;
    const cVector3 outward(middle.x, 0, middle.z);
    EXPECT_GT(cVector3::dot(quadNormal(quads, q), outward), 0.0f) << "quad " << q / 4 << " faces inward";
  }
}

TEST(ShadowVolumeTest, LightOffACornerOutlinesAHexagon) {
  const cVector3 light(10, 10, 10);
  cMesh cube = preparedCube(light);
  std::vector<cVector3> quads;
  cube.shadowVolumeQuads(light, quads);
  ASSERT_EQ(quads.size(), 24u);
  // The outline is a closed loop of six cube edges through the six corners that are neither
  // nearest to the light nor farthest from it, and the cube lies behind every quad.
  std::set<std::pair<int, int>> edges;
  std::vector<int> uses(8, 0);
  const auto cornerIndex = [](const cVector3& p) { return (p.x > 0 ? 1 : 0) + (p.y > 0 ? 2 : 0) + (p.z > 0 ? 4 : 0); };
  for (size_t q = 0; q < quads.size(); q += 4) {
    const cVector3 &b = quads[q], &a = quads[q + 1];
    EXPECT_NEAR(cVector3::length(b - a), 2.0f, 1e-5f) << "a silhouette edge runs along a cube edge";
    const int i = cornerIndex(a), j = cornerIndex(b);
    edges.insert({std::min(i, j), std::max(i, j)});
    ++uses[i];
    ++uses[j];
    EXPECT_GT(cVector3::dot(quadNormal(quads, q), (a + b) * 0.5f), 0.0f) << "quad " << q / 4 << " faces inward";
  }
  EXPECT_EQ(edges.size(), 6u);
  for (int c = 1; c < 7; ++c) EXPECT_EQ(uses[c], 2) << c;
  // The corner nearest the light and the one farthest away are inside the outline, never on it.
  for (const cVector3& p : quads) {
    EXPECT_FALSE(p == cVector3(1, 1, 1));
    EXPECT_FALSE(p == cVector3(-1, -1, -1));
  }
}

TEST(ShadowVolumeTest, OpenEdgesAlwaysCastAndUnlitFacesNever) {
  cMesh triangle;
  triangle.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}};
  triangle.faces = {0, 1, 2};
  triangle.computeEdgeNeighbours();
  triangle.computeFacePlanes();

  std::vector<cVector3> quads;
  triangle.computeLitFaces(cVector3(0.2f, 5, -0.2f));
  triangle.shadowVolumeQuads(cVector3(0.2f, 5, -0.2f), quads);
  EXPECT_EQ(quads.size(), 12u);

  // A light in the face's own plane still counts as in front of it.
  triangle.computeLitFaces(cVector3(5, 0, 5));
  EXPECT_EQ(triangle.faceLit[0], 1);

  triangle.computeLitFaces(cVector3(0.2f, -5, -0.2f));
  triangle.shadowVolumeQuads(cVector3(0.2f, -5, -0.2f), quads);
  EXPECT_TRUE(quads.empty());
}

TEST(ShadowVolumeTest, DirectionalLightPushesEveryCornerTheSameWay) {
  cModel model;
  model.meshes.push_back(makeCube(true));
  model.prepareShadows(cVector3(0, 10, 0));
  const cVector3 down(0, -1, 0);
  model.computeLitFacesDirectional(down);
  std::vector<cVector3> quads;
  model.meshes[0].shadowVolumeQuadsDirectional(down, quads);
  ASSERT_EQ(quads.size(), 16u);
  for (size_t q = 0; q < quads.size(); q += 4) {
    EXPECT_EQ(quads[q + 2], quads[q + 1] + down * 100.0f);
    EXPECT_EQ(quads[q + 3], quads[q] + down * 100.0f);
  }
}

TEST(ShadowVolumeTest, ModelWithoutShadowDataCastsNothing) {
  cModel model;
  model.meshes.push_back(makeCube(false));
  std::vector<cVector3> quads;
  model.meshes[0].shadowVolumeQuads(cVector3(0, 10, 0), quads);
  EXPECT_TRUE(quads.empty());
  // Lit faces without planes stay unlit, rather than reading planes that are not there.
  model.computeLitFaces(cVector3(0, 10, 0));
  for (uint8_t lit : model.meshes[0].faceLit) EXPECT_EQ(lit, 0);
}

TEST(ShadowVolumeTest, FaceWithACornerOutsideTheVerticesBlocksTheVolume) {
  cMesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}};
  mesh.faces = {0, 1, 2, 0, 1, 7};
  mesh.computeEdgeNeighbours();
  mesh.computeFacePlanes();
  mesh.computeLitFaces(cVector3(0, 5, 0));
  std::vector<cVector3> quads;
  mesh.shadowVolumeQuads(cVector3(0, 5, 0), quads);
  EXPECT_TRUE(quads.empty());
}

}  // namespace
