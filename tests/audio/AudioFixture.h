#ifndef MORROWGLEAM_TESTS_AUDIO_AUDIOFIXTURE_H
#define MORROWGLEAM_TESTS_AUDIO_AUDIOFIXTURE_H

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/AudioListener.h"
#include "audio/AudioSystem.h"
#include "platform/Platform.h"
#include "support/TempDir.h"

// A player standing somewhere, as the game session will report it.
class cFakeListener : public cAudioListener {
 public:
  const cVector3* playerPosition() const override { return present ? &position : nullptr; }
  cVector3 playerDirection() const override { return direction; }
  cVector3 playerUp() const override { return up; }

  bool present = true;
  cVector3 position;
  cVector3 direction = cVector3(0.0f, 0.0f, -1.0f);
  cVector3 up = cVector3(0.0f, 1.0f, 0.0f);
};

inline std::vector<std::string>& debugLines() {
  static std::vector<std::string> lines;
  return lines;
}

inline void collectDebugLine(const std::string& line) { debugLines().push_back(line); }

inline int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// Error rows of a finished log.
inline int errorRows(const std::string& log) { return countOf(log, "<tr><td class=\"error\""); }

// A working directory with sound.cfg, the audio system created in it and its debug lines
// collected; the system is gone before the log closes.
class cAudioTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    writeFile("sound.cfg", "MASTER_DISTANCE_MOD 0.1\nAUDIO_DEVICE default\n");
    debugLines().clear();
  }
  void TearDown() override {
    cAudioSystem::destroy();
    cTempDirTest::TearDown();
  }

  cAudioSystem* openAudio() {
    cAudioSystem* audio = cAudioSystem::instance();
    audio->setDebugLineSink(collectDebugLine);
    audio->openDevice();
    return audio;
  }

  // Frames of about 16 ms until the music is over or the time is up.
  void runUntilMusicEnds(double maxSeconds) {
    const auto start = std::chrono::steady_clock::now();
    while (cAudioSystem::instance()->musicActive()) {
      cAudioSystem::instance()->update();
      platform::sleepMs(16);
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > maxSeconds) break;
    }
  }
};

#endif
