#ifndef MORROWGLEAM_APP_DEBUGLINESFILE_H
#define MORROWGLEAM_APP_DEBUGLINESFILE_H

#include <string>
#include <vector>

// Copies each game frame's debug lines into a text file, for tools and whole-program tests that
// watch the game from outside. Off unless MORROWGLEAM_DEBUG_LINES names the file. The file is
// written beside itself and renamed over, so a reader never sees half a frame.
class cDebugLinesFile {
 public:
  // Reads the file name from the environment; an empty or unset name leaves the copy off.
  void configureFromEnvironment();
  void setPath(const std::string& path) { m_path = path; }
  bool enabled() const { return !m_path.empty(); }
  // Returns false when the file could not be written (the game goes on without it).
  bool write(const std::vector<std::string>& lines);

 private:
  std::string m_path;
  bool m_reportedFailure = false;
};

#endif
