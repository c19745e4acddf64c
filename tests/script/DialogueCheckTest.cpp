#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "script/DialogueCheck.h"
#include "script/LevelChecker.h"
#include "support/TempDir.h"

namespace {

std::vector<std::string> messages(const std::string& text) {
  std::vector<cCmlProblem> found;
  checkDialogueText(text, "level/object[npc]/dialogue[hi]", found);
  std::vector<std::string> result;
  for (const cCmlProblem& p : found) {
    EXPECT_EQ(p.path, "level/object[npc]/dialogue[hi]");
    result.push_back(p.message);
  }
  return result;
}

TEST(DialogueCheckTest, FindsWhatWouldEndAConversationEarly) {
  const struct {
    const char* text;
    std::vector<std::string> expected;
  } cases[] = {
      {"Hello ^3 how are you? ^0 ^82fine^athanks^b ^6a good ^7 ^6b ok ^7", {}},
      {"^81one^a ^6a x", {"Reply menu ^81 must offer 2 to 6 answers"}},
      {"^87a^ab^b", {"Reply menu ^87 must offer 2 to 6 answers"}},
      {"^82yes^ano",
       {"Answer 1 of reply menu ^82 goes to label 'a' that no ^6 marks",
        "Answer 2 of reply menu ^82 does not end with a ^ and a label"}},
      {"Pick ^0 ^82yes^ano^b ^6a x", {"Answer 2 of reply menu ^82 goes to label 'b' that no ^6 marks"}},
      {"Go ^5z on", {"^5 jumps to label 'z' that no ^6 marks"}},
      // A jump does not find a label at the very start of the text; an answer does.
      {"^6q start ^5q", {"^5 jumps to label 'q' that no ^6 marks"}},
      {"^6q ^82a^qb^q", {}},
      // Tags inside a word are only text.
      {"a^81 b", {}},
      // Answers are drawn from the top line of their page, over a question that shares it.
      {"Will you go? ^82yes^ano^b ^6a x ^6b y",
       {"Reply menu ^82 shares its page with the text before it, and its answers are drawn over that text"}},
      {"^3 Hm. ^82yes^ano^b ^6a x ^6b y",
       {"Reply menu ^82 shares its page with the text before it, and its answers are drawn over that text"}},
      // Colours and line breaks alone leave the page empty; a landing label starts a page.
      {"^23 ^4 ^82yes^ano^b ^6a ^82more^aless^b ^6b y", {}},
      // Words before a call are gone once it has run, whatever follows on the page.
      {"Take this. ^90 ^0 ^7", {"The text before the call ^90 shows for one frame only: the page starts again after the call"}},
      {"^21 Take this. ^90 ^91 Bye ^7",
       {"The text before the call ^90 shows for one frame only: the page starts again after the call"}},
      {"Take this. ^0 ^90 ^91 ^7", {}},
      {"^6a ^90 Now read on. ^0 ^7", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(messages(c.text), c.expected) << c.text;
}

class DialogueCheckLevelTest : public cTempDirTest {};

TEST_F(DialogueCheckLevelTest, TheLevelCheckerReportsDialogueProblemsWithTheElementPath) {
  writeFile("objects.xml", "<objects><item name=coin/></objects>");
  writeFile("town.xml",
            "<level name=town><object name=npc><dialogue name=hi>Hello ^82yes^ano^b ^6a ok</dialogue>"
            "</object></level>");
  std::ostringstream out, err;
  cLevelChecker checker;
  EXPECT_EQ(checker.run({"town.xml"}, out, err), cLevelChecker::EXIT_PROBLEMS);
  EXPECT_NE(out.str().find("level/object[npc]/dialogue[hi]: Answer 2 of reply menu ^82 goes to label 'b' that no ^6 marks"),
            std::string::npos)
      << out.str();
}

}  // namespace
