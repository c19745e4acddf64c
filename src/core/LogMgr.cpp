#include "core/LogMgr.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Platform.h"

namespace {

std::unique_ptr<cLogMgr> g_logMgr;

const char* const ROW_TEMPLATES[] = {
    "<tr><td class=\"debug\" valign=\"top\">%s</td><td class=\"debug\" valign=\"top\">%s</td>\n",
    "<tr><td class=\"info\" valign=\"top\">%s</td><td class=\"info\">%s</td>\n",
    "<tr><td class=\"error\" valign=\"top\">%s</td><td class=\"error\" valign=\"top\">%s</td>\n",
};

}  // namespace

cLogMgr* cLogMgr::instance() {
  if (!g_logMgr) {
    g_logMgr.reset(new cLogMgr());
    g_logMgr->debug("Obviously, the log manager was created correctly since you're reading this");
  }
  return g_logMgr.get();
}

void destroyLogMgr() {
  if (!g_logMgr) return;
  g_logMgr->debug("cLogMgr properly destroyed.");
  g_logMgr.reset();
}

cLogMgr::cLogMgr() : std::ofstream("morrowgleam.html", std::ios::out | std::ios::trunc) { writeHeader(); }

cLogMgr::~cLogMgr() {
  write("\n</table><br>Log Manager terminated at %s.\n<br>Good bye...\n</td></table>\n\n</body>\n\n</html>",
        platform::timeOfDayString().c_str());
  close();
}

std::string cLogMgr::formatDate(const std::string& mmddyy) {
  static const char* const MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "Maj", "Jun",
                                       "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"};
  std::string result = "00 XXX -20";
  if (mmddyy.size() < 8) return result;
  result[0] = mmddyy[3];
  result[1] = mmddyy[4];
  const int month = (mmddyy[0] - '0') * 10 + (mmddyy[1] - '0');
  if (month >= 1 && month <= 12) result.replace(3, 3, MONTHS[month - 1]);
  result += mmddyy.substr(6, 2);
  return result;
}

void cLogMgr::writeHeader() {
  const std::string date = formatDate(platform::dateString());
  write("<html>\n\n<head>\n\n<title>Morrowgleam log, run %s, %s</title>", platform::timeOfDayString().c_str(),
        date.c_str());
  write("<STYLE TYPE=\"text/css\">\n<!--\n");
  write("font { Font-size:10pt; Font-weight:medium; Font-family:Arial,Helvetica}\n");
  write(".standard { Font-size:10pt;Color:#505050}\n");
  write(".head { Font-size:10pt;Color:#000000; Font-weight:bold; background-color:#DDDDDD; }\n");
  write(".debug { Font-size:10pt;Color:#C0C0C0; Font-weight:bold; background-color:#FFFFFF; }\n");
  write(".info { Font-size:10pt;Color:#9090FF; Font-weight:bold; background-color:#FFFFFF; }\n");
  write(".error { Font-size:10pt;Color:#FF4040; Font-weight:bold; background-color:#FFFFFF; }\n");
  write("--></STYLE>\n\n</head>\n\n<body bgcolor=\"#FFFFFF\">");
  write("<font face=\"Verdana,Helvetica,Arial\">");
  write("<center><b><big><big>- Morrowgleam -</big></big></b><br>\n");
  write("<small>run %s, %s </small><br><br>\n\n", platform::timeOfDayString().c_str(),
        formatDate(platform::dateString()).c_str());
  write("<table border=0 width=600><tr><td class=\"standard\"><table border=0>\n");
  write("<td class=\"head\">Timestamp&nbsp;&nbsp;</td><td class=\"head\">Event</td>");
}

void cLogMgr::write(const char* format, ...) {
  char buffer[BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n <= 0) return;
  const size_t length = static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1;
  std::ofstream::write(buffer, static_cast<std::streamsize>(length));
}

void cLogMgr::row(eLevel level, const char* message) {
  // A message too long for one row is cut so that the row still closes its cells.
  const char* const rowTemplate = ROW_TEMPLATES[level];
  const std::string time = platform::timeOfDayString();
  const size_t overhead = std::strlen(rowTemplate) - 4 + time.size();
  const size_t room = BUFFER_SIZE - 1 - overhead;
  if (std::strlen(message) > room) {
    const std::string cut(message, room);
    write(rowTemplate, time.c_str(), cut.c_str());
  } else {
    write(rowTemplate, time.c_str(), message);
  }
  // Each row reaches the disk at once, so a run that dies still leaves its story behind.
  flush();
}

void cLogMgr::rowFormatted(eLevel level, const char* format, va_list args) {
  char buffer[BUFFER_SIZE];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  row(level, buffer);
}

void cLogMgr::debug(const char* format, ...) {
  va_list args;
  va_start(args, format);
  rowFormatted(LEVEL_DEBUG, format, args);
  va_end(args);
}

void cLogMgr::info(const char* format, ...) {
  va_list args;
  va_start(args, format);
  rowFormatted(LEVEL_INFO, format, args);
  va_end(args);
}

void cLogMgr::error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  rowFormatted(LEVEL_ERROR, format, args);
  va_end(args);
}

void cLogMgr::debug(std::string message) { row(LEVEL_DEBUG, message.c_str()); }
void cLogMgr::info(std::string message) { row(LEVEL_INFO, message.c_str()); }
void cLogMgr::error(std::string message) { row(LEVEL_ERROR, message.c_str()); }
