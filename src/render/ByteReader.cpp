/*
 * Reads a whole file into memory and takes little-endian values out of a byte block. Every read of
 * the block goes through take, which checks the bytes left and moves the position; the first read
 * that does not fit clears m_ok, and reads after it fail too.
 */
#include "render/ByteReader.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/Platform.h"

bool cByteReader::readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* f = platform::openDataFile(path, "rb");
  if (!f) return false;
  std::unique_ptr<FILE, int (*)(FILE*)> closer(f, fclose);
  bytes.clear();
  if (!platform::isRegularFile(f)) return false;
  // One read of the size the file has now; anything a growing file adds after that is read in
  // blocks, so the size found is never trusted beyond the bytes that arrive.
  long length = -1;
  if (fseek(f, 0, SEEK_END) == 0) length = ftell(f);
  if (fseek(f, 0, SEEK_SET) != 0) length = -1;
  if (length > 0) {
    bytes.resize(static_cast<size_t>(length));
    // Cut to the bytes that arrived, since the file may have shrunk after it was measured.
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
  }
  uint8_t block[65536];
  size_t got;
  while ((got = fread(block, 1, sizeof block, f)) > 0) bytes.insert(bytes.end(), block, block + got);
  return !ferror(f);
}

bool cByteReader::take(size_t count, const uint8_t*& at) {
  // Compared by subtraction because m_pos + count could wrap around; take keeps m_pos at or below
  // m_size, so the difference does not.
  if (!m_ok || count > m_size - m_pos) {
    m_ok = false;
    return false;
  }
  at = m_data + m_pos;
  m_pos += count;
  return true;
}

bool cByteReader::u8(uint8_t& value) {
  const uint8_t* p;
  if (!take(1, p)) return false;
  value = p[0];
  return true;
}

bool cByteReader::u16(uint16_t& value) {
  const uint8_t* p;
  if (!take(2, p)) return false;
  value = static_cast<uint16_t>(p[0] | (p[1] << 8));
  return true;
}

bool cByteReader::u32(uint32_t& value) {
  const uint8_t* p;
  if (!take(4, p)) return false;
  // Widened before shifting, as a top byte of 128 or more would overflow a signed int.
  value = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
          (static_cast<uint32_t>(p[3]) << 24);
  return true;
}

bool cByteReader::f32(float& value) {
  uint32_t bits;
  if (!u32(bits)) return false;
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

bool cByteReader::bytes(void* out, size_t count) {
  const uint8_t* p;
  if (!take(count, p)) return false;
  if (count) std::memcpy(out, p, count);
  return true;
}

bool cByteReader::skip(size_t count) {
  const uint8_t* p;
  return take(count, p);
}

bool cByteReader::fits(uint64_t count, uint64_t recordSize) const {
  if (!m_ok) return false;
  if (recordSize == 0) return true;
  // Dividing avoids an overflowing product: with 250 bytes left, 2 records of 112 fit and 3 do
  // not.
  return count <= (m_size - m_pos) / recordSize;
}
