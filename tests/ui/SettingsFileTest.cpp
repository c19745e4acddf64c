#include <gtest/gtest.h>

#include <sys/stat.h>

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

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST_F(SettingsFileTest, RecordsSitAfterAllNames) {
  cSettingsFile file;
  file.store("first", recordWithMusic(0.1f));
  file.store(cSettingsFile::LATEST, recordWithMusic(0.2f));
  file.store("third", recordWithMusic(0.3f));
  const std::vector<uint8_t> bytes = file.serialize();
  ASSERT_EQ(bytes.size(), 4u + 10u * 3 + 214u * 3);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4 + 10])), "\xA3LATEST");
  // Record 2 starts at 4 + 10 N + 214 i and is read without the others.
  const cSettings third = cSettings::parse(&bytes[4 + 30 + 214 * 2]);
  EXPECT_FLOAT_EQ(third.musicVolume, 0.3f);
  EXPECT_EQ(third.bindings[3], 30);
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
  const std::vector<uint8_t> bytes = file.serialize();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4]), 10), std::string("abcdefghi\0", 10));
  cSettingsFile back;
  ASSERT_EQ(back.parse(bytes), cSettingsFile::READ_OK);
  EXPECT_EQ(back.find("abcdefghijkl"), 0);
  EXPECT_EQ(back.find("abcdefghi"), 0);
  EXPECT_EQ(back.find("abcdefgh"), -1);
}

TEST_F(SettingsFileTest, BytesAfterTheTerminatorOfANameDoNotCount) {
  std::string text("\x01\x00\x00\x00" "mine\0junk!", 14);
  text += std::string(214, '\0');
  cSettingsFile file;
  ASSERT_EQ(file.parse(bytesOf(text)), cSettingsFile::READ_OK);
  EXPECT_EQ(file.find("mine"), 0);
}

TEST_F(SettingsFileTest, AFileCutShortKeepsOnlyItsWholeEntries) {
  cSettingsFile file;
  file.store("a", recordWithMusic(0.1f));
  file.store("b", recordWithMusic(0.2f));
  std::vector<uint8_t> bytes = file.serialize();
  const struct {
    size_t keep;
    size_t entries;
  } cases[] = {{bytes.size() - 1, 1}, {4 + 20 + 214, 1}, {4 + 20 + 100, 0}, {4 + 15, 0}, {2, 0}, {0, 0}};
  for (const auto& c : cases) {
    cSettingsFile back;
    EXPECT_EQ(back.parse(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(c.keep))),
              cSettingsFile::READ_BROKEN)
        << c.keep;
    EXPECT_EQ(back.names.size(), c.entries) << c.keep;
    EXPECT_EQ(back.records.size(), c.entries) << c.keep;
  }
}

TEST_F(SettingsFileTest, AHugeCountIsNotBelieved) {
  cSettingsFile file;
  EXPECT_EQ(file.parse(bytesOf(std::string("\xff\xff\xff\xff" "abc", 7))), cSettingsFile::READ_BROKEN);
  EXPECT_TRUE(file.names.empty());
}

TEST_F(SettingsFileTest, WriteReplacesTheFileAndLeavesNoTemporary) {
  writeFile("settings.cfl", "old contents");
  cSettingsFile file;
  file.store("mine", recordWithMusic(0.4f));
  ASSERT_EQ(file.write("settings.cfl"), 0);
  const std::vector<uint8_t> expected = file.serialize();
  EXPECT_EQ(readFile("settings.cfl"), std::string(expected.begin(), expected.end()));
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/settings.cfl.tmp"));
}

TEST_F(SettingsFileTest, AFailedWriteKeepsTheOldFile) {
  writeFile("settings.cfl", "old contents");
  // The temporary file cannot be created where a folder of its name stands.
  std::filesystem::create_directory(m_dir + "/settings.cfl.tmp");
  writeFile("settings.cfl.tmp/blocker", "x");
  cSettingsFile file;
  file.store("mine", recordWithMusic(0.4f));
  EXPECT_EQ(file.write("settings.cfl"), -1);
  EXPECT_EQ(readFile("settings.cfl"), "old contents");
  EXPECT_NE(finishedLog().find("Could not"), std::string::npos);
}

TEST_F(SettingsFileTest, MissingAndBrokenFilesAreToldApart) {
  cSettingsFile file;
  EXPECT_EQ(file.read("settings.cfl"), cSettingsFile::READ_MISSING);
  writeFile("settings.cfl", std::string("\x01\x00\x00\x00" "mine\0\0\0\0\0\0" "short", 19));
  EXPECT_EQ(file.read("settings.cfl"), cSettingsFile::READ_BROKEN);
  EXPECT_NE(finishedLog().find("settings.cfl is cut short"), std::string::npos);
}

}  // namespace
