#pragma once

#include "Synth.h"

enum class eInstrument { PAD, PLUCK, FLUTE, BELL, EPIANO, BASS, STRINGS, BRASS, KICK, SNARE, HAT, TOM, SHAKER };

// Adds one note to the buffer. Times in seconds; velocity 0..1; pan -1 (left) .. 1 (right).
void renderNote(cStereo& out, eInstrument instrument, double start, double length, float midi, float velocity,
                float pan, uint64_t seed);
