#ifndef MORROWGLEAM_AUDIO_WAVEFILE_H
#define MORROWGLEAM_AUDIO_WAVEFILE_H

#include <cstdint>
#include <string>
#include <vector>

// A WAV file read by the game itself, so every chunk size is checked against the bytes the file
// has before anything is sized by it, and every refusal can say why. PCM of 8, 16, 24 or 32
// bits and 32-bit float, mono or stereo; what OpenAL has no format for (24 and 32 bits, float)
// is turned into 16-bit samples.
struct sWaveData {
  int channels = 0;
  int bits = 0;  // 8 or 16, as handed to OpenAL
  int frequency = 0;
  std::vector<uint8_t> samples;
};

// False with the reason (a sentence fragment for the log row) when the bytes are no WAV the game
// can play.
bool readWaveFile(const std::vector<uint8_t>& bytes, sWaveData& out, std::string& reason);

#endif
