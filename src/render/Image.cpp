#include "render/Image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "core/LogMgr.h"
#include "platform/Platform.h"

namespace {

constexpr int TGA_HEADER = 18;
constexpr int TGA_TYPE_RAW = 2;
constexpr int TGA_TYPE_RLE = 10;
constexpr unsigned char TGA_ORIGIN_TOP = 0x20;
constexpr int BMP_HEADER = 54;
constexpr int BMP_INFO_MIN = 40;

// Closes the file on every way out of a loader.
struct sFileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
typedef std::unique_ptr<FILE, sFileCloser> tFile;

uint32_t readLe32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

long fileLength(FILE* f) {
  const long here = std::ftell(f);
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(f);
  std::fseek(f, here, SEEK_SET);
  return length;
}

void logCorrupt(const char* fileName) { cLogMgr::instance()->error("File \"%s\" is invalid or corrupt", fileName); }

}  // namespace

size_t cImage::byteCount() const {
  if (!m_pixels) return 0;
  return static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * (m_bitsPerPixel / 8);
}

int cImage::load(const char* fileName) {
  freePixels();
  if (std::strstr(fileName, ".bmp") || std::strstr(fileName, ".BMP")) return loadBMP(fileName);
  return loadTGA(fileName);
}

bool cImage::allocatePixels(const char* fileName) {
  const size_t bytes = static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * (m_bitsPerPixel / 8);
  m_pixels.reset(new (std::nothrow) unsigned char[bytes]);
  if (!m_pixels) cLogMgr::instance()->error("Out of memory loading file \"%s\"", fileName);
  return m_pixels != nullptr;
}

void cImage::swapChannels(int a, int b) {
  const int bytesPerPixel = m_bitsPerPixel / 8;
  if (!m_pixels || a < 0 || b < 0 || a >= bytesPerPixel || b >= bytesPerPixel) return;
  unsigned char* p = m_pixels.get();
  const size_t count = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
  for (size_t i = 0; i < count; ++i, p += bytesPerPixel) std::swap(p[a], p[b]);
}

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

int cImage::loadTGA(const char* fileName) {
  freePixels();
  tFile file(platform::openDataFile(fileName, "rb"));
  if (!file) {
    cLogMgr::instance()->error("Cannot find image \"%s\"", fileName);
    return -1;
  }
  unsigned char header[TGA_HEADER];
  if (std::fread(header, 1, 12, file.get()) != 12 || (header[2] != TGA_TYPE_RAW && header[2] != TGA_TYPE_RLE)) {
    logCorrupt(fileName);
    return -1;
  }
  if (std::fread(header + 12, 1, 6, file.get()) != 6) {
    logCorrupt(fileName);
    return -1;
  }
  m_width = header[12] + 256 * header[13];
  m_height = header[14] + 256 * header[15];
  m_bitsPerPixel = header[16];
  if (m_bitsPerPixel != 24 && m_bitsPerPixel != 32) {
    cLogMgr::instance()->error("Unsupported format in file \"%s\"", fileName);
    return -1;
  }

  // Paint programs put an identification text and, for true colour, sometimes an unused colour
  // map between the header and the pixels.
  long skip = header[0];
  if (header[1] == 1) skip += static_cast<long>(header[5] + 256 * header[6]) * ((header[7] + 7) / 8);
  const long dataBytes = fileLength(file.get()) - TGA_HEADER - skip;
  if (m_width == 0 || m_height == 0 || dataBytes < 0 || std::fseek(file.get(), TGA_HEADER + skip, SEEK_SET) != 0) {
    logCorrupt(fileName);
    return -1;
  }
  const bool topOrigin = (header[17] & TGA_ORIGIN_TOP) != 0;
  const int result = header[2] == TGA_TYPE_RAW ? readTgaRaw(file.get(), fileName, dataBytes, topOrigin)
                                               : readTgaRle(file.get(), fileName, dataBytes, topOrigin);
  if (result != 0) {
    freePixels();
    return -1;
  }
  swapChannels(0, 2);
  return 0;
}

// Rows are stored bottom row first unless the origin bit says otherwise; either way memory row
// 0 ends up holding the top of the picture.
int cImage::readTgaRaw(FILE* file, const char* fileName, long dataBytes, bool topOrigin) {
  const size_t rowBytes = static_cast<size_t>(m_width) * (m_bitsPerPixel / 8);
  if (rowBytes * static_cast<size_t>(m_height) > static_cast<size_t>(dataBytes)) {
    logCorrupt(fileName);
    return -1;
  }
  if (!allocatePixels(fileName)) return -1;
  for (int r = 0; r < m_height; ++r) {
    const int row = topOrigin ? r : m_height - 1 - r;
    if (std::fread(m_pixels.get() + rowBytes * row, 1, rowBytes, file) != rowBytes) {
      logCorrupt(fileName);
      return -1;
    }
  }
  return 0;
}

int cImage::readTgaRle(FILE* file, const char* fileName, long dataBytes, bool topOrigin) {
  const size_t bytesPerPixel = m_bitsPerPixel / 8;
  const size_t pixelCount = static_cast<size_t>(m_width) * static_cast<size_t>(m_height);
  // A run packet of 1 + bytesPerPixel bytes gives at most 128 pixels: a header that promises
  // more than the file can hold is refused before anything is allocated.
  const size_t maxPixels = (static_cast<size_t>(dataBytes) / (1 + bytesPerPixel) + 1) * 128;
  if (pixelCount > maxPixels) {
    logCorrupt(fileName);
    return -1;
  }
  std::vector<unsigned char> data(static_cast<size_t>(dataBytes));
  if (!data.empty() && std::fread(data.data(), 1, data.size(), file) != data.size()) {
    logCorrupt(fileName);
    return -1;
  }
  if (!allocatePixels(fileName)) return -1;

  unsigned char* out = m_pixels.get();
  const unsigned char* in = data.data();
  const size_t size = data.size();
  size_t pos = 0;
  size_t done = 0;
  while (done < pixelCount) {
    if (pos >= size) {
      logCorrupt(fileName);
      return -1;
    }
    const unsigned c = in[pos++];
    // A packet that runs past the last pixel is cut at it.
    if (c < 128) {
      const size_t n = std::min<size_t>(c + 1, pixelCount - done);
      const size_t bytes = n * bytesPerPixel;
      if (size - pos < bytes) {
        cLogMgr::instance()->error("File %s is invalid or corrupt", fileName);
        return -1;
      }
      std::memcpy(out + done * bytesPerPixel, in + pos, bytes);
      pos += bytes;
      done += n;
    } else {
      if (size - pos < bytesPerPixel) {
        logCorrupt(fileName);
        return -1;
      }
      const size_t n = std::min<size_t>(c - 127, pixelCount - done);
      unsigned char* dst = out + done * bytesPerPixel;
      for (size_t i = 0; i < n; ++i, dst += bytesPerPixel) std::memcpy(dst, in + pos, bytesPerPixel);
      pos += bytesPerPixel;
      done += n;
    }
  }
  if (!topOrigin) reverseRows();
  return 0;
}

int cImage::loadBMP(const char* fileName) {
  freePixels();
  tFile file(platform::openDataFile(fileName, "rb"));
  if (!file) {
    cLogMgr::instance()->error("Cannot find image \"%s\"", fileName);
    return -1;
  }
  const long length = fileLength(file.get());
  unsigned char header[BMP_HEADER];
  if (length < BMP_HEADER || std::fread(header, 1, BMP_HEADER, file.get()) != BMP_HEADER) {
    logCorrupt(fileName);
    return -1;
  }
  const uint32_t dataOffset = readLe32(header + 10);
  const uint32_t infoSize = readLe32(header + 14);
  const int32_t width = static_cast<int32_t>(readLe32(header + 18));
  const int32_t height = static_cast<int32_t>(readLe32(header + 22));
  // The bit count together with the low half of the compression field: any compressed file
  // reads as something other than 8 or 24.
  const uint32_t bitCount = readLe32(header + 28);
  m_bitsPerPixel = 24;
  if (bitCount != 8 && bitCount != 24) {
    cLogMgr::instance()->error("\"%s\": Cannot handle BMP images not using 8 or 24 bpp", fileName);
    return -1;
  }
  if (infoSize < BMP_INFO_MIN || width <= 0 || height == 0 || height == INT32_MIN) {
    logCorrupt(fileName);
    return -1;
  }
  m_width = width;
  m_height = height < 0 ? -height : height;

  // Palette entries are blue, green, red, unused; a file may declare fewer than 256.
  unsigned char palette[256 * 4] = {};
  if (bitCount == 8) {
    uint32_t entries = readLe32(header + 46);
    if (entries == 0 || entries > 256) entries = 256;
    const long paletteAt = BMP_HEADER - 40 + static_cast<long>(infoSize);
    if (paletteAt + static_cast<long>(entries) * 4 > length || std::fseek(file.get(), paletteAt, SEEK_SET) != 0 ||
        std::fread(palette, 4, entries, file.get()) != entries) {
      logCorrupt(fileName);
      return -1;
    }
  }
  if (readBmpPixels(file.get(), fileName, length, dataOffset, bitCount, palette, height < 0) != 0) {
    freePixels();
    return -1;
  }
  swapChannels(0, 2);
  return 0;
}

// Rows are padded to four bytes in the file. Bottom-up files keep their file order, so memory
// row 0 is the bottom of the picture; top-down files are turned to match.
int cImage::readBmpPixels(FILE* file, const char* fileName, long length, uint32_t dataOffset, uint32_t bitCount,
                          const unsigned char* palette, bool topDown) {
  const uint64_t fileRowBytes = static_cast<uint64_t>(m_width) * (bitCount / 8);
  const uint64_t stride = (fileRowBytes + 3) & ~static_cast<uint64_t>(3);
  if (dataOffset + stride * static_cast<uint64_t>(m_height) > static_cast<uint64_t>(length) ||
      std::fseek(file, static_cast<long>(dataOffset), SEEK_SET) != 0) {
    logCorrupt(fileName);
    return -1;
  }
  if (!allocatePixels(fileName)) return -1;
  std::vector<unsigned char> row(static_cast<size_t>(stride));
  const size_t outRowBytes = static_cast<size_t>(m_width) * 3;
  for (int r = 0; r < m_height; ++r) {
    if (std::fread(row.data(), 1, row.size(), file) != row.size()) {
      logCorrupt(fileName);
      return -1;
    }
    unsigned char* out = m_pixels.get() + outRowBytes * (topDown ? m_height - 1 - r : r);
    if (bitCount == 24) {
      std::memcpy(out, row.data(), outRowBytes);
      continue;
    }
    for (int x = 0; x < m_width; ++x, out += 3) std::memcpy(out, palette + row[x] * 4, 3);
  }
  return 0;
}
