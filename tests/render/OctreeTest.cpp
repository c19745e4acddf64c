/*
 * Tests the octree from building to conversion: how faces are shared out among leaves, which
 * leaves the sphere, capsule and segment queries list, what is culled when drawing, and how a tree
 * is written, read back and refused when damaged. Most tests build a small model with a face limit
 * and a generation limit, then walk the nodes or compare the tree's own counters. File tests swap
 * in a fake texture source for their lifetime, so texture requests can be counted without image
 * files. The last group runs dropOctree with string parameters and compares its status and printed
 * lines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "math/CollisionTestMeshes.h"
#include "render/ByteReader.h"
#include "render/ByteWriter.h"
#include "render/Frustum.h"
#include "render/MaterialTable.h"
#include "render/ModelTestSupport.h"
#include "render/Octree.h"
#include "support/TempDir.h"

namespace {

using testmesh::addTriangle;

// A tiny triangle inside each corner octant of the cube [-10, 10]^3 pins the root cube to it.
void addAnchors(cMesh& mesh) {
  // The bits match the child numbering: 1 selects -z, 2 selects -x and 4 selects -y, so anchor i
  // lies in child i. Scaling by 0.9 keeps each sign, which keeps the whole triangle in that one
  // octant.
  for (int i = 0; i < 8; ++i) {
    const float x = (i & 2) ? -10.0f : 10.0f, y = (i & 4) ? -10.0f : 10.0f, z = (i & 1) ? -10.0f : 10.0f;
    const cVector3 corner(x, y, z), inward(x * 0.9f, y * 0.9f, z * 0.9f);
    addTriangle(mesh, corner, cVector3(inward.x, y, z), cVector3(x, inward.y, inward.z));
  }
}

// Gives 2 * cellsPerSide * cellsPerSide faces at y = 0, for example 450 for 15 and 3200 for 40.
cModel floorModel(int cellsPerSide) {
  cMesh mesh;
  testmesh::addFloor(mesh, -10, -10, 10, 10, 0, 20.0f / static_cast<float>(cellsPerSide));
  return testmesh::modelOf(mesh);
}

// Visits a parent before its children and skips empty octants, which are null pointers.
void visit(const cOctreeNode* node, const std::function<void(const cOctreeNode&)>& f) {
  if (!node) return;
  f(*node);
  for (const auto& child : node->children) visit(child.get(), f);
}

// Counts by walking the nodes, as a check on leafCount() that does not use the tree's own counter.
int countLeaves(const cOctree& tree) {
  int n = 0;
  visit(tree.root(), [&n](const cOctreeNode& node) { n += node.internal ? 0 : 1; });
  return n;
}

// Whether a leaf holds a face with these three corner positions.
bool holdsFace(const cOctreeNode& leaf, const cVector3& a, const cVector3& b, const cVector3& c) {
  // Positions are compared, not indices, because a leaf mesh renumbers its vertices. The corners
  // must match exactly and in the given order.
  if (!leaf.geometry) return false;
  for (const cMesh& mesh : leaf.geometry->meshes) {
    for (size_t k = 0; k + 2 < mesh.faces.size(); k += 3) {
      if (mesh.vertices[mesh.faces[k]] == a && mesh.vertices[mesh.faces[k + 1]] == b &&
          mesh.vertices[mesh.faces[k + 2]] == c)
        return true;
    }
  }
  return false;
}

TEST(Octree, ChildOrderFollowsTheIndexBits) {
  const cVector3 expected[8] = {cVector3(1, 1, 1),  cVector3(1, 1, -1),  cVector3(-1, 1, 1),  cVector3(-1, 1, -1),
                                cVector3(1, -1, 1), cVector3(1, -1, -1), cVector3(-1, -1, 1), cVector3(-1, -1, -1)};
  // A parent of size 8 has children of size 4, whose centres lie 2 away on each axis: child 0 of
  // (10, 20, 30) is centred at (12, 22, 32), child 1 at (12, 22, 28).
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(cOctree::childCentre(cVector3(10, 20, 30), 8, i), cVector3(10, 20, 30) + expected[i] * 2.0f) << i;
    EXPECT_TRUE(cOctree::childHoldsPoint(i, cVector3(0, 0, 0), expected[i]));
    EXPECT_FALSE(cOctree::childHoldsPoint(i, cVector3(0, 0, 0), -expected[i]));
  }
}

TEST(Octree, FewFacesMakeOneLeafWhateverTheGenerations) {
  const cModel model = floorModel(15);  // 450 faces
  ASSERT_EQ(model.faceTotal(), 450);
  cOctree tree;
  // The face limit is inclusive: exactly 450 faces still fit in one leaf, while the 512 below
  // force a split.
  tree.build(model, 450, 8, false);
  ASSERT_NE(tree.root(), nullptr);
  EXPECT_FALSE(tree.root()->internal);
  EXPECT_EQ(tree.root()->faceCount, 450);
  EXPECT_EQ(tree.leafCount(), 1);

  const cModel more = floorModel(16);  // 512 faces
  tree.build(more, 450, 8, false);
  EXPECT_TRUE(tree.root()->internal);
  EXPECT_EQ(tree.leafCount(), countLeaves(tree));  // a rebuild counts only its own leaves
}

TEST(Octree, NoGenerationsKeepsTheRootALeaf) {
  cOctree tree;
  // The generation limit wins over the face limit: 3200 faces stay in the root although only 10
  // are asked for.
  tree.build(floorModel(40), 10, 0, false);
  EXPECT_FALSE(tree.root()->internal);
  EXPECT_EQ(tree.root()->faceCount, 3200);
  EXPECT_EQ(tree.leafCount(), 1);
}

TEST(Octree, RootCubeEnclosesTheModel) {
  cMesh mesh;
  addTriangle(mesh, cVector3(10, 0, 0), cVector3(20, 4, 0), cVector3(20, 0, -2));
  cOctree tree;
  tree.build(testmesh::modelOf(mesh), 450, 4, false);
  // The centre is the middle of the model's bounds, not the mean of its vertices: x runs from 10
  // to 20, giving 15. The cube is larger than those bounds and covers -5 to 35 on x.
  EXPECT_EQ(tree.root()->centre, cVector3(15, 2, -1));
  EXPECT_FLOAT_EQ(tree.root()->size, 40.0f);
}

TEST(Octree, ModelWithoutMeshesLeavesTheTreeAlone) {
  cOctree tree;
  tree.build(floorModel(4), 10, 4, false);
  const cOctreeNode* before = tree.root();
  const int leaves = tree.leafCount();
  tree.build(cModel(), 10, 4, false);
  // The same root pointer shows that the old nodes were kept, not rebuilt into an equal tree.
  EXPECT_EQ(tree.root(), before);
  EXPECT_EQ(tree.leafCount(), leaves);
}

TEST(Octree, CornerOnTheCentrePlaneGoesToBothHalves) {
  cMesh mesh;
  addAnchors(mesh);
  const cVector3 a(0, 5, 5), b(5, 5, 5), c(5, 6, 5);  // a lies on x = 0
  addTriangle(mesh, a, b, c);
  // These four faces bring the total to 13, over the limit of 10, so the root has to split. With
  // one generation its children are all leaves.
  for (int i = 0; i < 4; ++i) addTriangle(mesh, cVector3(6, 6, 6 + i * 0.1f), cVector3(7, 6, 6), cVector3(6, 7, 6));
  cOctree tree;
  tree.build(testmesh::modelOf(mesh), 10, 1, false);
  ASSERT_TRUE(tree.root()->internal);
  ASSERT_NE(tree.root()->children[0], nullptr);
  ASSERT_NE(tree.root()->children[2], nullptr);
  // Corners b and c have x = 5 and belong to child 0 alone; only a, on x = 0, brings the face into
  // child 2 as well. Child 4 is the -y side, which no corner touches.
  EXPECT_TRUE(holdsFace(*tree.root()->children[0], a, b, c));
  EXPECT_TRUE(holdsFace(*tree.root()->children[2], a, b, c));
  EXPECT_FALSE(holdsFace(*tree.root()->children[4], a, b, c));
}

TEST(Octree, LargeTriangleReachesAnOctantWithoutCornersOnlyInTriangleMode) {
  cMesh mesh;
  addAnchors(mesh);
  // Crosses the (-x, -y, +z) octant, child 6, with every corner outside it.
  const cVector3 a(-9, 3, 1), b(3, -9, 1), c(9, 9, 1);
  // The corners lie in children 2, 4 and 0. The edge from a to b follows x + y = -6 and passes
  // through (-3, -3, 1), which is inside child 6.
  addTriangle(mesh, a, b, c);
  for (int i = 0; i < 4; ++i) addTriangle(mesh, cVector3(6, 6, 6 + i * 0.1f), cVector3(7, 6, 6), cVector3(6, 7, 6));
  const cModel model = testmesh::modelOf(mesh);

  cOctree corners;
  corners.build(model, 10, 1, false);
  ASSERT_NE(corners.root()->children[6], nullptr);  // the anchor keeps it
  // In corner mode a face is filed only by where its corners lie, so a leaf can miss a face that
  // cuts through it.
  EXPECT_FALSE(holdsFace(*corners.root()->children[6], a, b, c));

  cOctree triangles;
  triangles.build(model, 10, 1, true);
  EXPECT_TRUE(triangles.triangleDetection());
  EXPECT_TRUE(holdsFace(*triangles.root()->children[6], a, b, c));
  // It does not reach the far side in z.
  EXPECT_FALSE(holdsFace(*triangles.root()->children[7], a, b, c));
}

TEST(Octree, LeafMeshesKeepOnlyTheirVerticesInOrder) {
  cMesh mesh;
  addAnchors(mesh);
  mesh.texCoords.resize(mesh.vertices.size());
  // Each u holds its own vertex index, so a leaf's coordinates reveal which source vertices they
  // came from.
  for (size_t i = 0; i < mesh.texCoords.size(); ++i) mesh.texCoords[i].u = static_cast<float>(i);
  mesh.faceTexCoords = mesh.faces;
  mesh.layers = 1;
  mesh.textureId = 3;
  for (int i = 0; i < 4; ++i) {
    addTriangle(mesh, cVector3(6, 6, 6 + i * 0.1f), cVector3(7, 6, 6), cVector3(6, 7, 6));
    mesh.texCoords.resize(mesh.vertices.size());
    // Points the new face's three entries at its own vertices, keeping the texture indices equal
    // to the vertex indices for the whole mesh.
    for (size_t k = mesh.faceTexCoords.size() - 3; k < mesh.faceTexCoords.size(); ++k)
      mesh.faceTexCoords[k] = mesh.faces[k];
  }
  cOctree tree;
  tree.build(testmesh::modelOf(mesh), 10, 1, false);
  const cOctreeNode& corner7 = *tree.root()->children[7];
  ASSERT_EQ(corner7.geometry->meshes.size(), 1u);
  const cMesh& leaf = corner7.geometry->meshes[0];
  ASSERT_EQ(leaf.vertexCount(), 3);
  // The source indices 21 to 23 are renumbered from 0, in the order in which the face uses them.
  EXPECT_EQ(leaf.faces, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(leaf.faceTexCoords, (std::vector<uint32_t>{0, 1, 2}));
  // Anchor 7 was the eighth triangle: vertices 21, 22 and 23 of the source.
  EXPECT_FLOAT_EQ(leaf.texCoords[0].u, 21);
  EXPECT_FLOAT_EQ(leaf.texCoords[2].u, 23);
  EXPECT_EQ(leaf.vertices[0], cVector3(-10, -10, -10));
  EXPECT_EQ(leaf.textureId, 3);
  EXPECT_EQ(leaf.layers, 1);
}

TEST(Octree, LeafMeshBeyondSixteenBitIndicesIsSplitNotCut) {
  cMesh mesh;
  const int faces = 30000;  // 90,000 separate vertices
  for (int i = 0; i < faces; ++i) {
    const float x = static_cast<float>(i % 300) * 0.1f, z = static_cast<float>(i / 300) * 0.1f;
    addTriangle(mesh, cVector3(x, 0, z), cVector3(x, 0, z + 0.05f), cVector3(x + 0.05f, 0, z));
  }
  cOctree tree;
  // The limit of 100000 keeps all 30000 faces in the root, so the split seen below is one of
  // meshes inside a leaf, not of the cube.
  tree.build(testmesh::modelOf(mesh), 100000, 4, false);
  ASSERT_FALSE(tree.root()->internal);
  const cModel& leaf = *tree.root()->geometry;
  ASSERT_EQ(leaf.meshes.size(), 2u);
  EXPECT_EQ(leaf.faceTotal(), faces);
  // 65535 vertices are exactly 21845 separate triangles, so the first mesh is filled without
  // breaking a face. The second takes the other 8155 faces with 24465 vertices.
  EXPECT_EQ(leaf.meshes[0].vertexCount(), 65535);
  EXPECT_EQ(leaf.meshes[1].vertexCount(), faces * 3 - 65535);
  for (const cMesh& m : leaf.meshes) EXPECT_TRUE(m.indicesValid());
  EXPECT_EQ(leaf.meshes[1].vertices[0], mesh.vertices[65535]);
}

TEST(Octree, FacesWithBadIndicesAreLeftOut) {
  cMesh mesh;
  testmesh::addFloor(mesh, 0, 0, 2, 2, 0, 1);
  mesh.faces.push_back(0);
  mesh.faces.push_back(1);
  mesh.faces.push_back(999);
  // Gives the added face texture indices too, so that its vertex index 999 is what rules it out.
  // The 2 by 2 floor supplies the 8 faces that remain.
  mesh.faceTexCoords.resize(mesh.faces.size());
  cOctree tree;
  tree.build(testmesh::modelOf(mesh), 450, 4, false);
  EXPECT_EQ(tree.root()->faceCount, 8);
  EXPECT_TRUE(tree.root()->geometry->meshes[0].indicesValid());
}

// ---- Queries ----

class OctreeQuery : public ::testing::Test {
 protected:
  // Rebuilt for each test: 3200 floor faces with at most 50 wanted per leaf, so the queries have
  // many leaves to choose from.
  void SetUp() override { tree.build(floorModel(40), 50, 3, false); }
  cOctree tree;
  cModelList list;
};

TEST_F(OctreeQuery, FarSphereFindsNothing) {
  tree.collectSphere(cSphere(0, 0, 0, 1), list);
  EXPECT_FALSE(list.empty());
  // The list still holds the leaves of the first query, so this also shows that a query empties
  // the list before filling it.
  tree.collectSphere(cSphere(500, 500, 500, 1), list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(tree.lastTrace(), 0);
}

TEST_F(OctreeQuery, EveryQueryListsEachLeafOnceAndCountsIt) {
  const cSphere everywhere(0, 0, 0, 100);
  tree.collectSphere(everywhere, list);
  EXPECT_EQ(static_cast<int>(list.size()), tree.leafCount());
  EXPECT_EQ(tree.lastTrace(), tree.leafCount());
  // A set of the pointers drops repeats, so equal sizes mean that no leaf was listed twice.
  EXPECT_EQ(std::set<const cModel*>(list.begin(), list.end()).size(), list.size());

  // The capsule's lowest point is at y = 0.5, above all the floor's faces. Leaves are still listed
  // because the query tests their cubes, not their triangles.
  cCapsule capsule(cSegment(cVector3(-9, 1, -9), cVector3(9, 1, 9)), 0.5f);
  tree.collectCapsule(capsule, list);
  const size_t diagonal = list.size();
  EXPECT_GT(diagonal, 0u);
  EXPECT_LT(static_cast<int>(diagonal), tree.leafCount());
  EXPECT_EQ(tree.lastTrace(), static_cast<int>(diagonal));
}

TEST_F(OctreeQuery, QueriesListOnlyNearbyLeaves) {
  const cSphere corner(-9, 0, -9, 0.5f), far(9, 0, 9, 0.5f);
  tree.collectSphere(corner, list);
  const size_t one = list.size();
  ASSERT_GT(one, 0u);
  EXPECT_LT(static_cast<int>(one), tree.leafCount());
  tree.collectSphereMove(corner, far, list);
  const size_t both = list.size();
  EXPECT_GT(both, one);
  const cSphere pair[2] = {corner, far};
  tree.collectSpheres(pair, 2, list);
  // A move lists as many leaves as its start and end spheres queried together.
  EXPECT_EQ(list.size(), both);

  cSegment segment(cVector3(-9, 5, -9), cVector3(-9, -5, -9));
  tree.collectSegment(segment, list);
  EXPECT_GT(list.size(), 0u);
  EXPECT_LT(static_cast<int>(list.size()), tree.leafCount());

  const float entries[8] = {-9, 1, -9, 0.25f, 0, 0, 0, 0};
  const float directions[4] = {0, -2, 0, 0};
  tree.collectCapsulesFrom(entries, directions, 1, list);
  EXPECT_GT(list.size(), 0u);
  EXPECT_LT(static_cast<int>(list.size()), tree.leafCount());
}

TEST(OctreeCubeTests, SphereIsStrictOnEachAxis) {
  const cVector3 centre(0, 0, 0);
  // The cube reaches 1 from its centre and the sphere 1 more, so on each axis the centres must be
  // less than 2 apart: 1.9 touches, exactly 2 does not.
  EXPECT_TRUE(cOctree::sphereTouchesCube(cSphere(1.9f, 0, 0, 1), centre, 2));
  EXPECT_FALSE(cOctree::sphereTouchesCube(cSphere(2, 0, 0, 1), centre, 2));
  // Per axis, not by distance: the box corner region counts.
  EXPECT_TRUE(cOctree::sphereTouchesCube(cSphere(1.9f, 1.9f, 1.9f, 1), centre, 2));
}

TEST(OctreeCubeTests, CapsuleUsesItsNearestAxisPointAndAWiderReach) {
  cCapsule c(cSegment(cVector3(10, 2.4f, 0), cVector3(-10, 2.4f, 0)), 1.0f);
  c.update();
  // Nearest point (0, 2.4, 0); reach 1.5 + 1.
  EXPECT_TRUE(cOctree::capsuleTouchesCube(c, cVector3(0, 0, 0), 2));
  c = cCapsule(cSegment(cVector3(10, 2.5f, 0), cVector3(-10, 2.5f, 0)), 1.0f);
  c.update();
  // At a height of 2.5 the distance equals the reach, and equality does not count as touching.
  EXPECT_FALSE(cOctree::capsuleTouchesCube(c, cVector3(0, 0, 0), 2));
}

TEST(OctreeCubeTests, SegmentSeparatingAxes) {
  // The cube spans -1 to 1, and contact at exactly its surface counts, unlike in the sphere and
  // capsule tests. The diagonals lie on x + y = 3.2 - 1 = 2.2, then 2 and 1.9, against a corner
  // sum of 2. The first overlaps the cube on each axis taken alone, so only an axis across the
  // segment can separate them.
  const struct {
    const char* what;
    cVector3 a, b;
    bool touches;
  } cases[] = {
      {"through the middle", cVector3(-5, 0, 0), cVector3(5, 0, 0), true},
      {"ends short of the cube", cVector3(-5, 0, 0), cVector3(-2, 0, 0), false},
      {"ends exactly on a face", cVector3(-5, 0, 0), cVector3(-1, 0, 0), true},
      {"passes beside", cVector3(-5, 1.5f, 0), cVector3(5, 1.5f, 0), false},
      {"diagonal missing a corner", cVector3(-1, 3.2f, 0), cVector3(3.2f, -1, 0), false},
      {"diagonal exactly through a corner", cVector3(-1, 3, 0), cVector3(3, -1, 0), true},
      {"diagonal through a corner region", cVector3(-1, 2.9f, 0), cVector3(2.9f, -1, 0), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cSegment s(c.a, c.b);
    s.update();
    EXPECT_EQ(cOctree::segmentTouchesCube(s, cVector3(0, 0, 0), 2), c.touches);
  }
}

// ---- Drawing and statistics ----

TEST(OctreeDraw, CullsLeavesOutsideTheFrustumAndReportsIt) {
  cOctree tree;
  tree.build(floorModel(40), 50, 3, false);
  cFrustum* frustum = cFrustum::instance();
  // Everything with x > 0 and nothing else: five planes far away, the right plane at x = 0.
  frustum->setPlane(cFrustum::PLANE_RIGHT, 1, 0, 0, 0);
  // With 1000 as the distance term, these planes have the whole floor in front of them, so the
  // right plane alone decides what is culled. The planes stay set in the shared frustum
  // afterwards.
  frustum->setPlane(cFrustum::PLANE_LEFT, 1, 0, 0, 1000);
  frustum->setPlane(cFrustum::PLANE_BOTTOM, 0, 1, 0, 1000);
  frustum->setPlane(cFrustum::PLANE_TOP, 0, -1, 0, 1000);
  frustum->setPlane(cFrustum::PLANE_FAR, 0, 0, 1, 1000);
  frustum->setPlane(cFrustum::PLANE_NEAR, 0, 0, -1, 1000);
  tree.draw();
  EXPECT_GT(tree.lastDrawn(), 0);
  EXPECT_LT(tree.lastDrawn(), tree.leafCount());
  const int half = tree.lastDrawn();

  frustum->setPlane(cFrustum::PLANE_RIGHT, 1, 0, 0, 1000);
  tree.draw();
  // The counter describes the latest draw only; it is not added to the leaves of the draw before.
  EXPECT_EQ(tree.lastDrawn(), tree.leafCount());

  cModelList found;
  tree.collectSphere(cSphere(-9, 0, -9, 0.5f), found);
  char line[128];
  tree.statistics(line, sizeof line);
  char expected[128];
  // The total that the text calls nodes is the leaf count. The sphere query above changes the last
  // trace but leaves the last drawn figure as it was.
  snprintf(expected, sizeof expected, "Total Nodes: %d, last drawn: %d Last Trace: %d", tree.leafCount(),
           tree.leafCount(), tree.lastTrace());
  EXPECT_STREQ(line, expected);
  EXPECT_GT(half, 0);
}

// ---- File ----

class OctreeFile : public cTempDirTest {
 protected:
  // Two materials, a texture on one of them, so the table and the indices are exercised.
  cModel texturedModel() {
    cModel model = floorModel(20);
    cMesh& mesh = model.meshes[0];
    mesh.texCoords.resize(mesh.vertices.size());
    for (size_t i = 0; i < mesh.texCoords.size(); ++i) mesh.texCoords[i] = cTexCoord{mesh.vertices[i].x, 0.5f};
    mesh.faceTexCoords = mesh.faces;
    mesh.layers = 1;
    // The fake source has requireFiles off, so this succeeds without an image file and returns an
    // id that is the same for each later request of that name.
    mesh.textureId = textures.load("img\\Grass.tga");
    cMesh wall;
    testmesh::addQuad(wall, cVector3(-10, 0, 5), cVector3(10, 0, 5), cVector3(10, 4, 5), cVector3(-10, 4, 5));
    wall.colour[0] = 10;
    wall.colour[1] = 20;
    wall.colour[2] = 30;
    // The wall has normals but no texture coordinates, the opposite of the floor, so both optional
    // parts occur present and absent in the file.
    wall.normals.assign(wall.vertices.size(), cVector3(0, 0, 1));
    model.meshes.push_back(wall);
    return model;
  }

  void expectSameTree(const cOctreeNode* a, const cOctreeNode* b) {
    // Both nodes must be null or both present; a mismatch ends this call before either pointer is
    // followed.
    ASSERT_EQ(a == nullptr, b == nullptr);
    if (!a) return;
    EXPECT_EQ(a->internal, b->internal);
    EXPECT_EQ(a->centre, b->centre);
    EXPECT_EQ(a->size, b->size);
    // Face counts and geometry are compared only for leaves, since an internal node's record in
    // the file has no face count.
    if (!a->internal) {
      EXPECT_EQ(a->faceCount, b->faceCount);
      ASSERT_EQ(a->geometry->meshes.size(), b->geometry->meshes.size());
      for (size_t m = 0; m < a->geometry->meshes.size(); ++m) {
        const cMesh &x = a->geometry->meshes[m], &y = b->geometry->meshes[m];
        EXPECT_EQ(x.vertices, y.vertices);
        EXPECT_EQ(x.normals, y.normals);
        EXPECT_EQ(x.faces, y.faces);
        EXPECT_EQ(x.faceTexCoords, y.faceTexCoords);
        ASSERT_EQ(x.texCoords.size(), y.texCoords.size());
        for (size_t t = 0; t < x.texCoords.size(); ++t) EXPECT_EQ(x.texCoords[t].u, y.texCoords[t].u);
        EXPECT_EQ(x.layers, y.layers);
        EXPECT_EQ(x.textureId, y.textureId);
        EXPECT_EQ(0, std::memcmp(x.colour, y.colour, 3));
      }
    }
    for (int i = 0; i < 8; ++i) expectSameTree(a->children[i].get(), b->children[i].get());
  }

  // Installs itself as the texture source when the fixture is constructed and puts the previous
  // source back when it is destroyed.
  cFakeTextures textures;
};

TEST_F(OctreeFile, WrittenAndReadBackTheSame) {
  cOctree tree;
  tree.build(texturedModel(), 40, 3, false);
  ASSERT_TRUE(tree.root()->internal);
  ASSERT_EQ(tree.save("levels\\test.oct"), 0);

  cOctree back;
  ASSERT_EQ(back.load("levels\\test.oct"), 0);
  expectSameTree(tree.root(), back.root());
  EXPECT_EQ(back.leafCount(), tree.leafCount());
  EXPECT_EQ(back.leafCount(), countLeaves(back));
  // The texture comes back by name through the texture source.
  EXPECT_EQ(textures.requests.back(), "img\\Grass.tga");
}

TEST_F(OctreeFile, CollisionReadingLoadsNoTextures) {
  cOctree tree;
  tree.build(texturedModel(), 40, 3, false);
  ASSERT_EQ(tree.save("c.oct"), 0);
  // Taken after the build, because texturedModel() makes a texture request of its own.
  const size_t before = textures.requests.size();
  cOctree back;
  ASSERT_EQ(back.load("c.oct", false), 0);
  EXPECT_EQ(textures.requests.size(), before);
  EXPECT_EQ(back.leafCount(), tree.leafCount());
}

TEST_F(OctreeFile, HandBuiltFileReads) {
  // No materials but one flat one, an internal root with one leaf child (index 5) holding one
  // triangle; every other child is empty.
  cBytes b;
  // One material with the colour 10, 20, 30; the leaf's mesh refers to it by index 0.
  b.u32(1).u8(10).u8(20).u8(30).u8(0).u8(0);
  // Record type 0 is an internal node: centre and size follow, then its eight children in index
  // order.
  b.u32(0).f32(0).f32(0).f32(0).f32(8);
  for (int i = 0; i < 8; ++i) {
    if (i != 5) {
      // Type 2 marks an empty child and has no further data.
      b.u32(2);
      continue;
    }
    // Type 1 is a leaf: centre, size and face count. Index 5 is bits 4 and 1, so -y and -z, and a
    // quarter of the root's size 8 gives the centre (2, -2, -2).
    b.u32(1).f32(2).f32(-2).f32(-2).f32(4).u32(1);
    b.u32(1);                                    // meshCount
    b.u32(0).u32(3).u32(1).u32(0).u8(0).u32(0);  // material, counts, layers, layer2Count
    b.f32(1).f32(-1).f32(-1).f32(3).f32(-1).f32(-1).f32(1).f32(-1).f32(-3);
    b.u8(0);                 // no normals
    b.u32(0).u32(1).u32(2);  // faces
    b.u32(0).u32(0).u32(0);  // faceTexCoords
  }
  cByteReader in(b.data);
  cMaterialTable table;
  cOctree tree;
  ASSERT_EQ(tree.read(in, table, "hand", false), 0);
  // Nothing may be left over: a field read with the wrong width would leave bytes behind or run
  // short.
  EXPECT_EQ(in.remaining(), 0u);
  ASSERT_TRUE(tree.root()->internal);
  ASSERT_NE(tree.root()->children[5], nullptr);
  EXPECT_EQ(tree.leafCount(), 1);
  const cOctreeNode& leaf = *tree.root()->children[5];
  EXPECT_EQ(leaf.centre, cVector3(2, -2, -2));
  EXPECT_EQ(leaf.geometry->meshes[0].colour[2], 30);
  EXPECT_EQ(leaf.geometry->faceTotal(), 1);
}

TEST_F(OctreeFile, UnknownRecordTypeIsRefused) {
  cBytes b;
  b.u32(0);                                            // no materials
  b.u32(0).f32(0).f32(0).f32(0).f32(8).u32(2).u32(7);  // second child of unknown type 7
  cByteReader in(b.data);
  cMaterialTable table;
  cOctree tree;
  EXPECT_EQ(tree.read(in, table, "odd.oct", false), -1);
  // The name passed to read() serves to identify the data in the log; no file of that name is
  // opened here.
  EXPECT_NE(finishedLog().find("odd.oct"), std::string::npos);
}

TEST_F(OctreeFile, EveryCutShortFileIsRefusedWithoutReadingPastItsEnd) {
  cOctree tree;
  tree.build(texturedModel(), 40, 2, false);
  ASSERT_EQ(tree.save("whole.oct"), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(cByteReader::readFile("whole.oct", bytes));
  // Cutting at every length would be slow; every 37th byte reaches every kind of field.
  for (size_t cut = 0; cut < bytes.size(); cut += 37) {
    SCOPED_TRACE(cut);
    // The piece is copied into a vector of its own, so a read past the cut would leave its storage
    // instead of quietly finding the rest of the file. The first round, with cut 0, covers empty
    // input.
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    cByteReader in(part);
    cMaterialTable table;
    cOctree back;
    EXPECT_EQ(back.read(in, table, "cut.oct", false), -1);
    EXPECT_LE(back.leafCount(), tree.leafCount());
  }
  EXPECT_NE(finishedLog().find("cut.oct"), std::string::npos);
}

TEST_F(OctreeFile, MissingFileIsLoggedAndLeavesAnEmptyTree) {
  cOctree tree;
  tree.build(floorModel(4), 10, 2, false);
  EXPECT_EQ(tree.load("nowhere.oct"), -1);
  // A failed load drops the tree that was there, whereas a refused build keeps it.
  EXPECT_EQ(tree.root(), nullptr);
  EXPECT_EQ(tree.leafCount(), 0);
  EXPECT_NE(finishedLog().find("nowhere.oct"), std::string::npos);
}

// ---- The converter ----

class DropOctree : public cTempDirTest {
 protected:
  // Clears the lines of the previous run first, so printed holds the output of this call alone.
  int run(const std::vector<std::string>& params) {
    printed.clear();
    return dropOctree(params, [this](const char* line) { printed.push_back(line); });
  }
  std::vector<std::string> printed;
};

TEST_F(DropOctree, RefusesBadParameters) {
  const std::vector<std::vector<std::string>> bad = {
      {"in.obj", "out", "450", "4", "1", "0"},      // output name too short
      {"in.obj", "out.oct", "9", "4", "1", "0"},    // minFaces below 10
      {"in.obj", "out.oct", "450", "0", "1", "0"},  // no generations
      {"abc", "out.oct", "450", "4", "1", "0"},     // input name too short
  };
  for (const auto& p : bad) {
    EXPECT_EQ(run(p), -1);
    EXPECT_EQ(printed, std::vector<std::string>{"Invalid parameters"});
  }
  // Numbers beyond what can be built are named with the allowed ranges.
  const std::vector<std::vector<std::string>> outOfRange = {
      {"model", "out.oct", "10", "100000", "1", "0"},  // generations beyond any use
      {"model", "out.oct", "10", "13", "1", "1"},      //
      {"in.obj", "out.oct", "450", "4", "1e39", "0"},  // a size that is no number once scaled
      {"in.obj", "out.oct", "450", "4", "0", "0"},     // nothing left to cut
      {"in.obj", "out.oct", "450", "4", "-2", "0"},    //
  };
  const std::vector<std::string> refusal = {"Invalid parameters",
                                            "minFaces at least 10, maxGenerations 1 to 12, size above 0 and at most 1e+06"};
  // The inputs named here do not exist, yet the answer is the refusal, so the numbers are checked
  // before a model is opened. 1e39 is beyond the largest float, and 13 is just past the generation
  // limit.
  for (const auto& p : outOfRange) {
    EXPECT_EQ(run(p), -1) << p[3] << " " << p[4];
    EXPECT_EQ(printed, refusal) << p[3] << " " << p[4];
  }
  // Too few parameters to tell the names from the numbers bring the usage text instead of the
  // refusal.
  EXPECT_EQ(run({"in.obj", "out.oct"}), -1);
  EXPECT_EQ(printed, std::vector<std::string>{DROP_OCTREE_USAGE});
}

TEST(Octree, GenerationsOutsideTheRangeAreRefusedAndTheTreeKept) {
  cOctree tree;
  ASSERT_EQ(tree.build(floorModel(40), 450, 4, false), 0);
  const int leaves = tree.leafCount();
  ASSERT_GT(leaves, 1);
  // Zero is not in this list: build() accepts it and makes a single leaf, while the converter asks
  // for at least 1.
  for (const int generations : {-1, cOctree::MAX_GENERATIONS + 1, 100000}) {
    EXPECT_EQ(tree.build(floorModel(40), 450, generations, false), -1) << generations;
    EXPECT_EQ(tree.leafCount(), leaves) << generations;
  }
  EXPECT_EQ(tree.build(floorModel(4), 10, cOctree::MAX_GENERATIONS, true), 0);
}

// Faces that all meet in one point stay together however far the cube is cut: every split
// copies all of them into all eight children.
cModel fanAroundOnePoint(int faces) {
  cModel model;
  cMesh mesh;
  const uint8_t rgb[3] = {1, 2, 3};
  mesh.setMaterial(rgb, -1);
  mesh.vertices.push_back(cVector3(0, 0, 0));
  for (int i = 0; i < faces; ++i) {
    const float a = static_cast<float>(i) * 0.05f;
    // Taken before the two vertices are added, so face 0 uses 0, 1, 2 and face 1 uses 0, 3, 4.
    // Vertex 0 is the common point.
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(cVector3(std::cos(a), std::sin(a * 3.0f), std::sin(a)));
    mesh.vertices.push_back(cVector3(-std::sin(a), std::cos(a * 2.0f), std::cos(a)));
    mesh.faces.insert(mesh.faces.end(), {0, base, base + 1});
  }
  model.meshes.push_back(mesh);
  return model;
}

TEST(Octree, FacesSharedByEveryCubeStopTheSplittingWithinItsBudget) {
  for (const bool triangles : {false, true}) {
    cOctree tree;
    // Unbounded, twelve generations of this would make 8^12 copies of 500 faces.
    ASSERT_EQ(tree.build(fanAroundOnePoint(500), 10, cOctree::MAX_GENERATIONS, triangles), 0);
    // If all 500 faces went into all eight children, the third generation would hold 256,000
    // copies and the fourth 2,048,000, which is over 2^20 = 1,048,576. Reaching the budget ends
    // the splitting but is no error, as build() still returns 0.
    EXPECT_LE(tree.builtFaceCopies(), size_t{1} << 20) << triangles;
    EXPECT_GT(tree.leafCount(), 1) << triangles;
  }
}

TEST_F(DropOctree, MissingInput) {
  EXPECT_EQ(run({"levels\\none.obj", "out.oct", "450", "4", "1", "0"}), -1);
  // The name is printed as it was given, backslash included.
  EXPECT_EQ(printed, std::vector<std::string>{"Could not find file \"levels\\none.obj\""});
}

TEST_F(DropOctree, ConvertsScalesAndMerges) {
  std::string obj = "v 0 0 0\nv 0 0 1\nv 1 0 0\nf 1 2 3\n";
  writeFile("a.obj", obj);
  writeFile("b.obj", "v 5 0 5\nv 5 0 6\nv 6 0 5\nf 1 2 3\n");
  // The last five parameters are the output name, the face limit, the generations, the size and a
  // final switch; the names before them are inputs, here two.
  ASSERT_EQ(run({"a.obj", "b.obj", "ab.oct", "10", "4", "2", "1"}), 0);
  EXPECT_EQ(printed, std::vector<std::string>{"Octree saved to file ab.oct"});
  cOctree tree;
  ASSERT_EQ(tree.load("ab.oct", false), 0);
  ASSERT_FALSE(tree.root()->internal);
  EXPECT_EQ(tree.root()->faceCount, 2);
  float maxX = 0;
  for (const cMesh& m : tree.root()->geometry->meshes)
    for (const cVector3& v : m.vertices) maxX = std::max(maxX, v.x);
  // The largest x in b.obj is 6, and 6 * 2 = 12, so the size was applied to the second input too.
  // Both triangles fit in one leaf under the limit of 10.
  EXPECT_FLOAT_EQ(maxX, 12.0f);  // scaled by 2, merged
}

}  // namespace
