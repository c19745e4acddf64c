#ifndef MORROWGLEAM_AUDIO_MEMORYSOURCE_H
#define MORROWGLEAM_AUDIO_MEMORYSOURCE_H

#include <cstddef>
#include <cstdint>

// A compressed file held in memory, read the way fread/fseek/ftell read a file. The music
// decoder pulls its data through this so it never touches the disk after the stream opens.
class cMemorySource {
 public:
  void reset(const unsigned char* data, size_t size);

  // Copies up to elementSize * count bytes and returns the number of bytes copied.
  size_t read(void* destination, size_t elementSize, size_t count);
  // origin is SEEK_SET, SEEK_CUR or SEEK_END; the position stays within the data. Always 0.
  int seek(int64_t offset, int origin);
  // The data belongs to the stream, so there is nothing to close.
  int close() { return 1; }
  long tell() const { return static_cast<long>(m_position); }

 private:
  const unsigned char* m_data = nullptr;
  size_t m_size = 0;
  size_t m_position = 0;
};

#endif
