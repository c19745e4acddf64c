/*
 * Loads picture files into 8-bit pixels held by cImage. load drops the old picture, looks for the
 * file, if need be under another extension, and picks a loader by name. The loader reads the whole
 * file into memory and hands it to the decoder of its format. The TGA decoder validates the header
 * and the data size before it sets the dimensions, since allocatePixels sizes the buffer from
 * them, and only then fills in the pixels. Failures come back as -1, with the pixels released.
 */
#include "render/Image.h"

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "core/LogMgr.h"
#include "platform/Platform.h"
#include "render/ImageFormats.h"

namespace {

constexpr size_t TGA_HEADER = 18;
constexpr unsigned char TGA_ORIGIN_RIGHT = 0x10;
constexpr unsigned char TGA_ORIGIN_TOP = 0x20;

bool endsWithNoCase(const std::string& name, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, suffix) == 0;
}

// Existence is tested by opening, so a file that is there but cannot be read counts as missing.
bool fileExists(const std::string& name) {
  FILE* f = platform::openDataFile(name, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The name with its last extension replaced; empty when it has none.
std::string withExtension(const std::string& name, const char* extension) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("\\/");
  // A dot before the last slash belongs to a folder: "a.b/sky" has no extension and gives an empty
  // name.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return name.substr(0, dot) + extension;
}

}  // namespace

namespace imageformats {

void refuse(const char* fileName, const char* format, ...) {
  char reason[512];
  va_list args;
  va_start(args, format);
  // A reason longer than the buffer is cut, not overrun.
  std::vsnprintf(reason, sizeof reason, format, args);
  va_end(args);
  cLogMgr::instance()->error("Unsupported format in file \"%s\": %s", fileName, reason);
}

void corrupt(const char* fileName, const char* reason) {
  if (reason)
    cLogMgr::instance()->error("File \"%s\" is invalid or corrupt: %s", fileName, reason);
  else
    cLogMgr::instance()->error("File \"%s\" is invalid or corrupt", fileName);
}

// Widens or narrows a channel of the given number of bits to 8.
uint8_t scaleBits(uint32_t value, int bits) {
  if (bits <= 0) return 0;
  // Only the top 8 bits are kept: the 16-bit value 0xABCD becomes 0xAB.
  if (bits >= 8) return static_cast<uint8_t>(value >> (bits - 8));
  // Truncating, as ImageMagick and most paint programs widen short channels.
  const uint32_t max = (1u << bits) - 1;
  // Full scale maps to full scale: for 5 bits, 31 gives 255 and 16 gives 4080 / 31 = 131. The min
  // keeps a value with stray high bits from exceeding 255.
  return static_cast<uint8_t>(std::min<uint32_t>(value, max) * 255 / max);
}

}  // namespace imageformats

using imageformats::corrupt;
using imageformats::refuse;

size_t cImage::byteCount() const {
  if (!m_pixels) return 0;
  return static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * (m_bitsPerPixel / 8);
}

// The kind comes from the name alone, never from the content. ".bmp" or ".BMP" counts anywhere in
// the name, the other extensions only at its end, and an unknown name is taken for a TGA.
cImage::eKind cImage::kindOf(const char* fileName) {
  const std::string name = fileName;
  if (std::strstr(fileName, ".bmp") || std::strstr(fileName, ".BMP")) return KIND_BMP;
  if (endsWithNoCase(name, ".png")) return KIND_PNG;
  if (endsWithNoCase(name, ".jpg") || endsWithNoCase(name, ".jpeg")) return KIND_JPEG;
  for (const char* sgi : {".rgb", ".rgba", ".sgi", ".bw"})
    if (endsWithNoCase(name, sgi)) return KIND_SGI;
  return KIND_TGA;
}

// Returns the name itself when that file opens, otherwise the first existing file with the same
// stem in the order listed below, or an empty string when there is none.
std::string cImage::locate(const char* fileName) {
  if (!fileName) return std::string();
  const std::string name = fileName;
  if (fileExists(name)) return name;
  for (const char* extension : {".tga", ".png", ".jpg", ".bmp", ".TGA", ".PNG", ".JPG", ".BMP"}) {
    const std::string other = withExtension(name, extension);
    if (!other.empty() && other != name && fileExists(other)) return other;
  }
  return std::string();
}

int cImage::load(const char* fileName) {
  freePixels();
  if (!fileName) return -1;
  const std::string found = locate(fileName);
  if (!found.empty() && found != fileName) {
    cLogMgr::instance()->info("Image \"%s\" not found, \"%s\" used in its place", fileName, found.c_str());
    // The kind follows the file that was found: "sky.tga" replaced by "sky.png" must go to the PNG
    // loader.
    return loadKind(kindOf(found.c_str()), found.c_str());
  }
  // A file found nowhere is still passed on, so that readWhole logs the error and the load fails
  // in the usual way.
  return loadKind(kindOf(fileName), fileName);
}

int cImage::loadKind(eKind kind, const char* fileName) {
  switch (kind) {
    case KIND_BMP: return loadBMP(fileName);
    case KIND_PNG: return loadPNG(fileName);
    case KIND_JPEG: return loadJPEG(fileName);
    case KIND_SGI: return loadSGI(fileName);
    case KIND_TGA: break;
  }
  return loadTGA(fileName);
}

bool cImage::readWhole(const char* fileName, std::vector<uint8_t>& bytes) {
  FILE* file = platform::openDataFile(fileName, "rb");
  if (!file) {
    cLogMgr::instance()->error("Cannot find image \"%s\"", fileName);
    return false;
  }
  bytes.clear();
  unsigned char block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) bytes.insert(bytes.end(), block, block + n);
  std::fclose(file);
  return true;
}

// Width, height and bits per pixel must be set before this call. The non-throwing new turns a lack
// of memory into a failed load instead of an exception.
bool cImage::allocatePixels(const char* fileName) {
  const size_t bytes = static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * (m_bitsPerPixel / 8);
  m_pixels.reset(new (std::nothrow) unsigned char[bytes]);
  if (!m_pixels) cLogMgr::instance()->error("Out of memory loading file \"%s\"", fileName);
  return m_pixels != nullptr;
}

void cImage::swapChannels(int a, int b) {
  const int bytesPerPixel = m_bitsPerPixel / 8;
  // A channel the picture does not have, such as 3 in a 24-bit one, makes the call do nothing.
  if (!m_pixels || a < 0 || b < 0 || a >= bytesPerPixel || b >= bytesPerPixel) return;
  unsigned char* p = m_pixels.get();
  const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
  for (size_t i = 0; i < count; ++i, p += bytesPerPixel) std::swap(p[a], p[b]);
}

// Swaps rows from the outside in: of 5 rows, 0 trades with 4 and 1 with 3, and the middle one
// stays. The pixels must already be allocated.
void cImage::reverseRows() {
  const size_t rowBytes = static_cast<size_t>(m_width) * (m_bitsPerPixel / 8);
  std::vector<unsigned char> row(rowBytes);
  for (int i = 0; i < m_height / 2; ++i) {
    unsigned char* top = m_pixels.get() + rowBytes * i;
    unsigned char* bottom = m_pixels.get() + rowBytes * (m_height - 1 - i);
    std::memcpy(row.data(), top, rowBytes);
    std::memcpy(top, bottom, rowBytes);
    std::memcpy(bottom, row.data(), rowBytes);
  }
}

// One body for every format, so that they all share the same rules: the old picture goes first,
// and a decoder that fails after allocating leaves no partial picture behind.
#define MORROWGLEAM_IMAGE_LOADER(NAME, DECODE)       \
  int cImage::NAME(const char* fileName) {           \
    freePixels();                                    \
    std::vector<uint8_t> file;                       \
    if (!readWhole(fileName, file)) return -1;       \
    if (DECODE(file, fileName) != 0) {               \
      freePixels();                                  \
      return -1;                                     \
    }                                                \
    return 0;                                        \
  }
MORROWGLEAM_IMAGE_LOADER(loadTGA, decodeTGA)
MORROWGLEAM_IMAGE_LOADER(loadBMP, decodeBMP)
MORROWGLEAM_IMAGE_LOADER(loadPNG, decodePNG)
MORROWGLEAM_IMAGE_LOADER(loadJPEG, decodeJPEG)
MORROWGLEAM_IMAGE_LOADER(loadSGI, decodeSGI)
#undef MORROWGLEAM_IMAGE_LOADER

namespace {

// How one stored TGA pixel (or colour-map entry) becomes R, G, B(, A).
struct sTgaPixelFormat {
  int bytes = 0;      // stored bytes per pixel
  bool grey = false;  // one grey byte, and an alpha byte when there are two
  bool alpha = false;
};

// Writes R, G, B and, only if the format has alpha, a fourth byte, so out needs 4 bytes then and 3
// otherwise.
void tgaPixel(const sTgaPixelFormat& f, const uint8_t* in, uint8_t* out) {
  if (f.grey) {
    out[0] = out[1] = out[2] = in[0];
    if (f.alpha) out[3] = in[1];
    return;
  }
  if (f.bytes == 2) {
    // Two bytes, low one first, hold 5 bits each of red, green and blue from the top down, below
    // one attribute bit: 0x7C00 is pure red and gives 255, 0, 0.
    const unsigned v = in[0] | in[1] << 8;
    out[0] = imageformats::scaleBits((v >> 10) & 31, 5);
    out[1] = imageformats::scaleBits((v >> 5) & 31, 5);
    out[2] = imageformats::scaleBits(v & 31, 5);
    if (f.alpha) out[3] = (v & 0x8000) ? 255 : 0;
    return;
  }
  // True-colour pixels are stored as blue, green, red.
  out[0] = in[2];
  out[1] = in[1];
  out[2] = in[0];
  if (f.alpha) out[3] = f.bytes == 4 ? in[3] : 255;
}

// The stored pixels of a TGA, one after another in file order, unpacked from their packets.
bool unpackTgaRle(const uint8_t* in, size_t size, size_t pixelCount, size_t bytesPerPixel, std::vector<uint8_t>& out) {
  // The full output is allocated up front, so the caller must have checked that pixelCount is
  // plausible for the input.
  out.resize(pixelCount * bytesPerPixel);
  size_t pos = 0, done = 0;
  while (done < pixelCount) {
    if (pos >= size) return false;
    const unsigned c = in[pos++];
    // A packet that runs past the last pixel is cut at it.
    const size_t n = std::min<size_t>((c & 0x7F) + 1, pixelCount - done);
    uint8_t* dst = out.data() + done * bytesPerPixel;
    // The low 7 bits hold the pixel count less one. A byte of 2 is followed by three separate
    // pixels; 0x82 is followed by one pixel to be repeated three times.
    if (c < 128) {
      // pos never exceeds size, so the subtraction cannot wrap.
      if (size - pos < n * bytesPerPixel) return false;
      std::memcpy(dst, in + pos, n * bytesPerPixel);
      pos += n * bytesPerPixel;
    } else {
      if (size - pos < bytesPerPixel) return false;
      for (size_t i = 0; i < n; ++i, dst += bytesPerPixel) std::memcpy(dst, in + pos, bytesPerPixel);
      pos += bytesPerPixel;
    }
    done += n;
  }
  return true;
}

}  // namespace

// Types 1 and 9 hold colour-map indices, 2 and 10 true colour, 3 and 11 greyscale; the upper
// three are run-length encoded. Whatever the stored origin, memory row 0 is the top of the
// picture and pixel 0 of a row its left end.
int cImage::decodeTGA(const std::vector<uint8_t>& file, const char* fileName) {
  if (file.size() < TGA_HEADER) {
    corrupt(fileName, "the header is cut short");
    return -1;
  }
  const uint8_t* h = file.data();
  const int type = h[2];
  // Bit 3 marks run-length encoding and the low bits the kind: type 10 is 8 + 2, packed true
  // colour.
  const int baseType = type & 7;
  const bool rle = (type & 8) != 0;
  // The mask lets through only bits 0, 1 and 3; types 0 and 8 pass it but name no pixel kind.
  if ((type & ~11) != 0 || baseType == 0) {
    refuse(fileName, "TGA image type %d (types 1, 2, 3, 9, 10 and 11 are read)", type);
    return -1;
  }
  const int width = h[12] | h[13] << 8;
  const int height = h[14] | h[15] << 8;
  const int bits = h[16];
  const int alphaBits = h[17] & 15;
  const bool mapped = baseType == 1;
  const int mapFirst = h[3] | h[4] << 8;
  const int mapLength = h[5] | h[6] << 8;
  const int mapBits = h[7];

  // The two formats differ only for colour-mapped pictures, where the data holds indices and the
  // map holds the colours.
  sTgaPixelFormat stored;  // what the pixel data holds
  sTgaPixelFormat shown;   // what a pixel value turns into
  if (mapped) {
    if (h[1] != 1) {
      refuse(fileName, "a colour-mapped TGA without a colour map");
      return -1;
    }
    if (bits != 8 && bits != 16) {
      refuse(fileName, "%d-bit indices in a colour-mapped TGA (8 or 16 are read)", bits);
      return -1;
    }
    if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) {
      refuse(fileName, "colour map entries of %d bits (15, 16, 24 or 32 are read)", mapBits);
      return -1;
    }
    stored.bytes = bits / 8;
    // Rounding up gives 15-bit entries their 2 bytes.
    shown.bytes = (mapBits + 7) / 8;
    // The top bit of a 16-bit entry is taken as alpha only when the descriptor declares alpha
    // bits; otherwise the picture stays opaque at 24 bits.
    shown.alpha = mapBits == 32 || (mapBits == 16 && alphaBits > 0);
  } else if (baseType == 3) {
    if (bits != 8 && bits != 16) {
      refuse(fileName, "%d bits per pixel in a greyscale TGA (8 or 16 are read)", bits);
      return -1;
    }
    stored.bytes = bits / 8;
    stored.grey = true;
    stored.alpha = bits == 16;
    shown = stored;
  } else {
    if (bits != 15 && bits != 16 && bits != 24 && bits != 32) {
      refuse(fileName, "%d bits per pixel in a true-colour TGA (15, 16, 24 or 32 are read)", bits);
      return -1;
    }
    stored.bytes = (bits + 7) / 8;
    stored.alpha = bits == 32 || (bits == 16 && alphaBits > 0);
    shown = stored;
  }
  if (width == 0 || height == 0) {
    corrupt(fileName, "the picture has no pixels");
    return -1;
  }

  // Paint programs put an identification text and, for true colour, sometimes an unused colour
  // map between the header and the pixels.
  size_t at = TGA_HEADER + h[0];
  // Counted for true-colour and greyscale files as well, so that a map they do not use is skipped
  // and not read as pixels.
  const size_t mapBytes = h[1] == 1 ? static_cast<size_t>(mapLength) * ((mapBits + 7) / 8) : 0;
  // This also ensures that at stays within the file, so the subtraction for dataBytes below cannot
  // wrap.
  if (at + mapBytes > file.size()) {
    corrupt(fileName, "the colour map is cut short");
    return -1;
  }
  const uint8_t* map = file.data() + at;
  at += mapBytes;

  const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
  const size_t dataBytes = file.size() - at;
  const uint8_t* data = file.data() + at;
  std::vector<uint8_t> unpacked;
  if (rle) {
    // A run packet of 1 + bytes per pixel gives at most 128 pixels: a header that promises more
    // than the file can hold is refused before anything is allocated.
    if (pixelCount > (dataBytes / (1 + stored.bytes) + 1) * 128 ||
        !unpackTgaRle(data, dataBytes, pixelCount, stored.bytes, unpacked)) {
      corrupt(fileName, "the run-length packets end early");
      return -1;
    }
    // From here on packed and plain files look the same to the copying loop.
    data = unpacked.data();
  } else if (pixelCount * stored.bytes > dataBytes) {
    corrupt(fileName, "the pixel data is cut short");
    return -1;
  }

  m_width = width;
  m_height = height;
  m_bitsPerPixel = shown.alpha ? 32 : 24;
  if (!allocatePixels(fileName)) return -1;
  const int outBytes = m_bitsPerPixel / 8;
  const bool top = (h[17] & TGA_ORIGIN_TOP) != 0;
  const bool right = (h[17] & TGA_ORIGIN_RIGHT) != 0;
  const uint8_t black[4] = {0, 0, 0, 0};
  for (int r = 0; r < height; ++r) {
    // A picture stored bottom up has its rows mirrored: of 3 rows, file row 0 lands in memory row
    // 2.
    const int row = top ? r : height - 1 - r;
    for (int c = 0; c < width; ++c) {
      const int column = right ? width - 1 - c : c;
      const uint8_t* in = data + (static_cast<size_t>(r) * width + c) * stored.bytes;
      uint8_t* out = m_pixels.get() + (static_cast<size_t>(row) * width + column) * outBytes;
      if (mapped) {
        // The map may start at a number other than 0: with mapFirst 16, a stored 20 means entry 4.
        // A stored value below mapFirst gives a negative index, which the range test turns to
        // black.
        const int index = (stored.bytes == 2 ? in[0] | in[1] << 8 : in[0]) - mapFirst;
        // An index outside the map is drawn black rather than refusing the picture.
        const uint8_t* entry = index >= 0 && index < mapLength ? map + static_cast<size_t>(index) * shown.bytes : black;
        sTgaPixelFormat f = shown;
        // black is recognised by its address, not its value. Three bytes select the plain B, G, R
        // path, which would set alpha to 255, so the line after the call makes the pixel
        // transparent instead.
        if (entry == black) f.bytes = 3;
        tgaPixel(f, entry, out);
        if (entry == black && shown.alpha) out[3] = 0;
      } else {
        tgaPixel(shown, in, out);
      }
    }
  }
  return 0;
}
