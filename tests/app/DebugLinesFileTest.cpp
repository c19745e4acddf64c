/*
 * Checks a writer that replaces a file with the debug lines of the latest frame. The path comes
 * from setPath() or from an environment variable; without one the writer is off. Writes report
 * success or failure by their result.
 */
#include "app/DebugLinesFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string readAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The process id keeps test runs going on at the same time from sharing a file.
std::string scratchPath(const char* name) {
  return ::testing::TempDir() + name + std::to_string(getpid());
}

TEST(DebugLinesFile, EachWriteReplacesTheWholeFrameAndLeavesNoTemporaryFile) {
  const std::string path = scratchPath("debuglines");
  cDebugLinesFile file;
  file.setPath(path);
  EXPECT_TRUE(file.write({"0", "Player position (1.00,2.00,3.00) direction (0.00,0.00,-1.00)"}));
  // Shorter than the first write, so appended or leftover text would show.
  EXPECT_TRUE(file.write({"6"}));
  EXPECT_EQ(readAll(path), "6\n");
  // access() gives 0 for a file that exists; the temporary name must be gone.
  EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
  std::remove(path.c_str());
}

TEST(DebugLinesFile, OffWithoutTheEnvironmentNameAndOnWithIt) {
  unsetenv("MORROWGLEAM_DEBUG_LINES");
  cDebugLinesFile off;
  off.configureFromEnvironment();
  EXPECT_FALSE(off.enabled());
  // Being off is no failure, so the write still returns true.
  EXPECT_TRUE(off.write({"0"}));

  const std::string path = scratchPath("debuglines-env");
  setenv("MORROWGLEAM_DEBUG_LINES", path.c_str(), 1);
  cDebugLinesFile on;
  on.configureFromEnvironment();
  // Removed before the write: the path was taken when configuring, and later tests do not inherit
  // the variable.
  unsetenv("MORROWGLEAM_DEBUG_LINES");
  ASSERT_TRUE(on.enabled());
  EXPECT_TRUE(on.write({"4"}));
  EXPECT_EQ(readAll(path), "4\n");
  std::remove(path.c_str());
}

TEST(DebugLinesFile, AnUnwritablePlaceFailsWithoutStoppingTheGame) {
  cDebugLinesFile file;
  file.setPath("/nonexistent-folder/debuglines");
  EXPECT_FALSE(file.write({"0"}));
  // A second try fails the same way as the first.
  EXPECT_FALSE(file.write({"0"}));
}

}  // namespace
