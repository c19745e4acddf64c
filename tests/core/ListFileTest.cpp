#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ListFile.h"
#include "support/TempDir.h"

namespace {

class ListFileTest : public cTempDirTest {};

std::string le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A players.cfl record: its length first, then whatever the owner stores.
std::string playerRecord(const std::string& body) { return le32(static_cast<uint32_t>(4 + body.size())) + body; }

std::string settingsRecord(char fill) { return std::string(cRecordList::SETTINGS_RECORD_SIZE, fill); }

TEST_F(ListFileTest, EmptyPlayersListIsFourZeroBytes) {
  const cRecordList players = cRecordList::players();
  ASSERT_EQ(players.write({}), 0);
  EXPECT_EQ(readFile("players.cfl"), std::string(4, '\0'));
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(players.listNames(names), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(players.find("anna"), -1);
}

TEST_F(ListFileTest, MissingListIsEmptyAndSavingCreatesIt) {
  const cRecordList players = cRecordList::players();
  std::vector<std::string> names;
  EXPECT_EQ(players.listNames(names), -1);
  EXPECT_EQ(players.find("anna"), -1);
  ASSERT_EQ(players.saveEntry("anna", playerRecord("xyz")), 0);
  EXPECT_EQ(readFile("players.cfl"), le32(1) + std::string("anna\0", 5) + playerRecord("xyz"));
}

TEST_F(ListFileTest, SavingUnderAnExistingNameKeepsItsPlace) {
  const cRecordList players = cRecordList::players();
  ASSERT_EQ(players.saveEntry("anna", playerRecord("first")), 0);
  ASSERT_EQ(players.saveEntry("bert", playerRecord("b")), 0);
  ASSERT_EQ(players.saveEntry("anna", playerRecord("second!")), 0);
  EXPECT_EQ(readFile("players.cfl"),
            le32(2) + std::string("anna\0bert\0", 10) + playerRecord("second!") + playerRecord("b"));
  ASSERT_EQ(players.saveEntry("carl", playerRecord("c")), 0);
  uint32_t count = 0;
  long start = 0;
  EXPECT_EQ(players.find("carl", &count, &start), 2);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(start, 4 + 15);
  EXPECT_EQ(players.find("Anna"), -1);
}

TEST_F(ListFileTest, PlayersListNamesEveryEntryAndSettingsHidesReservedOnes) {
  const std::string latest = cRecordList::reservedName("LATEST");
  ASSERT_EQ(latest, "\xA3LATEST");
  const cRecordList players = cRecordList::players();
  const cRecordList settings = cRecordList::settings();
  for (const std::string& name : {latest, std::string("mine"), cRecordList::reservedName("DEFAULT")}) {
    ASSERT_EQ(players.saveEntry(name, playerRecord("r")), 0);
    ASSERT_EQ(settings.saveEntry(name, settingsRecord('s')), 0);
  }
  std::vector<std::string> names;
  ASSERT_EQ(players.listNames(names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{latest, "mine",
                                             "\xA3"
                                             "DEFAULT"}));
  ASSERT_EQ(settings.listNames(names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"mine"}));
  EXPECT_EQ(settings.find(latest), 0);
}

TEST_F(ListFileTest, SettingsRecordIsFoundAtItsOffsetWithoutReadingTheOthers) {
  // Hand-built: the bytes after each name's terminator are junk, and the first record is cut
  // to nothing but the right length of noise.
  std::string file = le32(3);
  file += std::string("alpha\0JUNK", 10);
  file += std::string("b\0\x01\x02\x03\x04\x05\x06\x07\x08", 10);
  file += std::string("ninechars\0", 10);
  file += settingsRecord('0') + settingsRecord('1') + settingsRecord('2');
  writeFile("settings.cfl", file);
  const cRecordList settings = cRecordList::settings();
  std::string record;
  ASSERT_EQ(settings.readRecord(2, record), 0);
  EXPECT_EQ(record, settingsRecord('2'));
  EXPECT_EQ(4 + 10 * 3 + 214 * 2, static_cast<int>(file.find('2', 34)));
  EXPECT_EQ(settings.readRecord(3, record), -1);
  EXPECT_EQ(settings.find("b"), 1);
  EXPECT_EQ(settings.find("ninechars"), 2);
  std::vector<std::string> names;
  ASSERT_EQ(settings.listNames(names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "b", "ninechars"}));
}

TEST_F(ListFileTest, NamesLongerThanTheirFieldAreCut) {
  const cRecordList settings = cRecordList::settings();
  ASSERT_EQ(settings.saveEntry("averylongname", settingsRecord('x')), 0);
  EXPECT_EQ(readFile("settings.cfl"), le32(1) + std::string("averylong\0", 10) + settingsRecord('x'));
  EXPECT_EQ(settings.find("averylongname"), 0);
  EXPECT_EQ(settings.find("averylong"), 0);

  const cRecordList players = cRecordList::players();
  const std::string longName(300, 'n');
  ASSERT_EQ(players.saveEntry(longName, playerRecord("r")), 0);
  std::vector<std::string> names;
  ASSERT_EQ(players.listNames(names), 0);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], std::string(127, 'n'));
  EXPECT_EQ(players.find(longName), 0);
}

TEST_F(ListFileTest, BrokenListsAreRefusedAndLogged) {
  const std::vector<std::string> files = {
      le32(1000) + std::string("anna\0", 5) + playerRecord("r"),  // count beyond the file
      le32(1) + std::string(200, 'n'),                            // name without its end
      le32(1) + std::string("anna\0", 5) + le32(500) + "short",   // record longer than the file
      le32(1) + std::string("anna\0", 5) + le32(2),               // record shorter than its length field
      std::string("\x01\x00", 2),                                 // count cut off
  };
  for (const std::string& bytes : files) {
    writeFile("players.cfl", bytes);
    std::vector<sListEntry> entries;
    EXPECT_EQ(cRecordList::players().read(entries), -1);
    EXPECT_TRUE(entries.empty());
  }
  const std::string log = finishedLog();
  EXPECT_NE(log.find("List file \"players.cfl\" is invalid or corrupt</td>"), std::string::npos);
}

TEST_F(ListFileTest, KeyNamesFillTheirSlotsAndIgnoreCodesOutOfRange) {
  std::string file;
  for (int i = 0; i < 16; ++i) file += "cmd" + std::to_string(i) + (i % 3 ? " " : "\r\n");
  file += "\nEscape 27\tSpace 32\nNothing 0 Beyond 322 Last 321 Neg -4\nSpace2 32\n";
  writeFile("keynames.cfl", file);
  cKeyNames names;
  ASSERT_EQ(names.load(), 0);
  EXPECT_STREQ(names.command(0), "cmd0           ");
  EXPECT_STREQ(names.command(15), "cmd15          ");
  EXPECT_STREQ(names.key(27), "Escape             ");
  EXPECT_STREQ(names.key(32), "Space2             ");
  EXPECT_STREQ(names.key(321), "Last               ");
  EXPECT_STREQ(names.key(0), "?                  ");
  EXPECT_STREQ(names.key(1), "?                  ");
  EXPECT_STREQ(names.key(322), "");
}

TEST_F(ListFileTest, MissingKeyNamesLeaveBlanks) {
  cKeyNames names;
  EXPECT_EQ(names.load(), -1);
  EXPECT_STREQ(names.command(3), "               ");
  EXPECT_STREQ(names.key(100), "?                  ");
}

TEST_F(ListFileTest, KeyNamesWithTooFewCommandsStillReadTheirKeys) {
  writeFile("keynames.cfl", "forward back left\nEscape 27 Return 13 AVeryLongKeyNameIndeed 40\n");
  cKeyNames names;
  ASSERT_EQ(names.load(), 0);
  EXPECT_STREQ(names.command(2), "left           ");
  EXPECT_STREQ(names.command(3), "               ");
  EXPECT_STREQ(names.key(27), "Escape             ");
  EXPECT_STREQ(names.key(13), "Return             ");
  EXPECT_STREQ(names.key(40), "AVeryLongKeyNameInd");
  EXPECT_NE(finishedLog().find("keynames.cfl names only 3 of the 16 commands</td>"), std::string::npos);
}

TEST(HierarchyTest, LinesGiveDepthAndName) {
  struct sCase {
    const char* line;
    bool named;
    int depth;
    const char* name;
  };
  const std::vector<sCase> cases = {
      {"Creature", true, 0, "Creature"},
      {"-Human", true, 1, "Human"},
      {"  \t- Human", true, 1, "Human"},
      {"- \t-Warrior", true, 2, "Warrior"},
      {"--Half-elf the rest", true, 2, "Half-elf"},
      {"Item ~ a comment", true, 0, "Item"},
      {"~-Ghost", false, 0, ""},
      {"", false, 0, ""},
      {"-- \r", false, 0, ""},
      {"Door\r", true, 0, "Door"},
  };
  for (const sCase& c : cases) {
    int depth = -1;
    std::string name;
    EXPECT_EQ(cHierarchy::parseLine(c.line, &depth, &name), c.named) << c.line;
    if (!c.named) continue;
    EXPECT_EQ(depth, c.depth) << c.line;
    EXPECT_EQ(name, c.name) << c.line;
  }
}

class HierarchyFileTest : public cTempDirTest {};

TEST_F(HierarchyFileTest, IndicesCountFromTheMatchAbove) {
  writeFile("hierarchy.cfl",
            "~ types, races, classes\nCreature\n-Human\n--Warrior\n--Mage\n\t-Orc\n--Shaman\n- -Brute\n"
            "Item\n-Weapon\n--Sword\n");
  cHierarchy hierarchy;
  ASSERT_EQ(hierarchy.load(), 0);
  struct sCase {
    const char *type, *race, *cls;
    int typeIndex, raceIndex, classIndex;
  };
  const std::vector<sCase> cases = {
      {"Creature", "Orc", "Brute", 0, 1, 1},    {"Creature", "Human", "Mage", 0, 0, 1},
      {"Item", "Weapon", "Sword", 1, 0, 0},     {"Creature", "Elf", "Brute", 0, -7, -7},
      {"Vehicle", "Human", "Mage", -7, -7, -7},
  };
  for (const sCase& c : cases) {
    int t = -7, r = -7, k = -7;
    hierarchy.find(c.type, c.race, c.cls, &t, &r, &k);
    EXPECT_EQ(t, c.typeIndex) << c.type << c.race << c.cls;
    EXPECT_EQ(r, c.raceIndex) << c.type << c.race << c.cls;
    EXPECT_EQ(k, c.classIndex) << c.type << c.race << c.cls;
  }
}

TEST_F(HierarchyFileTest, MissingFileLeavesTheCallersValues) {
  cHierarchy hierarchy;
  EXPECT_EQ(hierarchy.load(), -1);
  int t = 4, r = 5, k = 6;
  hierarchy.find("Creature", "Human", "Mage", &t, &r, &k);
  EXPECT_EQ(t + r + k, 15);
}

}  // namespace
