// The generated effects and music: WAV headers and loading through ALUT, and the Ogg Vorbis
// music decoding with vorbisfile to its full length with sound all the way through.
#include <AL/alut.h>
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <string>

#include "ContentFiles.h"

namespace {

// Bare names: both sound tests add the sounds folder and the .wav extension themselves.
const char* const EFFECTS[] = {"hopp",    "landa",   "pistol", "rifle", "crossbow", "throw",  "swing", "explosion",
                               "bolthit", "rockhit", "pickup", "coin",  "heal",     "unlock", "door"};

// Reads fields at fixed offsets, so it also demands the plain 44-byte header: a 16-byte format
// chunk followed at once by the data chunk, with no other chunk before or after.
TEST(GeneratedSounds, EveryEffectIsSixteenBitMonoPcm) {
  for (const char* name : EFFECTS) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> b = readBytes(gameDir() + "/sounds/" + name + ".wav");
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le32(b, 16), 16u);
    EXPECT_EQ(le16(b, 20), 1);  // PCM
    EXPECT_EQ(le16(b, 22), 1);  // mono, so it can be placed in the world
    EXPECT_EQ(le32(b, 24), 22050u);
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), b.size() - 44);
    int peak = 0;
    // The cast restores the sign before abs works on an int, so -32768 counts as 32768 and fails
    // the clipping check instead of overflowing.
    for (size_t i = 44; i + 1 < b.size(); i += 2) peak = std::max(peak, std::abs(static_cast<int16_t>(le16(b, i))));
    EXPECT_GT(peak, 16000) << "audible";
    EXPECT_LT(peak, 32767) << "not clipped";
  }
}

TEST(GeneratedSounds, EveryEffectLoadsThroughAlut) {
  // ALUT decodes only with a current context; the test environment's null device is enough.
  ASSERT_EQ(alutInit(nullptr, nullptr), AL_TRUE) << alutGetErrorString(alutGetError());
  for (const char* name : EFFECTS) {
    SCOPED_TRACE(name);
    const std::string path = gameDir() + "/sounds/" + name + ".wav";
    ALenum format = 0;
    ALsizei size = 0;
    ALfloat frequency = 0;
    void* data = alutLoadMemoryFromFile(path.c_str(), &format, &size, &frequency);
    ASSERT_NE(data, nullptr) << alutGetErrorString(alutGetError());
    EXPECT_EQ(format, AL_FORMAT_MONO16);
    EXPECT_FLOAT_EQ(frequency, 22050);
    // The decoded size must equal the file without its 44 header bytes, so no sample is lost or
    // added.
    EXPECT_EQ(static_cast<size_t>(size), readBytes(path).size() - 44);
    // ALUT allocates this block with malloc and leaves it to the caller to free.
    free(data);
  }
  alutExit();
}

// The length includes the tail: 42 bars of 4 beats at tempo 84 last 120 seconds, so that track is
// 123 seconds long.
struct sTrack {
  const char* file;
  double seconds;
};

// Bars x beats x 60 / tempo, plus three seconds of reverb tail.
const sTrack TRACKS[] = {
    {"sounds/morrowgleam.ogg", 42 * 4 * 60.0 / 84 + 3},
    {"sounds/action.ogg", 35 * 4 * 60.0 / 140 + 3},
    {"sounds/valley.ogg", 36 * 4 * 60.0 / 96 + 3},
    {"sounds/ruins.ogg", 27 * 4 * 60.0 / 72 + 3},
};

// Measures loudness from the given second on, over at least 22050 frames (half a second at 44100
// Hz) unless the stream ends or fails first. Returns the root mean square over both channels and
// puts the mean absolute left-right difference into stereoDifference. Both are 0 if nothing was
// decoded. The stream must have two channels, since pcm[1] is read.
double rmsAt(OggVorbis_File& vf, double seconds, double& stereoDifference) {
  EXPECT_EQ(ov_time_seek(&vf, seconds), 0);
  double sum = 0, diff = 0;
  long frames = 0;
  while (frames < 22050) {
    float** pcm = nullptr;
    int section = 0;
    // May deliver fewer frames than asked for, hence the loop. The sample arrays belong to
    // vorbisfile, so they are used up before the next read.
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n <= 0) break;
    for (long i = 0; i < n; ++i) {
      sum += pcm[0][i] * pcm[0][i] + pcm[1][i] * pcm[1][i];
      diff += std::fabs(pcm[0][i] - pcm[1][i]);
    }
    frames += n;
  }
  stereoDifference = frames ? diff / frames : 0;
  return frames ? std::sqrt(sum / (2 * frames)) : 0;
}

TEST(GeneratedMusic, EveryTrackDecodesToItsLengthAndPlaysThroughout) {
  for (const sTrack& t : TRACKS) {
    SCOPED_TRACE(t.file);
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen((gameDir() + "/" + t.file).c_str(), &vf), 0);
    const vorbis_info* info = ov_info(&vf, -1);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->channels, 2);
    EXPECT_EQ(info->rate, 44100);
    EXPECT_NEAR(static_cast<double>(ov_pcm_total(&vf, -1)), t.seconds * 44100, 1.0);
    double widest = 0;
    for (double at : {0.1, 0.3, 0.5, 0.7, 0.9}) {
      double stereo = 0;
      // Places are taken from the length without the tail, where the music may fade: for 123
      // seconds, 0.9 means second 108.
      EXPECT_GT(rmsAt(vf, (t.seconds - 3) * at, stereo), 0.02) << "at " << at;
      widest = std::max(widest, stereo);
    }
    // Only the widest of the five places has to differ, so a passage that is nearly mono elsewhere
    // is allowed.
    EXPECT_GT(widest, 0.001) << "left and right differ";
    // Frees the decoder and also closes the file that ov_fopen opened.
    ov_clear(&vf);
  }
}

}  // namespace
