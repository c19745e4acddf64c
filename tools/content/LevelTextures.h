#pragma once

#include <string>

struct sContext;

// Tiling ground, wall and wood pictures of the levels and the pictures of the sky backdrops,
// written into the levels folder.
bool writeLevelTextures(const sContext& ctx);

// Noise that repeats every period cells, 0..1.
float tilingNoise(float x, float y, int period, unsigned seed);
