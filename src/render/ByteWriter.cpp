/*
 * Appends numbers low byte first to a growing byte vector, so a record is complete in memory
 * before save opens any file.
 */
#include "render/ByteWriter.h"

#include <cstdio>
#include <cstring>

#include "platform/Platform.h"

void cByteWriter::u16(uint16_t value) {
  m_bytes.push_back(static_cast<uint8_t>(value));
  m_bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void cByteWriter::u32(uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void cByteWriter::f32(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  u32(bits);
}

void cByteWriter::bytes(const void* data, size_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  m_bytes.insert(m_bytes.end(), p, p + count);
}

bool cByteWriter::save(const std::string& path) const {
  platform::makeParentDirectories(path);
  FILE* f = platform::openDataFile(path, "wb");
  if (!f) return false;
  const bool written = fwrite(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
  // The file is closed even after a short write, and the result of fclose counts too, because
  // buffered bytes may fail to reach the disk only then.
  return fclose(f) == 0 && written;
}
