/*
 * Turns pictures, sound samples and text into files on disk. Each binary format is built
 * completely in a cByteWriter, header first, and the finished buffer goes to writeFile, which
 * creates the folders and does the actual output. Sizes in the headers are computed before the
 * data is appended, so a change to the data layout must be made in both places. Failures to open,
 * write or close come back as false.
 */
#include "FileWriter.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Canvas.h"

void cByteWriter::u16(uint16_t v) {
  u8(static_cast<uint8_t>(v & 0xff));
  u8(static_cast<uint8_t>(v >> 8));
}

void cByteWriter::u32(uint32_t v) {
  // Shifting instead of copying memory gives the same file on any host: 0x12345678 is stored as 78
  // 56 34 12.
  for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>((v >> (8 * i)) & 0xff));
}

void cByteWriter::f32(float v) {
  uint32_t bits;
  // Copies the bit pattern without converting the value, so 1.0f becomes 0x3F800000.
  std::memcpy(&bits, &v, sizeof bits);
  u32(bits);
}

void cByteWriter::raw(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  bytes.insert(bytes.end(), p, p + size);
}

void cByteWriter::fixedText(const std::string& text, size_t size) {
  // The last byte is kept for the zero, so longer text is cut: "torso" in a field of 4 gives "tor"
  // and a zero.
  for (size_t i = 0; i < size; ++i) u8(i < text.size() && i + 1 < size ? static_cast<uint8_t>(text[i]) : 0);
}

namespace {
void makeParentFolders(const std::string& path) {
  // Starting at 1 skips a leading slash, which would give an empty folder name. For "a/b/c.tga"
  // this makes "a", then "a/b". Folders that already exist are fine, as mkdir's result isn't used.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
}
}  // namespace

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  makeParentFolders(path);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write. It also
  // flushes buffered bytes, so its result counts too.
  return std::fclose(f) == 0 && ok;
}

bool writeTextFile(const std::string& path, const std::string& text) {
  return writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool writeTga(const std::string& path, const cCanvas& canvas, bool withAlpha) {
  cByteWriter out;
  out.u8(0);                              // no image ID
  out.u8(0);                              // no colour map
  out.u8(2);                              // uncompressed true colour
  for (int i = 0; i < 5; ++i) out.u8(0);  // colour map specification
  out.u16(0);
  out.u16(0);  // origin
  out.u16(static_cast<uint16_t>(canvas.width()));
  out.u16(static_cast<uint16_t>(canvas.height()));
  out.u8(withAlpha ? 32 : 24);
  out.u8(static_cast<uint8_t>(withAlpha ? 8 : 0));
  const std::vector<uint8_t> rgb = canvas.toBytes(withAlpha);
  const size_t channels = withAlpha ? 4 : 3;
  // TGA stores blue, green, red, so the first and third bytes of each pixel change places.
  for (size_t i = 0; i < rgb.size(); i += channels) {
    out.u8(rgb[i + 2]);
    out.u8(rgb[i + 1]);
    out.u8(rgb[i]);
    if (withAlpha) out.u8(rgb[i + 3]);
  }
  return writeFile(path, out.data());
}

bool writeBmp(const std::string& path, const cCanvas& canvas) {
  const uint32_t rowBytes = static_cast<uint32_t>(canvas.width()) * 3;
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(canvas.height());
  cByteWriter out;
  out.u8('B');
  out.u8('M');
  // 54 is the 14-byte file header plus the 40-byte information header.
  out.u32(54 + imageBytes);
  out.u32(0);
  out.u32(54);  // pixel data offset
  out.u32(40);  // information header size
  out.i32(canvas.width());
  out.i32(canvas.height());
  out.u16(1);   // planes
  out.u16(24);  // bits per pixel
  out.u32(0);   // no compression
  out.u32(imageBytes);
  out.i32(2835);  // 72 dpi
  out.i32(2835);
  out.u32(0);
  out.u32(0);
  const std::vector<uint8_t> rgb = canvas.toBytes(false);
  // A positive height in the header means that the bottom row comes first.
  for (int y = canvas.height() - 1; y >= 0; --y) {
    for (int x = 0; x < canvas.width(); ++x) {
      const size_t i = (static_cast<size_t>(y) * canvas.width() + x) * 3;
      out.u8(rgb[i + 2]);
      out.u8(rgb[i + 1]);
      out.u8(rgb[i]);
    }
    for (uint32_t pad = rowBytes; pad % 4 != 0; ++pad) out.u8(0);
  }
  return writeFile(path, out.data());
}

bool writeWav(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate) {
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  cByteWriter out;
  out.raw("RIFF", 4);
  // 36 counts the header bytes after this field: 4 for "WAVE", 24 for the format chunk and 8 for
  // the data chunk's head.
  out.u32(36 + dataBytes);
  out.raw("WAVE", 4);
  out.raw("fmt ", 4);
  out.u32(16);
  out.u16(1);  // PCM
  out.u16(static_cast<uint16_t>(channels));
  out.u32(static_cast<uint32_t>(sampleRate));
  out.u32(static_cast<uint32_t>(sampleRate * channels * 2));
  out.u16(static_cast<uint16_t>(channels * 2));
  out.u16(16);
  out.raw("data", 4);
  out.u32(dataBytes);
  for (float s : samples) {
    // Clamping keeps the scaled value within 16 bits; 1.5 becomes 32767 instead of wrapping round.
    const float c = s < -1 ? -1 : (s > 1 ? 1 : s);
    out.u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767))));
  }
  return writeFile(path, out.data());
}
