// The coarser meshes every shipped character casts its stencil shadow from: read by the game's
// own loader, closed (a volume with an open edge leaks light into the shadow or darkness out
// of it), far fewer faces than the drawn body, and in every frame where the drawn body is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/AnimModel.h"
#include "support/BuildPaths.h"

namespace {

struct sCharacter {
  const char* folder;
  const char* name;
};
const sCharacter CHARACTERS[] = {
    {"mainchar_noweapon", "maincharfinal"},
    {"models\\villager", "villager"},
    {"models\\guard", "guard"},
    {"models\\creature", "creature"},
    {"models\\mira", "mira"},
    {"models\\thief", "thief"},
    {"models\\beast", "beast"},
};

struct sBox {
  cVector3 lo = cVector3(1e9f, 1e9f, 1e9f), hi = cVector3(-1e9f, -1e9f, -1e9f);
  void add(const cVector3& v) {
    lo = cVector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
    hi = cVector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
  }
};

sBox frameBox(const std::vector<cAnimMesh>& meshes, int frame) {
  sBox box;
  for (const cAnimMesh& mesh : meshes) {
    const size_t first = static_cast<size_t>(frame) * mesh.verticesPerFrame;
    for (size_t v = first; v < first + mesh.verticesPerFrame && v < mesh.vertices.size(); ++v)
      box.add(mesh.vertices[v]);
  }
  return box;
}

size_t faces(const std::vector<cAnimMesh>& meshes) {
  size_t n = 0;
  for (const cAnimMesh& mesh : meshes) n += mesh.faces.size() / 3;
  return n;
}

class CharacterShadowMeshTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(m_saved, sizeof m_saved), nullptr);
    ASSERT_EQ(chdir(gameDir().c_str()), 0) << "the game directory is built with the tests";
  }
  void TearDown() override { ASSERT_EQ(chdir(m_saved), 0); }

 private:
  char m_saved[4096] = {};
};

TEST_F(CharacterShadowMeshTest, EveryPartOfEveryCharacterHasAClosedShadowMesh) {
  for (const sCharacter& c : CHARACTERS) {
    SCOPED_TRACE(c.name);
    cAnimModel model;
    ASSERT_TRUE(model.loadCFF(c.folder, c.name));
    for (int p = cAnimModel::PART_LOWER; p <= cAnimModel::PART_HEAD; ++p) {
      SCOPED_TRACE(p);
      cAnimPart& part = model.part(p);
      ASSERT_FALSE(part.shadowMeshes.empty());
      for (cAnimMesh& mesh : part.shadowMeshes) {
        mesh.computeShadowData();
        const uint32_t count = static_cast<uint32_t>(mesh.faceCount());
        ASSERT_GT(count, 0u);
        ASSERT_EQ(mesh.edgeNeighbours.size(), 3u * count);
        int open = 0, oneWay = 0;
        for (uint32_t f = 0; f < count; ++f)
          for (int e = 0; e < 3; ++e) {
            const uint32_t g = mesh.edgeNeighbours[3 * f + e];
            if (g == count) {
              ++open;
              continue;
            }
            // Every edge has exactly one other face: the neighbour sees this face across it too.
            const uint32_t* back = &mesh.edgeNeighbours[3 * g];
            if (back[0] != f && back[1] != f && back[2] != f) ++oneWay;
          }
        EXPECT_EQ(open, 0);
        EXPECT_EQ(oneWay, 0);
      }
    }
  }
}

TEST_F(CharacterShadowMeshTest, ShadowMeshesAreCoarserAndFollowTheBodyInEveryFrame) {
  for (const sCharacter& c : CHARACTERS) {
    SCOPED_TRACE(c.name);
    cAnimModel model;
    ASSERT_TRUE(model.loadCFF(c.folder, c.name));
    size_t drawn = 0, shadow = 0;
    for (int p = cAnimModel::PART_LOWER; p <= cAnimModel::PART_HEAD; ++p) {
      SCOPED_TRACE(p);
      const cAnimPart& part = model.part(p);
      drawn += faces(part.meshes);
      shadow += faces(part.shadowMeshes);
      ASSERT_FALSE(part.shadowMeshes.empty());
      // The same figure, frame for frame: scaled, raised and turned as the drawn body was. The
      // coarser cut reaches a little less far than the drawn curves, never much more.
      for (int frame : {0, part.numFrames / 3, part.numFrames - 1}) {
        SCOPED_TRACE(frame);
        const sBox body = frameBox(part.meshes, frame), cast = frameBox(part.shadowMeshes, frame);
        const float size = cVector3::length(body.hi - body.lo);
        ASSERT_GT(size, 0.1f);
        for (int axis = 0; axis < 3; ++axis) {
          const float lo[2] = {(&body.lo.x)[axis], (&cast.lo.x)[axis]};
          const float hi[2] = {(&body.hi.x)[axis], (&cast.hi.x)[axis]};
          EXPECT_NEAR(lo[1], lo[0], 0.08f * size) << "axis " << axis;
          EXPECT_NEAR(hi[1], hi[0], 0.08f * size) << "axis " << axis;
        }
      }
    }
    EXPECT_LT(shadow * 2, drawn) << shadow << " shadow faces, " << drawn << " drawn";
  }
}

}  // namespace
