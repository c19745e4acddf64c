/*
 * Drives the audio system through its public calls and checks the outcome in OpenAL's own state,
 * the collected debug lines and the finished log. playSound and playSoundAt queue an effect and
 * update starts it, so a test that expects AL_PLAYING calls update first. World positions reach
 * OpenAL multiplied by MASTER_DISTANCE_MOD, 0.1 here. The last test needs no device and pins the
 * name hash by which playSoundAt finds a sound.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioFixture.h"
#include "audio/AudioSystem.h"
#include "audio/Sound.h"
#include "support/SoundFixtures.h"

namespace {

using soundfixtures::toneWav;

// A query on an invalid source leaves the variable alone, and 0 is none of the AL source states,
// so it cannot pass for AL_INITIAL or AL_PLAYING.
ALint sourceState(ALuint source) {
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

cVector3 sourcePosition(ALuint source) {
  cVector3 p;
  alGetSource3f(source, AL_POSITION, &p.x, &p.y, &p.z);
  return p;
}

cVector3 listenerPosition() {
  cVector3 p;
  alGetListener3f(AL_POSITION, &p.x, &p.y, &p.z);
  return p;
}

// Compares with a tolerance because a position times 0.1 need not be exact in float.
void expectNear(const cVector3& actual, const cVector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class cAudioSystemTest : public cAudioTest {};

TEST_F(cAudioSystemTest, DefaultDeviceOpensOnTheConfiguredBackend) {
  cAudioSystem* audio = openAudio();
  EXPECT_TRUE(audio->hasDevice());
  EXPECT_FALSE(audio->deviceName().empty());
  EXPECT_FLOAT_EQ(audio->distanceScale(), 0.1f);
  EXPECT_EQ(errorRows(finishedLog()), 0);
}

TEST_F(cAudioSystemTest, MissingDeviceLeavesTheGameSilentWithOneRow) {
  // Replaces the sound.cfg from SetUp; this has to happen before openAudio for the unknown device
  // name to be the one tried.
  writeFile("sound.cfg", "MASTER_DISTANCE_MOD 0.1\nAUDIO_DEVICE Nowhere Sound Card\n");
  writeFile("sounds/beep.wav", toneWav(440, 0.2, 0.5));
  writeFile("sounds/theme.ogg", soundfixtures::toneOgg({440}, 22050, 0.5, 0.5));
  cFakeListener player;
  cAudioSystem* audio = openAudio();
  audio->setListener(&player);
  EXPECT_FALSE(audio->hasDevice());

  cSound* beep = audio->loadSound("sounds\\beep", false, false);
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(audio->loadSound("sounds\\beep", false, false), beep);
  // No file exists for ping, yet the log below holds a single error row, so without a device a
  // missing file adds none.
  audio->loadSound("sounds\\ping", true, false);
  audio->playSound("sounds\\beep", false, false);
  audio->playSoundAt(cAudioSystem::nameHash("sounds\\ping"), cVector3(10, 0, 0));
  audio->setSoundVolume(0.5f);
  audio->playMusic("sounds\\theme");
  audio->setMusicVolume(0.3f);
  for (int i = 0; i < 3; ++i) audio->update();
  EXPECT_EQ(audio->pendingCount(), 0u);
  EXPECT_FLOAT_EQ(audio->musicVolume(), 0.3f);
  audio->stopMusic();
  // The log is read after the system is gone. TearDown calls destroy again, so a second call has
  // to cope with no system being left.
  cAudioSystem::destroy();

  const std::string log = finishedLog();
  EXPECT_EQ(countOf(log, "Audio System: Could not open the audio device Nowhere Sound Card"), 1);
  EXPECT_EQ(errorRows(log), 1);
}

// Slots go out in load order: a takes the first and its repeated load takes none, so b lands on
// the second rather than the third.
TEST_F(cAudioSystemTest, LoadingTheSameNameTwiceTakesNoNewEntry) {
  writeFile("sounds/a.wav", toneWav(440, 0.1, 0.5));
  writeFile("sounds/b.wav", toneWav(660, 0.1, 0.5));
  cAudioSystem* audio = openAudio();
  cSound* a = audio->loadSound("sounds\\a", false, false);
  EXPECT_EQ(audio->loadSound("sounds\\a", false, false), a);
  cSound* b = audio->loadSound("sounds\\b", true, false);
  EXPECT_EQ(a->sourceIndex(), cAudioSystem::FIRST_EFFECT_SOURCE);
  EXPECT_EQ(b->sourceIndex(), cAudioSystem::FIRST_EFFECT_SOURCE + 1);
  EXPECT_NE(audio->sourceOf(*a), audio->sourceOf(*b));
  EXPECT_TRUE(alIsSource(audio->sourceOf(*a)));
  EXPECT_TRUE(alIsBuffer(audio->bufferOf(*b)));
  EXPECT_EQ(audio->findSound(cAudioSystem::nameHash("sounds\\b")), b);
  EXPECT_EQ(a->kind(), cSound::KIND_EFFECT);
  EXPECT_EQ(b->kind(), cSound::KIND_POSITIONAL);
}

TEST_F(cAudioSystemTest, The253rdEffectIsRefusedWithOneRowAndTheOthersStillPlay) {
  const std::string wav = toneWav(440, 0.5, 0.5);
  cAudioSystem* audio = openAudio();
  std::vector<cSound*> sounds;
  // The bound is inclusive: i runs from 0 to 252, which makes 253 loads, and fx252 is the one past
  // the limit.
  for (int i = 0; i <= cAudioSystem::MAX_EFFECTS; ++i) {
    const std::string name = "sounds/fx" + std::to_string(i);
    writeFile(name + ".wav", wav);
    sounds.push_back(audio->loadSound(name, false, false));
  }
  // A refused load still returns a sound, but with source 0. It stays registered under its name,
  // so loading it again gives the same pointer and no second log row.
  cSound* refused = sounds.back();
  EXPECT_EQ(audio->sourceOf(*refused), 0u);
  EXPECT_EQ(audio->loadSound(refused->name(), false, false), refused);
  // Both checks are needed: if no buffer had been made, attached and bufferOf would both be 0 and
  // the first check alone would pass.
  for (int i = 0; i < cAudioSystem::MAX_EFFECTS; ++i) {
    ALint attached = 0;
    alGetSourcei(audio->sourceOf(*sounds[i]), AL_BUFFER, &attached);
    ASSERT_EQ(static_cast<ALuint>(attached), audio->bufferOf(*sounds[i])) << i;
    ASSERT_NE(attached, 0) << i;
  }
  audio->playSound(refused->name(), false, false);
  audio->update();
  audio->playSound(sounds[cAudioSystem::MAX_EFFECTS - 1]->name(), false, false);
  audio->update();
  EXPECT_EQ(sourceState(audio->sourceOf(*sounds[cAudioSystem::MAX_EFFECTS - 1])), AL_PLAYING);
  cAudioSystem::destroy();
  const std::string log = finishedLog();
  EXPECT_EQ(countOf(log, "No room for more than 252 sound effects, sounds/fx252.wav not loaded"), 1);
  EXPECT_EQ(errorRows(log), 1);
}

// Relative with a zero position keeps the sound at the listener wherever the player goes, so it is
// not faded by distance.
TEST_F(cAudioSystemTest, NonPositionalEffectsSitAtTheListenerAndPositionalOnesDoNot) {
  writeFile("sounds/a.wav", toneWav(440, 0.1, 0.5));
  writeFile("sounds/b.wav", toneWav(440, 0.1, 0.5));
  cAudioSystem* audio = openAudio();
  const ALuint flat = audio->sourceOf(*audio->loadSound("sounds\\a", false, false));
  const ALuint placed = audio->sourceOf(*audio->loadSound("sounds\\b", true, false));
  ALint relative = -1;
  alGetSourcei(flat, AL_SOURCE_RELATIVE, &relative);
  EXPECT_EQ(relative, AL_TRUE);
  expectNear(sourcePosition(flat), cVector3());
  alGetSourcei(placed, AL_SOURCE_RELATIVE, &relative);
  EXPECT_EQ(relative, AL_FALSE);
  for (ALuint source : {flat, placed}) {
    ALfloat gain = 0, pitch = 0;
    ALint looping = -1;
    alGetSourcef(source, AL_GAIN, &gain);
    alGetSourcef(source, AL_PITCH, &pitch);
    alGetSourcei(source, AL_LOOPING, &looping);
    EXPECT_FLOAT_EQ(gain, 1.0f);
    EXPECT_FLOAT_EQ(pitch, 1.0f);
    EXPECT_EQ(looping, AL_FALSE);
  }
}

// No update runs, so the count can only grow: 0 after playSound on a positional sound, 1 after the
// flat one, still 1 after two refused playSoundAt calls, 2 after the accepted one.
TEST_F(cAudioSystemTest, EachCallQueuesOnlyTheKindItIsFor) {
  writeFile("sounds/flat.wav", toneWav(440, 0.1, 0.5));
  writeFile("sounds/placed.wav", toneWav(440, 0.1, 0.5));
  cAudioSystem* audio = openAudio();
  audio->loadSound("sounds\\placed", true, false);
  audio->playSound("sounds\\placed", true, false);
  EXPECT_EQ(audio->pendingCount(), 0u);
  // playSound loads flat itself, so the next playSoundAt is refused for the sound's kind and not
  // because the hash is unknown.
  audio->playSound("sounds\\flat", false, false);
  EXPECT_EQ(audio->pendingCount(), 1u);
  audio->playSoundAt(cAudioSystem::nameHash("sounds\\flat"), cVector3(1, 2, 3));
  audio->playSoundAt(cAudioSystem::nameHash("sounds\\never loaded"), cVector3(1, 2, 3));
  EXPECT_EQ(audio->pendingCount(), 1u);
  audio->playSoundAt(cAudioSystem::nameHash("sounds\\placed"), cVector3(1, 2, 3));
  EXPECT_EQ(audio->pendingCount(), 2u);
}

// No update runs, so the calls themselves must place both source and listener. At scale 0.1 the
// player's (20, 0, 5) becomes (2, 0, 0.5) and the sound's (10, 0, 0) becomes (1, 0, 0).
TEST_F(cAudioSystemTest, PositionalEffectIsPlacedAtTheScaledWorldPosition) {
  writeFile("sounds/ping.wav", toneWav(440, 0.1, 0.5));
  cFakeListener player;
  player.position = cVector3(20, 0, 5);
  cAudioSystem* audio = openAudio();
  audio->setListener(&player);
  cSound* ping = audio->loadSound("sounds\\ping", true, false);
  audio->playSoundAt(cAudioSystem::nameHash("sounds\\ping"), cVector3(10, 0, 0));
  expectNear(sourcePosition(audio->sourceOf(*ping)), cVector3(1, 0, 0));
  expectNear(audio->lastSourcePosition(), cVector3(1, 0, 0));
  expectNear(listenerPosition(), cVector3(2, 0, 0.5f));
}

TEST_F(cAudioSystemTest, UpdateStartsOneQueuedEffectPerFrameInQueueOrder) {
  const char* names[] = {"sounds\\one", "sounds\\two", "sounds\\three"};
  for (const char* name : {"sounds/one.wav", "sounds/two.wav", "sounds/three.wav"})
    writeFile(name, toneWav(440, 2.0, 0.5));
  cAudioSystem* audio = openAudio();
  for (const char* name : names) audio->playSound(name, false, false);
  ASSERT_EQ(audio->pendingCount(), 3u);
  for (int frame = 0; frame < 3; ++frame) {
    audio->update();
    // After frame 0 the states are playing, initial, initial, with two pending; after frame 2 all
    // three play and none is pending. loadSound serves as a lookup here, since the names are
    // already loaded.
    for (int i = 0; i < 3; ++i) {
      const ALuint source = audio->sourceOf(*audio->loadSound(names[i], false, false));
      EXPECT_EQ(sourceState(source), i <= frame ? AL_PLAYING : AL_INITIAL) << "frame " << frame << " sound " << i;
    }
    EXPECT_EQ(audio->pendingCount(), static_cast<size_t>(2 - frame));
  }
}

// The 3 s tone cannot end during the 400 ms wait, so a smaller offset afterwards comes from the
// restart. The 0.2 s floor leaves room for a mixer that starts late.
TEST_F(cAudioSystemTest, PlayingAPlayingEffectAgainRestartsIt) {
  writeFile("sounds/long.wav", toneWav(440, 3.0, 0.5));
  cAudioSystem* audio = openAudio();
  audio->playSound("sounds\\long", false, false);
  audio->update();
  const ALuint source = audio->sourceOf(*audio->loadSound("sounds\\long", false, false));
  platform::sleepMs(400);
  ALfloat before = 0, after = 0;
  alGetSourcef(source, AL_SEC_OFFSET, &before);
  audio->playSound("sounds\\long", false, false);
  audio->update();
  alGetSourcef(source, AL_SEC_OFFSET, &after);
  EXPECT_GT(before, 0.2f);
  EXPECT_LT(after, before);
  EXPECT_EQ(sourceState(source), AL_PLAYING);
}

TEST_F(cAudioSystemTest, ListenerFollowsThePlayerAndDebugLinesDescribeIt) {
  writeFile("sounds/ping.wav", toneWav(440, 0.1, 0.5));
  cFakeListener player;
  player.position = cVector3(3, 4, 5);
  player.direction = cVector3(1, 0, 0);
  cAudioSystem* audio = openAudio();
  audio->setListener(&player);
  audio->loadSound("sounds\\ping", true, false);
  audio->playSoundAt(cAudioSystem::nameHash("sounds\\ping"), cVector3(10, 20, 30));
  // Moved after the sound was queued, so the lines and the listener must use the position read
  // during update, not the one from playSoundAt.
  player.position = cVector3(30, 40, 50);
  audio->update();
  // The listener line is in world units and the source line in scaled ones: (10, 20, 30) times
  // 0.1. Comparing the whole vector also requires that playSoundAt adds no line.
  const std::vector<std::string> expected = {"Listener pos: 30.00 40.00 50.00", "Source dir vector: 1.00 0.00 0.00",
                                             "Source up vector: 0.00 1.00 0.00", "Source pos: 1.00 2.00 3.00"};
  EXPECT_EQ(debugLines(), expected);
  expectNear(listenerPosition(), cVector3(3, 4, 5));
  ALfloat orientation[6] = {};
  alGetListenerfv(AL_ORIENTATION, orientation);
  const ALfloat expectedOrientation[6] = {1, 0, 0, 0, 1, 0};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(orientation[i], expectedOrientation[i]) << i;
}

TEST_F(cAudioSystemTest, WithoutAPlayerTheListenerStaysAtTheOriginAndNoLinesAreAdded) {
  writeFile("sounds/beep.wav", toneWav(440, 0.1, 0.5));
  cFakeListener player;
  player.position = cVector3(30, 40, 50);
  cAudioSystem* audio = openAudio();
  audio->setListener(&player);
  audio->update();
  EXPECT_EQ(debugLines().size(), 4u);
  // From here playerPosition returns null. The update before had put the listener at (3, 4, 5), so
  // the origin found below shows that it was moved back.
  player.present = false;
  debugLines().clear();
  audio->playSound("sounds\\beep", false, false);
  audio->update();
  EXPECT_TRUE(debugLines().empty());
  expectNear(listenerPosition(), cVector3());
}

TEST_F(cAudioSystemTest, EffectsVolumeReachesEveryEffectIncludingLaterOnes) {
  for (const char* name : {"sounds/a.wav", "sounds/b.wav", "sounds/c.wav"}) writeFile(name, toneWav(440, 0.1, 0.5));
  cAudioSystem* audio = openAudio();
  const ALuint a = audio->sourceOf(*audio->loadSound("sounds\\a", false, false));
  const ALuint b = audio->sourceOf(*audio->loadSound("sounds\\b", true, false));
  // Set between the loads: a and b must be changed in place, while c, loaded later, has to pick up
  // the stored volume.
  audio->setSoundVolume(0.25f);
  const ALuint c = audio->sourceOf(*audio->loadSound("sounds\\c", false, false));
  for (ALuint source : {a, b, c}) {
    ALfloat gain = 0;
    alGetSourcef(source, AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
  }
}

TEST_F(cAudioSystemTest, ShutdownReleasesEverythingAndAFreshSystemPlaysAgain) {
  writeFile("sounds/beep.wav", toneWav(440, 1.0, 0.5));
  writeFile("sounds/theme.ogg", soundfixtures::toneOgg({440}, 22050, 1.0, 0.5));
  cAudioSystem* audio = openAudio();
  audio->playSound("sounds\\beep", false, false);
  audio->playMusic("sounds\\theme");
  audio->update();
  audio->update();
  cAudioSystem::destroy();
  EXPECT_EQ(alcGetCurrentContext(), nullptr);

  // The old pointer ended with destroy, so it is taken again from the new system, which has to
  // load beep afresh.
  audio = openAudio();
  ASSERT_TRUE(audio->hasDevice());
  audio->playSound("sounds\\beep", false, false);
  audio->update();
  EXPECT_EQ(sourceState(audio->sourceOf(*audio->loadSound("sounds\\beep", false, false))), AL_PLAYING);
  cAudioSystem::destroy();
  EXPECT_EQ(errorRows(finishedLog()), 0);
}

struct sHashCase {
  const char* name;
  int32_t hash;
};

// The hash sums the bytes as signed values, each times its index, except that the first counts
// once: abc gives 97 + 98 + 198 = 393. A byte above 127 counts negative, so \xA3 adds -93, and the
// backslash is hashed too.
TEST(cAudioSystemHash, MatchesTheScriptNameHash) {
  const sHashCase cases[] = {
      {"a", 97},
      {"ab", 97 + 98},
      {"abc", 97 + 98 + 99 * 2},
      {"\xA3x", -93 + 120},
      {"sounds\\landa", 115 + 111 * 1 + 117 * 2 + 110 * 3 + 100 * 4 + 115 * 5 + 92 * 6 + 108 * 7 + 97 * 8 + 110 * 9 +
                            100 * 10 + 97 * 11},
  };
  for (const sHashCase& c : cases) EXPECT_EQ(cAudioSystem::nameHash(c.name), c.hash) << c.name;
}

}  // namespace
