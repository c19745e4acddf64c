#ifndef MORROWGLEAM_SCRIPT_DIALOGUECHECK_H
#define MORROWGLEAM_SCRIPT_DIALOGUECHECK_H

#include <string>
#include <vector>

#include "script/CmlProblemLog.h"

class cCmlNode;

// Reads a dialogue text by the rules its pages are laid out with, without drawing it, and
// finds what would end a conversation early or jump nowhere: reply menus with a wrong number
// of answers, answers without their closing caret, and jumps or answers to a label that no
// "^6" marks. Every problem carries the path of the dialogue element.
void checkDialogueText(const std::string& text, const std::string& path, std::vector<cCmlProblem>& found);
// The same for every dialogue element below the node.
void checkDialogues(const cCmlNode& node, std::vector<cCmlProblem>& found);

#endif
