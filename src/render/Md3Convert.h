#ifndef MORROWGLEAM_RENDER_MD3CONVERT_H
#define MORROWGLEAM_RENDER_MD3CONVERT_H

#include <string>
#include <vector>

// Where a character's feet stand below its model origin (the middle of its body capsule), in
// game units: the height "feet" puts them at.
constexpr float MD3_FEET_HEIGHT = -1.25f;
// The sizes and vertical offsets drop_md3 accepts, in game units.
constexpr double MD3_MAX_SIZE = 100000.0;
constexpr double MD3_MAX_OFFSET = 100000.0;

// drop_md3 for the console and the command-line tool: params are the folder of the MD3 set,
// the character name, optionally the size to scale to, optionally the output name (default: the
// character name), and optionally the height: a vertical offset in game units added after
// scaling, or "feet" to stand the lowest vertex of the idle frame at MD3_FEET_HEIGHT. A part
// without its "_default" skin takes the first skin file of that part in the folder, and the
// message names it. Returns 0 or -1; message says what happened, for the caller to show.
int dropMd3(const std::vector<std::string>& params, std::string& message);
// The size of a character's MD3 set as drop_md3 measures it before scaling (model units), read
// with the same skin fallback; -1 with the reason in message when the set cannot be read.
float md3CharacterSize(const std::string& folder, const std::string& name, std::string& message);

#endif
