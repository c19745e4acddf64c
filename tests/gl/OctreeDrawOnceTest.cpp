// Level faces that the octree keeps in several leaves are drawn once a frame, and a face is
// drawn wherever it shows even when the leaf that draws it lies out of view.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

#include "render/Frustum.h"
#include "render/Model.h"
#include "render/Octree.h"
#include "render/Renderer.h"

namespace {

constexpr int WIDTH = 160, HEIGHT = 120;

// A floor of two large triangles across the whole cube, each with corners in three quarters,
// and a heap of small ones in one quarter, so that the root splits once.
cModel floorAndHeap() {
  cModel model;
  cMesh mesh;
  const uint8_t rgb[3] = {200, 40, 40};
  mesh.setMaterial(rgb, -1);
  mesh.vertices = {cVector3(-10, 0, -10), cVector3(-10, 0, 10), cVector3(10, 0, 10), cVector3(10, 0, -10)};
  mesh.faces = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 500; ++i) {
    const float x = 5.0f + static_cast<float>(i % 20) * 0.2f, z = -9.0f + static_cast<float>(i / 20) * 0.15f;
    const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back(cVector3(x, 0.5f, z));
    mesh.vertices.push_back(cVector3(x + 0.1f, 0.5f, z));
    mesh.vertices.push_back(cVector3(x, 0.5f, z + 0.1f));
    mesh.faces.insert(mesh.faces.end(), {base, base + 1, base + 2});
  }
  model.meshes.push_back(mesh);
  return model;
}

class OctreeDrawOnceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cRenderer::instance()->openWindow(WIDTH, HEIGHT, false), 0);
    glGenQueries(1, &m_query);
  }
  void TearDown() override {
    glDeleteQueries(1, &m_query);
    cFrustum::destroy();
    cRenderer::destroy();
  }

  void look(const cVector3& eye, const cVector3& target, double fov) {
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fov, static_cast<double>(WIDTH) / HEIGHT, 0.1, 1100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 0, -1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    cFrustum::instance()->update();
  }

  // Fragments rasterised by a drawing, hidden or not.
  template <typename tDraw>
  GLuint fragments(tDraw draw) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glBeginQuery(GL_SAMPLES_PASSED, m_query);
    draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(m_query, GL_QUERY_RESULT, &samples);
    glDepthFunc(GL_LEQUAL);
    return samples;
  }

  GLuint m_query = 0;
};

TEST_F(OctreeDrawOnceTest, FacesKeptBySeveralLeavesAreRasterisedOnce) {
  const cModel model = floorAndHeap();
  cOctree tree;
  tree.build(model, 450, 1, false);
  ASSERT_GT(tree.leafCount(), 2);
  look(cVector3(0, 40, 0), cVector3(0, 0, 0), 40);
  const GLuint once = fragments([&model] { model.drawImmediate(); });
  ASSERT_GT(once, static_cast<GLuint>(WIDTH * HEIGHT / 4));
  look(cVector3(0, 40, 0), cVector3(0, 0, 0), 40);
  EXPECT_EQ(fragments([&tree] { tree.draw(); }), once);
}

TEST_F(OctreeDrawOnceTest, AFaceShowsWhereItsDrawingLeafIsOutOfView) {
  const cModel model = floorAndHeap();
  cOctree tree;
  tree.build(model, 450, 1, false);
  // Straight down on the floor's -x, +z corner, narrowly: no cube with x above 0 is in view.
  look(cVector3(-8, 3, 8), cVector3(-8, 0, 8), 20);
  ASSERT_EQ(cFrustum::instance()->testCube(cVector3(5, 5, 5), 10), cFrustum::CUBE_OUTSIDE);
  tree.draw();
  glFinish();
  unsigned char centre[4] = {0, 0, 0, 0};
  glReadPixels(WIDTH / 2, HEIGHT / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
  EXPECT_EQ(centre[0], 200);
  EXPECT_EQ(centre[1], 40);
}

}  // namespace
