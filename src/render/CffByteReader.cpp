/*
 * Decodes fields at a moving position in a byte vector that the caller owns and must keep alive,
 * since only a reference is held. Each read first asks take whether its bytes are there, then
 * moves the position itself. A failed take or seek is permanent, so callers can read a run of
 * fields and check ok once at the end.
 */
#include "render/CffByteReader.h"

#include <cstdio>
#include <cstring>

#include "platform/Platform.h"

bool cCffByteReader::fits(uint64_t count, uint64_t recordSize) const {
  if (!m_ok) return false;
  // Dividing first keeps the product below from wrapping round to a small number that would seem
  // to fit.
  if (recordSize != 0 && count > UINT64_MAX / recordSize) return false;
  return count * recordSize <= m_bytes.size() - m_pos;
}

bool cCffByteReader::seek(uint64_t offset) {
  // An offset equal to the size is allowed and leaves nothing to read.
  if (!m_ok || offset > m_bytes.size()) {
    m_ok = false;
    return false;
  }
  m_pos = static_cast<size_t>(offset);
  return true;
}

bool cCffByteReader::take(size_t length) {
  // The position never passes the size, so this subtraction cannot wrap, whereas m_pos + length
  // could.
  if (!m_ok || length > m_bytes.size() - m_pos) {
    m_ok = false;
    return false;
  }
  return true;
}

uint32_t cCffByteReader::u32() {
  if (!take(4)) return 0;
  const unsigned char* p = m_bytes.data() + m_pos;
  m_pos += 4;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

int16_t cCffByteReader::i16() {
  if (!take(2)) return 0;
  const unsigned char* p = m_bytes.data() + m_pos;
  m_pos += 2;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

float cCffByteReader::f32() {
  const uint32_t bits = u32();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

std::string cCffByteReader::text(size_t width) {
  if (!take(width)) return std::string();
  const char* p = reinterpret_cast<const char*>(m_bytes.data() + m_pos);
  m_pos += width;
  // The position moves by the full width even when the text is shorter, so the next field stays
  // aligned.
  return std::string(p, strnlen(p, width));
}

bool cCffByteReader::raw(void* out, size_t length) {
  if (!take(length)) return false;
  std::memcpy(out, m_bytes.data() + m_pos, length);
  m_pos += length;
  return true;
}

bool cCffByteReader::readFile(const std::string& path, std::vector<unsigned char>& out) {
  FILE* f = platform::openDataFile(path, "rb");
  if (!f) return false;
  out.clear();
  unsigned char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}
