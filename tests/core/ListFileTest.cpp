/*
 * Checks the binary lists of named records, the table of command and key names, and the hierarchy
 * of types, races and classes. A list file is a count, then the names, then the records in the
 * same order; cRecordList::players() ends each name at its zero byte and starts each record with
 * its length, while cRecordList::settings() uses fixed name slots and fixed record sizes. Many
 * tests build these bytes by hand with the helpers below and compare whole files, so they pin the
 * format as well as the behaviour. Others damage a file to see what is still read and what a later
 * save may overwrite.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ListFile.h"
#include "platform/DurableFile.h"
#include "support/TempDir.h"

namespace {

class ListFileTest : public cTempDirTest {};

// Writes the lowest byte first, whatever the machine's own order: 500 is 0x1F4 and becomes F4 01
// 00 00.
std::string le32(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A players.cfl record: its length first, then whatever the owner stores.
std::string playerRecord(const std::string& body) { return le32(static_cast<uint32_t>(4 + body.size())) + body; }

// Settings records have one fixed size and no length in front, so a repeated fill character is
// enough to tell them apart.
std::string settingsRecord(char fill) { return std::string(cRecordList::SETTINGS_RECORD_SIZE, fill); }

std::string platformStamp() { return platform::fileTimeStamp(); }

// Looks in the current directory, where the tests write their files. A directory is listed in no
// particular order, so the names are sorted to give a stable result.
std::vector<std::string> filesStartingWith(const std::string& prefix) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().filename().string());
  std::sort(found.begin(), found.end());
  return found;
}

TEST_F(ListFileTest, EmptyPlayersListIsFourZeroBytes) {
  const cRecordList players = cRecordList::players();
  ASSERT_EQ(players.write({}), 0);
  EXPECT_EQ(readFile("players.cfl"), std::string(4, '\0'));
  // The vector starts with a stale name to show that listNames clears it even when there is
  // nothing to add.
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(players.listNames(names), 0);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(players.find("anna"), -1);
}

// A missing file makes listNames return -1, unlike an empty list, which gives 0. Saving treats it
// as a list without entries: the result is count 1, the name with its zero byte, and a record
// whose length of 7 includes its own four bytes.
TEST_F(ListFileTest, MissingListIsEmptyAndSavingCreatesIt) {
  const cRecordList players = cRecordList::players();
  std::vector<std::string> names;
  EXPECT_EQ(players.listNames(names), -1);
  EXPECT_EQ(players.find("anna"), -1);
  ASSERT_EQ(players.saveEntry("anna", playerRecord("xyz")), 0);
  EXPECT_EQ(readFile("players.cfl"), le32(1) + std::string("anna\0", 5) + playerRecord("xyz"));
}

// Saving "anna" again replaces her record in the first place, though its size changes and bert's
// record has to move. A new name goes to the end.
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
  // The records start after the 4-byte count and three names of 5 bytes each with their zero
  // bytes, at offset 19.
  EXPECT_EQ(start, 4 + 15);
  // Names are compared with their case.
  EXPECT_EQ(players.find("Anna"), -1);
}

// Reserved names start with the byte A3. Settings leave them out of listNames, but find still
// reaches them, here at index 0, so hidden entries keep their place in the count.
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
  // The literal is split because D, E, F and A are hex digits and would otherwise be read as part
  // of \xA3. "LATEST" needs no split, as L is not one.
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
  // Each name slot is exactly 10 bytes. A name ends at its first zero byte, and what follows it in
  // the slot must be ignored.
  file += std::string("alpha\0JUNK", 10);
  file += std::string("b\0\x01\x02\x03\x04\x05\x06\x07\x08", 10);
  file += std::string("ninechars\0", 10);
  file += settingsRecord('0') + settingsRecord('1') + settingsRecord('2');
  writeFile("settings.cfl", file);
  const cRecordList settings = cRecordList::settings();
  std::string record;
  ASSERT_EQ(settings.readRecord(2, record), 0);
  EXPECT_EQ(record, settingsRecord('2'));
  // Proves the layout that readRecord relies on: the count and three slots take 34 bytes and two
  // records of 214 follow, so the third starts at 462. The search begins at 34 to skip the header.
  EXPECT_EQ(4 + 10 * 3 + 214 * 2, static_cast<int>(file.find('2', 34)));
  // Indices run from 0 to 2 here, so an index equal to the count is refused.
  EXPECT_EQ(settings.readRecord(3, record), -1);
  EXPECT_EQ(settings.find("b"), 1);
  EXPECT_EQ(settings.find("ninechars"), 2);
  std::vector<std::string> names;
  ASSERT_EQ(settings.listNames(names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "b", "ninechars"}));
}

// A settings slot holds nine characters and the zero byte. A longer name must be refused, since
// cutting it could hit another entry's name and replace the wrong record.
TEST_F(ListFileTest, NamesThatDoNotFitAreRefusedNotCut) {
  const cRecordList settings = cRecordList::settings();
  ASSERT_EQ(settings.saveEntry("averyvery", settingsRecord('a')), 0);
  const std::string before = readFile("settings.cfl");
  // Cut to nine characters this would overwrite "averyvery".
  EXPECT_EQ(settings.saveEntry("averyverylongname", settingsRecord('x')), -1);
  EXPECT_EQ(settings.saveEntry("", settingsRecord('x')), -1);
  EXPECT_EQ(readFile("settings.cfl"), before);
  // Looking up must not cut the name either, or it would wrongly find "averyvery" at index 0.
  EXPECT_EQ(settings.find("averyverylongname"), -1);
  EXPECT_EQ(settings.find("averyvery"), 0);

  const cRecordList players = cRecordList::players();
  ASSERT_EQ(players.saveEntry(std::string(127, 'n'), playerRecord("r")), 0);
  EXPECT_EQ(players.saveEntry(std::string(128, 'n'), playerRecord("r")), -1);
  // A zero byte inside a name would end it early in the file and shift the names after it. The
  // list read below shows that the refused write left the file as it was.
  EXPECT_EQ(players.write({sListEntry{std::string("a\0b", 3), playerRecord("r")}}), -1);
  std::vector<std::string> names;
  ASSERT_EQ(players.listNames(names), 0);
  EXPECT_EQ(names, std::vector<std::string>({std::string(127, 'n')}));
}

// acceptsName is stricter than saveEntry: it also turns down reserved names, which saveEntry
// stores without complaint in the test of reserved names above.
TEST_F(ListFileTest, PlayersMaySaveOnlyUnderTheirOwnFittingNames) {
  const cRecordList settings = cRecordList::settings();
  const cRecordList players = cRecordList::players();
  const struct {
    const cRecordList* list;
    std::string name;
    bool accepted;
    const char* messagePart;
  } cases[] = {
      {&settings, "mine", true, ""},
      {&settings, "ninechars", true, ""},
      {&settings, "tencharsxx", false, "at most 9 characters"},
      {&settings, "averyveryverylongname", false, "\"averyveryverylongname\" has 21"},
      {&settings, "", false, "cannot be empty"},
      {&settings, cRecordList::reservedName("DEFAULT"), false, "belong to the game"},
      {&settings, cRecordList::reservedName("LATEST"), false, "belong to the game"},
      {&settings, "\xA3", false, "belong to the game"},
      {&settings, std::string("ab\0cd", 5), false, "zero byte"},
      {&players, std::string(127, 'p'), true, ""},
      {&players, std::string(128, 'p'), false, "at most 127 characters"},
      {&players, "", false, "cannot be empty"},
      {&players, cRecordList::reservedName("UNLOADED"), false, "belong to the game"},
  };
  for (const auto& c : cases) {
    // An accepted name must leave the message alone, so it starts with a text that can be
    // recognised.
    std::string message = "untouched";
    EXPECT_EQ(c.list->acceptsName(c.name, &message), c.accepted) << c.name;
    if (c.accepted)
      EXPECT_EQ(message, "untouched") << c.name;
    else
      EXPECT_NE(message.find(c.messagePart), std::string::npos) << c.name << ": " << message;
  }
  // The message is optional; without it the refusal can still be found in the log.
  EXPECT_FALSE(settings.acceptsName("averyveryverylongname"));
  EXPECT_NE(finishedLog().find("Refused to save under a name in settings.cfl: Settings names are at most 9"),
            std::string::npos);
}

// Damage is not a failed read: read returns 0, sets the flag and keeps the entries whose records
// came through whole. Bytes left over after the last record count as damage too, and so does a
// file with no bytes at all, though a missing one is a failure for listNames.
TEST_F(ListFileTest, DamagedListsKeepEveryEntryReadWhole) {
  const struct {
    std::string bytes;
    std::vector<std::string> kept;
  } files[] = {
      {le32(1000) + std::string("anna\0", 5) + playerRecord("r"), {}},  // count beyond the file
      {le32(1) + std::string(200, 'n'), {}},                            // name without its end
      {le32(2) + std::string("anna\0bert\0", 10) + playerRecord("a") + le32(500) + "short", {"anna"}},
      {le32(2) + std::string("anna\0bert\0", 10) + playerRecord("a") + le32(2), {"anna"}},  // length below 4
      {le32(1) + std::string("anna\0", 5) + playerRecord("a") + "trailing", {"anna"}},
      {std::string("\x01\x00", 2), {}},  // count cut off
      {std::string(), {}},
  };
  for (const auto& f : files) {
    writeFile("players.cfl", f.bytes);
    // The stale entry must be gone afterwards, even when nothing could be read.
    std::vector<sListEntry> entries{sListEntry{"stale", "x"}};
    bool damaged = false;
    EXPECT_EQ(cRecordList::players().read(entries, &damaged), 0) << f.bytes.size();
    EXPECT_TRUE(damaged) << f.bytes.size();
    std::vector<std::string> names;
    for (const sListEntry& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, f.kept) << f.bytes.size();
    EXPECT_EQ(cRecordList::players().find("bert"), -1) << "an entry without its record is not there";
  }
  // The quoted message belongs to the third file: 4 bytes of count, 10 of names, 5 for anna's
  // record, then a length of 4 bytes and the 5 of "short" make 28.
  const std::string log = finishedLog();
  EXPECT_NE(log.find("List file \"players.cfl\" is invalid or corrupt: it promises 2 entries in 28 bytes; the 1 read "
                     "whole before the damage are kept</td>"),
            std::string::npos);
}

TEST_F(ListFileTest, ACutAtAnyByteOfTheLastRecordKeepsAllEarlierOnes) {
  const struct {
    cRecordList list;
    std::vector<sListEntry> entries;
  } lists[] = {
      {cRecordList::players(),
       {{"anna", playerRecord("first record")}, {"bert", playerRecord("b")}, {"carl", playerRecord("the last one")}}},
      {cRecordList::settings(),
       {{"one", settingsRecord('1')}, {"two", settingsRecord('2')}, {"three", settingsRecord('3')}}},
  };
  for (const auto& l : lists) {
    ASSERT_EQ(l.list.write(l.entries), 0);
    const std::string whole = readFile(l.list.path());
    // The last record ends the file, so its start is the file size less its own size. The first
    // cut removes it entirely and the last cut takes a single byte; both must leave exactly the
    // two entries before it.
    const size_t lastStart = whole.size() - l.entries.back().record.size();
    for (size_t cut = lastStart; cut < whole.size(); ++cut) {
      writeFile(l.list.path(), whole.substr(0, cut));
      std::vector<sListEntry> entries;
      bool damaged = false;
      ASSERT_EQ(l.list.read(entries, &damaged), 0) << cut;
      EXPECT_TRUE(damaged) << cut;
      // This has to stop the test, as the loop below indexes two entries.
      ASSERT_EQ(entries.size(), 2u) << l.list.path() << " cut at " << cut;
      for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[i].name, l.entries[i].name) << cut;
        EXPECT_EQ(entries[i].record, l.entries[i].record) << cut;
      }
    }
    writeFile(l.list.path(), whole);
    std::vector<sListEntry> entries;
    // Starts as true, so that read must clear the flag for a whole file and not merely leave it
    // unset.
    bool damaged = true;
    ASSERT_EQ(l.list.read(entries, &damaged), 0);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(entries.size(), 3u);
  }
}

TEST_F(ListFileTest, SavingOverADamagedListKeepsItAsideFirst) {
  const cRecordList players = cRecordList::players();
  ASSERT_EQ(players.write({{"anna", playerRecord("a")}, {"bert", playerRecord("b")}, {"carl", playerRecord("c")}}), 0);
  const std::string whole = readFile("players.cfl");
  // Takes three of the five bytes of carl's record, so anna and bert can still be read and carl
  // cannot.
  const std::string damaged = whole.substr(0, whole.size() - 3);
  writeFile("players.cfl", damaged);

  // An earlier kept copy of the same second is never replaced.
  const std::string earlier = "players.cfl.damaged-" + platformStamp();
  // Takes the name a copy made in this second would get first. If the clock moves on before the
  // save, the copy gets another stamp, and the checks below still hold because they go by prefix
  // and content.
  writeFile(earlier, "an earlier copy");
  ASSERT_EQ(players.saveEntry("dora", playerRecord("d")), 0);
  std::vector<sListEntry> entries;
  bool isDamaged = true;
  ASSERT_EQ(players.read(entries, &isDamaged), 0);
  EXPECT_FALSE(isDamaged);
  std::vector<std::string> names;
  for (const sListEntry& e : entries) names.push_back(e.name);
  // The save carries over what could be read and adds dora. Carl is gone from the list, but his
  // remaining bytes survive in the kept copy.
  EXPECT_EQ(names, std::vector<std::string>({"anna", "bert", "dora"}));

  const std::vector<std::string> kept = filesStartingWith("players.cfl.damaged-");
  ASSERT_EQ(kept.size(), 2u);
  int copies = 0;
  for (const std::string& name : kept) {
    if (readFile(name) == damaged) ++copies;
    if (name == earlier) {
      EXPECT_EQ(readFile(name), "an earlier copy");
    }
  }
  EXPECT_EQ(copies, 1) << "the damaged bytes are kept exactly once";
  EXPECT_TRUE(filesStartingWith("players.cfl.tmp").empty());

  // A whole file is written over without a copy.
  ASSERT_EQ(players.saveEntry("emil", playerRecord("e")), 0);
  // Still the two copies from before, so saving over a whole list added none.
  EXPECT_EQ(filesStartingWith("players.cfl.damaged-").size(), 2u);
}

TEST_F(ListFileTest, NoCopyNoWrite) {
  const cRecordList players = cRecordList::players();
  writeFile("players.cfl", le32(2) + std::string("anna\0bert\0", 10) + playerRecord("a"));
  const std::string damaged = readFile("players.cfl");
  // Every name a copy could take during the next seconds is taken: no copy can be made.
  const long long now = static_cast<long long>(std::time(nullptr));
  // Three seconds are covered because the clock may move on while the files are written. Each
  // second has 1000 names: the plain stamp and the suffixes -2 to -1000.
  for (long long second = now; second < now + 3; ++second) {
    const std::string base = "players.cfl.damaged-" + platform::fileTimeStamp(second);
    writeFile(base, "");
    for (int n = 2; n <= 1000; ++n) writeFile(base + "-" + std::to_string(n), "");
  }
  // Without a copy the save must give up and leave the damaged file byte for byte, since
  // overwriting it would lose what might still be recovered.
  EXPECT_EQ(players.saveEntry("dora", playerRecord("d")), -1);
  EXPECT_EQ(readFile("players.cfl"), damaged);
  EXPECT_NE(finishedLog().find("Could not keep a copy of the damaged \"players.cfl\""), std::string::npos);
}

// Commands are padded to 15 characters and key names to 19. Codes 1 to 321 can be named, so 0, 322
// and -4 are passed over, and key(322) gives an empty string instead of a padded one. Code 32
// appears twice and the later name wins.
TEST_F(ListFileTest, KeyNamesFillTheirSlotsAndIgnoreCodesOutOfRange) {
  std::string file;
  // Mixes line ends with blanks between the names, as either must separate them.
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

// A key may be called "0" or "9", so a number can be a name as well as a code. In the third case,
// 15 commands come before "0 48 1 49 A 97", and the "0" must not be taken for the sixteenth
// command, or the pairs after it would slip by one.
TEST_F(ListFileTest, KeyNamesThatAreNumbersStillNameKeys) {
  std::string commands;
  for (int i = 0; i < 16; ++i) commands += "cmd" + std::to_string(i) + " ";
  const struct {
    std::string file;
    int commandCount;
  } cases[] = {
      {commands + "0 48 1 49 A 97\n", 16},
      {commands + "\n9 57\n", 16},
      {commands.substr(0, commands.find("cmd15")) + "0 48 1 49 A 97\n", 15},
      {"cmd0 cmd1 0 48 1 49 A 97\n", 2},
  };
  for (const auto& c : cases) {
    writeFile("keynames.cfl", c.file);
    cKeyNames names;
    ASSERT_EQ(names.load(), 0);
    for (int i = 0; i < 16; ++i) {
      // Slots past the commands in the file stay blank but keep their width of 15.
      const std::string expected = i < c.commandCount ? "cmd" + std::to_string(i) : "";
      EXPECT_EQ(std::string(names.command(i)), expected + std::string(15 - expected.size(), ' ')) << c.file << i;
    }
    if (c.file.find("9 57") != std::string::npos) {
      EXPECT_STREQ(names.key(57), "9                  ");
      // The file with "9 57" names no other key, so the checks below do not apply to it.
      continue;
    }
    EXPECT_STREQ(names.key(48), "0                  ") << c.file;
    EXPECT_STREQ(names.key(49), "1                  ") << c.file;
    EXPECT_STREQ(names.key(97), "A                  ") << c.file;
  }
}

// Even after a failed load the table can be used: commands are blank, keys show a question mark,
// and both keep their padded width.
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
  // The name has 22 characters and is cut to the 19 that fit. Key names are cut where names in a
  // record list are refused.
  EXPECT_STREQ(names.key(40), "AVeryLongKeyNameInd");
  EXPECT_NE(finishedLog().find("keynames.cfl names only 3 of the 16 commands</td>"), std::string::npos);
}

// Dashes before the name give the depth, and blanks or tabs between them do not count, so "-
// \t-Warrior" has depth 2. A dash inside a name belongs to it, as in "Half-elf". The name ends at
// a blank, and a line with nothing before its "~" has none.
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
    // For a line without a name, depth and name are not checked.
    if (!c.named) continue;
    EXPECT_EQ(depth, c.depth) << c.line;
    EXPECT_EQ(name, c.name) << c.line;
  }
}

class HierarchyFileTest : public cTempDirTest {};

// Each index counts siblings under the parent that was matched and starts again at 0 for the next
// parent. Orc is the second race of Creature and Brute the second class of Orc, which gives 0, 1,
// 1; Mage under Human does not add to Brute's index.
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
    // No real index is -7, so it shows which outputs were left alone. With the unknown race "Elf"
    // the type is still set to 0, while race and class stay at -7.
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
  // With nothing loaded, find must write none of the three, so their sum stays at 4 + 5 + 6.
  int t = 4, r = 5, k = 6;
  hierarchy.find("Creature", "Human", "Mage", &t, &r, &k);
  EXPECT_EQ(t + r + k, 15);
}

}  // namespace
