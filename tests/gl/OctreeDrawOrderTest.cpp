// The level is drawn nearest piece first, so that the depth test rejects what lies behind
// before it is shaded, and still looks as it did: where two meshes of a leaf meet at the same
// depth, the later mesh shows from wherever it is seen.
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

void addQuad(cMesh& mesh, float x0, float z0, float x1, float z1, float y) {
  const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
  mesh.vertices.insert(mesh.vertices.end(), {cVector3(x0, y, z0), cVector3(x0, y, z1), cVector3(x1, y, z1), cVector3(x1, y, z0)});
  mesh.faces.insert(mesh.faces.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

cMesh colouredMesh(uint8_t r, uint8_t g, uint8_t b) {
  cMesh mesh;
  const uint8_t rgb[3] = {r, g, b};
  mesh.setMaterial(rgb, -1);
  return mesh;
}

class OctreeDrawOrderTest : public ::testing::Test {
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

  void look(const cVector3& eye, const cVector3& target) {
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60, static_cast<double>(WIDTH) / HEIGHT, 0.1, 1100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 0, -1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    cFrustum::instance()->update();
  }

  // Fragments that passed the depth test while the tree was drawn.
  GLuint shadedFragments(cOctree& tree) {
    glBeginQuery(GL_SAMPLES_PASSED, m_query);
    tree.draw();
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint samples = 0;
    glGetQueryObjectuiv(m_query, GL_QUERY_RESULT, &samples);
    return samples;
  }

  static int coveredPixels() {
    std::vector<unsigned char> pixels(WIDTH * HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    int covered = 0;
    for (size_t i = 0; i < pixels.size(); i += 3) covered += (pixels[i] | pixels[i + 1] | pixels[i + 2]) != 0;
    return covered;
  }

  static void centrePixel(unsigned char rgb[3]) {
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(WIDTH / 2, HEIGHT / 2, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  }

  GLuint m_query = 0;
};

// Two meshes of one leaf filling the view, one above the other: from above the upper one is
// nearer, from below the lower one. Whichever is in front, the one behind is rejected by the
// depth test everywhere the front one covers, so every fragment shaded is one that shows.
TEST_F(OctreeDrawOrderTest, TheNearerMeshIsDrawnFirstFromEitherSide) {
  cModel model;
  model.meshes.push_back(colouredMesh(200, 40, 40));
  addQuad(model.meshes.back(), -30, -30, 30, 30, 0);
  model.meshes.push_back(colouredMesh(40, 200, 40));
  addQuad(model.meshes.back(), -30, -30, 30, 30, 5);
  cOctree tree;
  ASSERT_EQ(tree.build(model, 450, 4, false), 0);
  ASSERT_EQ(tree.leafCount(), 1);

  struct sCase {
    float eyeY;
    unsigned char shownGreen;
  } cases[] = {{20, 200}, {-20, 40}};
  for (const sCase& c : cases) {
    look(cVector3(0, c.eyeY, 0), cVector3(0, 0, 0));
    const GLuint shaded = shadedFragments(tree);
    const int covered = coveredPixels();
    EXPECT_EQ(covered, WIDTH * HEIGHT) << "eye at y " << c.eyeY;
    EXPECT_EQ(shaded, static_cast<GLuint>(covered)) << "eye at y " << c.eyeY;
    unsigned char rgb[3];
    centrePixel(rgb);
    EXPECT_EQ(rgb[1], c.shownGreen) << "the nearer quad shows, eye at y " << c.eyeY;
  }
}

// A red quad and a green copy of it in the same plane, green in the later mesh: at equal depth
// the later mesh wins. The green mesh has one more triangle far off to the west, so its box
// lies nearer to an eye in the west than the red one's: sorted by distance alone it would be
// drawn first and the red quad would cover it.
TEST_F(OctreeDrawOrderTest, AtEqualDepthTheLaterMeshShowsFromEveryEye) {
  cModel model;
  model.meshes.push_back(colouredMesh(200, 40, 40));
  addQuad(model.meshes.back(), -4, -4, 4, 4, 0);
  model.meshes.push_back(colouredMesh(40, 200, 40));
  addQuad(model.meshes.back(), -4, -4, 4, 4, 0);
  addQuad(model.meshes.back(), -20, -1, -19, 1, 0);
  cOctree tree;
  ASSERT_EQ(tree.build(model, 450, 4, false), 0);
  ASSERT_EQ(tree.leafCount(), 1);

  const cVector3 eyes[] = {cVector3(-12, 6, 0), cVector3(12, 6, 0), cVector3(0, 10, 0), cVector3(0, 6, 12)};
  for (const cVector3& eye : eyes) {
    look(eye, cVector3(0, 0, 0));
    tree.draw();
    unsigned char rgb[3];
    centrePixel(rgb);
    EXPECT_EQ(rgb[0], 40) << "eye at " << eye.x << ", " << eye.y << ", " << eye.z;
    EXPECT_EQ(rgb[1], 200) << "eye at " << eye.x << ", " << eye.y << ", " << eye.z;
  }
}

}  // namespace
