#ifndef MORROWGLEAM_CORE_LOGMGR_H
#define MORROWGLEAM_CORE_LOGMGR_H

#include <cstdarg>
#include <fstream>
#include <string>

// The run's HTML log, "morrowgleam.html" in the working directory: a two-column table of
// time of day and message. Created first and destroyed last, so it covers the whole run.
class cLogMgr : public std::ofstream {
 public:
  static constexpr int BUFFER_SIZE = 5000;

  static cLogMgr* instance();

  void debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void info(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void debug(std::string message);
  void info(std::string message);
  void error(std::string message);

  // "MM/DD/YY" as the runtime gives it, turned into the log's "DD Mon -20YY".
  static std::string formatDate(const std::string& mmddyy);

  ~cLogMgr() override;

 private:
  enum eLevel { LEVEL_DEBUG, LEVEL_INFO, LEVEL_ERROR };

  cLogMgr();
  void writeHeader();
  void row(eLevel level, const char* message);
  void rowFormatted(eLevel level, const char* format, va_list args);
  // Formats into the 5000-byte buffer and writes exactly what fits.
  void write(const char* format, ...) __attribute__((format(printf, 2, 3)));

  friend void destroyLogMgr();
};

void destroyLogMgr();

#endif
