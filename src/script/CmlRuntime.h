#ifndef MORROWGLEAM_SCRIPT_CMLRUNTIME_H
#define MORROWGLEAM_SCRIPT_CMLRUNTIME_H

#include <cstddef>

class cCmlNode;
class cGameObject;

// Runs the node's compiled call list on the object, in order. A call addressed to another
// object by name runs on that object, or is skipped when no object has the name.
void runCalls(const cCmlNode* node, cGameObject* self);
// One call of the list (a dialogue's embedded calls run one at a time).
void runCall(const cCmlNode* node, cGameObject* self, size_t index);
// True when every condition of the requirement holds; conditions addressed to a missing
// object are skipped.
bool testRequirement(const cCmlNode* requirement, cGameObject* self);

#endif
