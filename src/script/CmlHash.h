#ifndef MORROWGLEAM_SCRIPT_CMLHASH_H
#define MORROWGLEAM_SCRIPT_CMLHASH_H

#include <cstdint>
#include <string>

// The 32-bit name by which scripts, models and sounds refer to each other at run time:
// the first byte plus every later byte times its position, bytes taken as signed. Different
// names may share a hash; the game lives with that. The empty name hashes to 0.
int32_t cmlHash(const std::string& name);

#endif
