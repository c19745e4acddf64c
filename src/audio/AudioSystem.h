#ifndef MORROWGLEAM_AUDIO_AUDIOSYSTEM_H
#define MORROWGLEAM_AUDIO_AUDIOSYSTEM_H

// Positional sound effects and the music stream.
class cAudioSystem {
 public:
  static cAudioSystem* instance();
  static void destroy();

  // Opens the audio device; a missing device leaves the game silent.
  void openDevice();
  void update();

 private:
  cAudioSystem();

  float m_distanceMod = 0.0f;
};

#endif
