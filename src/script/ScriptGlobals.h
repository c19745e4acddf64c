#ifndef MORROWGLEAM_SCRIPT_SCRIPTGLOBALS_H
#define MORROWGLEAM_SCRIPT_SCRIPTGLOBALS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The script variables that outlive a level: named slots of 32-bit values. The running game
// owns one for the whole session; a slot handed out by slot() reads 0 until written.
class cScriptGlobals {
 public:
  // Slot of the named variable, created (value 0) on first use.
  int32_t slot(const std::string& name);
  // A slot nobody created reads 0 as well.
  int32_t value(int32_t slot) const;
  // Writing past the created slots grows the array: the compiler may have handed out slots
  // from another source of names (a tool's standalone services).
  void setValue(int32_t slot, int32_t value);
  void clear();

  const std::map<std::string, int32_t>& names() const { return m_slots; }
  const std::vector<int32_t>& values() const { return m_values; }

 private:
  std::map<std::string, int32_t> m_slots;
  std::vector<int32_t> m_values;
};

#endif
