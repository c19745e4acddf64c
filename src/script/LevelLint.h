#ifndef MORROWGLEAM_SCRIPT_LEVELLINT_H
#define MORROWGLEAM_SCRIPT_LEVELLINT_H

#include <vector>

#include "script/CmlProblemLog.h"

class cCmlNode;

// Mistakes a level author makes that load without a word and then do something else in the
// game: a distance reaction measured from a point word the game does not know, a second
// reaction of a type an action already has, aiming words that name nothing in the level, and
// distance reactions on an object that none of its actions uses. Each problem carries its
// element path and a one-line fix.
void checkAuthoring(const cCmlNode& root, std::vector<cCmlProblem>& found);

#endif
