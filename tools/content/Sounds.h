#pragma once

#include <string>
#include <vector>

// Paths (below the game directory) of every generated sound effect.
std::vector<std::string> effectFiles();
