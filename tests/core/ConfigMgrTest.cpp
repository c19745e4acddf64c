/*
 * Checks how lines of config text become typed values, from a single file up to the lookup by
 * topic. The cConfigFile tests write a small file, load it and ask for its keys as int, float or
 * string; the cConfigMgr tests name a topic and leave the opening of its .cfg file to the manager.
 * A failed lookup still returns a plain value such as 0 or an empty string, so several tests also
 * read the log, after their last request, to see what was reported.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>

#include "core/ConfigMgr.h"
#include "core/LogMgr.h"
#include "support/TempDir.h"

namespace {

class ConfigTest : public cTempDirTest {
 protected:
  // The search resumes one character past the last match, so overlapping matches would each count.
  size_t logCount(const std::string& what) {
    const std::string log = finishedLog();
    size_t n = 0;
    for (size_t pos = log.find(what); pos != std::string::npos; pos = log.find(what, pos + 1)) ++n;
    return n;
  }
};

// The characters of a value choose its type: "1e3" is a float while "1E3" stays a string, "1 2"
// reads as 1 and a lone "-" as 0. Blanks at the end belong to a string, but a carriage return does
// not spoil a number.
TEST_F(ConfigTest, ValuesAreTypedByTheirCharacters) {
  writeFile("t.cfg",
            "WINDOW_WIDTH 800\n"
            "GRAVITY\t-9.81\n"
            "WINDOW_TITLE Two words\n"
            "THOUSAND 1e3\n"
            "UPPER 1E3\n"
            "MINUS -\n"
            "SPACED 1 2\n"
            "TRAIL text  \n"
            "CRLF 42\r\n"
            "~COMMENTED 5\n"
            "LAST 7");
  cConfigFile f("t.cfg");
  EXPECT_EQ(f.getInt("WINDOW_WIDTH"), 800);
  EXPECT_FLOAT_EQ(f.getFloat("GRAVITY"), -9.81f);
  EXPECT_EQ(f.getString("WINDOW_TITLE"), "Two words");
  EXPECT_FLOAT_EQ(f.getFloat("THOUSAND"), 1000.0f);
  EXPECT_EQ(f.getString("UPPER"), "1E3");
  EXPECT_EQ(f.getInt("MINUS"), 0);
  EXPECT_EQ(f.getInt("SPACED"), 1);
  EXPECT_EQ(f.getString("TRAIL"), "text  ");
  EXPECT_EQ(f.getInt("CRLF"), 42);
  EXPECT_EQ(f.getInt("LAST"), 7);
  EXPECT_EQ(logCount("class=\"error\""), 0u);
}

// "A 1" has three characters and is dropped, so asking for A gives 0 and a report; "B 12" has four
// and defines its key.
TEST_F(ConfigTest, ShortLinesAreIgnoredAndFourCharactersDefineAKey) {
  writeFile("t.cfg", "A 1\nB 12\n");
  cConfigFile f("t.cfg");
  EXPECT_EQ(f.getInt("A"), 0);
  EXPECT_EQ(f.getInt("B"), 12);
  EXPECT_EQ(logCount("Invalid value requested from cfg, A"), 1u);
}

TEST_F(ConfigTest, WrongTypeRequestsConvertAndReport) {
  writeFile("t.cfg", "I 42\nF 2.75\nN -2.75\nS hello\n");
  cConfigFile f("t.cfg");
  EXPECT_FLOAT_EQ(f.getFloat("I"), 42.0f);
  EXPECT_EQ(f.getInt("F"), 2);
  EXPECT_EQ(f.getInt("N"), -2);  // truncated toward zero
  EXPECT_EQ(f.getInt("S"), 0);
  EXPECT_EQ(f.getString("I"), "");
  const std::string log = finishedLog();
  EXPECT_NE(log.find(">Int value I requested as float</td>"), std::string::npos);
  EXPECT_NE(log.find(">Float value F requested as int</td>"), std::string::npos);
  EXPECT_NE(log.find(">Float value N requested as int</td>"), std::string::npos);
  EXPECT_NE(log.find(">Invalid value requested from cfg, S</td>"), std::string::npos);
  EXPECT_NE(log.find(">Invalid value requested from cfg, I</td>"), std::string::npos);
}

// Each type keeps its own value for a key, so the float and the word do not displace the int;
// among the two ints the later line wins.
TEST_F(ConfigTest, LaterLineOfTheSameTypeWinsAndTypesLiveSideBySide) {
  writeFile("t.cfg", "KEY 1\nKEY 2\nKEY 0.5\nKEY word\n");
  cConfigFile f("t.cfg");
  EXPECT_EQ(f.getInt("KEY"), 2);
  EXPECT_FLOAT_EQ(f.getFloat("KEY"), 0.5f);
  EXPECT_EQ(f.getString("KEY"), "word");
}

TEST_F(ConfigTest, ReloadReplacesEverything) {
  writeFile("a.cfg", "OLD 1\n");
  writeFile("b.cfg", "NEW 2\n");
  cConfigFile f("a.cfg");
  f.load("b.cfg");
  EXPECT_EQ(f.getInt("NEW"), 2);
  EXPECT_EQ(f.getInt("OLD"), 0);
}

TEST_F(ConfigTest, MissingTopicFileIsReportedOnceAndEveryKeyAfterIt) {
  cConfigMgr* c = cConfigMgr::instance();
  EXPECT_EQ(c->getInt("window", "WINDOW_WIDTH"), 0);
  EXPECT_EQ(c->getString("window", "WINDOW_TITLE"), "");
  EXPECT_FLOAT_EQ(c->getFloat("window", "WINDOW_WIDTH"), 0.0f);
  const std::string log = finishedLog();
  size_t opens = 0;
  for (size_t p = log.find("Failed to open config file: window.cfg</td>"); p != std::string::npos;
       p = log.find("Failed to open config file: window.cfg</td>", p + 1))
    ++opens;
  // Three requests but one failed open: the manager remembers the topic even though its file is
  // missing.
  EXPECT_EQ(opens, 1u);
  size_t invalid = 0;
  for (size_t p = log.find("Invalid value requested from cfg, "); p != std::string::npos;
       p = log.find("Invalid value requested from cfg, ", p + 1))
    ++invalid;
  EXPECT_EQ(invalid, 3u);
}

// The file changes between the two reads, so still getting 0.5 shows that the second one came from
// memory.
TEST_F(ConfigTest, CacheReadsEachTopicOnce) {
  writeFile("movement.cfg", "GRAVITY 0.5\n");
  cConfigMgr* c = cConfigMgr::instance();
  EXPECT_FLOAT_EQ(c->getFloat("movement", "GRAVITY"), 0.5f);
  writeFile("movement.cfg", "GRAVITY 9.5\n");
  EXPECT_FLOAT_EQ(c->getFloat("movement", "GRAVITY"), 0.5f);
}

// The 600-digit value is not held at the int limit but reads as 0, while a key of 300 characters
// still works.
TEST_F(ConfigTest, BadLinesNeitherStopNorBreakTheRestOfTheFile) {
  const std::string longLine = "LONG " + std::string(600, '7');
  const std::string longKey(300, 'K');
  writeFile("t.cfg", "BEFORE 1\n" + longLine + "\nNOVALUE\n" + longKey + " 5\n \tspaced\nAFTER 2\n");
  cConfigFile f("t.cfg");
  EXPECT_EQ(f.getInt("BEFORE"), 1);
  EXPECT_EQ(f.getInt("AFTER"), 2);
  EXPECT_EQ(f.getInt(longKey), 5);
  EXPECT_EQ(f.getString(""), "spaced");  // a line that starts with a blank has the empty key
  EXPECT_EQ(f.getInt("LONG"), 0);
  EXPECT_EQ(f.getInt("NOVALUE"), 0);
}

}  // namespace

namespace {

// An int32_t ends at 2147483647 and a float near 3.4e38. So 1e30 is kept exactly as a float but
// becomes INT32_MAX when asked for as int, and 1e39 is already too large for a float and becomes
// FLT_MAX.
TEST_F(ConfigTest, NumbersBeyondTheirTypeAreHeldAtTheNearestValue) {
  writeFile("big.cfg",
            "HUGE_FLOAT 1e30\n"
            "TINY_FLOAT -1e30\n"
            "PAST_FLOATS 1e39\n"
            "BELOW_FLOATS -1e39\n"
            "HUGE_INT 99999999999\n"
            "TINY_INT -99999999999\n"
            "EDGE_INT 2147483647\n");
  cConfigFile f("big.cfg");
  const struct {
    const char* key;
    int32_t asInt;
  } ints[] = {{"HUGE_FLOAT", INT32_MAX}, {"TINY_FLOAT", INT32_MIN}, {"PAST_FLOATS", INT32_MAX},
              {"BELOW_FLOATS", INT32_MIN}, {"HUGE_INT", INT32_MAX}, {"TINY_INT", INT32_MIN},
              {"EDGE_INT", INT32_MAX}};
  for (const auto& c : ints) EXPECT_EQ(f.getInt(c.key), c.asInt) << c.key;
  EXPECT_FLOAT_EQ(f.getFloat("HUGE_FLOAT"), 1e30f);
  EXPECT_FLOAT_EQ(f.getFloat("PAST_FLOATS"), FLT_MAX);
  EXPECT_FLOAT_EQ(f.getFloat("BELOW_FLOATS"), -FLT_MAX);
}

}  // namespace
