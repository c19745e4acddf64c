/*
 * Writes the run's log as an HTML table and folds repeated messages into a count. The public
 * debug, info and error calls all end in row, which compares the message with a short list of
 * recent ones and either counts it or passes it to writeRow for escaping, fitting and flushing.
 * Counts held back are written when a message has been quiet long enough, when it is pushed out of
 * the list, or at shutdown. destroyLogMgr should be the last use of the log, since a later
 * instance call opens the file anew and truncates it.
 */
#include "core/LogMgr.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Platform.h"

namespace {

std::unique_ptr<cLogMgr> g_logMgr;

// Indexed directly by level, so the order has to follow eLevel. Each template takes exactly two
// strings, the time and the message; writeRow's length calculation depends on that.
const char* const ROW_TEMPLATES[] = {
    "<tr><td class=\"debug\" valign=\"top\">%s</td><td class=\"debug\" valign=\"top\">%s</td>\n",
    "<tr><td class=\"info\" valign=\"top\">%s</td><td class=\"info\">%s</td>\n",
    "<tr><td class=\"error\" valign=\"top\">%s</td><td class=\"error\" valign=\"top\">%s</td>\n",
};

uint64_t steadyMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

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
  // The counts of repeated rows come before the last row.
  g_logMgr->settleRepeats(0, true);
  g_logMgr->debug("cLogMgr properly destroyed.");
  g_logMgr.reset();
}

cLogMgr::cLogMgr() : std::ofstream("morrowgleam.html", std::ios::out | std::ios::trunc), m_clock(steadyMs) {
  writeHeader();
}

// An empty function restores the steady clock. A replacement must not run backwards, because
// settleRepeats subtracts unsigned times and a negative gap would wrap to a huge one.
void cLogMgr::setClock(std::function<uint64_t()> clock) { m_clock = clock ? std::move(clock) : steadyMs; }

// The time passed is irrelevant when everything is settled. The counts have to go out before the
// closing tags to land inside the table.
cLogMgr::~cLogMgr() {
  settleRepeats(0, true);
  write("\n</table><br>Log Manager terminated at %s.\n<br>Good bye...\n</td></table>\n\n</body>\n\n</html>",
        platform::timeOfDayString().c_str());
  close();
}

// Expects month, day and year as two digits each with one separator between: "03/14/25" becomes
// "14 Mar -2025". Text that is too short returns the placeholder unchanged, and a month outside 1
// to 12 keeps the XXX.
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
  // vsnprintf returns the length the full text would have had, so it is capped at what the buffer
  // really holds.
  const size_t length = static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1;
  std::ofstream::write(buffer, static_cast<std::streamsize>(length));
}

// Goes through the source once and builds a new string, so the ampersands it adds are not escaped
// again.
std::string cLogMgr::escapeHtml(const std::string& text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

void cLogMgr::row(eLevel level, const char* message) {
  const uint64_t now = m_clock();
  // Quiet messages are settled first, so one that returns after the window gets a fresh row
  // instead of adding to an old count.
  settleRepeats(now, false);
  for (sRecent& recent : m_recent) {
    if (recent.level == level && recent.message == message) {
      ++recent.repeats;
      // Each repeat restarts the window, so a message that keeps coming stays folded until it
      // pauses or is pushed out.
      recent.lastSeen = now;
      return;
    }
  }
  writeRow(level, message);
  if (m_recent.size() >= RECENT_ROWS) {
    // The entry pushed out is the one added earliest, even if it was repeated a moment ago; its
    // count is written now or it would be lost.
    writeRepeats(m_recent.front());
    m_recent.erase(m_recent.begin());
  }
  m_recent.push_back({level, message, now, 0});
}

void cLogMgr::settleRepeats(uint64_t now, bool all) {
  for (size_t i = 0; i < m_recent.size();) {
    if (all || now - m_recent[i].lastSeen > REPEAT_WINDOW_MS) {
      writeRepeats(m_recent[i]);
      // The index stays put after an erase because the next entry has moved into its place.
      m_recent.erase(m_recent.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// Counts only the rows held back: a message logged three times gives its row and then "Repeated 2
// more times". It goes straight to writeRow, so the count row is never tracked as a message
// itself.
void cLogMgr::writeRepeats(const sRecent& recent) {
  if (recent.repeats == 0) return;
  char counted[BUFFER_SIZE];
  std::snprintf(counted, sizeof counted, "Repeated %u more times: %s", recent.repeats, recent.message.c_str());
  writeRow(recent.level, counted);
}

void cLogMgr::writeRow(eLevel level, const std::string& message) {
  // A message too long for one row is cut so that the row still closes its cells, and never
  // inside an entity.
  const char* const rowTemplate = ROW_TEMPLATES[level];
  const std::string time = platform::timeOfDayString();
  // The 4 stands for the two "%s" marks, which do not appear in the output. What remains of the
  // buffer after the markup, the time and the terminator is the room for the escaped text.
  const size_t overhead = std::strlen(rowTemplate) - 4 + time.size();
  const size_t room = BUFFER_SIZE - 1 - overhead;
  std::string text = escapeHtml(message);
  if (text.size() > room) {
    size_t cut = room;
    const size_t amp = text.rfind('&', cut - 1);
    // Moves the cut back to the ampersand when its entity would be split. With room for 100, an
    // "&lt;" starting at 98 ends at 101, so the text is cut at 98; one starting at 96 ends at 99
    // and stays.
    if (amp != std::string::npos && text.find(';', amp) >= cut) cut = amp;
    text.resize(cut);
  }
  write(rowTemplate, time.c_str(), text.c_str());
  // Each row reaches the disk at once, so a run that dies still leaves its story behind.
  flush();
}

void cLogMgr::rowFormatted(eLevel level, const char* format, va_list args) {
  char buffer[BUFFER_SIZE];
  // Text beyond the buffer is lost before row compares it, so long messages that differ only past
  // that point count as repeats.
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

// The string overloads bypass formatting, so a percent sign in the text is kept as it is.
void cLogMgr::debug(std::string message) { row(LEVEL_DEBUG, message.c_str()); }
void cLogMgr::info(std::string message) { row(LEVEL_INFO, message.c_str()); }
void cLogMgr::error(std::string message) { row(LEVEL_ERROR, message.c_str()); }
