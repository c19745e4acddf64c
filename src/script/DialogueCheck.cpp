#include "script/DialogueCheck.h"

#include <algorithm>
#include <cstddef>

#include "script/CmlNode.h"

namespace {

constexpr int MIN_REPLIES = 2;
constexpr int MAX_REPLIES = 6;

std::string quoted(char label) { return std::string("'") + label + "'"; }

// Reads the menu whose caret is at `caret`; returns where reading goes on.
size_t checkMenu(const std::string& text, size_t caret, const std::string& path, std::vector<cCmlProblem>& found) {
  const char digit = caret + 2 < text.size() ? text[caret + 2] : '?';
  const int count = digit - '0';
  if (count < MIN_REPLIES || count > MAX_REPLIES) {
    found.push_back(cCmlProblem{path, "", std::string("Reply menu ^8") + digit + " must offer 2 to 6 answers"});
    return std::min(caret + 3, text.size());
  }
  size_t cursor = caret + 3;
  for (int i = 0; i < count; ++i) {
    const size_t close = text.find('^', cursor);
    if (close == std::string::npos || close + 1 >= text.size()) {
      found.push_back(cCmlProblem{path, "", "Answer " + std::to_string(i + 1) + " of reply menu ^8" + digit +
                                                " does not end with a ^ and a label"});
      return text.size();
    }
    const char label = text[close + 1];
    // The answer's jump searches the whole text.
    if (text.find(std::string("^6") + label) == std::string::npos) {
      found.push_back(cCmlProblem{path, "", "Answer " + std::to_string(i + 1) + " of reply menu ^8" + digit +
                                                " goes to label " + quoted(label) + " that no ^6 marks"});
    }
    cursor = close + 2;
  }
  return cursor;
}

}  // namespace

void checkDialogueText(const std::string& text, const std::string& path, std::vector<cCmlProblem>& found) {
  const size_t size = text.size();
  size_t cursor = 0;
  while (cursor < size) {
    const size_t blank = text.find(' ', cursor);
    const size_t wordEnd = blank == std::string::npos ? size : blank + 1;
    const char tag = text[cursor] == '^' && cursor + 1 < size ? text[cursor + 1] : '\0';
    switch (tag) {
      case '0':
      case '2':
        cursor = std::min(cursor + 3, size);
        break;
      case '1':
      case '3':
      case '4':
      case '7':
        cursor += 2;
        break;
      case '5': {
        const char label = cursor + 2 < size ? text[cursor + 2] : '?';
        // A jump searches from the third character on.
        if (size <= 2 || text.find(std::string("^6") + label, 2) == std::string::npos)
          found.push_back(cCmlProblem{path, "", "^5 jumps to label " + quoted(label) + " that no ^6 marks"});
        cursor = std::min(cursor + 3, size);
        break;
      }
      case '8':
        cursor = checkMenu(text, cursor, path, found);
        break;
      default:
        cursor = wordEnd;
        break;
    }
  }
}

void checkDialogues(const cCmlNode& node, std::vector<cCmlProblem>& found) {
  if (node.kind == cCmlNode::KIND_DIALOGUE) checkDialogueText(node.text, node.path(), found);
  for (size_t i = 0; i < node.childCount(); ++i) checkDialogues(*node.child(i), found);
}
