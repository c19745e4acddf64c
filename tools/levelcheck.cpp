// Checks a CML level before it is played: levelcheck [--items CATALOGUE] LEVEL
#include <iostream>
#include <string>
#include <vector>

#include "script/LevelChecker.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  cLevelChecker checker;
  return checker.run(arguments, std::cout, std::cerr);
}
