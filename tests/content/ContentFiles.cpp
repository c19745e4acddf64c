/*
 * Reads files of the built game directory for the content tests, as raw bytes or as decoded
 * pictures, and starts the generator program. The little-endian helpers pick numbers out of the
 * byte vectors that readBytes returns. loadTgaLikeGame checks those raw bytes first, then has
 * cImage decode the same path and copies the result into an sLoadedPicture, whose sampling methods
 * rely on the size, depth and pixels set there.
 */
#include "ContentFiles.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/Image.h"
#include "support/BuildPaths.h"

std::string generatorPath() { return buildDir() + "/tools/make_content"; }

// A file that can't be opened gives the same empty vector as an empty file, so callers check the
// size.
std::vector<uint8_t> readBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  // A read past the end yields 0 instead of failing, so a test that expects 0 needs a size check
  // first. The top byte is cast before its shift because 0x80 and above would not fit a signed
  // int.
  return at + 4 <= b.size() ? b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24)
                            : 0;
}

uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
  return at + 2 <= b.size() ? static_cast<uint16_t>(b[at] | (b[at + 1] << 8)) : 0;
}

float leFloat(const std::vector<uint8_t>& b, size_t at) {
  const uint32_t bits = le32(b, at);
  float f;
  // le32 has already put the bytes in order, so copying the bit pattern gives the float without a
  // pointer cast that breaks aliasing rules.
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

const uint8_t* sLoadedPicture::atTexture(float u, float v) const {
  int x = static_cast<int>(std::floor(u * width));
  int row = static_cast<int>(std::floor(v * height));
  // Coordinates outside the picture stick to its edge instead of wrapping: u = 1 at width 256
  // gives 256, which becomes 255.
  x = x < 0 ? 0 : (x >= width ? width - 1 : x);
  row = row < 0 ? 0 : (row >= height ? height - 1 : row);
  return at(x, row);
}

double sLoadedPicture::meanAlpha(float u0, float v0, float u1, float v1) const {
  // Edges round to the nearest texel and the far one is excluded: v 0 to 0.25 at height 128 covers
  // rows 0 to 31. Nothing is clamped here, so the rectangle must lie within 0 to 1.
  const int x0 = static_cast<int>(std::lround(u0 * width)), x1 = static_cast<int>(std::lround(u1 * width));
  const int r0 = static_cast<int>(std::lround(v0 * height)), r1 = static_cast<int>(std::lround(v1 * height));
  double sum = 0;
  int count = 0;
  for (int r = r0; r < r1; ++r)
    for (int x = x0; x < x1; ++x, ++count) sum += bitsPerPixel == 32 ? at(x, r)[3] : 255;
  return count ? sum / count : 0;
}

bool loadTgaLikeGame(const std::string& path, sLoadedPicture& out, std::string& problem) {
  const std::vector<uint8_t> b = readBytes(path);
  if (b.size() < 18) {
    problem = path + ": missing or shorter than a TGA header";
    return false;
  }
  if (b[2] != 2) {
    problem = path + ": not an uncompressed true-colour TGA";
    return false;
  }
  // The game's loader reads pixels right after the 18 header bytes and skips a byte when
  // any of the first twelve (other than the type) is set.
  for (int i = 0; i < 12; ++i) {
    if (i != 2 && b[static_cast<size_t>(i)] != 0) {
      problem = path + ": header byte " + std::to_string(i) + " is not zero";
      return false;
    }
  }
  // The pixels themselves come from the game's own loader.
  cImage image;
  if (image.load(path.c_str()) < 0) {
    problem = path + ": refused by the game's image loader";
    return false;
  }
  // These fields are set before the last two checks, so out is meaningful only after a true
  // return.
  out.width = image.width();
  out.height = image.height();
  out.bitsPerPixel = image.bitsPerPixel();
  if (out.bitsPerPixel != 24 && out.bitsPerPixel != 32) {
    problem = path + ": not 24 or 32 bits per pixel";
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(out.width) * (out.bitsPerPixel / 8);
  // The match is exact, so extra bytes after the pixels fail too. A 32 x 32 picture at 32 bits
  // needs 18 + 4096 = 4114 bytes.
  if (b.size() != 18 + rowBytes * out.height) {
    problem = path + ": file size does not match its header";
    return false;
  }
  out.pixels.assign(image.pixels(), image.pixels() + image.byteCount());
  return true;
}

// The arguments reach the shell as written, so callers quote their own paths. Standard output is
// dropped, while error messages still show up in the test log.
int runGenerator(const std::string& arguments) {
  const std::string command = "'" + generatorPath() + "' " + arguments + " >/dev/null";
  return std::system(command.c_str());
}
