// The BMP reader of cImage: 1, 4 and 8 bits through a palette, 16 and 32 bits through bit-field
// masks (or the usual defaults), 24 bits as stored; rows padded to four bytes, bottom-up or
// top-down.
#include <cstring>

#include "render/Image.h"
#include "render/ImageFormats.h"

using imageformats::corrupt;
using imageformats::refuse;

namespace {

constexpr size_t FILE_HEADER = 14;
constexpr uint32_t CORE_HEADER = 12;
constexpr uint32_t INFO_HEADER = 40;
constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

const char* compressionName(uint32_t compression) {
  switch (compression) {
    case 1: return "run-length 8-bit";
    case 2: return "run-length 4-bit";
    case 4: return "embedded JPEG";
    case 5: return "embedded PNG";
    default: return "unknown";
  }
}

// One channel of a bit-field pixel: where its mask starts and how many bits it has.
struct sChannel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  explicit sChannel(uint32_t m) : mask(m) {
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (bits + shift < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  // Short fields are widened by repeating their bits, as Windows and ImageMagick do.
  uint8_t operator()(uint32_t pixel) const {
    // A channel the masks leave out reads as nothing, and must not spin the widening loop.
    if (bits == 0) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += bits) out = out << bits | v;
    return static_cast<uint8_t>(out >> (((8 + bits - 1) / bits) * bits - 8));
  }
};

}  // namespace

int cImage::decodeBMP(const std::vector<uint8_t>& file, const char* fileName) {
  const uint8_t* f = file.data();
  if (file.size() < FILE_HEADER + 4 || f[0] != 'B' || f[1] != 'M') {
    corrupt(fileName, "not a BMP file");
    return -1;
  }
  const uint32_t dataOffset = le32(f + 10);
  const uint32_t infoSize = le32(f + 14);
  if ((infoSize != CORE_HEADER && infoSize < INFO_HEADER) || infoSize > file.size() - FILE_HEADER) {
    corrupt(fileName, "the information header is cut short or of an unknown size");
    return -1;
  }
  const bool core = infoSize == CORE_HEADER;
  const int64_t width = core ? static_cast<int64_t>(le16(f + 18)) : static_cast<int32_t>(le32(f + 18));
  const int64_t signedHeight = core ? static_cast<int64_t>(le16(f + 20)) : static_cast<int32_t>(le32(f + 22));
  const uint32_t bits = le16(f + (core ? 24 : 28));
  const uint32_t compression = core ? BI_RGB : le32(f + 30);
  if (compression != BI_RGB && compression != BI_BITFIELDS && compression != BI_ALPHABITFIELDS) {
    refuse(fileName, "BMP compression %u (%s) is not read", compression, compressionName(compression));
    return -1;
  }
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    refuse(fileName, "%u bits per pixel in a BMP (1, 4, 8, 16, 24 or 32 are read)", bits);
    return -1;
  }
  const bool fields = compression != BI_RGB;
  if (fields && bits != 16 && bits != 32) {
    refuse(fileName, "bit-field masks with %u bits per pixel (16 or 32 take masks)", bits);
    return -1;
  }
  const int64_t height = signedHeight < 0 ? -signedHeight : signedHeight;
  if (width <= 0 || height == 0) {
    corrupt(fileName, "the picture has no pixels");
    return -1;
  }

  // Masks sit in the longer information headers, or just after the 40-byte one.
  uint32_t masks[4] = {0, 0, 0, 0};
  size_t tableAt = FILE_HEADER + infoSize;
  if (fields) {
    const int count = compression == BI_ALPHABITFIELDS || infoSize >= 56 ? 4 : 3;
    const size_t at = infoSize >= 52 ? FILE_HEADER + INFO_HEADER : tableAt;
    if (at + 4 * count > file.size()) {
      corrupt(fileName, "the bit-field masks are cut short");
      return -1;
    }
    for (int i = 0; i < count; ++i) masks[i] = le32(f + at + 4 * i);
    if (infoSize < 52) tableAt += 4 * count;
  } else if (bits == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bits == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }

  // Palette entries are blue, green, red(, unused); a file may declare fewer than it could.
  uint8_t palette[256 * 3] = {};
  if (bits <= 8) {
    const uint32_t most = 1u << bits;
    uint32_t entries = core ? most : le32(f + 46);
    if (entries == 0 || entries > most) entries = most;
    const size_t entryBytes = core ? 3 : 4;
    if (tableAt + entries * entryBytes > file.size()) {
      corrupt(fileName, "the palette is cut short");
      return -1;
    }
    for (uint32_t i = 0; i < entries; ++i) std::memcpy(palette + 3 * i, f + tableAt + i * entryBytes, 3);
  }

  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  if (dataOffset > file.size() || stride * static_cast<uint64_t>(height) > file.size() - dataOffset) {
    corrupt(fileName, "the pixel data is cut short");
    return -1;
  }
  // 32-bit files that keep no alpha often leave the fourth byte zero: alpha counts only when the
  // file says it has one, or when some pixel uses it.
  bool alpha = masks[3] != 0;
  if (bits == 32 && !fields) {
    masks[3] = 0xFF000000;
    alpha = false;
    for (uint64_t r = 0; r < static_cast<uint64_t>(height) && !alpha; ++r)
      for (int64_t x = 0; x < width && !alpha; ++x) alpha = f[dataOffset + r * stride + x * 4 + 3] != 0;
  }

  m_width = static_cast<int32_t>(width);
  m_height = static_cast<int32_t>(height);
  m_bitsPerPixel = alpha ? 32 : 24;
  if (!allocatePixels(fileName)) return -1;
  const int outBytes = m_bitsPerPixel / 8;
  const sChannel red(masks[0]), green(masks[1]), blue(masks[2]), opacity(masks[3]);
  for (int64_t r = 0; r < height; ++r) {
    const uint8_t* in = f + dataOffset + r * stride;
    const int64_t row = signedHeight < 0 ? height - 1 - r : r;
    uint8_t* out = m_pixels.get() + row * width * outBytes;
    for (int64_t x = 0; x < width; ++x, out += outBytes) {
      if (bits <= 8) {
        const unsigned perByte = 8 / bits;
        const unsigned shift = 8 - bits - (x % perByte) * bits;
        const unsigned index = (in[x / perByte] >> shift) & ((1u << bits) - 1);
        out[0] = palette[3 * index + 2];
        out[1] = palette[3 * index + 1];
        out[2] = palette[3 * index];
      } else if (bits == 24) {
        out[0] = in[3 * x + 2];
        out[1] = in[3 * x + 1];
        out[2] = in[3 * x];
      } else {
        const uint32_t pixel = bits == 16 ? le16(in + 2 * x) : le32(in + 4 * x);
        out[0] = red(pixel);
        out[1] = green(pixel);
        out[2] = blue(pixel);
        if (alpha) out[3] = opacity(pixel);
      }
    }
  }
  return 0;
}
