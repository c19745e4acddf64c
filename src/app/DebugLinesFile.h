#ifndef MORROWGLEAM_APP_DEBUGLINESFILE_H
#define MORROWGLEAM_APP_DEBUGLINESFILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Copies each game frame's debug lines into a text file, for tools and whole-program tests that
// watch the game from outside. Off unless MORROWGLEAM_DEBUG_LINES names the file. The file is
// written beside itself and renamed over, so a reader never sees half a frame.
//
// MORROWGLEAM_DEBUG_HISTORY names a second file that keeps the lines of every frame of a demo,
// recorded or played, each frame under a "frame N" heading: two runs of one demo compare whole.
class cDebugLinesFile {
 public:
  ~cDebugLinesFile();

  // Reads the file names from the environment; an empty or unset name leaves that copy off.
  void configureFromEnvironment();
  void setPath(const std::string& path) { m_path = path; }
  void setHistoryPath(const std::string& path);
  bool enabled() const { return !m_path.empty(); }
  // Returns false when the file could not be written (the game goes on without it).
  bool write(const std::vector<std::string>& lines);
  // Adds a frame to the history; false when it could not be written.
  bool appendFrame(int64_t frame, const std::vector<std::string>& lines);

 private:
  std::string m_path;
  bool m_reportedFailure = false;
  std::string m_historyPath;
  FILE* m_history = nullptr;
  bool m_historyFailed = false;
};

#endif
