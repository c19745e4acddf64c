/*
 * Checks how named settings records are kept in memory, saved to settings.cfl and read back,
 * including cut files and failed saves. A cSettingsFile holds two parallel lists, names and
 * records, so an index found through one is used in the other. The tests fill it with store and
 * save it with write, then look at the raw bytes or load them into a second object, where nothing
 * left over from the first can hide a loss. Damage is made by cutting or replacing the file's
 * bytes before a read.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "ui/SettingsFile.h"

namespace {

class SettingsFileTest : public cTempDirTest {};

// Sets one float and one integer from the same number, so a record can be recognised by either:
// 0.3 gives a musicVolume of 0.3 and a bindings[3] of 30.
cSettings recordWithMusic(float music) {
  cSettings s;
  s.musicVolume = music;
  s.bindings[3] = static_cast<int32_t>(music * 100.0f);
  return s;
}

// Pins the layout byte by byte: a four-byte count with the low byte first, then a ten-byte field
// for each name, then 214 bytes for each record. Three entries make 4 + 30 + 642 = 676 bytes.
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
  // The second name field starts at 4 + 10 = 14. Reading it as a C string stops at the zero
  // padding, so this also shows that the field is terminated.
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

// Storing under a name already present replaces the record at the same index and must not move or
// add an entry, since names and records are matched by position.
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

// Nine characters and a terminating zero just fill the ten-byte field. A longer name must be
// refused with -1, as must an empty one, and neither attempt may change the list.
TEST_F(SettingsFileTest, NamesThatDoNotFitAreRefusedNotCut) {
  cSettingsFile file;
  ASSERT_EQ(file.store("abcdefghi", recordWithMusic(0.5f)), 0);
  // Cut to its field this name would overwrite the entry above.
  EXPECT_EQ(file.store("abcdefghijkl", recordWithMusic(0.9f)), -1);
  EXPECT_EQ(file.store("", recordWithMusic(0.9f)), -1);
  ASSERT_EQ(file.names, std::vector<std::string>({"abcdefghi"}));
  EXPECT_FLOAT_EQ(file.records[0].musicVolume, 0.5f);
  EXPECT_EQ(file.find("abcdefghijkl"), -1);
  // A shorter name that is only the beginning of a stored one must not match either.
  EXPECT_EQ(file.find("abcdefgh"), -1);
}

// DEFAULT can be stored while the file has no such entry, and after that store answers -1 and
// leaves the record alone. LATEST has no such protection and is replaced like an ordinary name.
TEST_F(SettingsFileTest, TheDefaultEntryIsNeverOverwritten) {
  cSettingsFile file;
  ASSERT_EQ(file.store(cSettingsFile::DEFAULT, recordWithMusic(0.5f)), 0) << "a file without one may get one";
  EXPECT_EQ(file.store(cSettingsFile::DEFAULT, recordWithMusic(0.9f)), -1);
  EXPECT_EQ(file.store(cSettingsFile::LATEST, recordWithMusic(0.9f)), 0);
  EXPECT_EQ(file.store(cSettingsFile::LATEST, recordWithMusic(0.7f)), 0) << "the last session's entry is rewritten";
  ASSERT_EQ(file.names.size(), 2u);
  EXPECT_FLOAT_EQ(file.records[0].musicVolume, 0.5f);
  EXPECT_FLOAT_EQ(file.records[1].musicVolume, 0.7f);
}

TEST_F(SettingsFileTest, WriteReplacesTheFileAndLeavesNoTemporary) {
  writeFile("settings.cfl", "old contents");
  // What a run killed while saving leaves behind.
  writeFile("settings.cfl.tmp", std::string(5000, 'k'));
  cSettingsFile file;
  file.store("mine", recordWithMusic(0.4f));
  ASSERT_EQ(file.write("settings.cfl"), 0);
  // One entry takes 4 + 10 + 214 = 228 bytes. Anything left from the 5000 stale bytes would show
  // up in this size.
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

// Lists copies of damaged files by their prefix; rfind with position 0 matches only at the start
// of the name. It searches the current directory, which is also where the relative name
// settings.cfl leads.
std::vector<std::string> keptCopies() {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind("settings.cfl.damaged-", 0) == 0)
      found.push_back(entry.path().filename().string());
  return found;
}

// A missing file and a broken one give different results, yet both leave the object usable with a
// single DEFAULT entry.
TEST_F(SettingsFileTest, MissingAndBrokenFilesAreToldApartAndGetTheirDefaultsBack) {
  cSettingsFile file;
  EXPECT_EQ(file.read("settings.cfl"), cSettingsFile::READ_MISSING);
  EXPECT_EQ(file.names, std::vector<std::string>({cSettingsFile::DEFAULT}));
  // In turn: one entry whose record has 5 of its 214 bytes, a huge count with almost nothing
  // behind it, a count cut in half, and an empty file. Explicit lengths keep the embedded zeros,
  // and the split literal stops "abc" from being taken as more hex digits of \xff.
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
    ASSERT_EQ(file.names, std::vector<std::string>({cSettingsFile::DEFAULT})) << b.bytes.size();
    EXPECT_TRUE(file.records[0] == cSettings::builtInDefaults());
  }
  EXPECT_NE(finishedLog().find("is invalid or corrupt"), std::string::npos);
}

// A save after a broken read must not destroy what could not be read: the damaged file is kept as
// a copy, while the entries that were still whole go into the new file.
TEST_F(SettingsFileTest, SavingAfterADamagedReadKeepsTheDamagedFileAndEverySalvagedEntry) {
  const struct {
    const char* what;
    bool withDefault;
  } cases[] = {{"the defaults survive", true}, {"the defaults are lost", false}};
  for (const auto& c : cases) {
    // Copies from the previous case would otherwise be counted again, and the check for exactly
    // one would fail.
    for (const std::string& old : keptCopies()) std::filesystem::remove(old);
    cSettingsFile file;
    if (c.withDefault) file.store(cSettingsFile::DEFAULT, recordWithMusic(0.1f));
    file.store("mine", recordWithMusic(0.2f));
    file.store(cSettingsFile::LATEST, recordWithMusic(0.3f));
    ASSERT_EQ(file.write("settings.cfl"), 0);
    const std::string whole = readFile("settings.cfl");
    // Three bytes off the end damage just the last record. LATEST was stored last, so it is the
    // one lost, while the names and earlier records stay whole.
    const std::string damaged = whole.substr(0, whole.size() - 3);
    writeFile("settings.cfl", damaged);

    cSettingsFile again;
    ASSERT_EQ(again.read("settings.cfl"), cSettingsFile::READ_BROKEN) << c.what;
    ASSERT_EQ(again.store("yours", recordWithMusic(0.4f)), 0);
    ASSERT_EQ(again.write("settings.cfl"), 0) << c.what;

    const std::vector<std::string> kept = keptCopies();
    ASSERT_EQ(kept.size(), 1u) << c.what;
    EXPECT_EQ(readFile(kept[0]), damaged) << c.what;
    cSettingsFile back;
    ASSERT_EQ(back.read("settings.cfl"), cSettingsFile::READ_OK) << c.what;
    // Looked up by name because the position of a DEFAULT entry that read had to add is not part
    // of what this test promises.
    const int32_t defaults = back.find(cSettingsFile::DEFAULT);
    ASSERT_GE(defaults, 0) << c.what;
    EXPECT_TRUE(back.records[static_cast<size_t>(defaults)] ==
                (c.withDefault ? recordWithMusic(0.1f) : cSettings::builtInDefaults()))
        << c.what;
    ASSERT_GE(back.find("mine"), 0) << c.what;
    EXPECT_TRUE(back.records[static_cast<size_t>(back.find("mine"))] == recordWithMusic(0.2f)) << c.what;
    EXPECT_GE(back.find("yours"), 0) << c.what;
    EXPECT_EQ(back.find(cSettingsFile::LATEST), -1) << "the cut record is not invented";
  }
}

}  // namespace
