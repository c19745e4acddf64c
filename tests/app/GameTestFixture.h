#ifndef MORROWGLEAM_TESTS_APP_GAMETESTFIXTURE_H
#define MORROWGLEAM_TESTS_APP_GAMETESTFIXTURE_H

#include <string>

#include "support/TempDir.h"

// A working directory with a tiny valley: a floor octree used for both the picture and the
// collision, a level document with a spawn point, and the managers the session talks to, all
// destroyed again before the log closes.
class cGameTest : public cTempDirTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a floor of that size at height 0 as an octree file.
  void writeFloor(const std::string& path, float halfSize) const;
  // A level document around the given extra elements, with spawn points "hut" and "gate".
  static std::string levelDocument(const std::string& extra, const std::string& appearance = "levels\\floor.oct");
  bool logHas(const std::string& text);
};

#endif
