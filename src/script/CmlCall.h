#ifndef MORROWGLEAM_SCRIPT_CMLCALL_H
#define MORROWGLEAM_SCRIPT_CMLCALL_H

#include <cstdint>
#include <vector>

class cGameObject;

// Both kinds of handler get the object the script acts on and the compiled parameters.
using tCmlProcedure = void (*)(cGameObject* self, uint8_t count, const int32_t* params);
using tCmlCondition = bool (*)(cGameObject* self, uint8_t count, const int32_t* params);

// One call of a script, compiled once at level load so that running it needs no text.
// A procedure list fills `procedure`, a condition list fills `condition`; the other stays null.
struct CmlCall {
  tCmlProcedure procedure = nullptr;
  tCmlCondition condition = nullptr;
  std::vector<int32_t> params;
  uint8_t count = 0;
  // Hash of the object the call addresses; 0 for the object whose script runs.
  int32_t target = 0;
  // False when the compiler gave up on the call part-way (its parameters are not filled).
  bool compiled = false;

  // The runtime skips every call that fails this.
  bool runnable() const { return compiled && (procedure != nullptr || condition != nullptr); }
};

#endif
