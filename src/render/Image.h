#ifndef MORROWGLEAM_RENDER_IMAGE_H
#define MORROWGLEAM_RENDER_IMAGE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A picture read from a TGA, BMP, PNG, JPEG or SGI file: rows of tightly packed R, G, B(, A)
// bytes, row 0 first, ready to hand to GL. Row 0 is the top row of a TGA, PNG, JPEG or SGI
// picture and the bottom row of a BMP one; the loading screen and the font are drawn with exactly
// that in mind.
class cImage {
 public:
  cImage() = default;
  cImage(const cImage&) = delete;
  cImage& operator=(const cImage&) = delete;

  // Chooses the reader by the name: any ".bmp" or ".BMP" in it means BMP; a name ending in .png,
  // .jpg, .jpeg, .rgb, .rgba, .sgi or .bw (any case) goes to that reader; all else is TGA. When
  // the named file does not exist, the same name with the other picture extensions is tried, so
  // a model that names a picture its author kept in another format still finds it.
  int load(const char* fileName);
  // The file load() reads for that name: the name itself when it exists, else the first other
  // picture extension that does; empty when there is none.
  static std::string locate(const char* fileName);
  int loadTGA(const char* fileName);
  int loadBMP(const char* fileName);
  int loadPNG(const char* fileName);
  int loadJPEG(const char* fileName);
  int loadSGI(const char* fileName);
  // Exchanges bytes a and b of every pixel; nothing when either is not a byte of a pixel.
  void swapChannels(int a, int b);

  int width() const { return m_width; }
  int height() const { return m_height; }
  uint8_t bitsPerPixel() const { return m_bitsPerPixel; }
  const unsigned char* pixels() const { return m_pixels.get(); }
  unsigned char* pixels() { return m_pixels.get(); }
  size_t byteCount() const;

 private:
  enum eKind { KIND_TGA, KIND_BMP, KIND_PNG, KIND_JPEG, KIND_SGI };
  static eKind kindOf(const char* fileName);
  int loadKind(eKind kind, const char* fileName);
  // The whole file; false (with the missing-picture row) when it cannot be opened.
  static bool readWhole(const char* fileName, std::vector<uint8_t>& bytes);
  bool allocatePixels(const char* fileName);
  void freePixels() { m_pixels.reset(); }
  void reverseRows();

  int decodeTGA(const std::vector<uint8_t>& file, const char* fileName);
  int decodeBMP(const std::vector<uint8_t>& file, const char* fileName);
  int decodePNG(const std::vector<uint8_t>& file, const char* fileName);
  int decodeJPEG(const std::vector<uint8_t>& file, const char* fileName);
  int decodeSGI(const std::vector<uint8_t>& file, const char* fileName);

  int32_t m_width = 0;
  int32_t m_height = 0;
  uint8_t m_bitsPerPixel = 0;
  std::unique_ptr<unsigned char[]> m_pixels;
};

#endif
