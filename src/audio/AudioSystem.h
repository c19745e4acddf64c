#ifndef MORROWGLEAM_AUDIO_AUDIOSYSTEM_H
#define MORROWGLEAM_AUDIO_AUDIOSYSTEM_H

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "math/Vector3.h"

class cAudioListener;
class cMusicStream;
class cSound;

// Sound effects and the one music stream, over OpenAL. Effects are loaded whole, once, and
// cached by name and by script name hash; starting one only queues it, and each frame's update
// starts at most one queued effect. World positions are scaled into audio space by
// MASTER_DISTANCE_MOD of topic sound. The device is chosen by AUDIO_DEVICE of topic sound
// ("default" for the system's default device). Without a device everything here still answers
// and simply stays silent.
class cAudioSystem {
 public:
  // OpenAL names of effects: entries are handed out in order and never reused. The first
  // entries are not used by effects, which leaves room for 252 effects in a run.
  static constexpr int TABLE_SIZE = 255;
  static constexpr int FIRST_EFFECT_BUFFER = 3;
  static constexpr int FIRST_EFFECT_SOURCE = 2;
  static constexpr int MAX_EFFECTS = TABLE_SIZE - FIRST_EFFECT_BUFFER;

  using tDebugLineSink = void (*)(const std::string& line);
  // Told of each effect as it starts: the seconds of sound the device had mixed by then (where
  // the effect begins in what the device puts out; -1 when the driver cannot tell) and its name.
  using tSoundStartSink = void (*)(double mixedSeconds, const std::string& name);

  static cAudioSystem* instance();
  static void destroy();
  ~cAudioSystem();

  // Opens the device, creates a context on it and makes it current; without a device the game
  // runs silent, with one log row.
  void openDevice();
  bool hasDevice() const { return m_context != nullptr; }
  // The name OpenAL gives the open device; empty without one.
  std::string deviceName() const;

  // Loads "name.wav" on first use. Never null.
  cSound* loadSound(const std::string& name, bool positional, bool loop);
  // Loads the effect if needed and queues it when it is non-positional.
  void playSound(const std::string& name, bool positional, bool loop);
  // Places a loaded positional effect at a world position and queues it.
  void playSoundAt(int32_t nameHash, const cVector3& position);
  // The effects volume: the gain of every loaded effect, and of those loaded later.
  void setSoundVolume(float gain);

  // Opens "name.ogg" (or "name.oga"); on success it replaces the current stream and starts on the next update.
  void playMusic(const std::string& name);
  void stopMusic();
  void setMusicVolume(float gain);

  // Once per frame: follows the player, services the music and starts one queued effect.
  void update();

  // The player the listener follows (not owned); null when no session is running.
  void setListener(const cAudioListener* listener) { m_listener = listener; }
  // Where the listener and source debug lines go; the renderer's message list by default.
  void setDebugLineSink(tDebugLineSink sink) { m_debugLineSink = sink; }
  // Off (null) unless a tool or a test asks for it.
  void setSoundStartSink(tSoundStartSink sink) { m_soundStartSink = sink; }
  // The seconds of sound the device has mixed since it opened; -1 without a device or without
  // the driver's clock.
  double mixedSeconds() const;

  // The hash scripts name sounds by: the first byte plus each further byte times its index,
  // bytes taken as signed.
  static int32_t nameHash(const std::string& name);

  cSound* findSound(int32_t nameHash) const;
  // The OpenAL source and buffer of an effect; 0 when it has none.
  ALuint sourceOf(const cSound& sound) const;
  ALuint bufferOf(const cSound& sound) const;
  size_t pendingCount() const { return m_pending.size(); }
  cVector3 lastSourcePosition() const { return m_lastSourcePosition; }
  float distanceScale() const { return m_distanceScale; }
  const cMusicStream* music() const { return m_music.get(); }
  bool musicActive() const { return m_musicActive; }
  float musicVolume() const { return m_musicVolume; }

 private:
  cAudioSystem();

  void generateNames(const std::string& file);
  void readWave(const std::string& file, bool positional, bool loop);
  static std::string musicFile(const std::string& name);
  void placeListener(const cVector3& at, const cVector3& up);
  void addDebugLines(const cVector3& position, const cVector3& at, const cVector3& up);
  void closeDevice();

  ALCdevice* m_device = nullptr;
  ALCcontext* m_context = nullptr;

  std::unique_ptr<cMusicStream> m_music;
  bool m_musicActive = false;
  float m_musicVolume = 1.0f;
  float m_effectsVolume = 1.0f;

  const cAudioListener* m_listener = nullptr;
  const cVector3* m_listenerPosition = nullptr;
  cVector3 m_lastSourcePosition;
  float m_distanceScale = 0.0f;

  std::map<std::string, std::unique_ptr<cSound>> m_soundsByName;
  std::map<int32_t, cSound*> m_soundsByHash;
  std::deque<cSound*> m_pending;

  ALuint m_bufferTable[TABLE_SIZE] = {};
  ALuint m_sourceTable[TABLE_SIZE] = {};
  int m_nextBuffer = FIRST_EFFECT_BUFFER;
  int m_nextSource = FIRST_EFFECT_SOURCE;

  tDebugLineSink m_debugLineSink;
  tSoundStartSink m_soundStartSink = nullptr;
};

#endif
