#ifndef MORROWGLEAM_TESTS_SUPPORT_TEMPDIR_H
#define MORROWGLEAM_TESTS_SUPPORT_TEMPDIR_H

#include <gtest/gtest.h>

#include <string>

// Runs each test in a fresh working directory of its own, with no log or configuration cache
// left over from an earlier test; the log of the test is closed before the directory goes.
class cTempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file below the test directory, creating its folders.
  void writeFile(const std::string& path, const std::string& contents) const;
  std::string readFile(const std::string& path) const;
  // The log of this test so far, closed and complete.
  std::string finishedLog();

  std::string m_dir;

 private:
  std::string m_previousDir;
};

#endif
