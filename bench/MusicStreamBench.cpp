// The music stream's share of a frame. At the 16 ms frame limit a frame that refills a buffer
// must stay far below 16 ms, or the game stutters while it decodes.

#include <AL/al.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../tests/support/SoundFixtures.h"
#include "audio/AudioSystem.h"
#include "audio/MusicStream.h"
#include "core/ConfigMgr.h"
#include "core/LogMgr.h"
#include "platform/Platform.h"

namespace {

// A working directory with a stereo track of a chord, like the game's own music.
class cMusicBenchDir {
 public:
  cMusicBenchDir() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) m_previous = cwd;
    std::string pattern = (std::filesystem::temp_directory_path() / "morrowgleam-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    m_dir = pattern;
    if (chdir(m_dir.c_str()) != 0) return;
    std::filesystem::create_directories("sounds");
    std::ofstream("sound.cfg") << "MASTER_DISTANCE_MOD 0.1\nAUDIO_DEVICE default\n";
    std::ofstream("sounds/bench.ogg", std::ios::binary) << soundfixtures::toneOgg({220.0, 277.2}, 44100, 20.0, 0.4);
    cAudioSystem::instance()->openDevice();
  }
  ~cMusicBenchDir() {
    cAudioSystem::destroy();
    cConfigMgr::destroy();
    destroyLogMgr();
    if (!m_previous.empty() && chdir(m_previous.c_str()) == 0) std::filesystem::remove_all(m_dir);
  }

 private:
  std::string m_dir;
  std::string m_previous;
};

cMusicBenchDir& benchDir() {
  static cMusicBenchDir dir;
  return dir;
}

ALint processedBuffers() {
  ALint processed = 0;
  alGetSourcei(cAudioSystem::instance()->music()->source(), AL_BUFFERS_PROCESSED, &processed);
  return processed;
}

// The frame after a stream opens: both buffers decoded and queued.
void BM_MusicStartFrame(benchmark::State& state) {
  benchDir();
  cAudioSystem* audio = cAudioSystem::instance();
  for (auto _ : state) {
    state.PauseTiming();
    audio->playMusic("sounds\\bench");
    state.ResumeTiming();
    audio->update();
  }
  audio->stopMusic();
}
BENCHMARK(BM_MusicStartFrame)->Unit(benchmark::kMicrosecond);

// A frame in which one played buffer is decoded again (about every 46th frame for this track).
void BM_MusicRefillFrame(benchmark::State& state) {
  benchDir();
  cAudioSystem* audio = cAudioSystem::instance();
  audio->playMusic("sounds\\bench");
  audio->update();
  for (auto _ : state) {
    state.PauseTiming();
    for (int waited = 0; processedBuffers() < 1 && waited < 2000; waited += 5) platform::sleepMs(5);
    state.ResumeTiming();
    audio->update();
  }
  audio->stopMusic();
}
BENCHMARK(BM_MusicRefillFrame)->Unit(benchmark::kMicrosecond)->Iterations(8);

// Every other frame: the stream is only asked whether it needs anything.
void BM_MusicIdleFrame(benchmark::State& state) {
  benchDir();
  cAudioSystem* audio = cAudioSystem::instance();
  audio->playMusic("sounds\\bench");
  audio->update();
  for (auto _ : state) {
    if (processedBuffers() > 0) {
      state.PauseTiming();
      audio->update();
      state.ResumeTiming();
      continue;
    }
    audio->update();
  }
  audio->stopMusic();
}
BENCHMARK(BM_MusicIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
