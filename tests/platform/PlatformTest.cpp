/*
 * Exercises the file and system helpers against real files in a temporary folder. Data paths may
 * use backslashes and the wrong case, and are matched piece by piece to what is on disk. Atomic
 * writes go through a temporary file beside the target, so a failure leaves the old contents
 * readable. Kept copies take a fresh name each time, which lets a caller save the original before
 * it is replaced.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>

#include "platform/DurableFile.h"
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
      {"img\\alpha.tga", "img/alpha.tga"}, {"IMG\\alpha.tga", "img/alpha.tga"},
      {"Img\\ALPHA.TGA", "img/alpha.tga"}, {"sounds\\action.wav", "Sounds/Action.wav"},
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
  // The folder exists, so its real spelling S_MDL is taken; pistol.cpm does not, so it stays as
  // written. Without this a new file would end up in a second folder that differs only in case.
  EXPECT_EQ(platform::resolveDataPath("s_mdl\\pistol.cpm"), "S_MDL/pistol.cpm");
  EXPECT_EQ(platform::resolveDataPath("new\\dir\\file.cpm"), "new/dir/file.cpm");
  // Opening a file for writing does not create folders, so the parents have to be made first.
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
  // An empty name becomes a null pointer, not an empty string.
  EXPECT_EQ(platform::audioDeviceName(""), nullptr);
  const std::string named = "Wave File Writer";
  EXPECT_STREQ(platform::audioDeviceName(named), "Wave File Writer");
}

}  // namespace

namespace {

class DurableFileTest : public cTempDirTest {};

TEST_F(DurableFileTest, AtomicWriteReplacesTheFileAndOverwritesAStaleTemporary) {
  writeFile("list.cfl", "old");
  // The stale temporary is far longer than the new contents, so any of its bytes left behind would
  // show up in the comparison below.
  writeFile("list.cfl.tmp", std::string(10000, 'k'));
  // The error text is written on failure only; success must leave the caller's string as it was.
  std::string error = "untouched";
  ASSERT_EQ(platform::writeFileAtomically("list.cfl", "new bytes", &error), 0);
  EXPECT_EQ(readFile("list.cfl"), "new bytes");
  EXPECT_FALSE(std::filesystem::exists("list.cfl.tmp"));
  EXPECT_EQ(error, "untouched");
  // Backslash paths are data paths like any other.
  writeFile("saves/deep.cfl", "old");
  // The explicit length keeps the zero byte, at which a plain C string would end.
  ASSERT_EQ(platform::writeFileAtomically("saves\\deep.cfl", std::string("\0\1", 2)), 0);
  EXPECT_EQ(readFile("saves/deep.cfl"), std::string("\0\1", 2));
}

TEST_F(DurableFileTest, AFailedAtomicWriteLeavesTheOldFileAndSaysWhy) {
  writeFile("list.cfl", "old");
  // Writing a file below list.cfl.tmp turns that name into a folder, so the temporary cannot be
  // created and the write fails before it touches list.cfl.
  writeFile("list.cfl.tmp/blocker", "x");
  std::string error;
  EXPECT_EQ(platform::writeFileAtomically("list.cfl", "new", &error), -1);
  EXPECT_EQ(readFile("list.cfl"), "old");
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  // Unlike makeParentDirectories, an atomic write does not create missing folders.
  EXPECT_EQ(platform::writeFileAtomically("no/such/folder/list.cfl", "new", &error), -1);
  EXPECT_FALSE(std::filesystem::exists("no"));
}

TEST_F(DurableFileTest, KeptCopiesNeverReplaceEarlierOnes) {
  writeFile("list.cfl", "first");
  EXPECT_EQ(platform::keepCopy("list.cfl", ".kept"), "list.cfl.kept");
  writeFile("list.cfl", "second");
  // The plain suffix is taken, so counting starts at -2. The next call gets -3 although the
  // contents have not changed.
  EXPECT_EQ(platform::keepCopy("list.cfl", ".kept"), "list.cfl.kept-2");
  EXPECT_EQ(platform::keepCopy("list.cfl", ".kept"), "list.cfl.kept-3");
  EXPECT_EQ(readFile("list.cfl.kept"), "first");
  EXPECT_EQ(readFile("list.cfl.kept-2"), "second");
  // The kept copy keeps its bytes when the original is then replaced the atomic way.
  ASSERT_EQ(platform::writeFileAtomically("list.cfl", "third"), 0);
  EXPECT_EQ(readFile("list.cfl.kept-3"), "second");
  // With no original there is nothing to copy, and the empty name reports that.
  EXPECT_EQ(platform::keepCopy("missing.cfl", ".kept"), "");
  // The stamp is eight characters, a dash and six more: 8 + 1 + 6 = 15.
  EXPECT_EQ(platform::fileTimeStamp(0).size(), 15u);
  EXPECT_EQ(platform::fileTimeStamp(0)[8], '-');
}

}  // namespace
