#ifndef MORROWGLEAM_RENDER_BYTEREADER_H
#define MORROWGLEAM_RENDER_BYTEREADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Little-endian reading from a file held in memory. Every read is checked against what is left,
// so a truncated file or a count that lies fails the read instead of running past the end; once a
// read fails, the reader stays failed.
class cByteReader {
 public:
  cByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  explicit cByteReader(const std::vector<uint8_t>& bytes) : cByteReader(bytes.data(), bytes.size()) {}

  // Whole file into memory; false when it cannot be opened or read.
  static bool readFile(const std::string& path, std::vector<uint8_t>& bytes);

  bool u8(uint8_t& value);
  bool u16(uint16_t& value);
  bool u32(uint32_t& value);
  bool f32(float& value);
  bool bytes(void* out, size_t count);
  bool skip(size_t count);
  // count records of recordSize bytes still fit: the test to make before sizing an array by a
  // count read from the file.
  bool fits(uint64_t count, uint64_t recordSize) const;

  bool ok() const { return m_ok; }
  size_t position() const { return m_pos; }
  size_t remaining() const { return m_size - m_pos; }

 private:
  bool take(size_t count, const uint8_t*& at);

  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
};

#endif
