// Sound effects (WAV) and music (Ogg Vorbis).
#include <string>

#include "../FuzzTargets.h"
#include "audio/AudioSystem.h"
#include "audio/MusicStream.h"

namespace fuzz {

namespace {

unsigned g_loads = 0;
unsigned g_names = 0;

// Effects are loaded once per name into fixed tables, so the system starts afresh before they fill.
cAudioSystem* audio() {
  if (g_loads++ % 200 == 0) {
    cAudioSystem::destroy();
    cAudioSystem::instance()->openDevice();
  }
  return cAudioSystem::instance();
}

}  // namespace

void finishAudio() {
  g_loads = 0;
  g_names = 0;
  cAudioSystem::destroy();
}

void wav(const uint8_t* data, size_t size) {
  const std::string name = "input" + std::to_string(g_names++ % 200);
  cAudioSystem* system = audio();
  writeFile((name + ".wav").c_str(), data, size);
  system->loadSound(name, true, false);
}

void ogg(const uint8_t* data, size_t size) {
  audio();
  writeFile("input.ogg", data, size);
  cMusicStream stream("input.ogg");
  if (!stream.open()) return;
  for (int i = 0; i < 4 && stream.service(); ++i) {
  }
  stream.close();
}

}  // namespace fuzz
