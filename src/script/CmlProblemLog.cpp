/*
 * Formats a problem once, logs it if logging is on, then stores it with its element's path; a null
 * element or attribute is stored as empty text.
 */
#include "script/CmlProblemLog.h"

#include <cstdarg>
#include <cstdio>

#include "core/LogMgr.h"
#include "script/CmlNode.h"

void cCmlProblemLog::report(const cCmlNode* where, const char* attribute, const char* format, ...) {
  char message[cLogMgr::BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (m_logging) cLogMgr::instance()->error(std::string(message));
  note(where, attribute, message);
}

void cCmlProblemLog::note(const cCmlNode* where, const char* attribute, const std::string& message) {
  m_problems.push_back(cCmlProblem{where ? where->path() : std::string(), attribute ? attribute : "", message, ""});
}

// Does nothing while the list is empty, as after clear().
void cCmlProblemLog::suggest(const std::string& fix) {
  if (!m_problems.empty()) m_problems.back().fix = fix;
}
