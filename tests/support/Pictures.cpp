/*
 * Assembles TGA and BMP files in memory as byte strings, field by field in file order, and writes
 * such strings to disk. Pixels keep the order the caller gives; only run-length packing, palette
 * filler bytes and row padding are added. Header values such as bit depth, descriptor and
 * compression are copied unchecked, so unusual files can be described too.
 */
#include "support/Pictures.h"

#include <filesystem>
#include <fstream>

namespace pictures {
namespace {

// Low byte first, whatever the host's byte order: 0x1234 becomes 34 12. Higher bits are dropped.
void le16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void le32(std::string& out, uint32_t v) {
  le16(out, v & 0xFFFF);
  le16(out, v >> 16);
}

bool samePixel(const uint8_t* a, const uint8_t* b, int n) {
  for (int i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Runs of equal pixels become run packets, everything else raw packets of up to 128 pixels.
std::string encodeRle(const std::vector<uint8_t>& pixels, int bytesPerPixel) {
  std::string out;
  const size_t count = pixels.size() / bytesPerPixel;
  const uint8_t* p = pixels.data();
  size_t i = 0;
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < 128 &&
           samePixel(p + i * bytesPerPixel, p + (i + run) * bytesPerPixel, bytesPerPixel))
      ++run;
    if (run > 1) {
      // The top bit marks a run and the low seven bits hold its length less one: 2 pixels give
      // 129, 128 give 255.
      out += static_cast<char>(127 + run);
      out.append(reinterpret_cast<const char*>(p + i * bytesPerPixel), bytesPerPixel);
      i += run;
      continue;
    }
    // A raw packet stops before a pixel that equals its successor, leaving that pair to start a
    // run. A B B C becomes raw A, a run of two B, raw C.
    size_t raw = 1;
    while (i + raw < count && raw < 128 &&
           !(i + raw + 1 < count &&
             samePixel(p + (i + raw) * bytesPerPixel, p + (i + raw + 1) * bytesPerPixel, bytesPerPixel)))
      ++raw;
    out += static_cast<char>(raw - 1);
    out.append(reinterpret_cast<const char*>(p + i * bytesPerPixel), raw * bytesPerPixel);
    i += raw;
  }
  return out;
}

}  // namespace

std::string tga(const sTga& picture) {
  std::string out;
  out += static_cast<char>(picture.imageId.size());
  out += static_cast<char>(picture.colourMapEntries ? 1 : 0);
  // Type 10 is run-length encoded true colour, type 2 the uncompressed form.
  out += static_cast<char>(picture.rle ? 10 : 2);
  le16(out, 0);
  le16(out, picture.colourMapEntries);
  out += static_cast<char>(picture.colourMapEntries ? 24 : 0);
  le16(out, 0);
  le16(out, 0);
  le16(out, picture.width);
  le16(out, picture.height);
  out += static_cast<char>(picture.bitsPerPixel);
  out += static_cast<char>(picture.descriptor);
  out += picture.imageId;
  out.append(static_cast<size_t>(picture.colourMapEntries) * 3, '\x55');
  if (picture.rle) {
    out += encodeRle(picture.filePixels, picture.bitsPerPixel / 8);
  } else {
    out.append(picture.filePixels.begin(), picture.filePixels.end());
  }
  return out;
}

std::string bmp(const sBmp& picture) {
  const int bytesPerPixel = picture.bitsPerPixel / 8;
  const size_t rowBytes = static_cast<size_t>(picture.width) * bytesPerPixel;
  // BMP rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and a stride of
  // 12.
  const size_t stride = (rowBytes + 3) & ~static_cast<size_t>(3);
  // Each 3-byte palette entry takes 4 bytes in the file, so two entries put the pixels at 54 + 8 =
  // 62.
  const size_t paletteBytes = picture.paletteBgr.size() / 3 * 4;
  const uint32_t offset = static_cast<uint32_t>(54 + paletteBytes);
  std::string out = "BM";
  le32(out, static_cast<uint32_t>(offset + stride * picture.height));
  le32(out, 0);
  le32(out, offset);
  le32(out, 40);
  le32(out, static_cast<uint32_t>(picture.width));
  // A negative height declares that rows run from top to bottom; the rows themselves are not
  // reordered.
  le32(out, static_cast<uint32_t>(picture.topDown ? -picture.height : picture.height));
  le16(out, 1);
  le16(out, static_cast<uint32_t>(picture.bitsPerPixel));
  le32(out, picture.compression);
  le32(out, static_cast<uint32_t>(stride * picture.height));
  le32(out, 2835);
  le32(out, 2835);
  le32(out, static_cast<uint32_t>(picture.paletteBgr.size() / 3));
  le32(out, 0);
  for (size_t i = 0; i + 2 < picture.paletteBgr.size(); i += 3) {
    out.append(reinterpret_cast<const char*>(&picture.paletteBgr[i]), 3);
    out += '\0';
  }
  for (int r = 0; r < picture.height; ++r) {
    out.append(reinterpret_cast<const char*>(picture.fileRows.data() + r * rowBytes), rowBytes);
    out.append(stride - rowBytes, '\0');
  }
  return out;
}

std::vector<uint8_t> solid(int width, int height, int bytesPerPixel, const std::vector<uint8_t>& pixel) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(width) * height * bytesPerPixel);
  // The pixel must hold at least bytesPerPixel values; further ones are ignored.
  for (int i = 0; i < width * height; ++i) out.insert(out.end(), pixel.begin(), pixel.begin() + bytesPerPixel);
  return out;
}

void writeFile(const std::string& path, const std::string& bytes) {
  const std::filesystem::path p(path);
  // A bare file name has no parent directory to create.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

}  // namespace pictures
