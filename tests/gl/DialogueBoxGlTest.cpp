/*
 * Draws a dialogue page with a reply menu in a real window and checks single pixels of the back
 * buffer. The fixture writes the message settings and a tiny font, opens the window and only then
 * installs the dialogue manager, whose drawing is reached through the renderer's frame hooks. The
 * test runs whole frames until the box is open, then calls the hooks by hand so that the page can
 * be read before the swap.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/EventQueue.h"
#include "render/Renderer.h"
#include "script/DialogueMgr.h"
#include "script/ScriptHooks.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

struct sRgb {
  int r, g, b;
};

// Reads the back buffer, so call it before the frame is swapped. y counts up from the bottom edge,
// which is why the second answer, one line lower, has the smaller y.
sRgb pixel(int x, int y) {
  unsigned char rgb[3] = {0, 0, 0};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return sRgb{rgb[0], rgb[1], rgb[2]};
}

void expectNear(const sRgb& actual, int r, int g, int b, const char* what) {
  EXPECT_NEAR(actual.r, r, 3) << what;
  EXPECT_NEAR(actual.g, g, 3) << what;
  EXPECT_NEAR(actual.b, b, 3) << what;
}

// A font whose M and W cells hold a white block 4 wide and 12 high; the rest is transparent.
void writeWhiteBlockFont() {
  pictures::sTga t;
  t.width = t.height = 256;
  t.bitsPerPixel = 32;
  t.filePixels.assign(256 * 256 * 4, 0);
  for (int cell : {'M' - 32, 'W' - 32}) {
    for (int down = 2; down <= 13; ++down) {
      for (int x = 3; x <= 6; ++x) {
        // Cells are 16 by 16 in rows of 16. M is cell 45, row 2 and column 13, so its block starts
        // at picture row 34, column 211.
        uint8_t* p = &t.filePixels[((cell / 16 * 16 + down) * 256 + cell % 16 * 16 + x) * 4];
        p[0] = p[1] = p[2] = p[3] = 255;
      }
    }
  }
  pictures::writeFile("IMG/alpha.tga", pictures::tga(t));
}

class DialogueBoxGlTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    writeFile("messages.cfg", "X_POSITION 100\nY_POSITION 200\nHEIGHT 170\n");
    writeWhiteBlockFont();
    ASSERT_EQ(cRenderer::instance()->openWindow(WIDTH, HEIGHT, false), 0);
    cDialogueMgr::install();
  }
  void TearDown() override {
    cDialogueMgr::destroy();
    cRenderer::instance()->frameHooks() = cRenderer::sFrameHooks();
    cEventQueue::destroy();
    cRenderer::destroy();
    resetScriptHooks();
    cTempDirTest::TearDown();
  }
};

TEST_F(DialogueBoxGlTest, APageWithAReplyMenuShowsTheBoxAndTheHighlightedAnswer) {
  cRenderer* renderer = cRenderer::instance();
  // Of the letters here only M and W have a visible glyph; the cells of A and B are transparent.
  const std::string text = "^82M^aW^b ^6a A ^6b B";
  cDialogueMgr* dialogue = cDialogueMgr::instance();
  dialogue->start(&text, nullptr, nullptr);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  // The box opens over 23 frames.
  for (int frame = 0; frame < 23; ++frame) {
    renderer->beginFrame();
    renderer->endFrame();
  }
  EXPECT_EQ(dialogue->openWidth(), 450);
  EXPECT_FALSE(dialogue->replyPending());

  // The frame that lays the page out, read before it is swapped.
  renderer->beginFrame();
  ASSERT_TRUE(renderer->frameHooks().dialogueVisible());
  renderer->frameHooks().drawDialogue();
  EXPECT_TRUE(dialogue->replyPending());
  // The blue clear colour makes the box's darkening measurable: 127 is half of it, 63 a quarter.
  expectNear(pixel(50, 100), 0, 0, 255, "outside the box");
  expectNear(pixel(105, 100), 0, 0, 127, "the rim");
  expectNear(pixel(400, 100), 0, 0, 63, "the middle");
  // The first answer is selected: white; the second grey, one line lower.
  expectNear(pixel(125, 166 + 7), 255, 255, 255, "the highlighted answer");
  expectNear(pixel(125, 142 + 7), 128, 128, 128, "the other answer");
  expectNear(pixel(140, 166 + 7), 0, 0, 63, "beside the answer");
  renderer->present();
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}

}  // namespace
