#ifndef MORROWGLEAM_TESTS_GL_OBJECTDRAWSCENE_H
#define MORROWGLEAM_TESTS_GL_OBJECTDRAWSCENE_H

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "math/CollisionWorld.h"
#include "platform/Platform.h"
#include "render/Frustum.h"
#include "render/GlExtensions.h"
#include "render/Model.h"
#include "world/ObjectManager.h"
#include "world/StaticObject.h"

// A small window looking at a grey floor through a perspective camera, with the scene light
// and camera eye handed to the object manager the way the session does it. A test places
// objects and runs frames; pixels are read back from the frame just drawn.
class cObjectDrawScene : public ::testing::Test {
 protected:
  static constexpr int SIZE = 128;
  static constexpr uint8_t FLOOR_GREY = 200;

  struct cPixel {
    int r, g, b;
  };

  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    // What the game asks for; the count saturates at one, which a single volume never exceeds.
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
    ASSERT_NE(SDL_SetVideoMode(SIZE, SIZE, 0, SDL_OPENGL), nullptr) << SDL_GetError();
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    ASSERT_GE(stencilBits, 1);
    if (!ext::glActiveTextureARB) {
      ext::glActiveTextureARB = reinterpret_cast<ext::tActiveTextureARB>(platform::glProcAddress("glActiveTextureARB"));
      ext::glMultiTexCoord2fARB =
          reinterpret_cast<ext::tMultiTexCoord2fARB>(platform::glProcAddress("glMultiTexCoord2fARB"));
      ext::glClientActiveTextureARB =
          reinterpret_cast<ext::tClientActiveTextureARB>(platform::glProcAddress("glClientActiveTextureARB"));
    }
    glViewport(0, 0, SIZE, SIZE);
    glEnable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);

    uint8_t texels[cModel::SHADE_RAMP_WIDTH * 3];
    cModel::shadeRampTexels(texels);
    GLuint ramp = 0;
    glGenTextures(1, &ramp);
    glBindTexture(GL_TEXTURE_1D, ramp);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, cModel::SHADE_RAMP_WIDTH, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    cModel::setShadeRamp(ramp);

    cObjectManagerHooks hooks;
    hooks.sceneLight = [this] { return light; };
    hooks.cameraPosition = [this] { return eye; };
    cObjectManager::instance()->setHooks(hooks);
  }

  void TearDown() override {
    cObjectManager::destroy();
    cCollisionWorld::destroy();
    cFrustum::destroy();
    cModel::setShadeRamp(0);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // A cube of the given half size in one flat colour, with smooth normals for the shading.
  static cModel box(float halfSize, uint8_t r, uint8_t g, uint8_t b);

  cStaticObject* addBox(cModel* model, const cVector3& position) {
    auto object = std::make_unique<cStaticObject>(model);
    object->setPosition(position);
    object->setBoundingRadius(2.0f);
    return static_cast<cStaticObject*>(cObjectManager::instance()->add(std::move(object)));
  }

  // One game frame: the view, the floor standing in for the level, then the objects.
  void frame(bool drawPlayer = true) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(60.0, 1.0, 0.1, 500.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.x, eye.y, eye.z, lookAt.x, lookAt.y, lookAt.z, 0, 1, 0);
    float projection[16], modelView[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    cFrustum::instance()->setFromMatrices(projection, modelView);

    glDisable(GL_TEXTURE_2D);
    glColor3ub(FLOOR_GREY, FLOOR_GREY, FLOOR_GREY);
    glBegin(GL_QUADS);
    glVertex3f(-40, 0, 40);
    glVertex3f(40, 0, 40);
    glVertex3f(40, 0, -40);
    glVertex3f(-40, 0, -40);
    glEnd();

    cObjectManager::instance()->draw(drawPlayer);
    glFinish();
  }

  // What the last frame shows where a world point lands.
  cPixel pixelAt(const cVector3& world) const {
    double model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    double wx = 0, wy = 0, wz = 0;
    gluProject(world.x, world.y, world.z, model, proj, view, &wx, &wy, &wz);
    const int x = std::clamp(static_cast<int>(wx), 0, SIZE - 1);
    const int y = std::clamp(static_cast<int>(wy), 0, SIZE - 1);
    uint8_t rgb[3] = {0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return cPixel{rgb[0], rgb[1], rgb[2]};
  }

  // The floor grey after the shadow quad's 96/255 of black.
  static int shadowedGrey() { return FLOOR_GREY * (255 - cObjectManager::SHADOW_ALPHA) / 255; }

  cVector3 light = cVector3(6, 10, 0);
  cVector3 eye = cVector3(0, 8, 10);
  cVector3 lookAt = cVector3(0, 0, 0);
};

inline cModel cObjectDrawScene::box(float halfSize, uint8_t r, uint8_t g, uint8_t b) {
  const cVector3 c[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Counter-clockwise seen from outside.
  const uint32_t tri[36] = {0, 3, 2, 0, 2, 1, 4, 5, 7, 5, 6, 7, 0, 1, 5, 0, 5, 4,
                            3, 7, 2, 7, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 5, 2, 6, 5};
  cMesh mesh;
  for (const cVector3& corner : c) mesh.vertices.push_back(corner * halfSize);
  mesh.faces.assign(tri, tri + 36);
  const uint8_t rgb[3] = {r, g, b};
  mesh.setMaterial(rgb, -1);
  cModel model;
  model.addMesh(mesh);
  model.computeNormals();
  return model;
}

#endif
