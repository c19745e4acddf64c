#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "ui/SettingsFile.h"

namespace {

class SettingsFileTest : public cTempDirTest {};

cSettings recordWithMusic(float music) {
  cSettings s;
  s.musicVolume = music;
  s.bindings[3] = static_cast<int32_t>(music * 100.0f);
  return s;
}

TEST_F(SettingsFileTest, RecordsSitAfterAllNames) {
  cSettingsFile file;
  file.store("first", recordWithMusic(0.1f));
  file.store(cSettingsFile::LATEST, recordWithMusic(0.2f));
  file.store("third", recordWithMusic(0.3f));
  ASSERT_EQ(file.write("settings.cfl"), 0);
  const std::string bytes = readFile("settings.cfl");
  ASSERT_EQ(bytes.size(), 4u + 10u * 3 + 214u * 3);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\x00\x00\x00", 4));
  EXPECT_EQ(bytes.substr(4, 10), std::string("first\0\0\0\0\0", 10));
  EXPECT_EQ(std::string(bytes.c_str() + 14), "\xA3LATEST");
  // Record 2 starts at 4 + 10 N + 214 i and is read without the others.
  const cSettings third = cSettings::parse(reinterpret_cast<const uint8_t*>(bytes.data()) + 4 + 30 + 214 * 2);
  EXPECT_FLOAT_EQ(third.musicVolume, 0.3f);
  EXPECT_EQ(third.bindings[3], 30);

  cSettingsFile back;
  ASSERT_EQ(back.read("settings.cfl"), cSettingsFile::READ_OK);
  EXPECT_EQ(back.names, file.names);
  EXPECT_TRUE(back.records[1] == recordWithMusic(0.2f));
}

TEST_F(SettingsFileTest, StoringAnExistingNameKeepsItsPlace) {
  cSettingsFile file;
  file.store("a", recordWithMusic(0.1f));
  file.store("b", recordWithMusic(0.2f));
  file.store("a", recordWithMusic(0.9f));
  ASSERT_EQ(file.names.size(), 2u);
  EXPECT_EQ(file.names[0], "a");
  EXPECT_FLOAT_EQ(file.records[0].musicVolume, 0.9f);
  EXPECT_FLOAT_EQ(file.records[1].musicVolume, 0.2f);
}

TEST_F(SettingsFileTest, LongNamesAreCutToTheirField) {
  cSettingsFile file;
  file.store("abcdefghijkl", recordWithMusic(0.5f));
  ASSERT_EQ(file.write("settings.cfl"), 0);
  EXPECT_EQ(readFile("settings.cfl").substr(4, 10), std::string("abcdefghi\0", 10));
  cSettingsFile back;
  ASSERT_EQ(back.read("settings.cfl"), cSettingsFile::READ_OK);
  EXPECT_EQ(back.find("abcdefghijkl"), 0);
  EXPECT_EQ(back.find("abcdefghi"), 0);
  EXPECT_EQ(back.find("abcdefgh"), -1);
}

TEST_F(SettingsFileTest, WriteReplacesTheFileAndLeavesNoTemporary) {
  writeFile("settings.cfl", "old contents");
  cSettingsFile file;
  file.store("mine", recordWithMusic(0.4f));
  ASSERT_EQ(file.write("settings.cfl"), 0);
  EXPECT_EQ(readFile("settings.cfl").size(), 4u + 10 + 214);
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/settings.cfl.tmp"));
}

TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldFile) {
  writeFile("settings.cfl", "old contents");
  // The temporary file cannot be created where a folder of its name stands.
  writeFile("settings.cfl.tmp/blocker", "x");
  cSettingsFile file;
  file.store("mine", recordWithMusic(0.4f));
  EXPECT_EQ(file.write("settings.cfl"), -1);
  EXPECT_EQ(readFile("settings.cfl"), "old contents");
  EXPECT_NE(finishedLog().find("Could not save settings.cfl; the previous file is kept"), std::string::npos);
}

TEST_F(SettingsFileTest, MissingAndBrokenFilesAreToldApart) {
  cSettingsFile file;
  EXPECT_EQ(file.read("settings.cfl"), cSettingsFile::READ_MISSING);
  const struct {
    std::string bytes;
  } broken[] = {{std::string("\x01\x00\x00\x00"
                             "mine\0\0\0\0\0\0"
                             "short",
                             19)},
                {std::string("\xff\xff\xff\xff"
                             "abc",
                             7)},
                {std::string("\x01\x00", 2)},
                {std::string()}};
  for (const auto& b : broken) {
    writeFile("settings.cfl", b.bytes);
    EXPECT_EQ(file.read("settings.cfl"), cSettingsFile::READ_BROKEN) << b.bytes.size();
    EXPECT_TRUE(file.names.empty());
    EXPECT_TRUE(file.records.empty());
  }
  EXPECT_NE(finishedLog().find("is invalid or corrupt"), std::string::npos);
}

}  // namespace
