/*
 * Gives each test a private working directory and drops the configuration and log singletons on
 * entering and leaving, so neither carries state into the next test.
 */
#include "support/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ConfigMgr.h"
#include "core/LogMgr.h"

void cTempDirTest::SetUp() {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  m_previousDir = cwd;
  std::string pattern = (std::filesystem::temp_directory_path() / "morrowgleam-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  m_dir = pattern;
  ASSERT_EQ(chdir(m_dir.c_str()), 0);
  cConfigMgr::destroy();
  destroyLogMgr();
  std::filesystem::remove(m_dir + "/morrowgleam.html");
}

void cTempDirTest::TearDown() {
  cConfigMgr::destroy();
  destroyLogMgr();
  // Leaves the directory before it is removed.
  ASSERT_EQ(chdir(m_previousDir.c_str()), 0);
  std::error_code ignored;
  // With an error code the removal does not throw on a file system error.
  std::filesystem::remove_all(m_dir, ignored);
}

void cTempDirTest::writeFile(const std::string& path, const std::string& contents) const {
  const std::filesystem::path full = std::filesystem::path(m_dir) / path;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out << contents;
}

// A file that cannot be opened reads as an empty string.
std::string cTempDirTest::readFile(const std::string& path) const {
  std::ifstream in(std::filesystem::path(m_dir) / path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string cTempDirTest::finishedLog() {
  destroyLogMgr();
  return readFile("morrowgleam.html");
}
