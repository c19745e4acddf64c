/*
 * Tests the static model code: cMesh for normals, edge neighbours, shading and element access, and
 * cModel for loading, bounds, scaling and second textures, along with the height fog coordinate.
 * Small meshes are built by hand so that the expected numbers can be worked out on paper. The
 * neighbour search is compared with a slow reference search instead, because its results depend on
 * a tolerance and on face order. Tests that need a file write it first with writeCPM and load it
 * again.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/HeightFog.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/ModelTestSupport.h"
#include "support/TempDir.h"

namespace {

class ModelTest : public cTempDirTest {};

// The mesh has texture indices but no texture coordinates, normals or texture, so a test adds what
// it needs.
cMesh triangle(const cVector3& a, const cVector3& b, const cVector3& c) {
  cMesh mesh;
  mesh.vertices = {a, b, c};
  mesh.faces = {0, 1, 2};
  mesh.faceTexCoords = {0, 1, 2};
  return mesh;
}

void expectNear(const cVector3& got, const cVector3& want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
  EXPECT_NEAR(got.z, want.z, 1e-5f);
}

TEST_F(ModelTest, ExtensionChoosesTheReaderAndUnknownOnesSetTheSdlError) {
  cModel model;
  model.addMesh(triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  ASSERT_EQ(model.writeCPM("models\\probe.CPM"), 0);

  cModel loaded;
  EXPECT_EQ(loaded.load("models\\probe.CPM", false), 0);
  EXPECT_EQ(loaded.meshCount(), 1);

  // Puts a known text in place first, so that an error left from earlier cannot pass for the
  // expected one.
  SDL_SetError("nothing yet");
  // Upper-case CPM was accepted above, yet mixed case is refused. The refused load also empties
  // the model, which held one mesh until now.
  EXPECT_EQ(loaded.load("models\\probe.Cpm", false), -1);
  EXPECT_EQ(std::string(SDL_GetError()), "Unsupported file \"models\\probe.Cpm\"");
  EXPECT_EQ(loaded.meshCount(), 0);

  // The extension is looked for in the file part only, never in the folders.
  EXPECT_EQ(loaded.load("x.cpm.dir\\probe", false), -1);
  EXPECT_EQ(std::string(SDL_GetError()), "Unsupported file \"x.cpm.dir\\probe\"");
}

TEST_F(ModelTest, MissingCpmFileIsLogged) {
  cModel model;
  EXPECT_EQ(model.load("s_mdl\\absent.cpm", true), -1);
  EXPECT_NE(finishedLog().find("Failed to load model file s_mdl\\absent.cpm"), std::string::npos);
}

// With 24 vertices each cube corner exists several times, so faces have to be gathered by position
// and not by index to give a smooth diagonal.
TEST_F(ModelTest, ShareOrNotTheCubeCornersSmoothToTheSameDiagonals) {
  for (bool share : {true, false}) {
    SCOPED_TRACE(share ? "8 shared vertices" : "24 separate vertices");
    cMesh cube = makeCube(share);
    EXPECT_EQ(cube.vertexCount(), share ? 8 : 24);
    cube.computeNormals();
    ASSERT_EQ(cube.normals.size(), cube.vertices.size());
    // A corner at (1, 1, 1) should get about (0.577, 0.577, 0.577), which has length 1.
    const float k = 1.0f / std::sqrt(3.0f);
    for (size_t i = 0; i < cube.vertices.size(); ++i) {
      const cVector3& p = cube.vertices[i];
      expectNear(cube.normals[i], cVector3(p.x * k, p.y * k, p.z * k));
    }
  }
}

TEST_F(ModelTest, NormalsWeighFacesByAreaAndSkipUnusedVertices) {
  cMesh mesh;
  // Two triangles folded along the x axis, one twice the size of the other, and a loose vertex.
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {5, 5, 5}};
  mesh.faces = {0, 1, 2, 0, 3, 1};
  mesh.computeNormals();
  // The cross products are (0, 0, 1) and (0, 2, 0), for areas of 0.5 and 1. The sum points along
  // (0, 1, 0.5); equal weights would give (0, 1, 1) instead.
  expectNear(mesh.normals[0], cVector3::normalized(cVector3(0, 1, 0) + cVector3(0, 0, 0.5f)));
  expectNear(mesh.normals[2], cVector3(0, 0, 1));
  expectNear(mesh.normals[3], cVector3(0, 1, 0));
  // No face uses this vertex, so its sum has no length and the normal has to stay zero, without a
  // division by that length.
  expectNear(mesh.normals[4], cVector3(0, 0, 0));
}

// The described search, face by face and edge by edge, as the reference.
std::vector<uint32_t> neighboursByBruteForce(const cMesh& mesh) {
  const uint32_t n = static_cast<uint32_t>(mesh.faceCount());
  // The face count n marks an edge without a neighbour, as it is one past the last valid face
  // index.
  std::vector<uint32_t> out(n * 3, n);
  for (uint32_t f = 0; f < n; ++f)
    for (uint32_t e = 0; e < 3; ++e) {
      const cVector3 a = mesh.vertices[mesh.faces[f * 3 + e]];
      const cVector3 b = mesh.vertices[mesh.faces[f * 3 + (e + 1) % 3]];
      for (uint32_t g = 0; g < n; ++g) {
        if (g == f) continue;
        // The two ends are looked for separately, so when a and b lie within the tolerance of each
        // other, one corner of g can match both.
        bool hasA = false, hasB = false;
        for (uint32_t k = 0; k < 3; ++k) {
          const cVector3 c = mesh.vertices[mesh.faces[g * 3 + k]];
          hasA = hasA || cVector3::approxEquals(c, a);
          hasB = hasB || cVector3::approxEquals(c, b);
        }
        if (hasA && hasB) {
          out[f * 3 + e] = g;
          // Stopping at the first hit makes the lowest face index win, and the fast search must
          // settle ties the same way.
          break;
        }
      }
    }
  return out;
}

TEST_F(ModelTest, EdgeNeighboursMatchTheFaceByFaceSearch) {
  cMesh cube = makeCube(false);
  cube.computeEdgeNeighbours();
  EXPECT_EQ(cube.edgeNeighbours, neighboursByBruteForce(cube));
  // Every edge of a closed cube has a neighbour.
  for (uint32_t g : cube.edgeNeighbours) EXPECT_LT(g, 12u);

  // Near-coincident corners on both sides of the tolerance and of grid cell borders, duplicate
  // faces, a degenerate face and an open edge.
  cMesh mesh;
  mesh.vertices = {{0, 0, 0},       {1, 0, 0},          {0, 1, 0},          {0.0009f, 0, 0},
                   {1, 0.0009f, 0}, {0.5f, -1, 0},      {0.0011f, 0, 0},    {1, -0.0011f, 0},
                   {0.5f, 1, 0},    {0.0019999f, 0, 0}, {0.0020001f, 0, 0}, {0.0010f, 0, 0}};
  // Edge 0 runs from vertex 0 to vertex 1. Face 1 matches it through the nearby vertices 3 and 4,
  // and face 3 repeats it exactly but comes later, so the answer is 1.
  mesh.faces = {0, 1, 2, 3, 5, 4, 6, 7, 5, 0, 1, 2, 2, 2, 8, 9, 10, 8, 11, 9, 5};
  mesh.computeEdgeNeighbours();
  EXPECT_EQ(mesh.edgeNeighbours, neighboursByBruteForce(mesh));
  EXPECT_EQ(mesh.edgeNeighbours[0], 1u);  // within tolerance, first in index order
}

TEST_F(ModelTest, EdgeNeighboursOfAJitteredGridMatchTheSearch) {
  cMesh mesh;
  const int side = 20;
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) {
      // Two copies of each point, a fraction of the tolerance apart, in separate faces.
      const float jitter = ((x * 7 + y * 13) % 5) * 0.0003f;
      mesh.vertices.emplace_back(x * 0.0015f + jitter, y * 0.0015f, 0.0f);
    }
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const uint32_t i = static_cast<uint32_t>(y * (side + 1) + x);
      // A row has side + 1 = 21 points, so i + side + 2 is the point diagonally across the cell;
      // for i = 0 that is 22. The cells give 800 triangles.
      mesh.faces.insert(mesh.faces.end(), {i, i + 1, i + side + 2, i, i + side + 2, i + side + 1});
    }
  mesh.computeEdgeNeighbours();
  EXPECT_EQ(mesh.edgeNeighbours, neighboursByBruteForce(mesh));
}

TEST_F(ModelTest, VertexFacingAwayFromTheLightGetsTheDarkestBand) {
  cMesh mesh = triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  mesh.normals = {{0, 0, 1}, {0, 0, -1}, {0, 0.6f, 0.8f}};
  // With true the vector is a direction shared by the whole mesh. The dot products are 1, -1 and
  // 0.8, and the negative one is raised to 0.
  mesh.computeShade(cVector3(0, 0, 1), true);
  ASSERT_EQ(mesh.shade.size(), 3u);
  EXPECT_FLOAT_EQ(mesh.shade[0], 1.0f);
  EXPECT_FLOAT_EQ(mesh.shade[1], 0.0f);
  EXPECT_FLOAT_EQ(mesh.shade[2], 0.8f);

  uint8_t ramp[cModel::SHADE_RAMP_WIDTH * 3];
  cModel::shadeRampTexels(ramp);
  // Picks one of 16 texels and reads its first channel. A shade of 1.0 would give 16, so the index
  // is held at 15.
  const auto band = [&ramp](float s) { return ramp[std::min(15, static_cast<int>(s * 16)) * 3]; };
  EXPECT_EQ(band(mesh.shade[1]), 128);
  // 0.3 * 16 is 4.8 and lands in texel 4, still dark. Texels 5 and 7 hold the middle value, and
  // 0.5 reaches texel 8, the first bright one.
  EXPECT_EQ(band(0.3f), 128);
  EXPECT_EQ(band(5.0f / 16), 192);
  EXPECT_EQ(band(0.49f), 192);
  EXPECT_EQ(band(0.5f), 255);

  // A point light: each vertex looks towards the light from where it is.
  mesh.normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  // The light is straight above vertex 0, at a right angle to its normal. From vertex 1 the
  // direction is (-1, 0, 5), slightly behind the normal, so the result is cut to 0.
  mesh.computeShade(cVector3(0, 0, 5), false);
  EXPECT_FLOAT_EQ(mesh.shade[0], 0.0f);
  EXPECT_FLOAT_EQ(mesh.shade[1], 0.0f);
  mesh.computeShade(cVector3(5, 0, 0), false);
  EXPECT_FLOAT_EQ(mesh.shade[0], 1.0f);
  // From (0, 1, 0) the light lies along (5, -1, 0), whose length is sqrt(26), which leaves about
  // 0.98 along x.
  EXPECT_NEAR(mesh.shade[2], 5.0f / std::sqrt(26.0f), 1e-6f);
}

TEST_F(ModelTest, HeightFogRisesFromTheBottomAndStopsAtTheTop) {
  cHeightFog fog;
  fog.bottom = 0.0f;
  fog.top = 10.0f;
  EXPECT_FLOAT_EQ(fog.coordinate(5.0f), 0.5f);
  EXPECT_FLOAT_EQ(fog.coordinate(12.0f), 0.0f);
  // The coordinate grows to just under 1 below the top and falls to 0 at the top itself: 9 gives
  // 0.9, but 10 gives 0.
  EXPECT_FLOAT_EQ(fog.coordinate(10.0f), 0.0f);
  EXPECT_FLOAT_EQ(fog.coordinate(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(fog.coordinate(9.0f), 0.9f);
  // A fog layer without height has to give 0 and not divide by top - bottom.
  fog.top = fog.bottom = 3.0f;
  EXPECT_FLOAT_EQ(fog.coordinate(1.0f), 0.0f);
}

TEST_F(ModelTest, BoundsScaleAndCentre) {
  cModel model;
  model.addMesh(triangle({-1, 2, 3}, {4, 2, 3}, {0, 6, -5}));
  model.addMesh(triangle({-3, 0, 0}, {0, 0, 0}, {0, 1, 0}));
  cMesh empty;
  model.addMesh(empty);
  // The mesh without vertices was not added, so it cannot affect the count or the bounds.
  EXPECT_EQ(model.meshCount(), 2);
  EXPECT_EQ(model.faceTotal(), 2);
  // This is the largest absolute coordinate, not the width of the box: the box measures 7 by 6 by
  // 8, but no coordinate is further from zero than y = 6.
  EXPECT_FLOAT_EQ(model.maxExtent(), 6.0f);
  const cVector3 c = model.boundsCentre();
  // The box over both meshes runs from (-3, 0, -5) to (4, 6, 3), and this is its middle.
  expectNear(c, cVector3(0.5f, 3.0f, -1.0f));
  model.centre();
  expectNear(model.boundsCentre(), cVector3(0, 0, 0));
  // After centring, the furthest coordinate is 4 on z, so the model shrinks by 3/4. Scaling works
  // from the origin, which keeps a centred model centred.
  model.scaleToSize(3.0f);
  EXPECT_FLOAT_EQ(model.maxExtent(), 3.0f);
  model.translate(1, 2, 3);
  expectNear(model.boundsCentre(), cVector3(1, 2, 3));

  cModel nothing;
  // An empty model has no bounds and an extent of 0, so both calls must leave it as it is.
  nothing.centre();
  nothing.scaleToSize(5.0f);
  EXPECT_FLOAT_EQ(nothing.maxExtent(), 0.0f);
  EXPECT_EQ(nothing.getMesh(0), nullptr);
  EXPECT_EQ(model.getMesh(2), nullptr);
  EXPECT_EQ(model.getMesh(-1), nullptr);
  ASSERT_NE(model.getMesh(1), nullptr);
}

TEST_F(ModelTest, FaceAndVertexAccessOutsideTheMeshGiveZeros) {
  cMesh mesh = triangle({1, 2, 3}, {4, 5, 6}, {7, 8, 9});
  // Values unlike the position indices show which slots of getFace they fill: the first three are
  // positions, the next three texture coordinates.
  mesh.faceTexCoords = {5, 6, 7};
  const std::array<uint32_t, 9> face = mesh.getFace(0);
  EXPECT_EQ(face, (std::array<uint32_t, 9>{0, 1, 2, 5, 6, 7, 0, 0, 0}));
  EXPECT_EQ(mesh.getFace(1), (std::array<uint32_t, 9>{}));
  EXPECT_EQ(mesh.getFace(-1), (std::array<uint32_t, 9>{}));
  EXPECT_EQ(mesh.getVertex(2), cVector3(7, 8, 9));
  EXPECT_EQ(mesh.getVertex(3), cVector3());
  EXPECT_FLOAT_EQ(mesh.minX(), 1.0f);
  EXPECT_FLOAT_EQ(mesh.maxZ(), 9.0f);
  EXPECT_FLOAT_EQ(mesh.maxAbsCoordinate(), 9.0f);
}

TEST_F(ModelTest, SetMaterialChoosesTheLayerCount) {
  cMesh mesh;
  const uint8_t red[3] = {200, 10, 20};
  mesh.setMaterial(red, 7);
  EXPECT_EQ(mesh.layers, 1);
  EXPECT_EQ(mesh.textureId, 7);
  // A negative id means no texture, so the layer count drops to 0 and the colour is still stored.
  mesh.setMaterial(red, -1);
  EXPECT_EQ(mesh.layers, 0);
  EXPECT_EQ(mesh.colour[0], 200);
  EXPECT_EQ(mesh.colour[2], 20);
}

// A quad of two triangles; the second-texture source lists the same triangles in another order
// and with rotated corners.
cMesh quad(bool rotated) {
  cMesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  if (!rotated) {
    mesh.faces = {0, 1, 2, 0, 2, 3};
  } else {
    // The first triangle is 0, 2, 3 started at its last corner, and the second is 0, 1, 2 started
    // at its middle one. The winding is unchanged.
    mesh.faces = {3, 0, 2, 1, 2, 0};
  }
  mesh.faceTexCoords = mesh.faces;
  mesh.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return mesh;
}

TEST_F(ModelTest, SecondTextureLaysTheSourceCoordinatesOverMatchingFaces) {
  cModel level;
  cMesh base = quad(false);
  base.textureId = 3;
  base.layers = 1;
  base.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  level.addMesh(base);
  cMesh plain = quad(false);
  level.addMesh(plain);
  // Its three corners all lie on the quad, but no triangle of the quad joins these three, so
  // matching by single points would wrongly accept it.
  cMesh lonely = triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  level.addMesh(lonely);

  cModel lighting;
  cMesh source = quad(true);
  // The id is too large for one byte, so storing it in a narrow field would show up here.
  source.textureId = 300;
  source.layers = 1;
  // Coordinates unlike the positions, so the mapping shows which corner each came from.
  source.texCoords = {{0.1f, 0.1f}, {0.2f, 0.2f}, {0.3f, 0.3f}, {0.4f, 0.4f}};
  lighting.addMesh(source);

  level.applySecondTexture(lighting);

  const cMesh& layered = level.meshes[0];
  EXPECT_EQ(layered.layers, 2);
  EXPECT_EQ(layered.secondTexture(), 300);
  EXPECT_EQ(layered.textureId, 3);
  // The base mesh was given normals on purpose, because adding the second layer drops them.
  EXPECT_TRUE(layered.normals.empty());
  ASSERT_EQ(layered.layer2Count(), 4);
  EXPECT_FLOAT_EQ(layered.layer2Coords[2].u, 0.3f);
  // Each corner takes the source coordinate of the corner at the same position.
  EXPECT_EQ(layered.faceLayer2, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

  // This mesh had no texture, so the source becomes its first layer and replaces its coordinates:
  // entry 3 now has v = 0.4 where the quad had 1.
  const cMesh& textured = level.meshes[1];
  EXPECT_EQ(textured.layers, 1);
  EXPECT_EQ(textured.textureId, 300);
  EXPECT_EQ(textured.faceTexCoords, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_FLOAT_EQ(textured.texCoords[3].v, 0.4f);

  // The mesh without a match stays untextured and the failure goes to the log, while the other
  // meshes keep their new layers.
  EXPECT_EQ(level.meshes[2].layers, 0);
  EXPECT_NE(finishedLog().find("Failed to apply second texture"), std::string::npos);
}

TEST_F(ModelTest, PostProcessingGivesLoadedMeshesNormals) {
  cModel model;
  model.addMesh(makeCube(true));
  ASSERT_EQ(model.writeCPM("cube.cpm"), 0);
  cModel plain, smoothed;
  ASSERT_EQ(plain.load("cube.cpm", false), 0);
  ASSERT_EQ(smoothed.load("cube.cpm", true), 0);
  // Normals appear only when the second argument of load is true; the same file loaded with false
  // has none.
  EXPECT_TRUE(plain.meshes[0].normals.empty());
  ASSERT_EQ(smoothed.meshes[0].normals.size(), 8u);
  EXPECT_NEAR(cVector3::length(smoothed.meshes[0].normals[5]), 1.0f, 1e-5f);
}

}  // namespace
