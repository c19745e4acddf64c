#ifndef MORROWGLEAM_RENDER_BYTEWRITER_H
#define MORROWGLEAM_RENDER_BYTEWRITER_H

#include <cstdint>
#include <string>
#include <vector>

// Little-endian fields laid one after another without padding, as the game's binary files are.
class cByteWriter {
 public:
  void u8(uint8_t value) { m_bytes.push_back(value); }
  void u16(uint16_t value);
  void u32(uint32_t value);
  void f32(float value);
  void bytes(const void* data, size_t count);

  const std::vector<uint8_t>& data() const { return m_bytes; }
  // Writes everything to a data path, creating its folders; false when that fails.
  bool save(const std::string& path) const;

 private:
  std::vector<uint8_t> m_bytes;
};

#endif
