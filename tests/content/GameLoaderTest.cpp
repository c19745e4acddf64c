#include <gtest/gtest.h>

#include "ContentFiles.h"
#include "render/Image.h"

namespace {

// Every picture the game opens by a fixed name loads through the game's own loader, in the
// size and depth its users sample.
TEST(GeneratedPictures, EveryPictureLoadsThroughTheGamesLoader) {
  const struct {
    const char* file;
    int width, height, bits;
  } pictures[] = {
      {"img/alpha.tga", 256, 256, 32},     {"img/menu.tga", 1024, 1024, 32},
      {"img/pointer.tga", 0, 0, 32},       {"img/interface.tga", 0, 0, 32},
      {"img/crosshair.tga", 0, 0, 32},     {"img/credits.tga", 0, 0, 32},
      {"img/objects.tga", 0, 0, 32},       {"img/loading.bmp", 128, 128, 24},
      {"particles/explo32x32.tga", 32, 32, 32}, {"particles/smoke04.tga", 0, 0, 32},
  };
  for (const auto& p : pictures) {
    cImage image;
    const std::string path = gameDir() + "/" + p.file;
    ASSERT_EQ(image.load(path.c_str()), 0) << p.file;
    if (p.width) {
      EXPECT_EQ(image.width(), p.width) << p.file;
    }
    if (p.height) {
      EXPECT_EQ(image.height(), p.height) << p.file;
    }
    EXPECT_EQ(image.bitsPerPixel(), p.bits) << p.file;
    EXPECT_GT(image.width(), 0) << p.file;
    EXPECT_GT(image.height(), 0) << p.file;
  }
}

}  // namespace
