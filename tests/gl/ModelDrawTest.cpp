/*
 * Renders small meshes with each of cModel's drawing paths and checks the result by reading pixels
 * back. The fixture opens a window, looks up the GL extension functions and uploads the shading
 * ramp before each test. A test then builds a mesh with viewQuad or sphere, gives it a material,
 * adds it to a model and draws. View coordinates from -1 to 1 map straight onto the window, so
 * expected colours can be worked out by hand for a point and read with at.
 */
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Platform.h"
#include "render/GlExtensions.h"
#include "render/HeightFog.h"
#include "render/Model.h"

namespace {

constexpr int SIZE = 128;

struct cPixel {
  int r, g, b;
};

// A window of our own with a GL context; the drawing code is called straight, with an
// orthographic view of the square from -1 to 1.
class ModelDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    ASSERT_NE(SDL_SetVideoMode(SIZE, SIZE, 0, SDL_OPENGL), nullptr) << SDL_GetError();
    // The pointers are globals that outlast one test's window, so they are looked up once, and
    // only after SDL_SetVideoMode has made a context current.
    if (!ext::glActiveTextureARB) {
      ext::glActiveTextureARB = reinterpret_cast<ext::tActiveTextureARB>(platform::glProcAddress("glActiveTextureARB"));
      ext::glMultiTexCoord2fARB =
          reinterpret_cast<ext::tMultiTexCoord2fARB>(platform::glProcAddress("glMultiTexCoord2fARB"));
      ext::glClientActiveTextureARB =
          reinterpret_cast<ext::tClientActiveTextureARB>(platform::glProcAddress("glClientActiveTextureARB"));
      ext::glFogCoordfEXT = reinterpret_cast<ext::tFogCoordfEXT>(platform::glProcAddress("glFogCoordfEXT"));
    }
    ASSERT_NE(ext::glActiveTextureARB, nullptr);
    ASSERT_NE(ext::glFogCoordfEXT, nullptr);
    glViewport(0, 0, SIZE, SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    uint8_t texels[cModel::SHADE_RAMP_WIDTH * 3];
    cModel::shadeRampTexels(texels);
    glGenTextures(1, &m_ramp);
    glBindTexture(GL_TEXTURE_1D, m_ramp);
    // Only level 0 is uploaded. The default minifying filter expects mipmaps and would leave the
    // texture incomplete; nearest sampling also keeps the band edges hard.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // As the renderer makes the game's ramp.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, cModel::SHADE_RAMP_WIDTH, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
  }

  void TearDown() override {
    // The fog setting is shared by the whole process, so a test that changes it would otherwise
    // tint the next one.
    cHeightFog::current() = cHeightFog();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Makes a 2x2 texture of one colour, so that the sampled value does not depend on the texture
  // coordinates. It leaves the texture bound.
  static unsigned solidTexture(uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t texels[4 * 3] = {r, g, b, r, g, b, r, g, b, r, g, b};
    GLuint id;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // A row is 6 bytes, but the default alignment of 4 would make GL step 8 bytes to the next row
    // and read past the array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    return id;
  }

  // Reads one row, counted from the bottom of the window as GL does. Nothing swaps the buffers, so
  // the drawing is still in the back buffer.
  std::vector<cPixel> readRow(int y) const {
    glFinish();
    std::vector<uint8_t> raw(SIZE * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, y, SIZE, 1, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    std::vector<cPixel> row(SIZE);
    for (int x = 0; x < SIZE; ++x) row[x] = cPixel{raw[x * 3], raw[x * 3 + 1], raw[x * 3 + 2]};
    return row;
  }

  // Pixel at a point of the view square.
  cPixel at(float x, float y) const {
    // The point 0 gives pixel 64; the edge 1 would give 128, one past the end, and is clamped to
    // 127.
    const int px = std::clamp(static_cast<int>((x + 1) * 0.5f * SIZE), 0, SIZE - 1);
    const int py = std::clamp(static_cast<int>((y + 1) * 0.5f * SIZE), 0, SIZE - 1);
    return readRow(py)[px];
  }

  GLuint m_ramp = 0;
};

// A unit quad in the view plane, facing the viewer, corners counter-clockwise from bottom-left.
cMesh viewQuad(float x0, float y0, float x1, float y1) {
  cMesh mesh;
  mesh.vertices = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  mesh.faces = {0, 1, 2, 0, 2, 3};
  // Texture coordinates have their own index list; here corner n uses coordinate n, so the
  // position indices serve for both.
  mesh.faceTexCoords = mesh.faces;
  mesh.texCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  return mesh;
}

// Builds a sphere around the origin from rings + 1 rows of segments + 1 vertices. The first and
// last vertex of a row coincide, which closes the seam without wrapping the index. No normals are
// set, so the caller has to compute them.
cMesh sphere(float radius, int rings, int segments) {
  const float pi = 3.14159265f;
  cMesh mesh;
  for (int i = 0; i <= rings; ++i)
    for (int j = 0; j <= segments; ++j) {
      const float theta = pi * i / rings, phi = 2 * pi * j / segments;
      mesh.vertices.emplace_back(radius * std::sin(theta) * std::cos(phi), radius * std::cos(theta),
                                 radius * std::sin(theta) * std::sin(phi));
    }
  const auto index = [segments](int i, int j) { return static_cast<uint32_t>(i * (segments + 1) + j); };
  const auto add = [&mesh](uint32_t a, uint32_t b, uint32_t c) {
    // Wound so that every triangle faces outwards.
    const cVector3 n = cVector3::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
    // This is three times the centroid, which is enough because only the sign of the dot product
    // is used.
    const cVector3 centroid = mesh.vertices[a] + mesh.vertices[b] + mesh.vertices[c];
    if (cVector3::dot(n, centroid) < 0) std::swap(b, c);
    mesh.faces.insert(mesh.faces.end(), {a, b, c});
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      add(index(i, j), index(i + 1, j), index(i + 1, j + 1));
      add(index(i, j), index(i + 1, j + 1), index(i, j + 1));
    }
  return mesh;
}

TEST_F(ModelDrawTest, CelShadedSphereLitFromTheRightShowsThreeBandsInOrder) {
  cModel model;
  model.addMesh(sphere(0.9f, 32, 64));
  const uint8_t white[3] = {255, 255, 255};
  model.meshes[0].setMaterial(white, -1);
  model.computeNormals();
  // A unit normal pointing straight out gives 0.9, the radius, so 0.8 allows a tilt of about 27
  // degrees and fails for a normal pointing inwards.
  for (size_t i = 0; i < model.meshes[0].vertices.size(); ++i)
    EXPECT_GT(cVector3::dot(model.meshes[0].normals[i], model.meshes[0].vertices[i]), 0.8f);

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  model.drawCelShaded(cVector3(1, 0, 0), true, m_ramp, true);

  // Along the equator the shade is x / radius.
  EXPECT_EQ(at(0.9f * 0.8f, 0).r, 255);
  EXPECT_EQ(at(0.9f * 0.4f, 0).r, 192);
  EXPECT_EQ(at(0.0f, 0).r, 128);
  EXPECT_EQ(at(-0.9f * 0.7f, 0).r, 128);
  EXPECT_EQ(at(0.0f, 0.95f).r, 0);  // beyond the sphere

  // From left to right across the sphere: dark, middle, bright, each once.
  std::vector<int> bands;
  for (const cPixel& p : readRow(SIZE / 2)) {
    if (p.r == 0) continue;
    EXPECT_TRUE(p.r == 128 || p.r == 192 || p.r == 255) << p.r;
    EXPECT_EQ(p.g, p.r);
    // A band is noted only when the colour changes, so one that came back or stood out of order
    // would make the list differ.
    if (bands.empty() || bands.back() != p.r) bands.push_back(p.r);
  }
  EXPECT_EQ(bands, (std::vector<int>{128, 192, 255}));
}

TEST_F(ModelDrawTest, SurfaceFacingTheLightHeadOnIsFullyBright) {
  cModel model;
  cMesh quad = viewQuad(-0.5f, -0.5f, 0.5f, 0.5f);
  const uint8_t orange[3] = {250, 100, 0};
  quad.setMaterial(orange, -1);
  model.addMesh(quad);
  // Light and normal are parallel, so the shade is 1, the very end of the ramp. With repeat
  // wrapping, a lookup at 1 would return to the dark start. The brightest band leaves the colour
  // unchanged.
  model.drawCelShaded(cVector3(0, 0, 1), true, m_ramp, true);
  const cPixel p = at(0, 0);
  EXPECT_EQ(p.r, 250);
  EXPECT_EQ(p.g, 100);
  EXPECT_EQ(p.b, 0);
}

TEST_F(ModelDrawTest, TexturedCelShadingMultipliesTheTextureByTheBand) {
  cModel model;
  cMesh quad = viewQuad(-1, -0.5f, 1, 0.5f);
  // The left edge faces away from the light, the right edge straight at it.
  quad.normals = {{-1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}};
  quad.setMaterial(quad.colour, static_cast<int>(solidTexture(200, 100, 40)));
  model.addMesh(quad);
  model.drawCelShaded(cVector3(1, 0, 0), true, m_ramp, true);
  const cPixel dark = at(-0.9f, 0), bright = at(0.9f, 0);
  // The darkest band is 128 of 255, so 200 becomes about 100 and 100 becomes about 50.
  EXPECT_NEAR(dark.r, 100, 2);
  EXPECT_NEAR(dark.g, 50, 2);
  EXPECT_NEAR(bright.r, 200, 1);
  EXPECT_NEAR(bright.b, 40, 1);

  // Without recomputing, the shading of the last call stays even for another light.
  glClear(GL_COLOR_BUFFER_BIT);
  // The light is now reversed, so recomputed shading would darken the right edge to about 100;
  // staying at 200 shows that the stored shading was used.
  model.drawCelShaded(cVector3(-1, 0, 0), true, m_ramp, false);
  EXPECT_NEAR(at(0.9f, 0).r, 200, 1);
  // Drawing leaves no texture unit or array switched on behind it.
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
  EXPECT_EQ(active, GL_TEXTURE0_ARB);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
}

TEST_F(ModelDrawTest, ImmediateDisplayListAndArraysDrawTheSamePixels) {
  cModel model;
  cMesh left = viewQuad(-1, -1, 0, 1);
  const uint8_t green[3] = {0, 200, 0};
  left.setMaterial(green, -1);
  cMesh right = viewQuad(0, -1, 1, 1);
  right.setMaterial(right.colour, static_cast<int>(solidTexture(10, 20, 250)));
  model.addMesh(left);
  model.addMesh(right);

  // The left half is plain and the right half textured, so a path that carried texture or colour
  // from one mesh to the other would miss these values.
  const auto check = [this](const char* how) {
    SCOPED_TRACE(how);
    const cPixel l = at(-0.5f, 0), r = at(0.5f, 0);
    EXPECT_EQ(l.g, 200);
    EXPECT_EQ(l.r, 0);
    EXPECT_EQ(r.b, 250);
    EXPECT_EQ(r.r, 10);
  };
  model.drawImmediate();
  check("immediate");

  // Clearing in between makes sure the pixels come from the path under test and not from the one
  // before.
  glClear(GL_COLOR_BUFFER_BIT);
  const unsigned list = model.buildDisplayList();
  ASSERT_NE(list, 0u);
  EXPECT_EQ(at(-0.5f, 0).g, 0);  // recorded, not drawn
  glCallList(list);
  check("display list");
  glDeleteLists(list, 1);

  glClear(GL_COLOR_BUFFER_BIT);
  model.drawArraysFlat();
  check("vertex arrays");
}

TEST_F(ModelDrawTest, LayeredMeshModulatesTwoTexturesAndFogsByHeight) {
  cModel model;
  cMesh quad = viewQuad(-1, -1, 1, 1);
  quad.setMaterial(quad.colour, static_cast<int>(solidTexture(255, 255, 0)));
  quad.layers = 2;
  quad.setSecondTexture(static_cast<int>(solidTexture(128, 128, 128)));
  quad.layer2Coords = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  // The second layer is indexed separately from the first; sharing the face indices gives each
  // corner its own coordinate.
  quad.faceLayer2 = quad.faces;
  quad.normals.clear();
  model.addMesh(quad);

  model.drawImmediate();
  const cPixel p = at(0, 0);
  // Yellow times grey: 255 * 128 / 255 is 128 in red and green, and blue stays 0.
  EXPECT_NEAR(p.r, 128, 2);
  EXPECT_NEAR(p.g, 128, 2);
  EXPECT_EQ(p.b, 0);

  // Fog rising from the bottom of the view (y = -1) towards a top above the view (y = 1.5).
  cHeightFog::current() = cHeightFog{true, 1.5f, -1.0f};
  const GLfloat blue[4] = {0, 0, 1, 1};
  glEnable(GL_FOG);
  glFogi(GL_FOG_MODE, GL_LINEAR);
  glFogfv(GL_FOG_COLOR, blue);
  glFogf(GL_FOG_START, 0.0f);
  glFogf(GL_FOG_END, 1.0f);
  // Fog has to follow the coordinate given per vertex. The quad lies at eye distance 0, where fog
  // by depth would not tint it.
  glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FOG_COORDINATE_EXT);
  glClear(GL_COLOR_BUFFER_BIT);
  model.drawImmediate();
  const cPixel low = at(0, -0.95f), middle = at(0, 0), high = at(0, 0.9f);
  EXPECT_GT(low.r, 115);
  EXPECT_LT(low.b, 15);
  // The coordinate is (y + 1) / 2.5, so 0.4 at y = 0. Red keeps 0.6 of 128, about 77, and blue
  // gains 0.4 of 255, which is 102.
  EXPECT_NEAR(middle.r, 77, 5);  // fog coordinate 0.4
  EXPECT_NEAR(middle.b, 102, 5);
  EXPECT_NEAR(high.r, 31, 5);  // 0.76
  EXPECT_NEAR(high.b, 194, 5);

  // Above the top the fog stops.
  cHeightFog::current() = cHeightFog{true, 0.0f, -1.0f};
  glClear(GL_COLOR_BUFFER_BIT);
  model.drawImmediate();
  EXPECT_GT(at(0, 0.9f).r, 115);
  glDisable(GL_FOG);
}

}  // namespace
