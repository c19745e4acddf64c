// The shadow volume of an animated mesh, built on the CPU: the edges between lit and unlit
// faces of the shown pose, each pushed far away from the light.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "render/AnimTestFigure.h"
#include "render/AnimMesh.h"

namespace {

// A box standing on the floor that grows from 2 to 4 high between its two frames.
cAnimMesh growingBox() {
  cAnimMesh mesh = testBoxMesh({{cVector3(-1, 0, -1), cVector3(1, 2, 1)}, {cVector3(-1, 0, -1), cVector3(1, 4, 1)}});
  mesh.computeShadowData();
  return mesh;
}

bool near(float a, float b) { return std::fabs(a - b) < 1e-4f; }

TEST(SilhouetteExtrusionTest, RimFacingTheLightIsPushedAwayFromItInTheBlendedPose) {
  struct {
    const char* name;
    cVector3 light;
    float t;
    // Every near corner of the silhouette lies on this face of the shown box.
    int axis;
    float at;
  } const cases[] = {
      {"above, halfway to the taller frame", cVector3(0, 10, 0), 0.5f, 1, 3.0f},
      {"beside, in the first frame", cVector3(10, 1, 0), 0.0f, 0, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cAnimMesh box = growingBox();
    std::vector<cVector3> quads;
    box.extrudeSilhouette(0, 1, c.t, c.light, true, quads);
    // The four edges round one face of the box, four corners each.
    ASSERT_EQ(quads.size(), 16u);
    std::set<std::pair<int, int>> edges;
    for (size_t q = 0; q < quads.size(); q += 4) {
      for (int k = 0; k < 2; ++k) {
        const cVector3& corner = quads[q + k];
        const float coordinate[3] = {corner.x, corner.y, corner.z};
        EXPECT_TRUE(near(coordinate[c.axis], c.at)) << "corner " << corner.x << "," << corner.y << "," << corner.z;
        // The far corner continues the near one away from the light.
        const cVector3 far = quads[q + 3 - k];
        const cVector3 expected = corner + (corner - c.light) * 100.0f;
        EXPECT_TRUE(near(far.x, expected.x) && near(far.y, expected.y) && near(far.z, expected.z));
      }
      const auto key = [](const cVector3& p) { return static_cast<int>(std::lround(p.x * 7 + p.y * 3 + p.z * 11)); };
      const int a = key(quads[q]), b = key(quads[q + 1]);
      edges.insert(std::minmax(a, b));
    }
    EXPECT_EQ(edges.size(), 4u) << "no edge extruded twice";
  }
}

TEST(SilhouetteExtrusionTest, NothingWithoutShadowDataOrLitFaces) {
  cAnimMesh unprepared =
      testBoxMesh({{cVector3(-1, 0, -1), cVector3(1, 2, 1)}, {cVector3(-1, 0, -1), cVector3(1, 4, 1)}});
  std::vector<cVector3> quads;
  unprepared.extrudeSilhouette(0, 1, 0.5f, cVector3(0, 10, 0), true, quads);
  EXPECT_TRUE(quads.empty());
  // Without a recompute the lit faces of an earlier call are reused, and there are none yet.
  cAnimMesh box = growingBox();
  box.extrudeSilhouette(0, 1, 0.5f, cVector3(0, 10, 0), false, quads);
  EXPECT_TRUE(quads.empty());
  // Once decided for one light they hold until the next recompute.
  box.extrudeSilhouette(0, 1, 0.0f, cVector3(0, 10, 0), true, quads);
  quads.clear();
  box.extrudeSilhouette(0, 1, 0.0f, cVector3(10, 1, 0), false, quads);
  ASSERT_EQ(quads.size(), 16u);
  EXPECT_TRUE(near(quads[0].y, 2.0f)) << "still the rim round the top";
}

}  // namespace
