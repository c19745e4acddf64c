// What a player would hear: the game plays into OpenAL's wave writer and the tests listen to the
// file it wrote. The writer keeps real time, so a sound started t seconds after the device opened
// sits about t seconds into the file.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/AudioFixture.h"
#include "audio/AudioSystem.h"
#include "audio/Capture.h"
#include "audio/MusicStream.h"
#include "support/SoundFixtures.h"

namespace {

using soundfixtures::toneOgg;
using soundfixtures::toneWav;

// The mixer renders in periods of about 20 ms and threads wake late on a busy machine; this is
// how far a sound may sit from the moment it was started.
constexpr double ONSET_SLACK = 0.15;
constexpr float SILENCE = 0.01f;

// OpenAL reads its configuration once per process, so the wave writer's file must outlive the
// test that set it up: every later device in the process writes there too. One folder per
// process holds it, removed at exit.
// (A plain array: a static string would be destroyed before the exit handler that needs it.)
const char* processCaptureDir() {
  static char dir[64] = "";
  if (dir[0] == '\0') {
    char pattern[] = "/tmp/morrowgleam-capture-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
      std::snprintf(dir, sizeof dir, "%s", pattern);
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
      });
    } else {
      std::snprintf(dir, sizeof dir, "%s", "/tmp");
    }
  }
  return dir;
}

class cAudioCaptureTest : public cAudioTest {
 protected:
  // Opens the device on the wave writer; false when OpenAL was already set up otherwise in this
  // process (it reads its configuration once), which only happens outside ctest.
  bool openCapture(const std::string& channels) {
    static std::string configuredChannels;
    if (!configuredChannels.empty() && configuredChannels != channels) return false;
    m_capturePath = std::string(processCaptureDir()) + "/capture.wav";
    std::filesystem::remove(m_capturePath);
    const std::string conf = std::string(processCaptureDir()) + "/alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = " << channels
                        << "\nsample-type = int16\nfrequency = 44100\n[wave]\nfile = " << m_capturePath << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    openAudio();
    m_opened = std::chrono::steady_clock::now();
    // The wave writer creates its file as the device opens.
    if (!std::filesystem::exists(m_capturePath)) return false;
    configuredChannels = channels;
    return true;
  }

  double elapsed() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_opened).count(); }

  void frames(double seconds) {
    const double until = elapsed() + seconds;
    while (elapsed() < until) {
      cAudioSystem::instance()->update();
      platform::sleepMs(16);
    }
  }

  sCapture finishCapture() {
    cAudioSystem::destroy();
    return readCapture(m_capturePath);
  }

  std::string m_capturePath;
  std::chrono::steady_clock::time_point m_opened;
};

#define OPEN_CAPTURE(channels) \
  if (!openCapture(channels)) GTEST_SKIP() << "OpenAL was set up before this test; run it on its own (ctest does)"

TEST_F(cAudioCaptureTest, NonPositionalEffectPlaysAtFullGainFarFromTheOrigin) {
  writeFile("sounds/beep.wav", toneWav(440, 0.3, 0.5, 44100));
  cFakeListener player;
  player.position = cVector3(500, 0, -300);
  OPEN_CAPTURE("mono");
  cAudioSystem* audio = cAudioSystem::instance();
  audio->setListener(&player);
  frames(0.2);
  audio->playSound("sounds\\beep", false, false);
  const double started = elapsed();
  frames(0.6);
  const sCapture capture = finishCapture();
  ASSERT_EQ(capture.channels, 1);

  const size_t onset = firstLoud(capture, 0, SILENCE);
  ASSERT_LT(onset, capture.frames()) << "nothing was heard";
  EXPECT_NEAR(capture.seconds(onset), started, ONSET_SLACK);
  EXPECT_NEAR(capture.seconds(lastLoud(capture, 0, SILENCE) - onset), 0.3, 0.03);
  const sSoxStat stat = soxStat(m_capturePath, capture.seconds(onset) + 0.05, 0.2);
  EXPECT_NEAR(stat.maximumAmplitude, 0.5, 0.03);
  EXPECT_NEAR(stat.roughFrequency, 440, 15);
}

TEST_F(cAudioCaptureTest, PositionalEffectsFadeWithTheScaledDistance) {
  writeFile("sounds/ping.wav", toneWav(660, 0.2, 0.5, 44100));
  cFakeListener player;
  OPEN_CAPTURE("mono");
  cAudioSystem* audio = cAudioSystem::instance();
  audio->setListener(&player);
  audio->loadSound("sounds\\ping", true, false);
  const int32_t ping = cAudioSystem::nameHash("sounds\\ping");
  frames(0.1);
  // World (10, 0, 0) is one unit away in audio space, (100, 0, 0) ten units: a tenth of the gain.
  audio->playSoundAt(ping, cVector3(10, 0, 0));
  frames(0.5);
  audio->playSoundAt(ping, cVector3(100, 0, 0));
  frames(0.5);
  const sCapture capture = finishCapture();

  const std::vector<sBurst> heard = bursts(capture, 0, 0.002f, 0.1);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NEAR(peak(capture, 0, heard[0].start, heard[0].end), 0.5f, 0.03f);
  EXPECT_NEAR(peak(capture, 0, heard[1].start, heard[1].end), 0.05f, 0.01f);
  EXPECT_NEAR(frequency(capture, 0, heard[1].start, heard[1].end), 660, 15);
}

TEST_F(cAudioCaptureTest, ThreeEffectsQueuedInOneFrameStartInThreeConsecutiveFrames) {
  const double pitches[] = {300, 600, 1200};
  writeFile("sounds/low.wav", toneWav(pitches[0], 0.1, 0.4, 44100));
  writeFile("sounds/mid.wav", toneWav(pitches[1], 0.1, 0.4, 44100));
  writeFile("sounds/high.wav", toneWav(pitches[2], 0.1, 0.4, 44100));
  OPEN_CAPTURE("mono");
  cAudioSystem* audio = cAudioSystem::instance();
  platform::sleepMs(100);
  for (const char* name : {"sounds\\low", "sounds\\mid", "sounds\\high"}) audio->playSound(name, false, false);
  // Frames far apart, so that each start stands alone in the capture.
  double frameTimes[3];
  for (double& t : frameTimes) {
    t = elapsed();
    audio->update();
    platform::sleepMs(250);
  }
  platform::sleepMs(200);
  const sCapture capture = finishCapture();

  const std::vector<sBurst> heard = bursts(capture, 0, SILENCE, 0.05);
  ASSERT_EQ(heard.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(frequency(capture, 0, heard[i].start, heard[i].end), pitches[i], pitches[i] * 0.05) << i;
    EXPECT_NEAR(capture.seconds(heard[i].start) - capture.seconds(heard[0].start), frameTimes[i] - frameTimes[0], 0.08)
        << i;
  }
}

struct sMusicCase {
  const char* label;
  std::vector<double> pitches;
  int rate;
  double seconds;
  ALenum format;
};

void PrintTo(const sMusicCase& c, std::ostream* os) { *os << c.label; }

class cMusicCaptureTest : public cAudioCaptureTest, public ::testing::WithParamInterface<sMusicCase> {};

TEST_P(cMusicCaptureTest, PlaysWithItsFormatToTheEndAndClosesOnce) {
  const sMusicCase& c = GetParam();
  writeFile("sounds/track.ogg", toneOgg(c.pitches, c.rate, c.seconds, 0.5));
  OPEN_CAPTURE("stereo");
  cAudioSystem* audio = cAudioSystem::instance();
  frames(0.1);
  audio->playMusic("sounds\\track");
  ASSERT_NE(audio->music(), nullptr);
  EXPECT_EQ(audio->music()->format(), c.format);
  const double started = elapsed();
  runUntilMusicEnds(c.seconds + 3.0);
  EXPECT_FALSE(audio->musicActive());
  frames(0.2);
  const sCapture capture = finishCapture();
  ASSERT_EQ(capture.channels, 2);

  for (int channel = 0; channel < 2; ++channel) {
    const size_t onset = firstLoud(capture, channel, SILENCE);
    ASSERT_LT(onset, capture.frames()) << "nothing on channel " << channel;
    EXPECT_NEAR(capture.seconds(onset), started, ONSET_SLACK) << channel;
    // The whole track, its last buffer included, and nothing after it.
    EXPECT_NEAR(capture.seconds(lastLoud(capture, channel, SILENCE) - onset), c.seconds, 0.06) << channel;
    const double expectedPitch = c.pitches[c.pitches.size() == 1 ? 0 : channel];
    const size_t middle = onset + capture.frameAt(c.seconds / 2);
    EXPECT_NEAR(frequency(capture, channel, middle, middle + capture.frameAt(0.2)), expectedPitch, 15) << channel;
  }
  const std::string log = finishedLog();
  EXPECT_EQ(countOf(log, "Something stopped the audio playback!"), 1);
  EXPECT_EQ(errorRows(log), 1);
}

INSTANTIATE_TEST_SUITE_P(Tracks, cMusicCaptureTest,
                         ::testing::Values(sMusicCase{"mono", {440}, 22050, 0.5, AL_FORMAT_MONO16},
                                           sMusicCase{"stereo", {440, 880}, 44100, 2.0, AL_FORMAT_STEREO16}),
                         [](const ::testing::TestParamInfo<sMusicCase>& info) {
                           return std::string(info.param.label);
                         });

TEST_F(cAudioCaptureTest, AMissingTrackLeavesTheCurrentMusicPlayingWithoutAGap) {
  writeFile("sounds/theme.ogg", toneOgg({330}, 44100, 3.0, 0.5));
  OPEN_CAPTURE("mono");
  cAudioSystem* audio = cAudioSystem::instance();
  audio->playMusic("sounds\\theme");
  frames(0.8);
  const cMusicStream* theme = audio->music();
  audio->playMusic("sounds\\nowhere");
  const double asked = elapsed();
  frames(1.0);
  EXPECT_EQ(audio->music(), theme);
  EXPECT_TRUE(audio->musicActive());
  const sCapture capture = finishCapture();

  const std::vector<sBurst> heard = bursts(capture, 0, SILENCE, 0.01);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_GT(capture.seconds(heard[0].end), asked + 0.8);
  const sSoxStat stat = soxStat(m_capturePath, asked, 0.5);
  EXPECT_NEAR(stat.roughFrequency, 330, 15);
  const std::string log = finishedLog();
  EXPECT_EQ(countOf(log, "Audio System: Error loading sounds\\nowhere.ogg"), 1);
  EXPECT_EQ(errorRows(log), 1);
}

}  // namespace
