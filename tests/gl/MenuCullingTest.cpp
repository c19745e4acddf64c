#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

#include "BackBufferPixel.h"
#include "render/Renderer.h"
#include "support/Pictures.h"
#include "support/TempDir.h"
#include "ui/CommandRegistry.h"
#include "ui/Console.h"
#include "ui/Menu.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;

// The game draws its level with back faces culled; a frame of the menu in between must leave it
// so.
class MenuCullingTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    ASSERT_EQ(cRenderer::instance()->openWindow(WIDTH, HEIGHT, false), 0);
  }
  void TearDown() override {
    menu.reset();
    cConsole::destroy();
    cCommandRegistry::destroy();
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }

  // A red quad wound clockwise as seen from the front: a back face, over the whole window.
  sRgb backFacingQuad() {
    cRenderer* renderer = cRenderer::instance();
    renderer->beginFrame();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderer->setProjection(true);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glColor3ub(255, 0, 0);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(0, HEIGHT);
    glVertex2i(WIDTH, HEIGHT);
    glVertex2i(WIDTH, 0);
    glEnd();
    renderer->setProjection(false);
    return pixel(WIDTH / 2, HEIGHT / 2);
  }

  std::unique_ptr<cMenu> menu;
};

TEST_F(MenuCullingTest, BackFacesStayCulledAfterTheMenuWasOpen) {
  struct sCase {
    const char* menu;
    bool picture;
  } cases[] = {{"plain menu", false}, {"picture menu", true}};
  for (const sCase& c : cases) {
    if (c.picture) {
      pictures::sTga t;
      t.width = 64;
      t.height = 64;
      t.bitsPerPixel = 32;
      t.filePixels = pictures::solid(64, 64, 4, {200, 200, 200, 255});
      pictures::writeFile("img/menu.tga", pictures::tga(t));
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    ASSERT_EQ(backFacingQuad(), (sRgb{0, 0, 0})) << c.menu << ": the quad is not a back face";

    cConsole* console = cConsole::instance();
    menu.reset(new cMenu(console));
    menu->setup();
    ASSERT_EQ(menu->plain(), !c.picture) << c.menu;
    console->openMenu();
    menu->resetMenu();
    // Every page the menu draws, each for a few frames: the attribute stack must come back to
    // where it was, or a later pop restores the wrong state.
    GLint depthBefore = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depthBefore);
    void (cMenu::*pages[])() = {&cMenu::resetMenu,      &cMenu::openSettingsPage, &cMenu::openInputScreen,
                                &cMenu::openVideoScreen, &cMenu::openAudioScreen,  &cMenu::openCreditsPage};
    for (auto page : pages) {
      (menu.get()->*page)();
      for (int frame = 0; frame < 3; ++frame) {
        cRenderer::instance()->beginFrame();
        menu->frame();
      }
      GLint depth = 0;
      glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &depth);
      EXPECT_EQ(depth, depthBefore) << c.menu << " page " << menu->page();
    }
    console->beginNameEntry();
    cRenderer::instance()->beginFrame();
    menu->frame();
    console->endNameEntry();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.menu;
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << c.menu;
    EXPECT_EQ(backFacingQuad(), (sRgb{0, 0, 0})) << c.menu << ": a back face was drawn after the menu";
    menu.reset();
    cConsole::destroy();
    cCommandRegistry::destroy();
  }
}

}  // namespace
