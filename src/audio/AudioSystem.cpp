/*
 * Loads WAV effects into OpenAL buffers and sources, queues them and starts at most one per frame,
 * beside a single streamed music track. loadSound fills the two lookup maps and the name tables;
 * playSound and playSoundAt only append to the pending queue, which update empties from the front.
 * The device has to be open before effects are loaded, because an effect loaded without one is
 * cached without a source and stays silent. The destructor releases music, sources and buffers
 * before it closes their context.
 */
#include "audio/AudioSystem.h"

#include <AL/alext.h>
#include <vector>

#include <strings.h>

#include <cstdio>

#include "audio/AudioListener.h"
#include "audio/MusicStream.h"
#include "audio/Sound.h"
#include "audio/WaveFile.h"
#include "core/ConfigMgr.h"
#include "core/LogMgr.h"
#include "platform/Platform.h"
#include "render/Renderer.h"
#include "script/CmlHash.h"

namespace {

// Built by the first instance() call. After destroy() another call would build a fresh object,
// without a device until openDevice runs again.
std::unique_ptr<cAudioSystem> g_audio;

// The configured value that asks for the system's default device.
const char* const DEFAULT_DEVICE = "default";

void rendererDebugLine(const std::string& line) { cRenderer::instance()->addMessage(line); }

}  // namespace

cAudioSystem* cAudioSystem::instance() {
  if (!g_audio) g_audio.reset(new cAudioSystem());
  return g_audio.get();
}

void cAudioSystem::destroy() { g_audio.reset(); }

// The distance scale is read once here, so a later change of the setting does not reach this
// object.
cAudioSystem::cAudioSystem()
    : m_distanceScale(cConfigMgr::instance()->getFloat("sound", "MASTER_DISTANCE_MOD")),
      m_debugLineSink(rendererDebugLine) {}

cAudioSystem::~cAudioSystem() {
  // The hash map and the queue hold plain pointers to sounds that the name map owns.
  m_soundsByHash.clear();
  m_soundsByName.clear();
  m_pending.clear();
  // The stream deletes its own OpenAL names, which needs the context to be still current.
  if (m_music) m_music->close();
  m_music.reset();
  if (hasDevice()) {
    // Sources go before buffers: OpenAL refuses to delete a buffer that is still attached to a
    // source.
    for (ALuint& source : m_sourceTable) {
      if (source == 0) continue;
      alSourceStop(source);
      alDeleteSources(1, &source);
      source = 0;
    }
    for (ALuint& buffer : m_bufferTable) {
      if (buffer != 0) alDeleteBuffers(1, &buffer);
      buffer = 0;
    }
  }
  closeDevice();
}

void cAudioSystem::openDevice() {
  if (hasDevice()) return;
  std::string configured = cConfigMgr::instance()->getString("sound", "AUDIO_DEVICE");
  if (configured == DEFAULT_DEVICE) configured.clear();
  m_device = alcOpenDevice(platform::audioDeviceName(configured));
  if (m_device == nullptr) {
    cLogMgr::instance()->error("Audio System: Could not open the audio device %s, the game runs without sound",
                               configured.empty() ? "(default)" : configured.c_str());
    return;
  }
  m_context = alcCreateContext(m_device, nullptr);
  // A device without a usable context is undone completely. hasDevice tests only m_context, so it
  // has to be null again here, and the device name is read for the log before the device is
  // closed.
  if (m_context == nullptr || alcMakeContextCurrent(m_context) != ALC_TRUE) {
    cLogMgr::instance()->error(
        "Audio System: Could not start sound on the audio device %s, the game runs without sound",
        alcGetString(m_device, ALC_DEVICE_SPECIFIER));
    if (m_context != nullptr) alcDestroyContext(m_context);
    m_context = nullptr;
    alcCloseDevice(m_device);
    m_device = nullptr;
  }
}

std::string cAudioSystem::deviceName() const {
  if (!hasDevice()) return std::string();
  const ALCchar* name = alcGetString(m_device, ALC_DEVICE_SPECIFIER);
  return name != nullptr ? name : "";
}

// Takes the context that is current, or the stored one when none is, and closes the device
// belonging to it. The context is released and destroyed first, since alcCloseDevice fails on a
// device that still has contexts.
void cAudioSystem::closeDevice() {
  if (!hasDevice()) return;
  ALCcontext* context = alcGetCurrentContext();
  if (context == nullptr) context = m_context;
  ALCdevice* device = alcGetContextsDevice(context);
  if (device == nullptr) device = m_device;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
  m_context = nullptr;
  m_device = nullptr;
}

int32_t cAudioSystem::nameHash(const std::string& name) { return cmlHash(name); }

// The name alone is the cache key, so the first call decides positional and loop, and later calls
// with other values get the sound as it was first made. A failed load is cached too: the file is
// not tried again.
cSound* cAudioSystem::loadSound(const std::string& name, bool positional, bool loop) {
  const auto cached = m_soundsByName.find(name);
  if (cached != m_soundsByName.end()) return cached->second.get();

  const std::string file = name + ".wav";
  const int32_t kind = positional ? cSound::KIND_POSITIONAL : cSound::KIND_EFFECT;
  int32_t sourceIndex = cSound::NO_SOURCE;
  if (hasDevice()) {
    // Buffers start at 3 and sources at 2 and advance together, so the buffer table fills first:
    // the 252nd effect takes buffer 254 and source 253.
    if (m_nextBuffer >= TABLE_SIZE || m_nextSource >= TABLE_SIZE) {
      cLogMgr::instance()->error("Audio System: No room for more than %d sound effects, %s not loaded", MAX_EFFECTS,
                                 file.c_str());
    } else {
      sourceIndex = m_nextSource;
    }
  }
  auto sound = std::make_unique<cSound>(name, kind, sourceIndex);
  // Both helpers work on the entries at m_nextBuffer and m_nextSource, so the counters move only
  // afterwards. They move even when loading failed, which keeps each buffer index one above its
  // source index, as bufferOf expects.
  if (sourceIndex != cSound::NO_SOURCE) {
    generateNames(file);
    readWave(file, positional, loop);
    ++m_nextBuffer;
    ++m_nextSource;
  }
  cSound* result = sound.get();
  m_soundsByName[name] = std::move(sound);
  // When two names share a hash, the later one takes this entry and the earlier is still found by
  // name.
  m_soundsByHash[nameHash(name)] = result;
  return result;
}

// Fills the next entry of both tables. A name that could not be made is stored as 0, which the
// rest of the class takes as none. The error state is read once before each request so that an
// older error is not blamed on it.
void cAudioSystem::generateNames(const std::string& file) {
  alGetError();
  alGenBuffers(1, &m_bufferTable[m_nextBuffer]);
  const ALenum bufferError = alGetError();
  if (bufferError != AL_NO_ERROR) {
    cLogMgr::instance()->error("Error generating buffer: %d", bufferError);
    alDeleteBuffers(1, &m_bufferTable[m_nextBuffer]);
    m_bufferTable[m_nextBuffer] = 0;
  }
  alGetError();
  alGenSources(1, &m_sourceTable[m_nextSource]);
  const ALenum sourceError = alGetError();
  if (sourceError != AL_NO_ERROR) {
    cLogMgr::instance()->error("Error generating source for %s: %d", file.c_str(), sourceError);
    m_sourceTable[m_nextSource] = 0;
  }
}

namespace {

// False means only that the file could not be opened; a read error ends the loop just as the end
// of the file does.
bool readWhole(const std::string& file, std::vector<uint8_t>& bytes) {
  FILE* f = platform::openDataFile(file, "rb");
  if (!f) return false;
  unsigned char block[65536];
  for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.insert(bytes.end(), block, block + n);
  std::fclose(f);
  return true;
}

// Any channel count but 1 is taken as stereo and any depth but 8 as 16 bits, so the wave must hold
// one of these layouts.
ALenum alFormat(const sWaveData& wave) {
  if (wave.channels == 1) return wave.bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return wave.bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

}  // namespace

// The WAV is read and checked here rather than by ALUT, so a damaged header can never size an
// allocation and every refusal names its reason.
void cAudioSystem::readWave(const std::string& file, bool positional, bool loop) {
  // A reference, so that setting it to 0 below also clears the table entry.
  ALuint& buffer = m_bufferTable[m_nextBuffer];
  const ALuint source = m_sourceTable[m_nextSource];
  std::vector<uint8_t> bytes;
  sWaveData wave;
  std::string reason = "the file cannot be opened";
  // The preset reason stands when opening fails; readWaveFile receives the same string for its own
  // refusals.
  if (!readWhole(file, bytes) || !readWaveFile(bytes, wave, reason)) {
    cLogMgr::instance()->error("Failed to load : %s  %s", file.c_str(), reason.c_str());
    if (buffer != 0) alDeleteBuffers(1, &buffer);
    buffer = 0;
    return;
  }
  bytes.clear();
  if (buffer != 0) {
    alGetError();
    alBufferData(buffer, alFormat(wave), wave.samples.data(), static_cast<ALsizei>(wave.samples.size()),
                 wave.frequency);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
      cLogMgr::instance()->error("Failed to load : %s  OpenAL refused its %d-channel %d-bit sound at %d Hz (%s)",
                                 file.c_str(), wave.channels, wave.bits, wave.frequency, alGetString(error));
      alDeleteBuffers(1, &buffer);
      buffer = 0;
      return;
    }
    // alBufferData has copied the samples, so the wave may go when this returns. Attaching comes
    // after the error check because an attached buffer could not be deleted there.
    if (source != 0) alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  }
  if (source == 0) return;
  alSourcef(source, AL_PITCH, 1.0f);
  alSourcef(source, AL_GAIN, m_effectsVolume);
  alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  // Positional sources stay in world space and get their place from playSoundAt.
  if (!positional) {
    // At (0, 0, 0) relative to the listener the effect is heard at the listener, wherever it is.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  }
}

void cAudioSystem::playSound(const std::string& name, bool positional, bool loop) {
  cSound* sound = loadSound(name, positional, loop);
  // A positional effect is only loaded here and waits for playSoundAt. The kind comes from the
  // cached sound, not from this call's argument.
  if (sound->kind() == cSound::KIND_EFFECT) m_pending.push_back(sound);
}

// Ignores unknown hashes and non-positional effects. An effect has a single source, so a second
// call before the first has started moves both queued plays to the later position. With a scale of
// 0.5, world position (10, 0, 4) becomes (5, 0, 2).
void cAudioSystem::playSoundAt(int32_t hash, const cVector3& position) {
  cSound* sound = findSound(hash);
  if (sound == nullptr || sound->kind() != cSound::KIND_POSITIONAL) return;
  const cVector3 p = position * m_distanceScale;
  m_lastSourcePosition = p;
  const ALuint source = sourceOf(*sound);
  if (source != 0) alSource3f(source, AL_POSITION, p.x, p.y, p.z);
  const cVector3* player = m_listener != nullptr ? m_listener->playerPosition() : nullptr;
  if (player != nullptr) {
    m_listenerPosition = player;
    // The listener takes the same scale as the source, otherwise the distance between them would
    // be wrong.
    const cVector3 l = *player * m_distanceScale;
    if (hasDevice()) alListener3f(AL_POSITION, l.x, l.y, l.z);
  }
  m_pending.push_back(sound);
}

void cAudioSystem::setSoundVolume(float gain) {
  m_effectsVolume = gain;
  for (const auto& entry : m_soundsByHash) {
    const ALuint source = sourceOf(*entry.second);
    if (source != 0) alSourcef(source, AL_GAIN, gain);
  }
}

// "name.ogg", or "name.oga" when only that exists; a name that already ends in either is taken
// as it is.
std::string cAudioSystem::musicFile(const std::string& name) {
  const auto endsWith = [&name](const char* suffix) {
    // The length test keeps the pointer from landing before the start of a short name. Case does
    // not matter: "Theme.OGG" is taken as it is.
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, suffix) == 0;
  };
  if (endsWith(".ogg") || endsWith(".oga")) return name;
  FILE* f = platform::openDataFile(name + ".ogg", "rb");
  if (f) {
    std::fclose(f);
    return name + ".ogg";
  }
  f = platform::openDataFile(name + ".oga", "rb");
  // When neither file exists the .ogg name is returned, and opening the stream then reports that
  // one.
  if (!f) return name + ".ogg";
  std::fclose(f);
  return name + ".oga";
}

void cAudioSystem::playMusic(const std::string& name) {
  if (!hasDevice()) return;
  auto stream = std::make_unique<cMusicStream>(musicFile(name));
  // The new stream is opened before the old one is closed, so a missing or unreadable file leaves
  // the current track playing.
  if (!stream->open()) return;
  if (m_music) m_music->close();
  m_music = std::move(stream);
  m_musicActive = true;
  // The new stream has its own source, which starts at OpenAL's default gain.
  m_music->setGain(m_musicVolume);
}

void cAudioSystem::stopMusic() {
  if (!m_music) return;
  m_music->close();
  m_music.reset();
  m_musicActive = false;
}

void cAudioSystem::setMusicVolume(float gain) {
  m_musicVolume = gain;
  if (m_music) m_music->setGain(gain);
}

void cAudioSystem::update() {
  // OpenAL's own orientation while nobody listens: an all-zero one has no defined meaning.
  cVector3 at(0.0f, 0.0f, -1.0f);
  cVector3 up(0.0f, 1.0f, 0.0f);
  const cVector3* player = m_listener != nullptr ? m_listener->playerPosition() : nullptr;
  // Fetched anew each frame, because the vector is valid only while the player exists and
  // placeListener reads through this pointer.
  m_listenerPosition = player;
  if (player != nullptr) {
    at = m_listener->playerDirection();
    up = m_listener->playerUp();
    addDebugLines(*player, at, up);
  }

  // Once service reports the end, the flag stops further calls, though the closed stream is kept
  // until stopMusic or the next playMusic.
  if (m_musicActive && m_music) m_musicActive = m_music->service();

  if (m_pending.empty()) return;
  cSound* sound = m_pending.front();
  // Removed before the device check, so the queue also drains when the game runs silent. Three
  // effects queued in one frame start on three successive updates.
  m_pending.pop_front();
  if (!hasDevice()) return;
  // The OpenAL listener is brought up to date just before an effect starts, not on frames without
  // one.
  placeListener(at, up);
  const ALuint source = sourceOf(*sound);
  if (source == 0) return;
  alSourcePlay(source);
  if (m_soundStartSink) m_soundStartSink(mixedSeconds(), sound->name());
}

double cAudioSystem::mixedSeconds() const {
  if (!hasDevice() || !alcIsExtensionPresent(m_device, "ALC_SOFT_device_clock")) return -1.0;
  const auto clock = reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(m_device, "alcGetInteger64vSOFT"));
  if (!clock) return -1.0;
  // Stays -1 if the query fails without writing a value. A clock of 1500000000 nanoseconds gives
  // 1.5 seconds.
  ALCint64SOFT nanoseconds = -1;
  clock(m_device, ALC_DEVICE_CLOCK_SOFT, 1, &nanoseconds);
  return nanoseconds < 0 ? -1.0 : static_cast<double>(nanoseconds) / 1e9;
}

void cAudioSystem::placeListener(const cVector3& at, const cVector3& up) {
  // AL_ORIENTATION takes the facing direction first and the up vector second.
  const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
  alListenerfv(AL_ORIENTATION, orientation);
  const cVector3 p = m_listenerPosition != nullptr ? *m_listenerPosition * m_distanceScale : cVector3();
  alListener3f(AL_POSITION, p.x, p.y, p.z);
}

// The listener position is printed in world units, the source position after scaling into audio
// space, so the two rows differ by m_distanceScale.
void cAudioSystem::addDebugLines(const cVector3& position, const cVector3& at, const cVector3& up) {
  if (m_debugLineSink == nullptr) return;
  char line[256];
  std::snprintf(line, sizeof line, "Listener pos: %2.2f %2.2f %2.2f", position.x, position.y, position.z);
  m_debugLineSink(line);
  std::snprintf(line, sizeof line, "Source dir vector: %2.2f %2.2f %2.2f", at.x, at.y, at.z);
  m_debugLineSink(line);
  std::snprintf(line, sizeof line, "Source up vector: %2.2f %2.2f %2.2f", up.x, up.y, up.z);
  m_debugLineSink(line);
  const cVector3& s = m_lastSourcePosition;
  std::snprintf(line, sizeof line, "Source pos: %2.2f %2.2f %2.2f", s.x, s.y, s.z);
  m_debugLineSink(line);
}

cSound* cAudioSystem::findSound(int32_t hash) const {
  const auto found = m_soundsByHash.find(hash);
  return found != m_soundsByHash.end() ? found->second : nullptr;
}

// Gives 0 for an index outside the effects' range, and also for an entry whose source could not be
// generated.
ALuint cAudioSystem::sourceOf(const cSound& sound) const {
  const int32_t index = sound.sourceIndex();
  if (index < FIRST_EFFECT_SOURCE || index >= TABLE_SIZE) return 0;
  return m_sourceTable[index];
}

ALuint cAudioSystem::bufferOf(const cSound& sound) const {
  const int32_t index = sound.sourceIndex();
  if (index < FIRST_EFFECT_SOURCE || index >= TABLE_SIZE) return 0;
  // Source 2 pairs with buffer 3 and source 253 with buffer 254. Source index 254 would lead to
  // 255, past the table, hence the second range check.
  const int32_t bufferIndex = index - FIRST_EFFECT_SOURCE + FIRST_EFFECT_BUFFER;
  return bufferIndex < TABLE_SIZE ? m_bufferTable[bufferIndex] : 0;
}
