#ifndef MORROWGLEAM_SCRIPT_LEVELCHECKER_H
#define MORROWGLEAM_SCRIPT_LEVELCHECKER_H

#include <iosfwd>
#include <string>
#include <vector>

// The level authors' check before they start the game: loads a CML file exactly as the game
// does and lists every problem the loader finds, and the mistakes that load silently but play
// otherwise than written (dialogue pages, distance points, aiming words, duplicate reactions),
// each with the element it was found in and, where it helps, a line telling how to mend it.
class cLevelChecker {
 public:
  enum eExit { EXIT_CLEAN = 0, EXIT_PROBLEMS = 1, EXIT_FAILS_TO_LOAD = 2, EXIT_USAGE = 3 };

  // Arguments as a command line gives them, without the program name:
  //   [--items CATALOGUE] LEVEL
  // Without --items the catalogue is "objects.xml" beside the level, else in the working
  // directory, else there is none (and every item name is reported, as the game would).
  int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

  static const char* usage();

 private:
  // Picks the catalogue file when none was named; an empty name means there is none.
  void findCatalogue(const std::string& levelFile, std::ostream& err);

  std::string m_catalogue;
};

#endif
