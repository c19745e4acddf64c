#include "app/DebugLinesFile.h"

#include <cstdio>
#include <cstdlib>

#include "core/LogMgr.h"

void cDebugLinesFile::configureFromEnvironment() {
  const char* path = std::getenv("MORROWGLEAM_DEBUG_LINES");
  m_path = path ? path : "";
}

bool cDebugLinesFile::write(const std::vector<std::string>& lines) {
  if (m_path.empty()) return true;
  const std::string temporary = m_path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "w");
  bool written = file != nullptr;
  if (file) {
    for (const std::string& line : lines) written = written && std::fprintf(file, "%s\n", line.c_str()) >= 0;
    written = std::fclose(file) == 0 && written;
  }
  written = written && std::rename(temporary.c_str(), m_path.c_str()) == 0;
  if (!written && !m_reportedFailure) {
    m_reportedFailure = true;
    cLogMgr::instance()->error("Could not write the debug lines to %s", m_path.c_str());
  }
  return written;
}
