/*
 * Serves reads and seeks from a block of memory it does not own, so the block must outlive its
 * use; both methods keep m_position between 0 and m_size.
 */
#include "audio/MemorySource.h"

#include <cstdio>
#include <cstring>

void cMemorySource::reset(const unsigned char* data, size_t size) {
  m_data = data;
  m_size = size;
  m_position = 0;
}

size_t cMemorySource::read(void* destination, size_t elementSize, size_t count) {
  const size_t left = m_size - m_position;
  size_t wanted = left;
  // Dividing instead of multiplying avoids overflow. With 10 bytes left, 3 elements of 4 do not
  // fit (3 > 10 / 4), so all 10 bytes are copied, the last element partly.
  if (elementSize != 0 && count <= left / elementSize) wanted = elementSize * count;
  if (elementSize == 0 || count == 0) wanted = 0;
  if (wanted > 0) std::memcpy(destination, m_data + m_position, wanted);
  m_position += wanted;
  return wanted;
}

int cMemorySource::seek(int64_t offset, int origin) {
  int64_t target = 0;
  switch (origin) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = static_cast<int64_t>(m_position) + offset;
      break;
    case SEEK_END:
      target = static_cast<int64_t>(m_size) + offset;
      break;
    default:
      std::printf("Unknown seek command in VorbisSeek\n");
      return 0;
  }
  // A position outside the data would make the next read copy from outside the buffer.
  if (target < 0) target = 0;
  if (target > static_cast<int64_t>(m_size)) target = static_cast<int64_t>(m_size);
  m_position = static_cast<size_t>(target);
  return 0;
}
