/*
 * Tests the record that holds one player's saved game and the players.cfl file that collects such
 * records. cSavedGame turns itself into bytes and back, and cSavedGames keeps those bytes under
 * the player's name. cRecordList works on the same file one level below, and the tests use it to
 * plant or change entries behind the back of save(). The cSavedGames objects are const, so results
 * are judged by what a later load, listing or plain read finds on disk. Entries that cannot be
 * kept are dropped at the next save, which leaves a copy of the old file beside the new one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/SavedGames.h"
#include "core/ListFile.h"
#include "support/TempDir.h"

namespace {

class SavedGamesTest : public cTempDirTest {};

// The size expected in the round trip test is worked out from these default texts and the two
// items, so a change here changes that sum too.
cSavedGame makeGame(const std::string& player, const std::string& level = "testlevel.xml",
                    const std::string& spawn = "hut") {
  cSavedGame game;
  game.playerName = player;
  game.levelFile = level;
  game.spawnPoint = spawn;
  game.settingsName = "keys";
  game.inventory.selected = 1;
  game.inventory.entries.push_back({"pistol", 1});
  game.inventory.entries.push_back({"grenade", 4});
  return game;
}

// Flips one byte of the stored level file of the only entry, as an editor would.
void editLevelCharacter(const std::string& path, size_t index, char replacement) {
  std::vector<sListEntry> entries;
  const cRecordList list = cRecordList::players(path);
  ASSERT_EQ(list.read(entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  // The search is for makeGame's default level, so the helper fits games saved with that one. The
  // byte is replaced in place, and the size and the check word stay as they were, which leaves it
  // to the check word to notice the edit.
  const size_t at = entries[0].record.find("testlevel.xml");
  ASSERT_NE(at, std::string::npos);
  entries[0].record[at + index] = replacement;
  ASSERT_EQ(list.write(entries), 0);
}

TEST_F(SavedGamesTest, RecordRoundTripsWithItsSizeAndInventory) {
  const cSavedGame game = makeGame("anna");
  const std::string bytes = game.encode();
  // size, inventory (8 + "pistol\0" 4 + "grenade\0" 4), four texts, check word
  EXPECT_EQ(bytes.size(), 4u + (8 + 7 + 4 + 8 + 4) + 5 + 4 + 14 + 5 + 4);
  // With the default texts the sum is 4 + 31 + 28 + 4 = 67. That is below 256, so the lowest byte
  // of the size word, which is stored first, holds the whole size. The cast keeps a byte of 128 or
  // more from turning negative where char is signed.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), bytes.size());
  cSavedGame read;
  ASSERT_TRUE(cSavedGame::decode(bytes, &read));
  EXPECT_EQ(read.playerName, "anna");
  EXPECT_EQ(read.levelFile, "testlevel.xml");
  EXPECT_EQ(read.spawnPoint, "hut");
  EXPECT_EQ(read.settingsName, "keys");
  EXPECT_EQ(read.inventory.selected, 1);
  ASSERT_EQ(read.inventory.entries.size(), 2u);
  EXPECT_EQ(read.inventory.entries[1].itemName, "grenade");
  EXPECT_EQ(read.inventory.entries[1].count, 4);
}

TEST_F(SavedGamesTest, EmptySettingsNameIsStoredAsTheLatestEntry) {
  cSavedGame game = makeGame("anna");
  game.settingsName.clear();
  cSavedGame read;
  ASSERT_TRUE(cSavedGame::decode(game.encode(), &read));
  // An empty name comes back as the reserved one, so this field does not survive the round trip
  // unchanged.
  EXPECT_EQ(read.settingsName, cRecordList::reservedName("LATEST"));
  EXPECT_EQ(read.spawnPoint, "hut");
}

TEST_F(SavedGamesTest, BrokenRecordsAreRefusedNotReadPast) {
  // The cases spoil a record of 67 bytes. The cut one has 61 bytes but still claims 67, and the
  // next two claim 255 and 2. The last has 8 zero bytes, an inventory without items, and then 200
  // characters with no end. The byte strings are built with explicit lengths because a zero byte
  // would otherwise end the literal early.
  const std::string good = makeGame("anna").encode();
  struct sCase {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"cut short", good.substr(0, good.size() - 6)},
      {"size beyond the bytes", std::string("\xff\x00\x00\x00", 4) + good.substr(4)},
      {"size below its own field", std::string("\x02\x00\x00\x00", 4) + good.substr(4)},
      {"huge item count", good.substr(0, 4) + std::string("\xff\xff\xff\x0f", 4) + good.substr(8)},
      {"text without terminator", good.substr(0, 4) + std::string(8, '\0') + std::string(200, 'x')},
  };
  for (const sCase& c : cases) {
    cSavedGame read;
    EXPECT_FALSE(cSavedGame::decode(c.bytes, &read)) << c.what;
  }
}

TEST_F(SavedGamesTest, SavingTwiceUnderOneNameKeepsOneEntryAndANewNameAppends) {
  const cSavedGames games;
  ASSERT_EQ(games.save(makeGame("anna")), 0);
  // The same player with another level and spawn point: this has to replace the first entry as a
  // whole, not add a second one.
  ASSERT_EQ(games.save(makeGame("anna", "valley.xml", "gate")), 0);
  std::vector<std::string> names;
  ASSERT_EQ(games.listPlayers(&names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"anna"});
  cSavedGame read;
  ASSERT_EQ(games.load("anna", &read), 0);
  EXPECT_EQ(read.levelFile, "valley.xml");
  EXPECT_EQ(read.spawnPoint, "gate");

  ASSERT_EQ(games.save(makeGame("bert")), 0);
  ASSERT_EQ(games.listPlayers(&names), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"anna", "bert"}));
  // Positions count from 0 in the order of first saving, so the new name sits behind anna.
  EXPECT_EQ(games.findPlayer("bert"), 1);
  // The log is asked for after the last save, so a complaint from any of them would be in it.
  EXPECT_FALSE(finishedLog().find("Could not save") != std::string::npos);
}

TEST_F(SavedGamesTest, ThirdLevelCharacterEditedFailsTheCheckAndIsDroppedAtTheNextSave) {
  const cSavedGames games;
  ASSERT_EQ(games.save(makeGame("anna")), 0);
  editLevelCharacter(cSavedGames::FILE_NAME, 2, 'Z');
  cSavedGame read;
  // The edit made teZtlevel.xml of the name. load() still returns 0: it blanks the level and the
  // spawn point and keeps settings and inventory. A caller therefore has to look for an empty
  // levelFile as well as at the return value.
  ASSERT_EQ(games.load("anna", &read), 0);
  EXPECT_EQ(read.levelFile, "");
  EXPECT_EQ(read.spawnPoint, "");
  EXPECT_EQ(read.settingsName, "keys");
  EXPECT_EQ(read.inventory.entries.size(), 2u);

  // Saving a different player rewrites the list, and the entry that failed its check is left out,
  // so anna is gone afterwards.
  ASSERT_EQ(games.save(makeGame("bert")), 0);
  std::vector<std::string> names;
  ASSERT_EQ(games.listPlayers(&names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"bert"});
}

TEST_F(SavedGamesTest, SeventhLevelCharacterEditedPassesTheCheck) {
  const cSavedGames games;
  ASSERT_EQ(games.save(makeGame("anna")), 0);
  // Index 6 is the v of testlevel.xml. The check word does not react to this character, so the
  // edited name is loaded as it stands and the spawn point is kept.
  editLevelCharacter(cSavedGames::FILE_NAME, 6, 'Z');
  cSavedGame read;
  ASSERT_EQ(games.load("anna", &read), 0);
  EXPECT_EQ(read.levelFile, "testleZel.xml");
  EXPECT_EQ(read.spawnPoint, "hut");
}

TEST_F(SavedGamesTest, MissingFileLoadsAndListsNothing) {
  const cSavedGames games;
  cSavedGame read;
  std::vector<std::string> names;
  // A missing file and, further down, an unknown name both give -1, so the return value of load()
  // does not tell them apart.
  EXPECT_EQ(games.load("anna", &read), -1);
  EXPECT_EQ(games.listPlayers(&names), -1);
  ASSERT_EQ(games.save(makeGame("anna")), 0);
  EXPECT_EQ(games.load("nobody", &read), -1);
}

TEST_F(SavedGamesTest, ReservedEntriesAreNeverListedNorSaved) {
  const cSavedGames games;
  // The entry is planted through cRecordList because save() turns reserved names away.
  ASSERT_EQ(cRecordList::players().write({{cRecordList::reservedName("UNLOADED"), makeGame("x").encode()}}), 0);
  ASSERT_EQ(games.save(makeGame("anna")), 0);
  std::vector<std::string> names;
  ASSERT_EQ(games.listPlayers(&names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"anna"});
}

TEST_F(SavedGamesTest, GamesThatCannotBeStoredWholeAreRefusedAndTheOldFileStays) {
  const cSavedGames games;
  ASSERT_EQ(games.save(makeGame("anna")), 0);
  ASSERT_EQ(games.save(makeGame("bert")), 0);
  // Taken after two saves and compared byte for byte after each refusal. Several refused games
  // belong to anna, who is already in the file, so a save that removed her old entry before
  // looking at the new one would be caught.
  const std::string before = readFile("players.cfl");
  cSavedGame itemTooLong = makeGame("anna");
  itemTooLong.inventory.entries.push_back({std::string(128, 'i'), 1});
  cSavedGame settingsTooLong = makeGame("anna");
  settingsTooLong.settingsName = std::string(300, 's');
  const struct {
    cSavedGame game;
    const char* messagePart;
  } cases[] = {
      {makeGame("anna", std::string(200, 'l') + ".xml"), "its level file has 204 characters, a saved game holds 127"},
      {makeGame("anna", "testlevel.xml", std::string(128, 'p')), "its spawn point has 128 characters"},
      {itemTooLong, "its item name has 128"},
      {settingsTooLong, "its settings name has 300"},
      {makeGame(""), "Player names cannot be empty"},
      {makeGame(std::string(128, 'n')), "at most 127 characters"},
      {makeGame(cRecordList::reservedName("UNLOADED")), "belong to the game"},
  };
  for (const auto& c : cases) {
    // The message is an optional second argument of save(); the calls elsewhere in these tests
    // leave it out.
    std::string message;
    EXPECT_EQ(games.save(c.game, &message), -1) << c.messagePart;
    EXPECT_NE(message.find(c.messagePart), std::string::npos) << message;
    EXPECT_EQ(readFile("players.cfl"), before) << c.messagePart;
  }
  cSavedGame read;
  ASSERT_EQ(games.load("anna", &read), 0);
  EXPECT_EQ(read.levelFile, "testlevel.xml");
  EXPECT_EQ(read.spawnPoint, "hut");
  // The longest texts that fit are saved and read back.
  ASSERT_EQ(games.save(makeGame("anna", std::string(127, 'l'), std::string(127, 'p'))), 0);
  // 127 characters accepted here and 128 refused above fix the limit from both sides.
  ASSERT_EQ(games.load("anna", &read), 0);
  EXPECT_EQ(read.levelFile, std::string(127, 'l'));
  EXPECT_NE(
      finishedLog().find("its level file has 204 characters, a saved game holds 127; players.cfl is left as it was"),
      std::string::npos);
}

TEST_F(SavedGamesTest, ADamagedFileKeepsEveryHeroReadWholeAndIsKeptAside) {
  const cSavedGames games;
  for (const char* hero : {"anna", "bert", "carl"}) ASSERT_EQ(games.save(makeGame(hero)), 0);
  const std::string whole = readFile("players.cfl");
  // Entries stand in the order they were saved, so the 3 missing bytes belong to carl, the last
  // one, and the two before him stay whole.
  const std::string damaged = whole.substr(0, whole.size() - 3);
  writeFile("players.cfl", damaged);

  std::vector<std::string> names;
  // The listing still returns 0: a damaged end of the file is no error as long as the entries
  // before it can be read.
  ASSERT_EQ(games.listPlayers(&names), 0);
  EXPECT_EQ(names, std::vector<std::string>({"anna", "bert"})) << "the cut hero cannot be loaded, so is not listed";
  cSavedGame read;
  EXPECT_EQ(games.load("bert", &read), 0);
  EXPECT_EQ(games.load("carl", &read), -1);

  // This save writes the two readable heroes and dora to players.cfl, while the damaged bytes must
  // live on in a copy.
  ASSERT_EQ(games.save(makeGame("dora")), 0);
  ASSERT_EQ(games.listPlayers(&names), 0);
  EXPECT_EQ(names, std::vector<std::string>({"anna", "bert", "dora"}));
  int copies = 0;
  // rfind with position 0 is a test for a prefix. What follows the prefix is left open, so a copy
  // counts when its content equals the damaged file, and there has to be exactly one.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind("players.cfl.damaged-", 0) == 0 &&
        readFile(entry.path().filename().string()) == damaged)
      ++copies;
  EXPECT_EQ(copies, 1);
}

TEST_F(SavedGamesTest, ARecordDroppedForItsEditedLevelIsKeptAside) {
  const cSavedGames games;
  ASSERT_EQ(games.save(makeGame("anna")), 0);
  editLevelCharacter(cSavedGames::FILE_NAME, 2, 'Z');
  // Read after the edit, because the copy must hold the edited state. Here the list can be read to
  // its end and just the record's own check fails, yet dropping that record has to leave a copy as
  // well.
  const std::string edited = readFile("players.cfl");
  ASSERT_EQ(games.save(makeGame("bert")), 0);
  bool kept = false;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind("players.cfl.damaged-", 0) == 0)
      kept = readFile(entry.path().filename().string()) == edited;
  EXPECT_TRUE(kept);
}

}  // namespace
