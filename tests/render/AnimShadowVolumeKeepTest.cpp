// The shadow walk of an animated instance: which meshes cast (the part's shadow meshes when it
// has them, else the drawn ones), and the volumes it keeps between the two stencil passes and
// across frames, extruded again exactly when what they were made for changes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "render/AnimInstance.h"
#include "render/AnimTestFigure.h"
#include "render/Mesh.h"

namespace {

// The shadow walk without GL: what each mesh of it casts, in walk order.
class cCastVisitor : public cAnimInstance::cVisitor {
 public:
  explicit cCastVisitor(cAnimInstance& instance) : m_instance(instance) {}
  void part(cAnimPart& part, const cAnimChannel& ch, const cVector3& light) override {
    for (cAnimMesh& mesh : part.shadowCasters()) {
      meshes.push_back(&mesh);
      quads.push_back(m_instance.shadowQuads(meshes.size() - 1, mesh, ch, light));
    }
  }
  std::vector<const cAnimMesh*> meshes;
  std::vector<std::vector<cVector3>> quads;

 private:
  cAnimInstance& m_instance;
};

cCastVisitor walkShadow(cAnimInstance& instance, const cVector3& light) {
  cCastVisitor visitor(instance);
  instance.walk(cAnimInstance::WALK_SHADOW_VOLUME, light, visitor);
  return visitor;
}

// What a fresh extrusion of the same mesh gives, for comparing with the kept quads.
std::vector<cVector3> fresh(const cAnimMesh& mesh, const cAnimChannel& ch, const cVector3& light) {
  cAnimMesh copy = mesh;
  std::vector<cVector3> quads;
  copy.extrudeSilhouette(ch.currentFrame, ch.nextFrame, ch.blend, light, true, quads);
  return quads;
}

class AnimShadowVolumeKeepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model = makeTestFigure();
    a = std::make_unique<cAnimInstance>(model, 0);
    a->prepareShadows(light);
    for (int i = 0; i < a->channelCount(); ++i) {
      a->channel(i).currentFrame = 0;
      a->channel(i).nextFrame = 1;
      a->channel(i).blend = 0.25f;
    }
  }
  void TearDown() override { cMesh::setShadowExtrusion(cMesh::FULL_SHADOW_EXTRUSION); }

  const cVector3 light = cVector3(3, 20, 2);
  std::shared_ptr<cAnimModel> model;
  std::unique_ptr<cAnimInstance> a;
};

TEST_F(AnimShadowVolumeKeepTest, TheSecondPassDrawsTheKeptVolumes) {
  const cCastVisitor first = walkShadow(*a, light);
  ASSERT_EQ(first.meshes.size(), 3u);  // legs, torso, head
  EXPECT_EQ(a->extrusions(), 3);
  const cCastVisitor second = walkShadow(*a, light);
  EXPECT_EQ(a->extrusions(), 3);
  for (size_t i = 0; i < first.quads.size(); ++i) {
    ASSERT_FALSE(first.quads[i].empty());
    EXPECT_EQ(second.quads[i], first.quads[i]);
  }
  // And they are what a fresh extrusion of the pose gives.
  EXPECT_EQ(first.quads[0], fresh(*first.meshes[0], a->channel(0), light));
}

TEST_F(AnimShadowVolumeKeepTest, AnyChangeOfWhatAVolumeDependsOnExtrudesItAgain) {
  struct sCase {
    const char* what;
    void (*change)(cAnimInstance&, cVector3& light);
    int extruded;  // meshes extruded anew by the next walk
  };
  const sCase cases[] = {
      {"nothing", [](cAnimInstance&, cVector3&) {}, 0},
      {"the legs' blend", [](cAnimInstance& i, cVector3&) { i.channel(0).blend = 0.5f; }, 1},
      {"the torso's frame", [](cAnimInstance& i, cVector3&) { i.channel(1).nextFrame = 0; }, 1},
      {"the light", [](cAnimInstance&, cVector3& l) { l.x += 0.5f; }, 3},
      {"the extrusion length", [](cAnimInstance&, cVector3&) { cMesh::setShadowExtrusion(3.0f); }, 3},
      {"the shadow data", [](cAnimInstance& i, cVector3& l) { i.prepareShadows(l); }, 3},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    cVector3 l = light;
    walkShadow(*a, l);
    const int before = a->extrusions();
    c.change(*a, l);
    const cCastVisitor after = walkShadow(*a, l);
    EXPECT_EQ(a->extrusions() - before, c.extruded);
    for (size_t m = 0; m < after.meshes.size(); ++m) {
      const int channel = static_cast<int>(m);  // legs, torso, head walk channels 0, 1, 2
      EXPECT_EQ(after.quads[m], fresh(*after.meshes[m], a->channel(channel), l)) << "mesh " << m;
    }
    TearDown();
  }
}

TEST_F(AnimShadowVolumeKeepTest, InstancesOfOneModelKeepTheirOwnVolumes) {
  cAnimInstance b(model, 1);
  for (int i = 0; i < b.channelCount(); ++i) {
    b.channel(i).currentFrame = 1;
    b.channel(i).nextFrame = 1;
    b.channel(i).blend = 0.0f;
  }
  const cCastVisitor fromA = walkShadow(*a, light);
  const cCastVisitor fromB = walkShadow(b, light);
  EXPECT_NE(fromA.quads[0], fromB.quads[0]);
  EXPECT_EQ(walkShadow(*a, light).quads[0], fromA.quads[0]);
  EXPECT_EQ(fromB.quads[0], fresh(*fromB.meshes[0], b.channel(0), light));
}

TEST_F(AnimShadowVolumeKeepTest, APartWithAShadowMeshCastsFromItAndDrawsNothingOfIt) {
  // The torso's shadow mesh is a box half as wide: the volume's rim lies on it.
  model->upper.shadowMeshes.assign(1, testBoxMesh({{cVector3(-0.35f, 0, -0.3f), cVector3(0.35f, 1.6f, 0.3f)},
                                                   {cVector3(-0.35f, 0, -0.3f), cVector3(0.35f, 1.6f, 0.3f)}}));
  a->prepareShadows(light);
  const cCastVisitor cast = walkShadow(*a, light);
  ASSERT_EQ(cast.meshes.size(), 3u);
  EXPECT_EQ(cast.meshes[0], &model->lower.meshes[0]);
  EXPECT_EQ(cast.meshes[1], &model->upper.shadowMeshes[0]);
  EXPECT_EQ(cast.meshes[2], &model->head.meshes[0]);
  ASSERT_FALSE(cast.quads[1].empty());
  for (size_t q = 0; q < cast.quads[1].size(); q += 4) {
    // Corners 0 and 1 of each quad are the silhouette edge itself.
    EXPECT_LE(std::fabs(cast.quads[1][q].x), 0.3501f);
    EXPECT_LE(std::fabs(cast.quads[1][q + 1].x), 0.3501f);
  }
  // The shadow mesh's own data were prepared by the walk, the drawn torso's were not needed.
  EXPECT_FALSE(model->upper.shadowMeshes[0].edgeNeighbours.empty());
}

}  // namespace
