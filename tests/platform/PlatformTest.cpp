#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "platform/Platform.h"
#include "support/TempDir.h"

namespace {

class DataPathTest : public cTempDirTest {};

TEST_F(DataPathTest, BackslashPathsFindFilesWhateverTheirCase) {
  writeFile("img/alpha.tga", "A");
  writeFile("Sounds/Action.wav", "B");
  const struct {
    const char* written;
    const char* found;
  } cases[] = {
      {"img\\alpha.tga", "img/alpha.tga"},
      {"IMG\\alpha.tga", "img/alpha.tga"},
      {"Img\\ALPHA.TGA", "img/alpha.tga"},
      {"sounds\\action.wav", "Sounds/Action.wav"},
      {"img/alpha.tga", "img/alpha.tga"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::resolveDataPath(c.written), c.found) << c.written;
    FILE* f = platform::openDataFile(c.written, "rb");
    ASSERT_NE(f, nullptr) << c.written;
    std::fclose(f);
  }
}

TEST_F(DataPathTest, MissingPiecesKeepTheirSpellingSoNewFilesCanBeWritten) {
  writeFile("S_MDL/old.cpm", "x");
  EXPECT_EQ(platform::resolveDataPath("s_mdl\\pistol.cpm"), "S_MDL/pistol.cpm");
  EXPECT_EQ(platform::resolveDataPath("new\\dir\\file.cpm"), "new/dir/file.cpm");
  platform::makeParentDirectories("new\\dir\\file.cpm");
  FILE* f = platform::openDataFile("new\\dir\\file.cpm", "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(readFile("new/dir/file.cpm"), "");
}

TEST(Platform, ClockStringsHaveTheRuntimeShapes) {
  EXPECT_TRUE(std::regex_match(platform::timeOfDayString(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]")));
  EXPECT_TRUE(std::regex_match(platform::dateString(), std::regex("[01][0-9]/[0-3][0-9]/[0-9][0-9]")));
}

TEST(Platform, AudioDeviceIsTheDefaultUnlessOneIsNamed) {
  EXPECT_EQ(platform::audioDeviceName(""), nullptr);
  const std::string named = "Wave File Writer";
  EXPECT_STREQ(platform::audioDeviceName(named), "Wave File Writer");
}

}  // namespace
