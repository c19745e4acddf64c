#ifndef MORROWGLEAM_RENDER_MD3CONVERT_H
#define MORROWGLEAM_RENDER_MD3CONVERT_H

#include <string>
#include <vector>

// drop_md3 for the console and the command-line tool: params are the folder of the MD3 set,
// the character name, optionally the size to scale to and optionally the output name (default:
// the character name). Returns 0 or -1; message says what happened, for the caller to show.
int dropMd3(const std::vector<std::string>& params, std::string& message);

#endif
