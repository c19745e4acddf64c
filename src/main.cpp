/*
 * Reads the command line into options, starts SDL and hands over to the game, whose result becomes
 * the exit code.
 */
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/App.h"

int main(int argc, char** argv) {
  cAppOptions options;
  std::string error;
  if (parseAppOptions(argc, argv, &options, &error) != 0) {
    std::fprintf(stderr, "morrowgleam: %s\n", error.c_str());
    std::fprintf(stderr,
                 "usage: morrowgleam [--record-demo FILE | --play-demo FILE | --timedemo FILE [--timedemo-json FILE]]"
                 " [--quit-after-demo]\n");
    return 2;
  }
  for (const std::string& arg : options.ignored) std::fprintf(stderr, "morrowgleam: ignoring the argument %s\n", arg.c_str());
  SDL_Init(SDL_INIT_NOPARACHUTE);
  // Registered rather than called after the game, so SDL also shuts down when something calls
  // exit().
  std::atexit(SDL_Quit);
  return runMorrowgleam(options);
}
