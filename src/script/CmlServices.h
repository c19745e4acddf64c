#ifndef MORROWGLEAM_SCRIPT_CMLSERVICES_H
#define MORROWGLEAM_SCRIPT_CMLSERVICES_H

#include <cstdint>
#include <string>

class cItemDef;

// What compiling a level needs from the rest of the game: the session's global variables, the
// item catalogue and the sound bank. The running game answers with the real ones; tools and
// tests use cCmlStandaloneServices.
class cCmlServices {
 public:
  virtual ~cCmlServices() = default;

  // Slot of a global variable, created (value 0) on first use.
  virtual int32_t globalSlot(const std::string& name) = 0;
  // Index of the named item in the catalogue, -1 if there is none.
  virtual int32_t findItemIndex(const std::string& name) = 0;
  // The named item's definition, null if there is none or definitions are not loaded.
  virtual const cItemDef* findItem(const std::string& name) = 0;
  // Makes the named sound ready for the script to play it later.
  virtual void preloadSound(const std::string& name) = 0;
};

#endif
