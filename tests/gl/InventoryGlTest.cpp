// The inventory window's grid as the player sees it: every cell shows its item's picture from the
// icon sheet, also the cells drawn after a count was printed with the font.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

#include "BackBufferPixel.h"
#include "audio/AudioSystem.h"
#include "core/ConfigMgr.h"
#include "render/Renderer.h"
#include "script/Inventory.h"
#include "script/ItemCatalogue.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
constexpr int WINDOW_LEFT = WIDTH - 450;
// A cell's picture is 64 pixels square, 100 pixels apart, the first row 94 pixels below the top.
constexpr int FIRST_CELL_X = WINDOW_LEFT + 32;
constexpr int CELL_PITCH = 100;
constexpr int CELL_BOTTOM = HEIGHT - 94;

void writeSolidPicture(const char* file, int size, const std::vector<uint8_t>& bgra) {
  pictures::sTga t;
  t.width = size;
  t.height = size;
  t.bitsPerPixel = 32;
  t.filePixels = pictures::solid(size, size, 4, bgra);
  pictures::writeFile(file, pictures::tga(t));
}

class InventoryGlTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    writeFile("inventory.cfg", "WIDTH 450\nSHOW_INFO 200\n");
    writeFile("window.cfg", "WINDOW_WIDTH 800\nWINDOW_HEIGHT 600\n");
    // Three items that group, so each cell prints its count; the sheet is green all over and
    // the font red, so a cell that samples the wrong picture shows it plainly.
    writeFile("objects.xml",
              "<objects>\n"
              " <object name=\"pistol\" allow_grouping=\"1\">A.<image column=\"0\" row=\"0.75\"/></object>\n"
              " <object name=\"herb\" allow_grouping=\"1\">B.<image column=\"0.25\" row=\"0.75\"/></object>\n"
              " <object name=\"grenade\" allow_grouping=\"1\">C.<image column=\"0.5\" row=\"0.75\"/></object>\n"
              "</objects>\n");
    writeSolidPicture("img/objects.tga", 256, {0, 255, 0, 255});
    writeSolidPicture("img/alpha.tga", 256, {0, 0, 255, 255});
    cConfigMgr::destroy();
    renderer = cRenderer::instance();
    ASSERT_EQ(renderer->openWindow(WIDTH, HEIGHT, false), 0);
    inventory = std::make_unique<cInventory>();
    cItemCatalogue::instance()->ensureLoaded();
    ASSERT_GE(cItemCatalogue::instance()->iconTexture(), 0);
  }
  void TearDown() override {
    inventory.reset();
    cItemCatalogue::destroy();
    cAudioSystem::destroy();
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }

  void frame() {
    renderer->beginFrame();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    renderer->setProjection(true);
    inventory->draw(WINDOW_LEFT, 0);
  }

  static sRgb cellCentre(int cell) { return pixel(FIRST_CELL_X + CELL_PITCH * cell + 40, CELL_BOTTOM + 40); }

  cRenderer* renderer = nullptr;
  std::unique_ptr<cInventory> inventory;
};

TEST_F(InventoryGlTest, EveryCellShowsTheIconSheetAfterTheCountsAreWritten) {
  cItemCatalogue* catalogue = cItemCatalogue::instance();
  inventory->addItem(catalogue->findItemIndex("pistol"), 13);
  inventory->addItem(catalogue->findItemIndex("herb"), 2);
  inventory->addItem(catalogue->findItemIndex("grenade"), 3);
  frame();
  for (int cell = 0; cell < 3; ++cell) {
    const sRgb c = cellCentre(cell);
    // The icons are drawn three quarters opaque over the black window.
    EXPECT_GT(c.g, 150) << "cell " << cell << ": " << c;
    EXPECT_LT(c.r, 40) << "cell " << cell << ": " << c;
  }
}

}  // namespace
