/*
 * Each test writes rows through the cLogMgr singleton, then calls finishedLog(), which ends the
 * log and hands back its HTML text to be searched by substring or regex. Rows therefore have to be
 * written before that call, and the text also holds the rows for creation and destruction.
 * RepeatedRowsTest replaces the log's clock, so the folding of repeated rows depends on time the
 * test sets. The date test needs no log, as formatDate is called without an instance.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/LogMgr.h"
#include "support/TempDir.h"

namespace {

class LogMgrTest : public cTempDirTest {};

// Text without a line feed comes back whole, because find then gives npos and substr takes
// everything.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// The search resumes one character after each match, so overlapping matches count too: "xxx" is
// found twice in "xxxx".
size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

TEST_F(LogMgrTest, HeaderStartsWithTheTitleAndTheFirstRowIsTheCreationMessage) {
  cLogMgr::instance();
  const std::string log = finishedLog();
  EXPECT_EQ(firstLine(log), "<html>");
  EXPECT_TRUE(std::regex_search(
      log, std::regex("<title>Morrowgleam log, run [0-2][0-9]:[0-5][0-9]:[0-5][0-9], [0-3][0-9] [A-Z][a-z][a-z] "
                      "-20[0-9][0-9]</title><STYLE TYPE=\"text/css\">\n<!--\n")));
  // The header cells run straight into the first row with no line feed between them, which is why
  // the row count in SecondInstanceCallReturnsTheSameLogAndWritesNothing does not include them.
  const std::string head =
      "<td class=\"head\">Timestamp&nbsp;&nbsp;</td><td class=\"head\">Event</td>"
      "<tr><td class=\"debug\" valign=\"top\">";
  ASSERT_NE(log.find(head), std::string::npos);
  const size_t firstRow = log.find("<tr>");
  EXPECT_NE(log.find("Obviously, the log manager was created correctly since you're reading this</td>\n", firstRow),
            std::string::npos);
}

TEST_F(LogMgrTest, RowsUseTheTemplateOfTheirLevelAndShowMarkupAsText) {
  cLogMgr* log = cLogMgr::instance();
  // The tags here belong to the format string itself, so the expected &lt;b&gt; shows that the
  // format text is escaped. The info call takes the std::string overload, where "&" must become
  // &amp;. The patterns also differ by level: the second info cell has no valign.
  log->error("Failed to load <b>%s</b> (%d)", "pistol.cpm", 3);
  log->info(std::string("an <i>info</i> row & more"));
  log->debug("plain %s", "debug");
  const std::string text = finishedLog();
  EXPECT_TRUE(std::regex_search(text, std::regex("<tr><td class=\"error\" valign=\"top\">[0-9:]{8}</td><td "
                                                 "class=\"error\" valign=\"top\">Failed to load &lt;b&gt;pistol.cpm&lt;/b&gt; "
                                                 "\\(3\\)</td>\n")));
  EXPECT_TRUE(std::regex_search(text, std::regex("<tr><td class=\"info\" valign=\"top\">[0-9:]{8}</td><td "
                                                 "class=\"info\">an &lt;i&gt;info&lt;/i&gt; row &amp; more</td>\n")));
  EXPECT_NE(text.find("valign=\"top\">plain debug</td>\n"), std::string::npos);
  EXPECT_EQ(text.find("<b>pistol"), std::string::npos);
}

TEST_F(LogMgrTest, SecondInstanceCallReturnsTheSameLogAndWritesNothing) {
  cLogMgr* first = cLogMgr::instance();
  EXPECT_EQ(cLogMgr::instance(), first);
  EXPECT_EQ(count(finishedLog(), "</td>\n"), 2u);  // creation and destruction rows only
}

TEST_F(LogMgrTest, ShutdownWritesTheLastRowAndTheFooter) {
  cLogMgr::instance()->error("something");
  const std::string log = finishedLog();
  // A row ends in "</td>" plus a line feed, and here the table's closing tag follows the last one.
  // The rest of the log is then matched with regex_match, so nothing may come after "</html>".
  const std::string tail = "cLogMgr properly destroyed.</td>\n\n</table><br>Log Manager terminated at ";
  const size_t at = log.find(tail);
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(std::regex_match(log.substr(at + tail.size()),
                               std::regex("[0-9:]{8}\\.\n<br>Good bye...\n</td></table>\n\n</body>\n\n</html>")));
}

TEST_F(LogMgrTest, OverlongMessageIsCutAndItsRowStillCloses) {
  const std::string huge(20000, 'x');
  cLogMgr::instance()->error(huge);
  // Both overloads get the same 20000 characters. Should the second call be folded into a
  // "Repeated" row, that row ends with the message as well, so the count of two closings still
  // holds.
  cLogMgr::instance()->error("%s", huge.c_str());
  cLogMgr::instance()->error("after");
  const std::string log = finishedLog();
  EXPECT_EQ(count(log, "xxx</td>\n"), 2u);
  EXPECT_NE(log.find(">after</td>\n"), std::string::npos);
  for (size_t pos = log.find("<tr>"); pos != std::string::npos; pos = log.find("<tr>", pos + 1)) {
    const size_t end = log.find("</td>\n", pos);
    ASSERT_NE(end, std::string::npos);
    // The 6 is the length of "</td>" plus its line feed, so the whole row from its "<tr>" is
    // measured, markup included, and not just the message.
    EXPECT_LT(end + 6 - pos, static_cast<size_t>(cLogMgr::BUFFER_SIZE));
  }
}

TEST_F(LogMgrTest, AnOverlongMessageIsNeverCutInsideAnEntity) {
  // Every cut position from a few characters before the room to a few after.
  for (size_t extra = 0; extra < 8; ++extra) {
    // Each "<" grows to the four characters of "&lt;", so the escaped text is 5100 to 5107 long.
    // One more "x" shifts the entities by one place, and eight steps put the cut at each of the
    // four places within an entity twice.
    const std::string message = std::string(4940 + extra, 'x') + std::string(40, '<');
    cLogMgr::instance()->error(message);
  }
  const std::string log = finishedLog();
  // "xxx&" marks where the run of "x" meets the first entity; a row cut before that point has no
  // match and is passed over.
  for (size_t pos = log.find("xxx&"); pos != std::string::npos; pos = log.find("xxx&", pos + 1)) {
    const size_t end = log.find("</td>\n", pos);
    ASSERT_NE(end, std::string::npos);
    const std::string tail = log.substr(pos + 3, end - pos - 3);
    // Whole entities give a length divisible by 4. A cut such as "&lt;&l" would leave 6
    // characters, remainder 2.
    EXPECT_EQ(tail.size() % 4, 0u) << tail;
    EXPECT_EQ(tail.find_first_not_of("&lt;"), std::string::npos) << tail;
  }
}

// A clock the test moves by hand.
class RepeatedRowsTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    // The lambda reads the member on each call, so a test moves time just by changing now. It
    // holds this, so the log must be finished while the fixture is alive; each test here does so
    // through finishedLog().
    cLogMgr::instance()->setClock([this] { return now; });
  }
  uint64_t now = 1000;
};

// Three texts take turns, so remembering just the previous row would not be enough. The 600 frames
// of 37 ms span 22200 ms, yet each text gives one row and one count of 599, with no count in
// between.
TEST_F(RepeatedRowsTest, ARowMetEveryFrameIsWrittenOnceAndCountedAtTheEnd) {
  // A damaged picture refused 27 times a second beside keys missing on every frame.
  for (int frame = 0; frame < 600; ++frame) {
    cLogMgr::instance()->error("Unable to load the font picture %s", "img\\alpha.tga");
    cLogMgr::instance()->error(std::string("Invalid value requested from cfg, GRAVITY"));
    cLogMgr::instance()->error(std::string("Invalid value requested from cfg, WALK_SPEED"));
    now += 37;
  }
  const std::string log = finishedLog();
  // Two matches: the row itself and its "Repeated" row, which ends in the same text. The patterns
  // below start with ">" to pin the start of the cell.
  EXPECT_EQ(count(log, "Unable to load the font picture img\\alpha.tga</td>"), 2u);
  EXPECT_EQ(count(log, ">Repeated 599 more times: Unable to load the font picture img\\alpha.tga</td>"), 1u);
  EXPECT_EQ(count(log, ">Repeated 599 more times: Invalid value requested from cfg, GRAVITY</td>"), 1u);
  EXPECT_EQ(count(log, ">Repeated 599 more times: Invalid value requested from cfg, WALK_SPEED</td>"), 1u);
  // The counts come before the last row.
  EXPECT_LT(log.find("Repeated 599"), log.find("cLogMgr properly destroyed."));
}

TEST_F(RepeatedRowsTest, ARepeatThatGoesQuietIsCountedAndWrittenAgainWhenItComesBack) {
  cLogMgr* log = cLogMgr::instance();
  for (int i = 0; i < 5; ++i) log->error("Unable to load model %s", "rock.3ds");
  // One millisecond past the window ends the repeat. The next row, about another file, brings out
  // the pending count of 4 (five calls less the one written) ahead of itself.
  now += cLogMgr::REPEAT_WINDOW_MS + 1;
  log->error("Unable to load model %s", "tree.3ds");
  log->error("Unable to load model %s", "rock.3ds");
  // The same text at another level is another row.
  log->info("Unable to load model %s", "rock.3ds");
  const std::string text = finishedLog();
  // The three are the first row, the one after the window and the info row. The "Repeated" row has
  // a space before the text, not ">", so it is not among them.
  EXPECT_EQ(count(text, ">Unable to load model rock.3ds</td>"), 3u);
  EXPECT_EQ(count(text, "Repeated 4 more times: Unable to load model rock.3ds"), 1u);
  EXPECT_LT(text.find("Repeated 4 more times"), text.find("tree.3ds"));
  EXPECT_EQ(count(text, "Repeated"), 1u);
}

TEST_F(RepeatedRowsTest, ManyDifferentRowsPushOutTheOldestWithItsCount) {
  cLogMgr* log = cLogMgr::instance();
  log->error("first");
  log->error("first");
  // The clock stands still here, so it is the number of different rows, not the window, that drops
  // "first". Its count of 1 is written then, and the later "first" is a new row.
  for (size_t i = 0; i < cLogMgr::RECENT_ROWS; ++i) log->error("row %zu", i);
  log->error("first");
  const std::string text = finishedLog();
  EXPECT_EQ(count(text, ">first</td>"), 2u);
  EXPECT_EQ(count(text, "Repeated 1 more times: first"), 1u);
}

// Input is month/day/year and output is day, month, year: "11/28/26" becomes "28 Nov -2026". The
// century is a fixed 20, so 99 gives 2099, and the table has its own spellings such as "Maj" and
// "Okt".
TEST(LogDate, MonthAbbreviationsFollowTheLogsOwnTable) {
  const struct {
    const char* runtime;
    const char* expected;
  } cases[] = {
      {"05/05/04", "05 Maj -2004"}, {"11/28/26", "28 Nov -2026"}, {"12/18/26", "18 Dec -2026"},
      {"10/01/99", "01 Okt -2099"}, {"01/31/00", "31 Jan -2000"},
  };
  for (const auto& c : cases) EXPECT_EQ(cLogMgr::formatDate(c.runtime), c.expected) << c.runtime;
}

}  // namespace
