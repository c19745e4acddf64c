/*
 * Plays generated Ogg files through the audio system and checks the stream's OpenAL source, the
 * stream's own state and the finished log. playMusic opens the file and makes it the current
 * stream, but sound begins only on an update, and later updates refill the buffers, so update has
 * to keep running for as long as music should play. A failed open is judged by its log text and by
 * which stream stays current. The check for a whole stream works on bytes alone, without a device.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/AudioFixture.h"
#include "audio/AudioSystem.h"
#include "audio/MusicStream.h"
#include "support/SoundFixtures.h"

namespace {

using soundfixtures::toneOgg;

ALint sourceState(ALuint source) {
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

class cMusicStreamTest : public cAudioTest {};

TEST_F(cMusicStreamTest, PlaybackStartsOnTheNextUpdateWithTheStoredVolume) {
  writeFile("sounds/theme.ogg", toneOgg({440, 660}, 44100, 2.0, 0.5));
  cAudioSystem* audio = openAudio();
  audio->setMusicVolume(0.4f);
  EXPECT_FLOAT_EQ(audio->musicVolume(), 0.4f);
  audio->playMusic("sounds\\theme");
  const cMusicStream* music = audio->music();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(audio->musicActive());
  EXPECT_EQ(sourceState(music->source()), AL_INITIAL);
  ALfloat gain = 0;
  alGetSourcef(music->source(), AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.4f);
  audio->update();
  EXPECT_EQ(sourceState(music->source()), AL_PLAYING);
  ALint queued = 0, relative = 0;
  ALfloat rolloff = -1;
  alGetSourcei(music->source(), AL_BUFFERS_QUEUED, &queued);
  // Relative with a rolloff of 0 keeps the music equally loud wherever the listener stands.
  alGetSourcei(music->source(), AL_SOURCE_RELATIVE, &relative);
  alGetSourcef(music->source(), AL_ROLLOFF_FACTOR, &rolloff);
  EXPECT_EQ(queued, 2);
  EXPECT_EQ(relative, AL_TRUE);
  EXPECT_FLOAT_EQ(rolloff, 0.0f);
  // No update in between: a volume change reaches the running source directly.
  audio->setMusicVolume(0.7f);
  alGetSourcef(music->source(), AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.7f);
}

// One frequency per channel, so the length of the list sets the channel count.
struct sFormatCase {
  std::vector<double> frequencies;
  int rate;
  ALenum format;
};

TEST_F(cMusicStreamTest, MonoAndStereoFilesGetTheirFormat) {
  const sFormatCase cases[] = {{{440}, 22050, AL_FORMAT_MONO16}, {{440, 880}, 44100, AL_FORMAT_STEREO16}};
  cAudioSystem* audio = openAudio();
  for (const sFormatCase& c : cases) {
    // The second round reuses the name and path, so playMusic has to open the file afresh rather
    // than keep the stream it has.
    writeFile("sounds/tone.ogg", toneOgg(c.frequencies, c.rate, 0.5, 0.5));
    audio->playMusic("sounds\\tone");
    ASSERT_NE(audio->music(), nullptr);
    EXPECT_EQ(audio->music()->format(), c.format);
    EXPECT_EQ(audio->music()->sampleRate(), c.rate);
  }
}

TEST_F(cMusicStreamTest, MoreThanTwoChannelsIsRefused) {
  writeFile("sounds/surround.ogg", toneOgg({440, 550, 660}, 44100, 0.5, 0.5));
  cAudioSystem* audio = openAudio();
  audio->playMusic("sounds\\surround");
  EXPECT_EQ(audio->music(), nullptr);
  cAudioSystem::destroy();
  EXPECT_EQ(countOf(finishedLog(), "Error loading sound file: sounds\\surround.ogg"), 1);
}

// The two bad files fail differently, one missing and one undecodable, hence two messages. The
// current stream may be given up only once the new one has opened, or the pointer and state checks
// fail.
TEST_F(cMusicStreamTest, AFailedStartLeavesTheCurrentMusicPlaying) {
  writeFile("sounds/theme.ogg", toneOgg({440}, 22050, 3.0, 0.5));
  writeFile("sounds/broken.ogg", "OggS but nothing a decoder could read");
  cAudioSystem* audio = openAudio();
  audio->playMusic("sounds\\theme");
  audio->update();
  const cMusicStream* theme = audio->music();
  audio->playMusic("sounds\\absent");
  audio->playMusic("sounds\\broken");
  audio->update();
  EXPECT_EQ(audio->music(), theme);
  EXPECT_TRUE(audio->musicActive());
  EXPECT_EQ(sourceState(theme->source()), AL_PLAYING);
  cAudioSystem::destroy();
  const std::string log = finishedLog();
  EXPECT_EQ(countOf(log, "Audio System: Error loading sounds\\absent.ogg"), 1);
  EXPECT_EQ(countOf(log, "Error loading sound file: sounds\\broken.ogg"), 1);
  EXPECT_EQ(errorRows(log), 2);
}

TEST_F(cMusicStreamTest, ANewStreamReplacesTheOldOneAndStopEndsIt) {
  writeFile("sounds/one.ogg", toneOgg({440}, 22050, 2.0, 0.5));
  writeFile("sounds/two.ogg", toneOgg({660}, 22050, 2.0, 0.5));
  cAudioSystem* audio = openAudio();
  audio->playMusic("sounds\\one");
  audio->update();
  const ALuint oldSource = audio->music()->source();
  audio->playMusic("sounds\\two");
  // OpenAL may hand out freed ids again, so this also needs the new source to have got a different
  // id.
  EXPECT_FALSE(alIsSource(oldSource));
  EXPECT_EQ(audio->music()->name(), "sounds\\two.ogg");
  audio->update();
  const ALuint newSource = audio->music()->source();
  EXPECT_EQ(sourceState(newSource), AL_PLAYING);
  audio->stopMusic();
  EXPECT_EQ(audio->music(), nullptr);
  EXPECT_FALSE(audio->musicActive());
  EXPECT_FALSE(alIsSource(newSource));
  // An update with no stream must pass without an error row.
  audio->update();
  cAudioSystem::destroy();
  EXPECT_EQ(errorRows(finishedLog()), 0);
}

// At 44.1 kHz stereo a buffer holds 0.74 s; mono at 22.05 kHz needs a quarter of the bytes per
// second, so a buffer holds about 3 s and the 0.3 s tone fills only part of one.
TEST_F(cMusicStreamTest, AStreamShorterThanOneBufferPlaysOnceAndCloses) {
  writeFile("sounds/jingle.ogg", toneOgg({440}, 22050, 0.3, 0.5));
  cAudioSystem* audio = openAudio();
  audio->playMusic("sounds\\jingle");
  audio->update();
  ASSERT_EQ(sourceState(audio->music()->source()), AL_PLAYING);
  runUntilMusicEnds(5.0);
  EXPECT_FALSE(audio->musicActive());
  ASSERT_NE(audio->music(), nullptr);
  EXPECT_FALSE(audio->music()->isOpen());
  // The finished stream stays current but closed; further updates and a volume change must not
  // repeat the message.
  for (int i = 0; i < 10; ++i) audio->update();
  audio->setMusicVolume(0.5f);
  cAudioSystem::destroy();
  const std::string log = finishedLog();
  EXPECT_EQ(countOf(log, "Something stopped the audio playback!"), 1);
  EXPECT_EQ(errorRows(log), 1);
}

TEST_F(cMusicStreamTest, AStarvedStreamPicksUpWhereItStopped) {
  // 44.1 kHz stereo fills a buffer with 0.74 s, so a 1.8 s stall plays both queued buffers out.
  writeFile("sounds/long.ogg", toneOgg({440, 440}, 44100, 4.0, 0.5));
  cAudioSystem* audio = openAudio();
  audio->playMusic("sounds\\long");
  audio->update();
  const ALuint source = audio->music()->source();
  // Two buffers hold about 1.48 s, so 1.8 s drains them, and about 2.5 s of the 4 s file is left,
  // enough to fill both again.
  platform::sleepMs(1800);
  ASSERT_EQ(sourceState(source), AL_STOPPED);
  audio->update();
  EXPECT_EQ(sourceState(source), AL_PLAYING);
  EXPECT_TRUE(audio->musicActive());
  ALint queued = 0;
  alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
  EXPECT_EQ(queued, 2);
  cAudioSystem::destroy();
  EXPECT_EQ(errorRows(finishedLog()), 0);
}

}  // namespace

namespace {

// Without an extension, .ogg is preferred and .oga is the fallback; both.oga holds junk, so
// picking it would leave no stream. A name given with .oga matches a file that differs in case,
// and the stream keeps the name as asked.
TEST_F(cMusicStreamTest, MusicNamedOgaIsReadAsOgg) {
  writeFile("sounds/only.oga", toneOgg({440}, 22050, 0.5, 0.5));
  writeFile("sounds/both.ogg", toneOgg({440}, 22050, 0.5, 0.5));
  writeFile("sounds/both.oga", "not the one");
  writeFile("sounds/Named.OGA", toneOgg({440}, 22050, 0.5, 0.5));
  struct sCase {
    const char* asked;
    const char* opened;
  };
  cAudioSystem* audio = openAudio();
  for (const sCase& c : {sCase{"sounds\\only", "sounds\\only.oga"}, sCase{"sounds\\both", "sounds\\both.ogg"},
                         sCase{"sounds\\named.oga", "sounds\\named.oga"}}) {
    SCOPED_TRACE(c.asked);
    // Cleared first so that a failed open shows as null and not as the stream of the previous
    // case.
    audio->stopMusic();
    audio->playMusic(c.asked);
    ASSERT_NE(audio->music(), nullptr);
    EXPECT_EQ(audio->music()->name(), c.opened);
    audio->update();
    EXPECT_EQ(sourceState(audio->music()->source()), AL_PLAYING);
  }
  audio->stopMusic();
  audio->playMusic("sounds\\absent");
  EXPECT_EQ(audio->music(), nullptr);
  cAudioSystem::destroy();
  EXPECT_EQ(countOf(finishedLog(), "Audio System: Error loading sounds\\absent.ogg</td>"), 1);
}

}  // namespace

namespace {

TEST(MusicStreamEndsWholeTest, OnlyWholePagesEndingTheStreamAreWhole) {
  const std::string ogg = toneOgg({440}, 22050, 1.0, 0.5);
  const auto whole = [](const std::string& bytes) {
    return cMusicStream::endsWhole(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  };
  // Must hold first; a check that refused everything would pass all the cases below.
  ASSERT_TRUE(whole(ogg));
  // The start of the last page: cuts before it leave whole pages that do not end the stream.
  const size_t lastPage = ogg.rfind("OggS");
  ASSERT_NE(lastPage, std::string::npos);
  ASSERT_GT(lastPage, 0u);
  struct sCase {
    const char* what;
    std::string bytes;
  };
  // Offset 10 falls inside the page header, which is at least 27 bytes long. The damaged page
  // keeps its length, so only the capture word can give it away.
  const sCase cases[] = {
      {"empty", ""},
      {"one byte short", ogg.substr(0, ogg.size() - 1)},
      {"cut inside the last page's header", ogg.substr(0, lastPage + 10)},
      {"cut just before the last page", ogg.substr(0, lastPage)},
      {"cut in the middle", ogg.substr(0, ogg.size() / 2)},
      {"garbage after the end", ogg + "junk"},
      {"a page with its capture word damaged", ogg.substr(0, lastPage) + "Ogg!" + ogg.substr(lastPage + 4)},
  };
  for (const sCase& c : cases) EXPECT_FALSE(whole(c.bytes)) << c.what;
}

TEST_F(cMusicStreamTest, ACutFileSaysSoAndPlaysWhatItHas) {
  const std::string ogg = toneOgg({440, 440}, 44100, 3.0, 0.5);
  // Cut inside the last page: the pages before it still hold sound.
  const size_t lastPage = ogg.rfind("OggS");
  // The last page must start in the second half, so that enough sound comes before the cut.
  ASSERT_GT(lastPage, ogg.size() / 2);
  writeFile("sounds/cut.ogg", ogg.substr(0, lastPage + 40));
  cAudioSystem* audio = openAudio();
  // The damage is reported without refusing the file, unlike broken.ogg above, which never becomes
  // the current stream.
  audio->playMusic("sounds\\cut");
  audio->update();
  ASSERT_NE(audio->music(), nullptr);
  EXPECT_TRUE(audio->music()->isOpen()) << "what is there still plays";
  cAudioSystem::destroy();
  const std::string log = finishedLog();
  EXPECT_EQ(countOf(log, "Music file sounds\\cut.ogg is cut short or damaged; it plays up to the damage"), 1) << log;
}

}  // namespace
