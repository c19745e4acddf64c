#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "script/LevelChecker.h"
#include "support/TempDir.h"

namespace {

class cLevelCheckerTest : public cTempDirTest {
 protected:
  int check(const std::vector<std::string>& arguments) {
    m_out.str("");
    m_err.str("");
    cLevelChecker checker;
    return checker.run(arguments, m_out, m_err);
  }

  std::vector<std::string> outputLines() const {
    std::vector<std::string> lines;
    std::istringstream in(m_out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::ostringstream m_out;
  std::ostringstream m_err;
};

const char* const CATALOGUE = "<objects><item name=coin/><item name=key/></objects>";

// Three different mistakes in three places: a misspelt procedure, a dialogue the object does
// not have, and an item the catalogue does not have.
const char* const THREE_MISTAKES =
    "<level name=castle>\n"
    "  <object name=door on_set=\"set_local(open,0)\">\n"
    "    <action name=shut>\n"
    "      <reaction type=context do=\"sett_action(open)\">\n"
    "        <requirement test=\"object_owned(crown)\" do=\"set_local(open,1)\"/>\n"
    "      </reaction>\n"
    "    </action>\n"
    "    <action name=open on_set=\"run_dialogue(greeting)\"/>\n"
    "  </object>\n"
    "</level>\n";

TEST_F(cLevelCheckerTest, PrintsEveryMistakeWithItsPath) {
  writeFile("castle/objects.xml", CATALOGUE);
  writeFile("castle/level.xml", THREE_MISTAKES);
  EXPECT_EQ(check({"castle/level.xml"}), cLevelChecker::EXIT_PROBLEMS);
  const std::vector<std::string> lines = outputLines();
  const std::vector<std::string> expected = {
      "level/object[door]/action[shut]/reaction[context]/requirement (test): "
      "CML object requirement specified unexisting object \"crown\"",
      "level/object[door]/action[shut]/reaction[context] (do): Unrecognised procedure \"sett_action\" in CML file",
      "level/object[door]/action[open] (on_set): CML object door does not include dialogue object \"greeting\"",
      "castle/level.xml: 3 problems, the level loads",
  };
  EXPECT_EQ(lines, expected);
  // The checker keeps out of the game's log.
  EXPECT_FALSE(std::filesystem::exists(m_dir + "/morrowgleam.html"));
}

TEST_F(cLevelCheckerTest, ACleanLevelPasses) {
  writeFile("objects.xml", CATALOGUE);
  writeFile("good.xml", "<level><object name=o on_set=\"get_object(key)\"><action name=a/></object></level>");
  EXPECT_EQ(check({"good.xml"}), cLevelChecker::EXIT_CLEAN);
  EXPECT_EQ(outputLines(), std::vector<std::string>{"good.xml: 0 problems, the level loads"});
  EXPECT_EQ(m_err.str(), "");
}

TEST_F(cLevelCheckerTest, AnUnknownElementFailsTheLoad) {
  writeFile("objects.xml", CATALOGUE);
  writeFile("bad.xml", "<level><environment/><object name=o><actions/></object></level>");
  EXPECT_EQ(check({"bad.xml"}), cLevelChecker::EXIT_FAILS_TO_LOAD);
  const std::vector<std::string> expected = {
      "level/environment: Unknown element \"environment\"",
      "level/object[o]/actions: Unknown element \"actions\"",
      "level: CML file contains errors!",
      "bad.xml: 3 problems, the level fails to load",
  };
  EXPECT_EQ(outputLines(), expected);
}

TEST_F(cLevelCheckerTest, AMissingFileFailsTheLoad) {
  EXPECT_EQ(check({"nowhere.xml"}), cLevelChecker::EXIT_FAILS_TO_LOAD);
  EXPECT_EQ(outputLines().at(0), "nowhere.xml: Unable to read CML file nowhere.xml");
}

TEST_F(cLevelCheckerTest, TheCatalogueCanBeNamedOrMissing) {
  writeFile("items/mine.xml", "<objects><item name=crown/></objects>");
  writeFile("level.xml", "<level><object name=o on_set=\"get_object(crown)\"/></level>");
  EXPECT_EQ(check({"--items", "items/mine.xml", "level.xml"}), cLevelChecker::EXIT_CLEAN);

  // Without any catalogue the item is unknown, as it would be in the game.
  EXPECT_EQ(check({"level.xml"}), cLevelChecker::EXIT_PROBLEMS);
  EXPECT_NE(m_err.str().find("no objects.xml found"), std::string::npos);

  EXPECT_EQ(check({"--items", "items/none.xml", "level.xml"}), cLevelChecker::EXIT_USAGE);
}

TEST_F(cLevelCheckerTest, WarnsOfAttributesTheReaderMayHaveCut) {
  writeFile("objects.xml", CATALOGUE);
  // on_set="..." with the value below is 8 + 244 + 1 = 253 characters: it fits.
  std::string fits;
  while (fits.size() < 244) fits += "set_speed(1);";
  fits.resize(244);
  fits.back() = ';';
  writeFile("fits.xml", "<level><object name=o on_set=\"" + fits + "\"/></level>");
  check({"fits.xml"});
  EXPECT_EQ(m_out.str().find("limit of 255"), std::string::npos) << m_out.str();

  std::string longList;
  for (int i = 0; i < 30; ++i) longList += "set_timer(" + std::to_string(1000 + i) + ");";
  writeFile("long.xml", "<level><object name=o><action name=a on_set=\"" + longList + "\"/></object></level>");
  EXPECT_EQ(check({"long.xml"}), cLevelChecker::EXIT_PROBLEMS);
  EXPECT_NE(m_out.str().find("level/object[o]/action[a] (on_set): Attribute text reaches the reader's limit"),
            std::string::npos)
      << m_out.str();
}

TEST_F(cLevelCheckerTest, BadCommandLinesShowUsage) {
  const std::vector<std::vector<std::string>> lines = {{}, {"--items"}, {"a.xml", "b.xml"}, {"--verbose", "a.xml"}};
  for (const auto& line : lines) {
    EXPECT_EQ(check(line), cLevelChecker::EXIT_USAGE);
    EXPECT_NE(m_err.str().find("usage: levelcheck"), std::string::npos);
  }
}

}  // namespace
