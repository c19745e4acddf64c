#ifndef MORROWGLEAM_RENDER_IMAGE_H
#define MORROWGLEAM_RENDER_IMAGE_H

#include <cstdint>
#include <cstdio>
#include <memory>

// A picture read from a TGA or BMP file: rows of tightly packed R, G, B(, A) bytes, row 0 first,
// ready to hand to GL. Row 0 is the top row of a TGA picture and the bottom row of a BMP one;
// the loading screen and the font are drawn with exactly that in mind.
class cImage {
 public:
  cImage() = default;
  cImage(const cImage&) = delete;
  cImage& operator=(const cImage&) = delete;

  // Chooses the reader by the name alone: any ".bmp" or ".BMP" in it means BMP, all else TGA.
  int load(const char* fileName);
  int loadTGA(const char* fileName);
  int loadBMP(const char* fileName);
  // Exchanges bytes a and b of every pixel; nothing when either is not a byte of a pixel.
  void swapChannels(int a, int b);

  int width() const { return m_width; }
  int height() const { return m_height; }
  uint8_t bitsPerPixel() const { return m_bitsPerPixel; }
  const unsigned char* pixels() const { return m_pixels.get(); }
  unsigned char* pixels() { return m_pixels.get(); }
  size_t byteCount() const;

 private:
  bool allocatePixels(const char* fileName);
  void freePixels() { m_pixels.reset(); }
  int readTgaRaw(FILE* file, const char* fileName, long dataBytes, bool topOrigin);
  int readTgaRle(FILE* file, const char* fileName, long dataBytes, bool topOrigin);
  void reverseRows();
  int readBmpPixels(FILE* file, const char* fileName, long length, uint32_t dataOffset, uint32_t bitCount,
                    const unsigned char* palette, bool topDown);

  int32_t m_width = 0;
  int32_t m_height = 0;
  uint8_t m_bitsPerPixel = 0;
  std::unique_ptr<unsigned char[]> m_pixels;
};

#endif
