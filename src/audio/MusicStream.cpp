/*
 * Decodes an Ogg Vorbis file held wholly in memory into two OpenAL buffers that take turns on one
 * source. open prepares the file, decoder and OpenAL names but plays nothing; the first service
 * call starts playback, and later ones refill at most one played buffer each, so it must be called
 * often enough that the other buffer does not run out. When nothing more can be played, service
 * closes the stream.
 */
#include "audio/MusicStream.h"

#include <cstdio>

#include "core/LogMgr.h"
#include "platform/Platform.h"

namespace {

// The decoder hands back the untyped pointer given to ov_open_callbacks, which is the stream's
// cMemorySource.
size_t memoryRead(void* destination, size_t elementSize, size_t count, void* source) {
  return static_cast<cMemorySource*>(source)->read(destination, elementSize, count);
}

int memorySeek(void* source, ogg_int64_t offset, int origin) {
  return static_cast<cMemorySource*>(source)->seek(offset, origin);
}

int memoryClose(void* source) { return static_cast<cMemorySource*>(source)->close(); }

long memoryTell(void* source) { return static_cast<cMemorySource*>(source)->tell(); }

// Largest music file taken into memory; anything bigger is not a track of this game.
constexpr long MAX_FILE_BYTES = 256L * 1024 * 1024;

// Holes the decoder may skip in one stream before the rest is given up as noise.
constexpr int MAX_HOLES = 64;

// The fixed part of a page header. Byte 5 holds the flags and byte 26 the number of segment
// lengths that follow, one byte each.
constexpr size_t OGG_PAGE_HEADER = 27;
constexpr unsigned char OGG_END_OF_STREAM = 0x04;

}  // namespace

// Walks the file page by page: each must begin with the capture pattern and fit in what is left,
// and the last must carry the end flag. Two segments of 255 and 10 bytes make a page of 27 + 2 +
// 265 = 294 bytes. Checksums are not compared, so damage inside a page body goes unnoticed.
bool cMusicStream::endsWhole(const unsigned char* data, size_t size) {
  size_t at = 0;
  unsigned char lastFlags = 0;
  while (at < size) {
    if (size - at < OGG_PAGE_HEADER || data[at] != 'O' || data[at + 1] != 'g' || data[at + 2] != 'g' ||
        data[at + 3] != 'S')
      return false;
    const size_t segments = data[at + 26];
    // The comparison subtracts from what is left, which the test above has shown to be at least a
    // full header, so it cannot wrap.
    if (size - at - OGG_PAGE_HEADER < segments) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += data[at + OGG_PAGE_HEADER + i];
    const size_t page = OGG_PAGE_HEADER + segments + body;
    if (size - at < page) return false;
    lastFlags = data[at + 5];
    at += page;
  }
  return size > 0 && (lastFlags & OGG_END_OF_STREAM) != 0;
}

cMusicStream::cMusicStream(const std::string& path) : cSound(path, KIND_MUSIC, NO_SOURCE) {}

cMusicStream::~cMusicStream() { close(); }

bool cMusicStream::open() {
  if (!readFile()) return false;
  // The decoder reads straight from m_data from here on, so that vector must not change until the
  // decoder is cleared.
  m_memory.reset(m_data.data(), m_data.size());
  const ov_callbacks callbacks = {memoryRead, memorySeek, memoryClose, memoryTell};
  if (ov_open_callbacks(&m_memory, &m_decoder, nullptr, 0, callbacks) != 0) {
    cLogMgr::instance()->error("Error loading sound file: %s", name().c_str());
    m_data.clear();
    return false;
  }
  // Set only after a successful open, so close() never clears a decoder that was not opened.
  m_decoderOpen = true;
  // The decoder plays a cut or damaged file up to the damage without a word; the player hears
  // the music stop early, so the log says why.
  if (!endsWhole(m_data.data(), m_data.size()))
    cLogMgr::instance()->error("Music file %s is cut short or damaged; it plays up to the damage", name().c_str());
  const vorbis_info* info = ov_info(&m_decoder, -1);
  ov_comment(&m_decoder, -1);
  // Only mono and stereo have an OpenAL format; more channels would play as noise.
  if (info == nullptr || info->channels < 1 || info->channels > 2) {
    cLogMgr::instance()->error("Error loading sound file: %s", name().c_str());
    close();
    return false;
  }
  m_channels = info->channels;
  m_rate = info->rate;
  m_format = m_channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  m_open = true;
  // The buffers may exist although the source failed; close() deletes whatever was made.
  if (!createNames()) {
    close();
    return false;
  }
  m_pcm.resize(BUFFER_BYTES);
  return true;
}

bool cMusicStream::readFile() {
  FILE* file = platform::openDataFile(name(), "rb");
  if (file == nullptr) {
    cLogMgr::instance()->error("Audio System: Error loading %s", name().c_str());
    return false;
  }
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long length = ok ? std::ftell(file) : -1;
  // The size limit is checked before the memory is taken, and a read shorter than the measured
  // length counts as a failure.
  ok = ok && length >= 0 && length <= MAX_FILE_BYTES && std::fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    m_data.resize(static_cast<size_t>(length));
    ok = std::fread(m_data.data(), 1, m_data.size(), file) == m_data.size();
  }
  std::fclose(file);
  if (!ok) {
    cLogMgr::instance()->error("Audio System: Error loading %s", name().c_str());
    m_data.clear();
  }
  return ok;
}

bool cMusicStream::createNames() {
  alGetError();
  alGenBuffers(2, m_buffers);
  if (alGetError() != AL_NO_ERROR) {
    m_buffers[0] = m_buffers[1] = 0;
    cLogMgr::instance()->error("OpenAL raised en error for stream %s", name().c_str());
    return false;
  }
  alGetError();
  alGenSources(1, &m_source);
  if (alGetError() != AL_NO_ERROR) {
    m_source = 0;
    cLogMgr::instance()->error("OpenAL raised en error for stream %s", name().c_str());
    return false;
  }
  // Fixed at the listener with no rolloff, so the music keeps its loudness wherever the player
  // goes.
  alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSource3f(m_source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
  alSource3f(m_source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
  alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
  alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
  return true;
}

// The source is stopped and emptied before it is deleted, and the buffers follow, because OpenAL
// keeps buffers that are in use. The decoder is cleared before m_data, which it reads from. Each
// name is set to 0, so a second call, such as the destructor's, finds nothing left to delete.
void cMusicStream::close() {
  if (m_source != 0) {
    alSourceStop(m_source);
    checkAl();
    alSourcei(m_source, AL_BUFFER, 0);
    checkAl();
    alDeleteSources(1, &m_source);
    checkAl();
    m_source = 0;
  }
  for (ALuint& buffer : m_buffers) {
    if (buffer == 0) continue;
    alDeleteBuffers(1, &buffer);
    checkAl();
    buffer = 0;
  }
  if (m_decoderOpen) ov_clear(&m_decoder);
  m_decoderOpen = false;
  m_open = false;
  m_holes = 0;
  m_data.clear();
  m_data.shrink_to_fit();
  m_pcm.clear();
  m_pcm.shrink_to_fit();
}

bool cMusicStream::service() {
  if (!m_open) return false;
  if (isPlaying()) {
    // A source still playing counts as alive even when the decoder is done, so the last queued
    // buffer is heard to its end.
    refill();
    return true;
  }
  // Not playing: never started, starved after a long frame, or played out to its end.
  if (!m_decoderDone && startPlayback()) return true;
  close();
  cLogMgr::instance()->error("Something stopped the audio playback!");
  return false;
}

// Handles one buffer per call; if both have been played, the second waits for the next call. Once
// the decoder is done, the buffer taken off the queue is not put back.
void cMusicStream::refill() {
  ALint processed = 0;
  alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
  if (processed <= 0) return;
  ALuint buffer = 0;
  alSourceUnqueueBuffers(m_source, 1, &buffer);
  checkAl();
  if (m_decoderDone || !fill(buffer)) {
    m_decoderDone = true;
    return;
  }
  alSourceQueueBuffers(m_source, 1, &buffer);
  checkAl();
}

bool cMusicStream::startPlayback() {
  // A starved source still holds its played buffers; they must leave the queue before refilling.
  alSourcei(m_source, AL_BUFFER, 0);
  checkAl();
  if (!fill(m_buffers[0])) {
    m_decoderDone = true;
    return false;
  }
  alSourceQueueBuffers(m_source, 1, &m_buffers[0]);
  checkAl();
  // A stream shorter than one buffer plays from buffer 0 alone.
  if (fill(m_buffers[1])) {
    alSourceQueueBuffers(m_source, 1, &m_buffers[1]);
    checkAl();
  } else {
    m_decoderDone = true;
  }
  // Both buffers are queued by now if the stream had enough data, which gives refill one to
  // replace while the other plays.
  alSourcePlay(m_source);
  checkAl();
  return true;
}

// ov_read returns small pieces, so it is called until the buffer is full or the stream ends; a
// last, partly filled buffer is uploaded at its real length. False means no data or a decoding
// error, and then nothing is uploaded.
bool cMusicStream::fill(ALuint buffer) {
  size_t filled = 0;
  while (filled < BUFFER_BYTES) {
    int section = 0;
    const long got =
        ov_read(&m_decoder, m_pcm.data() + filled, static_cast<int>(BUFFER_BYTES - filled), 0, 2, 1, &section);
    // Gaps are counted over the whole stream: the 64th is still skipped, the 65th falls through to
    // the error return.
    if (got == OV_HOLE && ++m_holes <= MAX_HOLES) {
      if (m_holes == 1) cLogMgr::instance()->error("Music file %s has a gap in its data; playing on", name().c_str());
      continue;
    }
    if (got < 0) return false;
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  if (filled == 0) return false;
  alBufferData(buffer, m_format, m_pcm.data(), static_cast<ALsizei>(filled), static_cast<ALsizei>(m_rate));
  checkAl();
  return true;
}

bool cMusicStream::isPlaying() const {
  // Preset so that a failed query reads as not playing.
  ALint state = AL_STOPPED;
  alGetSourcei(m_source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void cMusicStream::setGain(float gain) {
  // Without a source the value is dropped, not remembered, so the owner has to set the gain after
  // open().
  if (m_source != 0) alSourcef(m_source, AL_GAIN, gain);
}

void cMusicStream::checkAl() {
  // Reading the error also clears it, so the next check reports only what happened since.
  if (alGetError() != AL_NO_ERROR) cLogMgr::instance()->error("OpenAL raised en error for stream %s", name().c_str());
}
