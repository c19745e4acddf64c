#include "script/DialogueCheck.h"

#include <algorithm>
#include <cstddef>

#include "script/CmlNode.h"

namespace {

constexpr int MIN_REPLIES = 2;
constexpr int MAX_REPLIES = 6;

std::string quoted(char label) { return std::string("'") + label + "'"; }

// What the reader of a dialogue goes through: where the page on the screen began, and whether
// words have been laid out on it since.
struct sReading {
  const std::string& text;
  const std::string& path;
  std::vector<cCmlProblem>& found;
  bool pageHasText = false;

  void report(const std::string& message, const std::string& fix) { found.push_back(cCmlProblem{path, "", message, fix}); }
};

// Reads the menu whose caret is at `caret`; returns where reading goes on.
size_t checkMenu(sReading& reading, size_t caret) {
  const std::string& text = reading.text;
  const char digit = caret + 2 < text.size() ? text[caret + 2] : '?';
  const int count = digit - '0';
  const std::string menu = std::string("^8") + digit;
  if (count < MIN_REPLIES || count > MAX_REPLIES) {
    reading.report("Reply menu " + menu + " must offer 2 to 6 answers",
                   "write ^8 followed by the number of answers, 2 to 6");
    return std::min(caret + 3, text.size());
  }
  // Answers are drawn from the top line of the box, over whatever the page showed before them.
  if (reading.pageHasText) {
    reading.report("Reply menu " + menu + " shares its page with the text before it, and its answers are drawn over that text",
                   "put ^0 between the question and the menu, so the answers get a page of their own");
  }
  size_t cursor = caret + 3;
  for (int i = 0; i < count; ++i) {
    const size_t close = text.find('^', cursor);
    if (close == std::string::npos || close + 1 >= text.size()) {
      reading.report("Answer " + std::to_string(i + 1) + " of reply menu " + menu + " does not end with a ^ and a label",
                     "end every answer with ^ and the letter of the label it leads to");
      return text.size();
    }
    const char label = text[close + 1];
    // The answer's jump searches the whole text.
    if (text.find(std::string("^6") + label) == std::string::npos) {
      reading.report("Answer " + std::to_string(i + 1) + " of reply menu " + menu + " goes to label " + quoted(label) +
                         " that no ^6 marks",
                     "mark the place the answer leads to with ^6" + std::string(1, label));
    }
    cursor = close + 2;
  }
  return cursor;
}

void checkJump(sReading& reading, size_t caret) {
  const std::string& text = reading.text;
  const char label = caret + 2 < text.size() ? text[caret + 2] : '?';
  // A jump searches from the third character on.
  if (text.size() <= 2 || text.find(std::string("^6") + label, 2) == std::string::npos) {
    reading.report("^5 jumps to label " + quoted(label) + " that no ^6 marks",
                   "mark the place the jump leads to with ^6" + std::string(1, label));
  }
}

// A call starts the page anew right after itself: whatever the page showed before it is gone
// from the next frame on.
void checkCall(sReading& reading, size_t caret, size_t wordEnd) {
  if (reading.pageHasText) {
    std::string call = reading.text.substr(caret, wordEnd - caret);
    while (!call.empty() && call.back() == ' ') call.pop_back();
    reading.report("The text before the call " + call + " shows for one frame only: the page starts again after the call",
                   "put the calls at the start of a page, or give the text its own page with ^0 before the calls");
  }
  reading.pageHasText = false;
}

}  // namespace

void checkDialogueText(const std::string& text, const std::string& path, std::vector<cCmlProblem>& found) {
  sReading reading{text, path, found};
  const size_t size = text.size();
  size_t cursor = 0;
  while (cursor < size) {
    const size_t blank = text.find(' ', cursor);
    const size_t wordEnd = blank == std::string::npos ? size : blank + 1;
    const char tag = text[cursor] == '^' && cursor + 1 < size ? text[cursor + 1] : '\0';
    switch (tag) {
      case '0':
        reading.pageHasText = false;
        cursor = std::min(cursor + 3, size);
        break;
      case '2':
        cursor = std::min(cursor + 3, size);
        break;
      case '3':
        reading.pageHasText = true;
        cursor += 2;
        break;
      case '1':
      case '4':
        cursor += 2;
        break;
      case '7':
        reading.pageHasText = false;
        cursor += 2;
        break;
      case '5':
        checkJump(reading, cursor);
        cursor = std::min(cursor + 3, size);
        break;
      case '6':
        // A label is where an answer or a jump begins a page.
        reading.pageHasText = false;
        cursor = std::min(cursor + 3, size);
        break;
      case '8':
        cursor = checkMenu(reading, cursor);
        reading.pageHasText = false;
        break;
      case '9':
        checkCall(reading, cursor, wordEnd);
        cursor = wordEnd;
        break;
      default:
        if (text.compare(cursor, wordEnd - cursor, std::string(wordEnd - cursor, ' ')) != 0) reading.pageHasText = true;
        cursor = wordEnd;
        break;
    }
  }
}

void checkDialogues(const cCmlNode& node, std::vector<cCmlProblem>& found) {
  if (node.kind == cCmlNode::KIND_DIALOGUE) checkDialogueText(node.text, node.path(), found);
  for (size_t i = 0; i < node.childCount(); ++i) checkDialogues(*node.child(i), found);
}
