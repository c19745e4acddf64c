#ifndef MORROWGLEAM_APP_APP_H
#define MORROWGLEAM_APP_APP_H

#include <string>
#include <vector>

// What the command line asks for.
struct cAppOptions {
  std::string recordDemo;
  std::string playDemo;
  std::string timedemo;
  std::string timedemoJson;
  bool quitAfterDemo = false;
  // Arguments the game does not know; it starts anyway and says so.
  std::vector<std::string> ignored;
};

// Reads --record-demo FILE, --play-demo FILE, --timedemo FILE, --timedemo-json FILE and
// --quit-after-demo. 0, or -1 with the reason in *error (a missing file name, two demos at once,
// or a JSON file without a timed demo).
int parseAppOptions(int argc, const char* const* argv, cAppOptions* options, std::string* error);

// The main routine: start-up, the intro, menu and game loops, and the ordered shutdown.
// 0, or 1 when a demo the command line asked for could not be played or saved.
int runMorrowgleam(const cAppOptions& options = cAppOptions());

#endif
