#include <SDL.h>

#include <cstdlib>

#include "app/App.h"

int main(int, char**) {
  SDL_Init(SDL_INIT_NOPARACHUTE);
  std::atexit(SDL_Quit);
  runMorrowgleam();
  return 0;
}
