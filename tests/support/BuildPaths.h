#ifndef MORROWGLEAM_TESTS_SUPPORT_BUILDPATHS_H
#define MORROWGLEAM_TESTS_SUPPORT_BUILDPATHS_H

#include <string>

// Where the build that made the running test program keeps its outputs.

// The build directory: the test programs live in <build>/tests/.
std::string buildDir();
// The game directory the build assembled: <build>/game, or $MORROWGLEAM_GAME_DIR when set.
std::string gameDir();

#endif
