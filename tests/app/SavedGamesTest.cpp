#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/SavedGames.h"
#include "core/ListFile.h"
#include "support/TempDir.h"

namespace {

class SavedGamesTest : public cTempDirTest {};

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
  EXPECT_EQ(read.settingsName, cRecordList::reservedName("LATEST"));
  EXPECT_EQ(read.spawnPoint, "hut");
}

TEST_F(SavedGamesTest, BrokenRecordsAreRefusedNotReadPast) {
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
  EXPECT_EQ(games.findPlayer("bert"), 1);
  EXPECT_FALSE(finishedLog().find("Could not save") != std::string::npos);
}

TEST_F(SavedGamesTest, ThirdLevelCharacterEditedFailsTheCheckAndIsDroppedAtTheNextSave) {
  const cSavedGames games;
  ASSERT_EQ(games.save(makeGame("anna")), 0);
  editLevelCharacter(cSavedGames::FILE_NAME, 2, 'Z');
  cSavedGame read;
  ASSERT_EQ(games.load("anna", &read), 0);
  EXPECT_EQ(read.levelFile, "");
  EXPECT_EQ(read.spawnPoint, "");
  EXPECT_EQ(read.settingsName, "keys");
  EXPECT_EQ(read.inventory.entries.size(), 2u);

  ASSERT_EQ(games.save(makeGame("bert")), 0);
  std::vector<std::string> names;
  ASSERT_EQ(games.listPlayers(&names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"bert"});
}

TEST_F(SavedGamesTest, SeventhLevelCharacterEditedPassesTheCheck) {
  const cSavedGames games;
  ASSERT_EQ(games.save(makeGame("anna")), 0);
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
  EXPECT_EQ(games.load("anna", &read), -1);
  EXPECT_EQ(games.listPlayers(&names), -1);
  ASSERT_EQ(games.save(makeGame("anna")), 0);
  EXPECT_EQ(games.load("nobody", &read), -1);
}

TEST_F(SavedGamesTest, ReservedEntriesAreNeverListed) {
  const cSavedGames games;
  ASSERT_EQ(games.save(makeGame(cRecordList::reservedName("UNLOADED"))), 0);
  ASSERT_EQ(games.save(makeGame("anna")), 0);
  std::vector<std::string> names;
  ASSERT_EQ(games.listPlayers(&names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"anna"});
}

}  // namespace
