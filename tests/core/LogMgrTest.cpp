#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "core/LogMgr.h"
#include "support/TempDir.h"

namespace {

class LogMgrTest : public cTempDirTest {};

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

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
  const std::string head =
      "<td class=\"head\">Timestamp&nbsp;&nbsp;</td><td class=\"head\">Event</td>"
      "<tr><td class=\"debug\" valign=\"top\">";
  ASSERT_NE(log.find(head), std::string::npos);
  const size_t firstRow = log.find("<tr>");
  EXPECT_NE(log.find("Obviously, the log manager was created correctly since you're reading this</td>\n", firstRow),
            std::string::npos);
}

TEST_F(LogMgrTest, RowsUseTheTemplateOfTheirLevelAndKeepMarkup) {
  cLogMgr* log = cLogMgr::instance();
  log->error("Failed to load <b>%s</b> (%d)", "pistol.cpm", 3);
  log->info(std::string("an <i>info</i> row"));
  log->debug("plain %s", "debug");
  const std::string text = finishedLog();
  EXPECT_TRUE(std::regex_search(text, std::regex("<tr><td class=\"error\" valign=\"top\">[0-9:]{8}</td><td "
                                                 "class=\"error\" valign=\"top\">Failed to load <b>pistol.cpm</b> "
                                                 "\\(3\\)</td>\n")));
  EXPECT_TRUE(std::regex_search(
      text, std::regex("<tr><td class=\"info\" valign=\"top\">[0-9:]{8}</td><td class=\"info\">an <i>info</i> row</td>\n")));
  EXPECT_NE(text.find("valign=\"top\">plain debug</td>\n"), std::string::npos);
}

TEST_F(LogMgrTest, SecondInstanceCallReturnsTheSameLogAndWritesNothing) {
  cLogMgr* first = cLogMgr::instance();
  EXPECT_EQ(cLogMgr::instance(), first);
  EXPECT_EQ(count(finishedLog(), "</td>\n"), 2u);  // creation and destruction rows only
}

TEST_F(LogMgrTest, ShutdownWritesTheLastRowAndTheFooter) {
  cLogMgr::instance()->error("something");
  const std::string log = finishedLog();
  const std::string tail = "cLogMgr properly destroyed.</td>\n\n</table><br>Log Manager terminated at ";
  const size_t at = log.find(tail);
  ASSERT_NE(at, std::string::npos);
  EXPECT_TRUE(std::regex_match(log.substr(at + tail.size()),
                               std::regex("[0-9:]{8}\\.\n<br>Good bye...\n</td></table>\n\n</body>\n\n</html>")));
}

TEST_F(LogMgrTest, OverlongMessageIsCutAndItsRowStillCloses) {
  const std::string huge(20000, 'x');
  cLogMgr::instance()->error(huge);
  cLogMgr::instance()->error("%s", huge.c_str());
  cLogMgr::instance()->error("after");
  const std::string log = finishedLog();
  EXPECT_EQ(count(log, "xxx</td>\n"), 2u);
  EXPECT_NE(log.find(">after</td>\n"), std::string::npos);
  for (size_t pos = log.find("<tr>"); pos != std::string::npos; pos = log.find("<tr>", pos + 1)) {
    const size_t end = log.find("</td>\n", pos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(end + 6 - pos, static_cast<size_t>(cLogMgr::BUFFER_SIZE));
  }
}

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
