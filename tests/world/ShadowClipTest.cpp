#include <gtest/gtest.h>

#include <cmath>

#include "render/Frustum.h"
#include "render/Model.h"
#include "render/Octree.h"
#include "world/ShadowClip.h"

namespace {

// Flat ground at y = 0, 200 units square.
cModel flatGround() {
  cModel model;
  cMesh mesh;
  const uint8_t rgb[3] = {100, 100, 100};
  mesh.setMaterial(rgb, -1);
  mesh.vertices = {cVector3(-100, 0, -100), cVector3(-100, 0, 100), cVector3(100, 0, 100), cVector3(100, 0, -100)};
  mesh.faces = {0, 1, 2, 0, 2, 3};
  model.meshes.push_back(mesh);
  return model;
}

// A frustum that takes in everything: the clip cube of the identity matrices, scaled far out.
void seeEverything(cFrustum& frustum) {
  for (int i = 0; i < cFrustum::PLANE_COUNT; ++i) frustum.setPlane(i, i % 2 ? 1.0f : -1.0f, 0, 0, 1e6f);
}

TEST(ShadowClip, TheVolumeReachesJustPastTheGroundBelow) {
  cOctree ground;
  ground.build(flatGround(), 450, 4, false);
  cFrustum* frustum = cFrustum::instance();
  seeEverything(*frustum);
  const cVector3 light(0, 100, 0);  // straight above: the ground is 2 below the caster
  const float radius = 1.0f;
  const cShadowClip clip = clipShadowVolume(cVector3(5, 2, 5), radius, light, 100.0f, &ground, *frustum);
  ASSERT_TRUE(clip.visible);
  // The point nearest the light is pushed at least past the ground under the caster's far side.
  const float pushedNearest = clip.extrusion * (100.0f - radius);
  EXPECT_GE(pushedNearest, 2.0f + radius);
  EXPECT_LT(pushedNearest, 10.0f);
  cFrustum::destroy();
}

TEST(ShadowClip, WithoutGroundBelowTheVolumeKeepsItsFullLength) {
  cOctree ground;
  ground.build(flatGround(), 450, 4, false);
  cFrustum* frustum = cFrustum::instance();
  seeEverything(*frustum);
  // The light below the ground: the shadow runs upwards and meets nothing.
  const cShadowClip up = clipShadowVolume(cVector3(5, 2, 5), 1.0f, cVector3(0, -100, 0), 100.0f, &ground, *frustum);
  EXPECT_FLOAT_EQ(up.extrusion, 100.0f);
  const cShadowClip noGround = clipShadowVolume(cVector3(5, 2, 5), 1.0f, cVector3(0, 100, 0), 100.0f, nullptr, *frustum);
  EXPECT_FLOAT_EQ(noGround.extrusion, 100.0f);
  cFrustum::destroy();
}

TEST(ShadowClip, AVolumeWhollyOutOfViewIsLeftOut) {
  cOctree ground;
  ground.build(flatGround(), 450, 4, false);
  cFrustum* frustum = cFrustum::instance();
  // Only what lies at x > 50 is in view.
  seeEverything(*frustum);
  frustum->setPlane(cFrustum::PLANE_LEFT, 1, 0, 0, -50);
  const cVector3 light(0, 100, 0);
  EXPECT_FALSE(clipShadowVolume(cVector3(0, 2, 0), 1.0f, light, 100.0f, &ground, *frustum).visible);
  EXPECT_TRUE(clipShadowVolume(cVector3(51, 2, 0), 1.0f, light, 100.0f, &ground, *frustum).visible);
  // Without a ground under it the full-length volume could reach into view from anywhere near.
  EXPECT_TRUE(clipShadowVolume(cVector3(0, 2, 0), 1.0f, cVector3(-100, 100, 0), 100.0f, nullptr, *frustum).visible);
  cFrustum::destroy();
}

}  // namespace
