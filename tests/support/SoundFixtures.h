/*
 * Builds sound files in memory as byte strings whose samples follow from a sine formula. For WAV,
 * the little-endian writers feed the chunk builder, tonePcm makes the sample bytes and wavFile
 * wraps them in a RIFF header. Layout and PCM arrive separately and are not compared, so the
 * caller must give both the same channel count, rate and bit depth. The Ogg side shares none of
 * this and drives the libvorbis encoder from its header packets to the end of the stream.
 */
#ifndef MORROWGLEAM_TESTS_SUPPORT_SOUNDFIXTURES_H
#define MORROWGLEAM_TESTS_SUPPORT_SOUNDFIXTURES_H

// Tiny sound files made on the spot: WAV files with any chunk layout and sample format, and
// Ogg Vorbis tones. Header-only so the benchmarks can use it without the test library.

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace soundfixtures {

// Low byte first, as RIFF wants; bits above the lowest 16 are dropped, so 0x1234 becomes 34 12.
inline void putU16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

inline void putU32(std::string& out, uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}

// A RIFF chunk with its pad byte when the body has an odd size.
inline std::string chunk(const std::string& tag, const std::string& body) {
  // A longer tag is cut to four characters, but a shorter one is not padded and would shift the
  // size field.
  std::string out = tag.substr(0, 4);
  putU32(out, static_cast<uint32_t>(body.size()));
  out += body;
  // The size field leaves the pad byte out: a 3-byte body is stored with size 3 yet takes 4 + 4 +
  // 3 + 1 = 12 bytes.
  if (body.size() % 2 != 0) out += '\0';
  return out;
}

// Sine tones, one frequency per channel, as interleaved integer PCM of 8, 16 or 24 bits, or as
// 32-bit floats when bits is 32.
inline std::string tonePcm(int bits, const std::vector<double>& frequencies, int rate, double seconds,
                           double amplitude) {
  const int channels = static_cast<int>(frequencies.size());
  // A fraction of a frame is dropped: 0.5 s at 22050 Hz gives 11025 frames.
  const int frames = static_cast<int>(seconds * rate);
  std::string out;
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double v = amplitude * std::sin(2.0 * M_PI * frequencies[c] * i / rate);
      if (bits == 8) {
        // 8-bit WAV samples are unsigned around 128, so full amplitude runs from 1 to 255.
        out += static_cast<char>(static_cast<uint8_t>(std::lround(128.0 + v * 127.0)));
      } else if (bits == 16) {
        putU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
      } else if (bits == 24) {
        const uint32_t s = static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 8388607.0)));
        out += static_cast<char>(s & 0xFF);
        out += static_cast<char>((s >> 8) & 0xFF);
        out += static_cast<char>((s >> 16) & 0xFF);
      } else {
        // Every depth other than 8, 16 and 24 ends up here, not just 32.
        const float f = static_cast<float>(v);
        uint32_t raw = 0;
        static_assert(sizeof raw == sizeof f, "float is 32 bits");
        // Copies the bit pattern, since converting the value would lose the fraction: 0.5 is
        // written as 00 00 00 3F.
        __builtin_memcpy(&raw, &f, sizeof raw);
        putU32(out, raw);
      }
    }
  }
  return out;
}

// The defaults describe 16-bit mono PCM; float samples need their own format tag set along with
// bits.
struct sWavLayout {
  uint16_t formatTag = 1;
  int channels = 1;
  int rate = 22050;
  int bits = 16;
  std::vector<std::string> chunksBefore;   // complete chunks, placed before "fmt "
  std::vector<std::string> chunksBetween;  // between "fmt " and "data"
  std::vector<std::string> chunksAfter;    // after "data"
};

inline std::string wavFile(const sWavLayout& layout, const std::string& pcm) {
  std::string fmt;
  putU16(fmt, layout.formatTag);
  putU16(fmt, static_cast<uint32_t>(layout.channels));
  putU32(fmt, static_cast<uint32_t>(layout.rate));
  // Bits are rounded up to whole bytes per sample: 24-bit stereo gives 2 * 3 = 6, and 12-bit mono
  // gives 2.
  const uint32_t blockAlign = static_cast<uint32_t>(layout.channels * ((layout.bits + 7) / 8));
  putU32(fmt, static_cast<uint32_t>(layout.rate) * blockAlign);
  putU16(fmt, blockAlign);
  putU16(fmt, static_cast<uint32_t>(layout.bits));
  std::string body = "WAVE";
  for (const std::string& c : layout.chunksBefore) body += c;
  body += chunk("fmt ", fmt);
  for (const std::string& c : layout.chunksBetween) body += c;
  body += chunk("data", pcm);
  for (const std::string& c : layout.chunksAfter) body += c;
  std::string out = "RIFF";
  // Counts "WAVE" and all chunks but not these first 8 bytes: 100 bytes of PCM alone give 4 + 24 +
  // 108 = 136.
  putU32(out, static_cast<uint32_t>(body.size()));
  return out + body;
}

// A 16-bit mono tone as a plain WAV file.
inline std::string toneWav(double frequency, double seconds, double amplitude, int rate = 22050) {
  sWavLayout layout;
  layout.rate = rate;
  return wavFile(layout, tonePcm(16, {frequency}, rate, seconds, amplitude));
}

// An Ogg Vorbis file of sine tones, one frequency per channel.
inline std::string toneOgg(const std::vector<double>& frequencies, int rate, double seconds, double amplitude) {
  const int channels = static_cast<int>(frequencies.size());
  std::string out;
  vorbis_info info;
  vorbis_info_init(&info);
  // On failure the result is an empty string, and only info exists to be cleared.
  if (vorbis_encode_init_vbr(&info, channels, rate, 0.5f) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1234);

  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  // The three headers must come first and in this order. They are flushed below although they do
  // not fill a page, so that audio starts on a new one.
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  ogg_page page;
  // A page only points into the stream's buffers, so its bytes are copied before the next page is
  // asked for.
  auto writePage = [&out, &page]() {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
  };
  while (ogg_stream_flush(&stream, &page) != 0) writePage();

  const int frames = static_cast<int>(seconds * rate);
  const int step = 1024;
  int done = 0;
  bool finished = false;
  while (!finished) {
    const int n = frames - done < step ? frames - done : step;
    if (n > 0) {
      float** pcm = vorbis_analysis_buffer(&dsp, n);
      // The phase counts from done + i, so the tone runs on without a jump between blocks.
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          pcm[c][i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequencies[c] * (done + i) / rate));
      vorbis_analysis_wrote(&dsp, n);
      done += n;
    } else {
      // Zero samples tell the encoder that the input has ended, which makes it mark the last
      // packet.
      vorbis_analysis_wrote(&dsp, 0);
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          writePage();
          if (ogg_page_eos(&page)) finished = true;
        }
      }
    }
    // Stops the loop even when no page with the end mark came out above.
    if (n <= 0 && !finished) {
      while (ogg_stream_flush(&stream, &page) != 0) writePage();
      finished = true;
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace soundfixtures

#endif
