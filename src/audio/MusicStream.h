#ifndef MORROWGLEAM_AUDIO_MUSICSTREAM_H
#define MORROWGLEAM_AUDIO_MUSICSTREAM_H

#include <AL/al.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <string>
#include <vector>

#include "audio/MemorySource.h"
#include "audio/Sound.h"

// One Ogg Vorbis file played once as background music: the whole compressed file sits in memory,
// is decoded a buffer at a time and fed to a source of its own through two alternating buffers.
class cMusicStream : public cSound {
 public:
  static constexpr size_t BUFFER_BYTES = 131072;

  // path is the file name with its extension, as written in the data ("sounds\action.ogg").
  explicit cMusicStream(const std::string& path);
  ~cMusicStream() override;

  // Reads and opens the file and creates the OpenAL names; false (with a log row) on failure.
  bool open();
  // Stops the source and releases the names, the decoder and the file data. Closing a closed
  // stream does nothing.
  void close();
  bool isOpen() const { return m_open; }

  // One frame's service: keeps the source fed and starts it when it is not playing. Returns
  // false when the music is over (ended, failed or stopped for good); the stream is then closed.
  bool service();

  void setGain(float gain);
  ALenum format() const { return m_format; }
  int channels() const { return m_channels; }
  long sampleRate() const { return m_rate; }
  ALuint source() const { return m_source; }

  // True when the bytes are whole Ogg pages, the last of them ending its stream.
  static bool endsWhole(const unsigned char* data, size_t size);

 private:
  bool readFile();
  bool createNames();
  // Decodes up to BUFFER_BYTES into the buffer; true when some bytes were decoded.
  bool fill(ALuint buffer);
  bool startPlayback();
  void refill();
  bool isPlaying() const;
  void checkAl();

  std::vector<unsigned char> m_data;
  cMemorySource m_memory;
  OggVorbis_File m_decoder{};
  bool m_decoderOpen = false;
  bool m_open = false;
  // The decoder has delivered its last byte (or failed); what is queued still plays out.
  bool m_decoderDone = false;
  int m_holes = 0;
  ALenum m_format = 0;
  int m_channels = 0;
  long m_rate = 0;
  ALuint m_source = 0;
  ALuint m_buffers[2] = {0, 0};
  std::vector<char> m_pcm;
};

#endif
