/*
 * Runs the level checker on small levels written into a temporary directory and compares its exit
 * code and its printed lines. check() stands in for the command line: problems and the closing
 * summary arrive in m_out, while usage and the note on a missing catalogue arrive in m_err. The
 * exit codes tell apart a clean level, one that loads with problems, one that fails to load, and a
 * bad command line. Many expectations hold whole lines, so a change of wording or of report order
 * shows up here.
 */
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
  // Both streams are emptied and a new checker is made for each run, so a test may call this
  // repeatedly and look at the last run alone.
  int check(const std::vector<std::string>& arguments) {
    m_out.str("");
    m_err.str("");
    cLevelChecker checker;
    return checker.run(arguments, m_out, m_err);
  }

  // Splits at line ends; a final newline adds no empty entry, so "a\nb\n" gives two lines.
  std::vector<std::string> outputLines() const {
    std::vector<std::string> lines;
    std::istringstream in(m_out.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::ostringstream m_out;
  std::ostringstream m_err;
};

// Coin and key are the two items a level may name here; crown is left out on purpose by the tests
// that need an unknown item. Attribute values may stand without quotes.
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
  // The catalogue lies beside the level in castle/ and is found there without --items.
  writeFile("castle/objects.xml", CATALOGUE);
  writeFile("castle/level.xml", THREE_MISTAKES);
  EXPECT_EQ(check({"castle/level.xml"}), cLevelChecker::EXIT_PROBLEMS);
  const std::vector<std::string> lines = outputLines();
  // The order matters: the requirement is reported before the reaction that encloses it, and the
  // action on the next element follows. The summary line counts the three problems and is not one
  // itself.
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
  // The item key is in the catalogue, so the call in on_set gives no problem.
  writeFile("good.xml", "<level><object name=o on_set=\"get_object(key)\"><action name=a/></object></level>");
  EXPECT_EQ(check({"good.xml"}), cLevelChecker::EXIT_CLEAN);
  EXPECT_EQ(outputLines(), std::vector<std::string>{"good.xml: 0 problems, the level loads"});
  EXPECT_EQ(m_err.str(), "");
}

TEST_F(cLevelCheckerTest, AnUnknownElementFailsTheLoad) {
  writeFile("objects.xml", CATALOGUE);
  // The two unknown elements sit at different depths, and the checker must go on after the first
  // to report both.
  writeFile("bad.xml", "<level><environment/><object name=o><actions/></object></level>");
  EXPECT_EQ(check({"bad.xml"}), cLevelChecker::EXIT_FAILS_TO_LOAD);
  // The closing "contains errors" line counts as a problem too, which makes three from two wrong
  // elements.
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
  // at() throws when nothing was printed, so an empty output fails the test instead of being read
  // past its end.
  EXPECT_EQ(outputLines().at(0), "nowhere.xml: Unable to read CML file nowhere.xml");
}

TEST_F(cLevelCheckerTest, TheCatalogueCanBeNamedOrMissing) {
  // This catalogue is neither beside the level nor called objects.xml, so it takes --items to
  // reach it.
  writeFile("items/mine.xml", "<objects><item name=crown/></objects>");
  writeFile("level.xml", "<level><object name=o on_set=\"get_object(crown)\"/></level>");
  EXPECT_EQ(check({"--items", "items/mine.xml", "level.xml"}), cLevelChecker::EXIT_CLEAN);

  // Without any catalogue the item is unknown, as it would be in the game.
  EXPECT_EQ(check({"level.xml"}), cLevelChecker::EXIT_PROBLEMS);
  // The missing catalogue is told on the error stream and does not end the run; the level is still
  // checked.
  EXPECT_NE(m_err.str().find("no objects.xml found"), std::string::npos);

  // A catalogue named on the command line must exist: here its absence is a usage error, unlike
  // that of the default one above.
  EXPECT_EQ(check({"--items", "items/none.xml", "level.xml"}), cLevelChecker::EXIT_USAGE);
}

TEST_F(cLevelCheckerTest, WarnsOfAttributesTheReaderMayHaveCut) {
  writeFile("objects.xml", CATALOGUE);
  // on_set="..." with the value below is 8 + 244 + 1 = 253 characters: it fits.
  std::string fits;
  while (fits.size() < 244) fits += "set_speed(1);";
  // One call is 13 characters long, so the loop stops at 19 calls and 247 characters. The cut to
  // 244 leaves 18 whole calls and the ten characters "set_speed(".
  fits.resize(244);
  // Turns the open bracket left at the end into a separator; the length stays at 244.
  fits.back() = ';';
  writeFile("fits.xml", "<level><object name=o on_set=\"" + fits + "\"/></level>");
  // The exit code is not looked at, because the shortened last call may be a problem of its own.
  // What counts is that the limit is not mentioned.
  check({"fits.xml"});
  EXPECT_EQ(m_out.str().find("limit of 255"), std::string::npos) << m_out.str();

  std::string longList;
  // Each call is 16 characters long, so 30 of them make 480, well past the limit of 255.
  for (int i = 0; i < 30; ++i) longList += "set_timer(" + std::to_string(1000 + i) + ");";
  writeFile("long.xml", "<level><object name=o><action name=a on_set=\"" + longList + "\"/></object></level>");
  EXPECT_EQ(check({"long.xml"}), cLevelChecker::EXIT_PROBLEMS);
  EXPECT_NE(m_out.str().find("level/object[o]/action[a] (on_set): Attribute text reaches the reader's limit"),
            std::string::npos)
      << m_out.str();
}

TEST_F(cLevelCheckerTest, BadCommandLinesShowUsage) {
  // In turn: no arguments, an option without its value, two levels at once, and an unknown option.
  const std::vector<std::vector<std::string>> lines = {{}, {"--items"}, {"a.xml", "b.xml"}, {"--verbose", "a.xml"}};
  for (const auto& line : lines) {
    EXPECT_EQ(check(line), cLevelChecker::EXIT_USAGE);
    EXPECT_NE(m_err.str().find("usage: levelcheck"), std::string::npos);
  }
}

}  // namespace

namespace {

// Mistakes that load without a word and then play differently from what the author wrote:
// each is found at its element, with a line telling how to mend it.
TEST_F(cLevelCheckerTest, AuthoringMistakesComeWithTheirPathAndAFix) {
  writeFile("objects.xml", CATALOGUE);
  // Each row holds the inside of a level and the single problem it must raise. The first shows
  // that even an existing object, post, is no valid point for a distance reaction. In the third,
  // distance_exceeds and the first distance_falls_below pass, and just the repeated type is
  // reported. The last row gathers uses that must stay silent.
  const struct {
    const char* objects;
    const char* expected;  // the problem's line; empty for a clean level
  } cases[] = {
      {"<object name=g><action name=a><reaction type=distance_falls_below point=post distance=1/></action></object>"
       "<object name=post/>",
       "level/object[g]/action[a]/reaction[distance_falls_below] (point): The point \"post\" is not player, self or "
       "origin: the distance is measured from the object's own origin"},
      {"<object name=g><action name=a><reaction type=distance_exceeds point=yonder distance=1/></action></object>",
       "level/object[g]/action[a]/reaction[distance_exceeds] (point): The point \"yonder\" is not player, self or "
       "origin: the distance is measured from the object's own origin"},
      {"<object name=g><action name=a><reaction type=distance_exceeds point=origin distance=1/>"
       "<reaction type=distance_falls_below point=self distance=1/>"
       "<reaction type=distance_falls_below point=player distance=1/></action></object>",
       "level/object[g]/action[a]/reaction[distance_falls_below] (type): A second distance_falls_below reaction in "
       "the same action: only the first one counts"},
      {"<object name=g><action name=a><reaction type=context/></action><reaction type=timer/><reaction type=timer/>"
       "</object>",
       "level/object[g]/reaction[timer] (type): A second timer reaction in the same object: only the first one counts"},
      {"<object name=g on_set=\"use_item(gun,playr)\"><item name=gun src=coin/></object>",
       "level/object[g] (on_set): use_item aims at \"playr\", which is neither an aiming word nor an object of this "
       "level"},
      {"<object name=g><action name=a on_set=\"set_direction(nowhere)\"/></object>",
       "level/object[g]/action[a] (on_set): set_direction aims at \"nowhere\", which is neither an aiming word nor an "
       "object of this level"},
      {"<object name=g><action name=a><reaction type=timer><requirement test=\"distance_less_than(self,2)\"/>"
       "</reaction></action></object>",
       "level/object[g]/action[a]/reaction[timer]/requirement (test): distance_less_than measures to \"self\", which "
       "names nothing in this level: it is always false"},
      {"<object name=g><action name=a on_set=\"door.set_action(open)\"/></object><object name=door><action name=shut/>"
       "</object>",
       "level/object[g]/action[a] (on_set): CML object door has no action \"open\""},
      {"<object name=g><reaction type=distance_falls_below point=player distance=3/></object>",
       "level/object[g]/reaction[distance_falls_below] (type): The object's own distance_falls_below reaction never "
       "fires: every action has its own or there is none"},
      // What the game does mean: reference words, aiming words, codes, object names, and an
      // object's distance reaction that an action takes.
      {"<object name=g default_action=a><reaction type=distance_falls_below point=player distance=3/>"
       "<action name=a on_set=\"set_direction(door);use_item(gun,invert_player);set_position(5);door.set_action(open)\">"
       "<reaction type=distance_exceeds point=origin distance=1/><reaction type=timer>"
       "<requirement test=\"distance_more_than(door,2);in_fov(player);distance_less_than(target,1)\"/></reaction>"
       "</action><item name=gun src=coin/></object><object name=door><action name=open/></object>",
       ""},
  };
  for (const auto& c : cases) {
    // Puts the row's level text into each failure message, since the rows share the same checks.
    SCOPED_TRACE(c.objects);
    writeFile("level.xml", std::string("<level>") + c.objects + "</level>");
    const int result = check({"level.xml"});
    const std::vector<std::string> lines = outputLines();
    // A clean level has no problem line and no fix line, so the checks on the three-line output
    // are skipped.
    if (*c.expected == '\0') {
      EXPECT_EQ(result, cLevelChecker::EXIT_CLEAN) << m_out.str();
      continue;
    }
    EXPECT_EQ(result, cLevelChecker::EXIT_PROBLEMS);
    // The output is the problem, its fix and the summary. The assertion comes before the indexing
    // and ends the whole test when a line is missing, so later rows do not run then.
    ASSERT_EQ(lines.size(), 3u) << m_out.str();
    EXPECT_EQ(lines[0], c.expected);
    // rfind with position 0 can match at the very start alone, which makes this a test of the
    // prefix.
    EXPECT_EQ(lines[1].rfind("    fix: ", 0), 0u) << lines[1];
    // The prefix takes 9 characters, so a length above 20 asks for at least 12 characters of
    // advice.
    EXPECT_GT(lines[1].size(), 20u);
    // The fix line is not counted, and a single problem is written in the singular.
    EXPECT_EQ(lines[2], "level.xml: 1 problem, the level loads");
  }
}

}  // namespace
