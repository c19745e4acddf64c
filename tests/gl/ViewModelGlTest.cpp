// The first-person weapon drawn on its own over a wall that stands right in front of the eye:
// the pistol shows low in the right of the picture, kicks up with a flash when it fires and
// settles back; a blade sweeps across to the left.
#include "app/ViewModel.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "render/Model.h"
#include "render/Renderer.h"
#include "script/ItemDef.h"
#include "support/BuildPaths.h"

namespace {

constexpr int WIDTH = 320, HEIGHT = 240;

struct sPicture {
  // Rows run from the bottom up, as glReadPixels delivers them, so a larger y is higher in the
  // picture.
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * WIDTH + x) * 3]; }
};

// Where the weapon is: pixels that differ from the wall's grey, their count and centre.
struct sBlob {
  int count = 0, flash = 0;
  // Sums while weapon() scans, then the mean pixel position; both stay 0 when nothing differs from
  // the wall.
  double x = 0, y = 0;
  int upperLeft = 0;
};

class ViewModelGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(getcwd(m_saved, sizeof m_saved), nullptr);
    // Model files are named relative to the game directory, so this has to come before the pistol
    // is loaded; TearDown goes back to the saved directory.
    ASSERT_EQ(chdir(gameDir().c_str()), 0);
    ASSERT_EQ(cRenderer::instance()->openWindow(WIDTH, HEIGHT, false), 0);
    uint8_t texels[cModel::SHADE_RAMP_WIDTH * 3];
    cModel::shadeRampTexels(texels);
    m_ramp = cRenderer::instance()->createTexture1D(texels, cModel::SHADE_RAMP_WIDTH);
    ASSERT_GE(m_pistol.load("3ds\\pistoltest.3ds", true), 0) << SDL_GetError();
  }
  void TearDown() override {
    cRenderer::destroy();
    ASSERT_EQ(chdir(m_saved), 0);
  }

  // The scene: a grey wall 0.2 in front of the eye, nearer than the weapon itself.
  sPicture frame(const cViewModel& view) {
    glViewport(0, 0, WIDTH, HEIGHT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, static_cast<double>(WIDTH) / HEIGHT, 0.1, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // The wall has to come out as exactly WALL in each channel, because weapon() compares for
    // equality; a texture left enabled would tint it.
    glDisable(GL_TEXTURE_2D);
    glColor3ub(WALL, WALL, WALL);
    glBegin(GL_QUADS);
    // At depth 0.2 a 45 degree view is about 0.083 high and 0.11 wide to each side of the centre,
    // so this quad fills the whole picture. It also leaves its depth in the buffer, which a weapon
    // drawn with an ordinary depth test would lose against.
    glVertex3f(-1, -1, -0.2f);
    glVertex3f(1, -1, -0.2f);
    glVertex3f(1, 1, -0.2f);
    glVertex3f(-1, 1, -0.2f);
    glEnd();
    view.draw(m_ramp);
    glFinish();
    sPicture p;
    p.rgb.resize(static_cast<size_t>(WIDTH) * HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Read before the swap, since the back buffer's content is undefined afterwards.
    glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, p.rgb.data());
    SDL_GL_SwapBuffers();
    return p;
  }

  // Compares each pixel with the wall's exact grey, so a weapon pixel of that very colour would go
  // uncounted.
  static sBlob weapon(const sPicture& p) {
    sBlob b;
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) {
        const unsigned char* c = p.at(x, y);
        if (c[0] == WALL && c[1] == WALL && c[2] == WALL) continue;
        ++b.count;
        b.x += x;
        b.y += y;
        if (x < WIDTH / 2 && y > HEIGHT / 2) ++b.upperLeft;
        // Bright and warm counts as flash: 255,200,100 passes because 100 is below 195, while pure
        // white fails on its blue.
        if (c[0] > 200 && c[1] > 110 && c[2] < c[0] - 60) ++b.flash;
      }
    if (b.count > 0) {
      b.x /= b.count;
      b.y /= b.count;
    }
    return b;
  }

  static constexpr unsigned char WALL = 100;
  cModel m_pistol;
  unsigned m_ramp = 0;
  char m_saved[4096] = {0};
};

TEST_F(ViewModelGlTest, PistolShowsLowRightKicksWithAFlashAndSettles) {
  cViewModel view;
  EXPECT_EQ(weapon(frame(view)).count, 0) << "nothing in hand, nothing drawn";
  view.setItem(&m_pistol, cItemDef::WEAPON_BALLISTIC);
  const sBlob rest = weapon(frame(view));
  ASSERT_GT(rest.count, 300) << "the pistol is drawn over the wall in front of it";
  // The centre must lie right of column 176 and, in the next check, below row 108 counted from the
  // bottom.
  EXPECT_GT(rest.x, WIDTH * 0.55);
  EXPECT_LT(rest.y, HEIGHT * 0.45);
  EXPECT_EQ(rest.upperLeft, 0);
  EXPECT_EQ(rest.flash, 0);

  view.use();
  view.step(25);
  ASSERT_TRUE(view.flashing());
  const sBlob fired = weapon(frame(view));
  EXPECT_GT(fired.flash, 20) << "a muzzle flash";
  // With the 25 ms already stepped, this carries the time since the shot past the flash while the
  // kick is still showing.
  view.step(cViewModel::FLASH_MS);
  const sBlob kicked = weapon(frame(view));
  EXPECT_EQ(kicked.flash, 0) << "the flash is brief";
  EXPECT_GT(kicked.y, rest.y + 3) << "the muzzle kicks up";

  view.step(400);
  const sBlob settled = weapon(frame(view));
  EXPECT_NEAR(settled.x, rest.x, 2.5);
  EXPECT_NEAR(settled.y, rest.y, 2.5);
}

TEST_F(ViewModelGlTest, OnSlowFramesTheFlashStillShowsInTheFrameAfterTheShot) {
  cViewModel view;
  view.setItem(&m_pistol, cItemDef::WEAPON_BALLISTIC);
  view.use();
  view.step(300);
  ASSERT_TRUE(view.flashing()) << "one frame of 300 ms would otherwise pass the whole flash";
  EXPECT_GT(weapon(frame(view)).flash, 20);
  // The long first step left the flash up for one picture; the next step has to end it.
  view.step(300);
  EXPECT_FALSE(view.flashing());
  EXPECT_EQ(weapon(frame(view)).flash, 0);
}

TEST_F(ViewModelGlTest, BladeSweepsAcrossToTheLeftAndComesBack) {
  cViewModel view;
  // The same pistol model swings here, as the motion follows the item kind passed in and not the
  // mesh.
  view.setItem(&m_pistol, cItemDef::WEAPON_MELEE);
  const sBlob rest = weapon(frame(view));
  view.use();
  view.step(180);
  const sBlob mid = weapon(frame(view));
  EXPECT_LT(mid.x, rest.x - 20) << "mid-swing the weapon has crossed towards the middle";
  EXPECT_EQ(mid.flash, 0) << "blades do not flash";
  // 580 ms after use() the swing must be over and the weapon back at its resting place.
  view.step(400);
  EXPECT_EQ(view.motion(), cViewModel::MOTION_NONE);
  EXPECT_NEAR(weapon(frame(view)).x, rest.x, 2.5);
}

TEST_F(ViewModelGlTest, EveryWeaponShowsItsOwnShape) {
  const char* const WEAPONS[] = {"3ds\\pistoltest.3ds", "3ds\\knife.3ds", "3ds\\club.3ds", "3ds\\rifle.3ds",
                                 "3ds\\crossbow.3ds"};
  std::vector<sPicture> pictures;
  for (const char* file : WEAPONS) {
    SCOPED_TRACE(file);
    cModel model;
    ASSERT_GE(model.load(file, true), 0) << SDL_GetError();
    cViewModel view;
    // One kind for each model and no use() call, so the pictures differ by shape and not by
    // motion.
    view.setItem(&model, cItemDef::WEAPON_MELEE);
    pictures.push_back(frame(view));
    const sBlob b = weapon(pictures.back());
    EXPECT_GT(b.count, 150);
    EXPECT_GT(b.x, WIDTH * 0.5);
  }
  // Two weapons look alike when few pixels belong to one of them and not the other.
  for (size_t a = 0; a < pictures.size(); ++a)
    for (size_t b = a + 1; b < pictures.size(); ++b) {
      int apart = 0;
      for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
          const unsigned char* p = pictures[a].at(x, y);
          const unsigned char* q = pictures[b].at(x, y);
          const bool inA = !(p[0] == WALL && p[1] == WALL && p[2] == WALL);
          const bool inB = !(q[0] == WALL && q[1] == WALL && q[2] == WALL);
          // Counts pixels covered by exactly one of the two. Outlines of 1000 and 800 pixels
          // sharing 600 give 400 + 200 = 600; a mere difference in colour adds nothing.
          apart += inA != inB;
        }
      EXPECT_GT(apart, 300) << WEAPONS[a] << " and " << WEAPONS[b];
    }
  // All of them side by side in build/weapon_views.png, to look at.
  const int count = static_cast<int>(pictures.size());
  // One strip row is five pictures wide, 1600 pixels. Row 1 of picture 2 therefore starts at byte
  // (1600 + 640) * 3 = 6720.
  std::vector<unsigned char> strip(static_cast<size_t>(WIDTH) * count * HEIGHT * 3);
  for (int i = 0; i < count; ++i)
    for (int y = 0; y < HEIGHT; ++y)
      std::memcpy(&strip[(static_cast<size_t>(y) * WIDTH * count + static_cast<size_t>(i) * WIDTH) * 3],
                  pictures[i].at(0, y), WIDTH * 3);
  png_image image;
  // libpng's simplified API expects a cleared structure with the version set before it is used.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(WIDTH * count);
  image.height = HEIGHT;
  image.format = PNG_FORMAT_RGB;
  // The negative row stride tells libpng that the buffer starts with the bottom row, so the image
  // is written upright.
  EXPECT_NE(png_image_write_to_file(&image, (buildDir() + "/weapon_views.png").c_str(), 0, strip.data(),
                                    -static_cast<png_int_32>(WIDTH * count * 3), nullptr),
            0);
}

}  // namespace
