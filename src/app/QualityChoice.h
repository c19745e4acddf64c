#ifndef MORROWGLEAM_APP_QUALITYCHOICE_H
#define MORROWGLEAM_APP_QUALITYCHOICE_H

#include <cstdint>

#include "render/Quality.h"

// The graphics quality of the game directory's "video.cfg": read and applied at start-up, saved
// by the video screen's OK, and on the first start (no file, or one whose automatic choice is
// still to be made) chosen once from the frame time of the first frames of play.
namespace qualityChoice {

// After the window is open: reads the file and applies it; arms the measurement when needed.
void start();
// A frame of play took ms; chooses, applies, saves and logs once enough frames are measured.
void playFrame(uint32_t ms);
bool measuring();
// The video screen's OK: applied and saved. The automatic choice never runs after it.
void apply(const cQuality& quality);

}  // namespace qualityChoice

#endif
