#pragma once

#include <string>
#include <vector>

// The generated music files and their lengths in seconds (the decoded length is exact).
struct sMusicTrack {
  std::string file;
  double seconds;
};
const std::vector<sMusicTrack>& musicTracks();
