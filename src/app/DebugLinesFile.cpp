/*
 * Mirrors lists of text lines to disk in two independent ways: a snapshot replaced on each call,
 * and a history stream that stays open and grows. An empty path turns a copy off, which counts as
 * success. After a failure the snapshot is tried again on the next call, while the history stays
 * off until its path is set again.
 */
#include "app/DebugLinesFile.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "core/LogMgr.h"

cDebugLinesFile::~cDebugLinesFile() {
  if (m_history) std::fclose(m_history);
}

void cDebugLinesFile::configureFromEnvironment() {
  const char* path = std::getenv("MORROWGLEAM_DEBUG_LINES");
  m_path = path ? path : "";
  const char* history = std::getenv("MORROWGLEAM_DEBUG_HISTORY");
  setHistoryPath(history ? history : "");
}

// The file is opened by the next appendFrame, which empties it, so setting the same path again
// discards the earlier frames.
void cDebugLinesFile::setHistoryPath(const std::string& path) {
  if (m_history) std::fclose(m_history);
  m_history = nullptr;
  m_historyFailed = false;
  m_historyPath = path;
}

bool cDebugLinesFile::write(const std::vector<std::string>& lines) {
  if (m_path.empty()) return true;
  const std::string temporary = m_path + ".tmp";
  FILE* file = std::fopen(temporary.c_str(), "w");
  bool written = file != nullptr;
  if (file) {
    for (const std::string& line : lines) written = written && std::fprintf(file, "%s\n", line.c_str()) >= 0;
    // fclose comes first in the condition so the file is closed even after a failed print;
    // buffered data may fail only here.
    written = std::fclose(file) == 0 && written;
  }
  // Skipped after any failure, which leaves the previous snapshot in place.
  written = written && std::rename(temporary.c_str(), m_path.c_str()) == 0;
  if (!written && !m_reportedFailure) {
    m_reportedFailure = true;
    cLogMgr::instance()->error("Could not write the debug lines to %s", m_path.c_str());
  }
  return written;
}

bool cDebugLinesFile::appendFrame(int64_t frame, const std::vector<std::string>& lines) {
  if (m_historyPath.empty() || m_historyFailed) return m_historyPath.empty();
  if (!m_history) m_history = std::fopen(m_historyPath.c_str(), "w");
  bool written = m_history != nullptr && std::fprintf(m_history, "frame %" PRId64 "\n", frame) >= 0;
  for (const std::string& line : lines) written = written && std::fprintf(m_history, "%s\n", line.c_str()) >= 0;
  // Flushed each frame, so a run that is stopped still leaves every frame it drew.
  written = written && std::fflush(m_history) == 0;
  if (!written) {
    m_historyFailed = true;
    cLogMgr::instance()->error("Could not write the debug history to %s", m_historyPath.c_str());
  }
  return written;
}
