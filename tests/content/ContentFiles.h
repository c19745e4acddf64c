#ifndef MORROWGLEAM_TESTS_CONTENT_CONTENTFILES_H
#define MORROWGLEAM_TESTS_CONTENT_CONTENTFILES_H

// Access to the game directory the build assembled, for the tests of its generated files.

#include <cstdint>
#include <string>
#include <vector>

#include "support/BuildPaths.h"

// The content generator program of the same build.
std::string generatorPath();
std::vector<uint8_t> readBytes(const std::string& path);
uint32_t le32(const std::vector<uint8_t>& b, size_t at);
uint16_t le16(const std::vector<uint8_t>& b, size_t at);
float leFloat(const std::vector<uint8_t>& b, size_t at);

// A picture as the game's loader lays it out in memory: TGA file rows reversed (texture row 0
// is the file's last row), BMP rows as stored; channels R, G, B(, A).
struct sLoadedPicture {
  int width = 0, height = 0, bitsPerPixel = 0;
  std::vector<uint8_t> pixels;
  const uint8_t* at(int x, int memoryRow) const {
    return &pixels[(static_cast<size_t>(memoryRow) * width + x) * (bitsPerPixel / 8)];
  }
  // The pixel at texture coordinates (u, v).
  const uint8_t* atTexture(float u, float v) const;
  int alphaAtTexture(float u, float v) const { return bitsPerPixel == 32 ? atTexture(u, v)[3] : 255; }
  // Mean alpha over a texture-coordinate rectangle.
  double meanAlpha(float u0, float v0, float u1, float v1) const;
};

// Loads a TGA through the game's own image loader, after checking its header holds nothing
// the loader would have to guess at (ID field, colour map) and that its size matches. Returns false (with a message) on any problem.
bool loadTgaLikeGame(const std::string& path, sLoadedPicture& out, std::string& problem);

// Runs the generator with the given arguments; returns its exit status.
int runGenerator(const std::string& arguments);

#endif
