/*
 * Writes WAV files into a test directory, loads them through the audio system and asks OpenAL what
 * arrived in the buffer. The parameterised test runs one layout per case, and the fixed tests
 * cover absent, cut, mislabelled and oversized files as well as path spelling. A sound that cannot
 * be read still yields a sound object, but one with buffer 0, and its reason goes to the log. The
 * tests therefore query OpenAL while the audio system is open, destroy it, and only then read the
 * finished log.
 */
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

// One row of the table. The label also becomes the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct sWaveCase {
  const char* label;
  sWavLayout layout;
  bool loads;
  // The reason the refusal row gives, for the cases that do not load.
  const char* reason = "";
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// sWaveCase. Without it a failing case would be shown as a dump of raw bytes.
void PrintTo(const sWaveCase& c, std::ostream* os) { *os << c.label; }

// Fields not set here keep the defaults of sWavLayout, among them the sample rate that the tests
// compare with.
sWavLayout layout(int channels, int bits, uint16_t formatTag = 1) {
  sWavLayout l;
  l.channels = channels;
  l.bits = bits;
  l.formatTag = formatTag;
  return l;
}

// Takes the layout by value and returns the changed copy, so calls can be nested around layout()
// inside the case table.
sWavLayout withChunks(sWavLayout l, std::vector<std::string> before, std::vector<std::string> between,
                      std::vector<std::string> after) {
  l.chunksBefore = std::move(before);
  l.chunksBetween = std::move(between);
  l.chunksAfter = std::move(after);
  return l;
}

// Makes sample bytes to match a layout, with the same 440 Hz tone in each channel. The 4-bit case
// gets 8-bit samples as filler, since that format is refused and its data never reaches a buffer.
std::string pcmFor(const sWavLayout& l) {
  std::vector<double> frequencies(static_cast<size_t>(l.channels), 440.0);
  // An odd number of frames gives 8-bit mono an odd-sized data chunk with its pad byte.
  if (l.bits != 32 || l.formatTag == 3) return tonePcm(l.bits == 4 ? 8 : l.bits, frequencies, l.rate, 2205.5 / 22050, 0.5);
  // 32-bit integer samples: the 16-bit tone in the upper half.
  const std::string sixteen = tonePcm(16, frequencies, l.rate, 2205.5 / 22050, 0.5);
  std::string out;
  // Each 16-bit sample gets two low bytes in front, as little-endian order wants: 34 12 becomes 11
  // 22 34 12. The result is twice as long as the 16-bit tone.
  for (size_t i = 0; i + 1 < sixteen.size(); i += 2) out += std::string("\x11\x22", 2) + sixteen.substr(i, 2);
  return out;
}

// WithParamInterface is mixed in instead of deriving from TestWithParam, which would bring in a
// second ::testing::Test base beside the one in cAudioTest.
class cWaveLoadingTest : public cAudioTest, public ::testing::WithParamInterface<sWaveCase> {};

TEST_P(cWaveLoadingTest, LoadsWhatItCanPlayAndRefusesTheRest) {
  const sWaveCase& c = GetParam();
  const std::string pcm = pcmFor(c.layout);
  writeFile("sounds/made.wav", wavFile(c.layout, pcm));
  cAudioSystem* audio = openAudio();
  cSound* sound = audio->loadSound("sounds\\made", false, false);
  // Holds for refused files too: loadSound hands back an object either way, and the buffer tells
  // the outcome.
  ASSERT_NE(sound, nullptr);
  const ALuint buffer = audio->bufferOf(*sound);
  // Starts at -1 because 0 is a real answer, meaning no buffer is attached; a query that wrote
  // nothing would otherwise pass for a refusal.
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
    // What OpenAL has no format for arrives as 16-bit samples.
    const int wanted = c.layout.bits > 16 ? 16 : c.layout.bits;
    EXPECT_EQ(bits, wanted);
    // The size shrinks with the sample width: 6 bytes of 24-bit samples become 6 * 16 / 24 = 4.
    // For 8-bit data of odd length the size stays odd, so the pad byte must not reach the buffer.
    EXPECT_EQ(size, static_cast<ALint>(pcm.size() * wanted / c.layout.bits));
    EXPECT_EQ(frequency, c.layout.rate);
  } else {
    EXPECT_EQ(buffer, 0u);
    EXPECT_EQ(attached, 0);
    // Still cached, so the row is written once however often the game asks for it.
    EXPECT_EQ(audio->loadSound("sounds\\made", false, false), sound);
    // Playing a refused sound must do no harm. Initial and stopped are both acceptable states
    // after the update, so only playing is ruled out.
    audio->playSound("sounds\\made", false, false);
    audio->update();
    ALint state = 0;
    alGetSourcei(audio->sourceOf(*sound), AL_SOURCE_STATE, &state);
    EXPECT_NE(state, AL_PLAYING);
  }
  cAudioSystem::destroy();
  const std::string log = finishedLog();
  // The closing tag pins the end of the row, so the reason has to match in full. For cases that
  // load, the error row count below catches a refusal with some other text.
  EXPECT_EQ(countOf(log, std::string("Failed to load : sounds\\made.wav  ") + c.reason + "</td>"), c.loads ? 0 : 1)
      << c.reason;
  EXPECT_EQ(countOf(log, "OpenAL error"), 0);
  EXPECT_EQ(errorRows(log), c.loads ? 0 : 1);
}

// The length 18 is spelled out because the text holds zero bytes, at which a plain literal would
// end. The inner length 6 covers "sox 1" and its terminator.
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
        sWaveCase{"pcm24", layout(1, 24), true}, sWaveCase{"stereo24", layout(2, 24), true},
        sWaveCase{"pcm32", layout(1, 32), true}, sWaveCase{"float32", layout(2, 32, 3), true},
        sWaveCase{"adpcm", layout(1, 4, 2), false,
                  "Microsoft ADPCM (format 2) is not read: PCM of 8, 16, 24 or 32 bits and 32-bit float are"},
        sWaveCase{"pcm12", layout(1, 12), false, "12-bit samples are not read: 8, 16, 24 and 32 bits are"},
        sWaveCase{"float64", layout(1, 64, 3), false, "64-bit float samples are not read: 32-bit float is"},
        sWaveCase{"sixChannels", layout(6, 16), false, "6 channels are not played: mono and stereo are"}),
    [](const ::testing::TestParamInfo<sWaveCase>& info) { return std::string(info.param.label); });

class cWaveFileTest : public cAudioTest {};

TEST_F(cWaveFileTest, MissingOrTruncatedFilesAreRefusedWithTheFailedToLoadRow) {
  sWavLayout l;
  std::string cut = wavFile(l, pcmFor(l));
  // Half the file keeps the header whole, so the data chunk still declares the full length while
  // fewer bytes follow.
  cut.resize(cut.size() / 2);
  writeFile("sounds/cut.wav", cut);
  writeFile("sounds/text.wav", "this is no wave file at all");
  cAudioSystem* audio = openAudio();
  for (const char* name : {"sounds\\absent", "sounds\\cut", "sounds\\text"})
    EXPECT_EQ(audio->bufferOf(*audio->loadSound(name, true, false)), 0u) << name;
  cAudioSystem::destroy();
  const std::string log = finishedLog();
  // 44 is the header of a default layout without extra chunks: 12 bytes of RIFF, 24 of format
  // chunk and 8 of data chunk header. What remains of the cut file after it is the number the
  // reason must give.
  const std::string cutReason = "its \"data\" chunk declares " + std::to_string(pcmFor(l).size()) + " bytes but only " +
                                std::to_string(cut.size() - 44) + " follow";
  for (const std::string& row : {std::string("sounds\\absent.wav  the file cannot be opened"),
                                "sounds\\cut.wav  " + cutReason, std::string("sounds\\text.wav  not a RIFF WAVE file")})
    EXPECT_EQ(countOf(log, "Failed to load : " + row + "</td>"), 1) << row;
}

TEST_F(cWaveFileTest, DataPathsUseBackslashesAndIgnoreCaseOnDisk) {
  // Folder, name and extension all differ in case from the path asked for, and the request uses a
  // backslash.
  writeFile("Sounds/Hopp.WAV", soundfixtures::toneWav(440, 0.1, 0.5));
  cAudioSystem* audio = openAudio();
  EXPECT_NE(audio->bufferOf(*audio->loadSound("sounds\\hopp", false, false)), 0u);
  cAudioSystem::destroy();
  EXPECT_EQ(errorRows(finishedLog()), 0);
}

// 60 bytes whose data chunk declares 4 GB: refused from the header, before any allocation.
TEST_F(cWaveFileTest, ADataChunkLongerThanTheFileIsRefusedBeforeAnythingIsAllocated) {
  sWavLayout l;
  std::string bytes = wavFile(l, std::string(16, '\0'));
  ASSERT_EQ(bytes.size(), 60u);
  // Bytes 40 to 43 hold the data chunk's length in a 44-byte header. The 16 zero bytes after it
  // are all that really follows.
  bytes.replace(40, 4, "\xFF\xFF\xFF\xFF");
  writeFile("sounds/huge.wav", bytes);
  cAudioSystem* audio = openAudio();
  EXPECT_EQ(audio->bufferOf(*audio->loadSound("sounds\\huge", false, false)), 0u);
  cAudioSystem::destroy();
  EXPECT_EQ(countOf(finishedLog(),
                    "Failed to load : sounds\\huge.wav  its \"data\" chunk declares 4294967295 bytes but only 16 follow</td>"),
            1);
}

}  // namespace
