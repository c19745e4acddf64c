#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "audio/AudioFixture.h"
#include "audio/AudioSystem.h"
#include "audio/Sound.h"
#include "support/SoundFixtures.h"

namespace {

using soundfixtures::chunk;
using soundfixtures::sWavLayout;
using soundfixtures::tonePcm;
using soundfixtures::wavFile;

struct sWaveCase {
  const char* label;
  sWavLayout layout;
  bool loads;
};

void PrintTo(const sWaveCase& c, std::ostream* os) { *os << c.label; }

sWavLayout layout(int channels, int bits, uint16_t formatTag = 1) {
  sWavLayout l;
  l.channels = channels;
  l.bits = bits;
  l.formatTag = formatTag;
  return l;
}

sWavLayout withChunks(sWavLayout l, std::vector<std::string> before, std::vector<std::string> between,
                      std::vector<std::string> after) {
  l.chunksBefore = std::move(before);
  l.chunksBetween = std::move(between);
  l.chunksAfter = std::move(after);
  return l;
}

std::string pcmFor(const sWavLayout& l) {
  std::vector<double> frequencies(static_cast<size_t>(l.channels), 440.0);
  // An odd number of frames gives 8-bit mono an odd-sized data chunk with its pad byte.
  return tonePcm(l.bits, frequencies, l.rate, 2205.5 / 22050, 0.5);
}

class cWaveLoadingTest : public cAudioTest, public ::testing::WithParamInterface<sWaveCase> {};

TEST_P(cWaveLoadingTest, LoadsWhatItCanPlayAndRefusesTheRest) {
  const sWaveCase& c = GetParam();
  const std::string pcm = pcmFor(c.layout);
  writeFile("sounds/made.wav", wavFile(c.layout, pcm));
  cAudioSystem* audio = openAudio();
  cSound* sound = audio->loadSound("sounds\\made", false, false);
  ASSERT_NE(sound, nullptr);
  const ALuint buffer = audio->bufferOf(*sound);
  ALint attached = -1;
  alGetSourcei(audio->sourceOf(*sound), AL_BUFFER, &attached);
  if (c.loads) {
    ASSERT_NE(buffer, 0u);
    EXPECT_EQ(static_cast<ALuint>(attached), buffer);
    ALint channels = 0, bits = 0, size = 0, frequency = 0;
    alGetBufferi(buffer, AL_CHANNELS, &channels);
    alGetBufferi(buffer, AL_BITS, &bits);
    alGetBufferi(buffer, AL_SIZE, &size);
    alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    EXPECT_EQ(channels, c.layout.channels);
    EXPECT_EQ(bits, c.layout.bits);
    EXPECT_EQ(size, static_cast<ALint>(pcm.size()));
    EXPECT_EQ(frequency, c.layout.rate);
  } else {
    EXPECT_EQ(buffer, 0u);
    EXPECT_EQ(attached, 0);
    // Still cached, so the row is written once however often the game asks for it.
    EXPECT_EQ(audio->loadSound("sounds\\made", false, false), sound);
    audio->playSound("sounds\\made", false, false);
    audio->update();
    ALint state = 0;
    alGetSourcei(audio->sourceOf(*sound), AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
  }
  cAudioSystem::destroy();
  const std::string log = finishedLog();
  EXPECT_EQ(countOf(log, "Failed to load : sounds\\made.wav  OpenAL error: "), c.loads ? 0 : 1);
  EXPECT_EQ(errorRows(log), c.loads ? 0 : 1);
}

const std::string LIST_CHUNK = chunk("LIST", std::string("INFOISFT\x06\0\0\0sox 1\0", 18));

INSTANTIATE_TEST_SUITE_P(
    Layouts, cWaveLoadingTest,
    ::testing::Values(
        sWaveCase{"mono16", layout(1, 16), true}, sWaveCase{"stereo16", layout(2, 16), true},
        sWaveCase{"mono8OddData", layout(1, 8), true}, sWaveCase{"stereo8", layout(2, 8), true},
        sWaveCase{"listBeforeFmt", withChunks(layout(1, 16), {LIST_CHUNK}, {}, {}), true},
        sWaveCase{"factBetween", withChunks(layout(1, 16), {}, {chunk("fact", "\x99\x08\0\0")}, {}), true},
        sWaveCase{"oddChunkWithPad", withChunks(layout(2, 16), {chunk("junk", "abc")}, {}, {}), true},
        sWaveCase{"cueAndListAfter",
                  withChunks(layout(1, 16), {}, {}, {chunk("cue ", std::string(4, '\0')), LIST_CHUNK}), true},
        sWaveCase{"pcm24", layout(1, 24), false}, sWaveCase{"float32", layout(1, 32, 3), false},
        sWaveCase{"adpcm", layout(1, 4, 2), false}),
    [](const ::testing::TestParamInfo<sWaveCase>& info) { return std::string(info.param.label); });

class cWaveFileTest : public cAudioTest {};

TEST_F(cWaveFileTest, MissingOrTruncatedFilesAreRefusedWithTheFailedToLoadRow) {
  sWavLayout l;
  std::string cut = wavFile(l, pcmFor(l));
  cut.resize(cut.size() / 2);
  writeFile("sounds/cut.wav", cut);
  writeFile("sounds/text.wav", "this is no wave file at all");
  cAudioSystem* audio = openAudio();
  for (const char* name : {"sounds\\absent", "sounds\\cut", "sounds\\text"})
    EXPECT_EQ(audio->bufferOf(*audio->loadSound(name, true, false)), 0u) << name;
  cAudioSystem::destroy();
  const std::string log = finishedLog();
  for (const char* file : {"sounds\\absent.wav", "sounds\\cut.wav", "sounds\\text.wav"})
    EXPECT_EQ(countOf(log, std::string("Failed to load : ") + file + "  OpenAL error: "), 1) << file;
}

TEST_F(cWaveFileTest, DataPathsUseBackslashesAndIgnoreCaseOnDisk) {
  writeFile("Sounds/Hopp.WAV", soundfixtures::toneWav(440, 0.1, 0.5));
  cAudioSystem* audio = openAudio();
  EXPECT_NE(audio->bufferOf(*audio->loadSound("sounds\\hopp", false, false)), 0u);
  cAudioSystem::destroy();
  EXPECT_EQ(errorRows(finishedLog()), 0);
}

}  // namespace
