#ifndef MORROWGLEAM_RENDER_CFFBYTEREADER_H
#define MORROWGLEAM_RENDER_CFFBYTEREADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Little-endian fields out of a file held in memory. Every read checks what is left, so a
// count in a broken file can never take a read past the end: the reader turns bad instead and
// every later read yields zeros.
class cCffByteReader {
 public:
  explicit cCffByteReader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}

  bool ok() const { return m_ok; }
  size_t position() const { return m_pos; }
  size_t size() const { return m_bytes.size(); }
  size_t remaining() const { return m_ok ? m_bytes.size() - m_pos : 0; }
  // Whether count records of recordSize bytes are still there, without overflowing.
  bool fits(uint64_t count, uint64_t recordSize) const;
  bool seek(uint64_t offset);

  uint32_t u32();
  int32_t i32() { return static_cast<int32_t>(u32()); }
  int16_t i16();
  float f32();
  // A fixed-width text field; the result stops at the first zero and never runs past the field.
  std::string text(size_t width);
  bool raw(void* out, size_t length);

  // Reads a whole file; false when it cannot be opened.
  static bool readFile(const std::string& path, std::vector<unsigned char>& out);

 private:
  bool take(size_t length);

  const std::vector<unsigned char>& m_bytes;
  size_t m_pos = 0;
  bool m_ok = true;
};

#endif
