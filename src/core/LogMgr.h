#ifndef MORROWGLEAM_CORE_LOGMGR_H
#define MORROWGLEAM_CORE_LOGMGR_H

#include <cstdarg>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The run's HTML log, "morrowgleam.html" in the working directory: a two-column table of
// time of day and message. Created first and destroyed last, so it covers the whole run.
// Messages are written as text, never as markup. A message that comes again while it is still
// recent (a problem met every frame) is counted instead of written, and the count follows once
// it has been quiet for a while, when it is pushed out by newer ones, or at the end of the run.
class cLogMgr : public std::ofstream {
 public:
  static constexpr int BUFFER_SIZE = 5000;
  // A message seen again within this time of its last sighting counts as a repeat.
  static constexpr uint64_t REPEAT_WINDOW_MS = 2000;
  // How many different recent messages are watched for repeats.
  static constexpr size_t RECENT_ROWS = 64;

  static cLogMgr* instance();

  void debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void info(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void debug(std::string message);
  void info(std::string message);
  void error(std::string message);

  // "MM/DD/YY" as the runtime gives it, turned into the log's "DD Mon -20YY".
  static std::string formatDate(const std::string& mmddyy);

  // The text with the characters that would be read as markup written as entities.
  static std::string escapeHtml(const std::string& text);
  // Milliseconds of a monotonic clock; tests step their own.
  void setClock(std::function<uint64_t()> clock);

  ~cLogMgr() override;

 private:
  enum eLevel { LEVEL_DEBUG, LEVEL_INFO, LEVEL_ERROR };
  struct sRecent {
    eLevel level;
    std::string message;
    uint64_t lastSeen;
    uint32_t repeats;
  };

  cLogMgr();
  void writeHeader();
  void row(eLevel level, const char* message);
  void writeRow(eLevel level, const std::string& message);
  // Writes the counts of the repeats that have gone quiet (all of them when told to).
  void settleRepeats(uint64_t now, bool all);
  void writeRepeats(const sRecent& recent);
  void rowFormatted(eLevel level, const char* format, va_list args);
  // Formats into the 5000-byte buffer and writes exactly what fits.
  void write(const char* format, ...) __attribute__((format(printf, 2, 3)));

  std::vector<sRecent> m_recent;
  std::function<uint64_t()> m_clock;

  friend void destroyLogMgr();
};

void destroyLogMgr();

#endif
