#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cCanvas;

// Little-endian byte buffer for the game's binary files.
class cByteWriter {
 public:
  void u8(uint8_t v) { bytes.push_back(v); }
  void u16(uint16_t v);
  void u32(uint32_t v);
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v);
  void raw(const void* data, size_t size);
  // A text in a field of exactly `size` bytes, zero-terminated and zero-padded.
  void fixedText(const std::string& text, size_t size);
  const std::vector<uint8_t>& data() const { return bytes; }

 private:
  std::vector<uint8_t> bytes;
};

// Creates the folders of a path below the output directory and writes the bytes.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool writeTextFile(const std::string& path, const std::string& text);

// Uncompressed TGA (type 2), stored top row first with the origin bit left at bottom-left:
// the game's loader turns the file's last row into texture row 0, so the picture's top
// edge ends up at texture coordinate t = 1, as the font and every other user expect. An
// image viewer therefore shows these pictures upside down.
bool writeTga(const std::string& path, const cCanvas& canvas, bool withAlpha);

// 24-bit BMP, bottom row first (the standard order), 40-byte information header.
// Widths must be multiples of 4: the game's loader reads rows without padding.
bool writeBmp(const std::string& path, const cCanvas& canvas);

// 16-bit PCM WAV.
bool writeWav(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate);
