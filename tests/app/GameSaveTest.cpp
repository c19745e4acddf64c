/*
 * Checks that a level change whose file name does not fit a saved game leaves the save file
 * unchanged, and that the log says why.
 */
#include <gtest/gtest.h>

#include <string>

#include "GameTestFixture.h"
#include "app/Game.h"
#include "app/SavedGames.h"

namespace {

class GameSaveTest : public cGameTest {};

TEST_F(GameSaveTest, ALevelNameTooLongForASaveLeavesTheOldSaveAsItWas) {
  writeFile("testlevel.xml", levelDocument(""));
  cGame* game = cGame::instance();
  game->newGame("anna", "keys");
  const std::string before = readFile("players.cfl");
  // A level script sends the hero to a level whose name a saved game cannot hold.
  const std::string longLevel = std::string(200, 'l') + ".xml";
  writeFile(longLevel, levelDocument(""));
  game->swapLevel(longLevel, "gate");
  EXPECT_EQ(readFile("players.cfl"), before);
  cSavedGame saved;
  ASSERT_EQ(cSavedGames().load("anna", &saved), 0);
  EXPECT_EQ(saved.levelFile, "testlevel.xml");
  EXPECT_EQ(saved.spawnPoint, "hut");
  const std::string log = finishedLog();
  // The 200 letters and the four characters of ".xml" make the 204 in the message. If the text is
  // absent, at most the last 3000 characters of the log are printed.
  EXPECT_NE(log.find("its level file has 204 characters"), std::string::npos)
      << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
}

}  // namespace
