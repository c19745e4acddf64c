#ifndef MORROWGLEAM_TESTS_SUPPORT_PICTURES_H
#define MORROWGLEAM_TESTS_SUPPORT_PICTURES_H

#include <cstdint>
#include <string>
#include <vector>

// Picture files built byte by byte, the way paint programs write them, for the tests to load.
namespace pictures {

struct sTga {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;
  // Pixels as stored in the file: rows in file order, each pixel B, G, R(, A).
  std::vector<uint8_t> filePixels;
  bool rle = false;
  uint8_t descriptor = 0;
  std::string imageId;
  // Entries of an (unused) colour map of 24-bit entries written after the ID.
  int colourMapEntries = 0;
};
std::string tga(const sTga& picture);

struct sBmp {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 24;
  // Rows in file order without padding: B, G, R per pixel, or one palette index per pixel.
  std::vector<uint8_t> fileRows;
  // B, G, R per entry; the file declares exactly this many colours.
  std::vector<uint8_t> paletteBgr;
  bool topDown = false;
  uint32_t compression = 0;
};
std::string bmp(const sBmp& picture);

// A picture of one colour, B, G, R(, A) per pixel, in either format's pixel order.
std::vector<uint8_t> solid(int width, int height, int bytesPerPixel, const std::vector<uint8_t>& pixel);

void writeFile(const std::string& path, const std::string& bytes);

}  // namespace pictures

#endif
