#ifndef MORROWGLEAM_AUDIO_SOUND_H
#define MORROWGLEAM_AUDIO_SOUND_H

#include <cstdint>
#include <string>

// One loaded sound file. Effects keep their OpenAL names in the audio system's tables and only
// remember their entry here; the music stream derives from this and owns its own names.
class cSound {
 public:
  enum eKind : int32_t { KIND_EFFECT = 0, KIND_POSITIONAL = 1, KIND_MUSIC = 2 };
  // Entry of a sound that has no source (no device, or no room left in the tables).
  static constexpr int32_t NO_SOURCE = -1;

  cSound(const std::string& name, int32_t kind, int32_t sourceIndex);
  virtual ~cSound();

  cSound(const cSound&) = delete;
  cSound& operator=(const cSound&) = delete;

  const std::string& name() const { return m_name; }
  int32_t kind() const { return m_kind; }
  int32_t sourceIndex() const { return m_sourceIndex; }

 protected:
  void setKind(int32_t kind) { m_kind = kind; }

 private:
  std::string m_name;
  int32_t m_kind;
  int32_t m_sourceIndex;
};

#endif
