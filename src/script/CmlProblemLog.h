#ifndef MORROWGLEAM_SCRIPT_CMLPROBLEMLOG_H
#define MORROWGLEAM_SCRIPT_CMLPROBLEMLOG_H

#include <string>
#include <vector>

class cCmlNode;

// One thing wrong with a level script, with the place it was found.
struct cCmlProblem {
  std::string path;       // element path, e.g. level/object[door]/action[open]
  std::string attribute;  // the attribute that holds the fault, empty for the element itself
  std::string message;
  // One line telling the author how to mend it; empty where the message says enough.
  std::string fix;
};

// Collects what the loader finds wrong with a script. Each problem is also an error row of the
// game's log, unless logging was turned off (the level checker prints the list instead and
// leaves the game's log alone).
class cCmlProblemLog {
 public:
  // Records the problem and writes it to the log.
  void report(const cCmlNode* where, const char* attribute, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // Records a detail for level authors without a row of its own in the log.
  void note(const cCmlNode* where, const char* attribute, const std::string& message);
  // Gives the problem recorded last its one-line fix.
  void suggest(const std::string& fix);

  void clear() { m_problems.clear(); }
  void setLogging(bool logging) { m_logging = logging; }
  const std::vector<cCmlProblem>& problems() const { return m_problems; }

 private:
  std::vector<cCmlProblem> m_problems;
  bool m_logging = true;
};

#endif
