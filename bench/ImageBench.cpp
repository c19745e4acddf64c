/*
 * Measures cImage::load on three encodings of generated 1024 x 1024 pictures: raw TGA, run-length
 * encoded TGA and 24-bit BMP. Each benchmark builds its file's bytes in memory and hands them to a
 * common routine, which writes them to a temporary folder, loads the file repeatedly and removes
 * the folder. Encoding and writing happen before the timed loop, but reading the file is part of
 * each load.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/Image.h"

namespace {

constexpr int SIZE = 1024;

void le16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void le32(std::string& out, uint32_t v) {
  le16(out, v & 0xFFFF);
  le16(out, v >> 16);
}

// A picture with the texture of real artwork: stretches of one colour between gradients, so
// run-length encoding has both runs and raw stretches to decode.
std::vector<uint8_t> artwork(int bytesPerPixel) {
  std::vector<uint8_t> pixels(static_cast<size_t>(SIZE) * SIZE * bytesPerPixel);
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      // A checkerboard of 64-pixel squares. In the gradient squares each channel rises by 3 per
      // pixel, modulo 256, so horizontal neighbours there always differ.
      const bool flat = (x / 64 + y / 64) % 2 == 0;
      uint8_t* p = &pixels[(static_cast<size_t>(y) * SIZE + x) * bytesPerPixel];
      for (int c = 0; c < bytesPerPixel; ++c)
        p[c] = flat ? static_cast<uint8_t>(40 * c) : static_cast<uint8_t>(x * 3 + y * c);
    }
  }
  return pixels;
}

std::string tgaRle(const std::vector<uint8_t>& pixels, int bytesPerPixel) {
  std::string out;
  const size_t count = pixels.size() / bytesPerPixel;
  auto same = [&](size_t a, size_t b) {
    for (int c = 0; c < bytesPerPixel; ++c)
      if (pixels[a * bytesPerPixel + c] != pixels[b * bytesPerPixel + c]) return false;
    return true;
  };
  size_t i = 0;
  while (i < count) {
    size_t run = 1;
    while (i + run < count && run < 128 && same(i, i + run)) ++run;
    if (run > 1) {
      // A run packet has the top bit set and the length less one in the rest, then a single pixel:
      // 64 equal pixels give the byte 191 and four bytes of colour.
      out += static_cast<char>(127 + run);
      out.append(reinterpret_cast<const char*>(&pixels[i * bytesPerPixel]), bytesPerPixel);
    } else {
      while (i + run < count && run < 128 && !(i + run + 1 < count && same(i + run, i + run + 1))) ++run;
      // A raw packet stores its length less one, then every pixel. The loop above stops before a
      // pixel that equals its successor, leaving that pair to start a run packet.
      out += static_cast<char>(run - 1);
      out.append(reinterpret_cast<const char*>(&pixels[i * bytesPerPixel]), run * bytesPerPixel);
    }
    i += run;
  }
  return out;
}

std::string tga(bool rle) {
  const std::vector<uint8_t> pixels = artwork(4);
  std::string out;
  out += '\0';
  out += '\0';
  out += static_cast<char>(rle ? 10 : 2);
  // Completes an 18-byte header with the sizes, depth and descriptor below: zeros for the colour
  // map fields and the picture's origin.
  out.append(9, '\0');
  le16(out, SIZE);
  le16(out, SIZE);
  out += static_cast<char>(32);
  out += '\0';
  if (rle) return out + tgaRle(pixels, 4);
  return out.append(pixels.begin(), pixels.end());
}

std::string bmp24() {
  const std::vector<uint8_t> pixels = artwork(3);
  std::string out = "BM";
  // The two BMP headers take 14 + 40 = 54 bytes. Rows must fill a multiple of four bytes; 1024 x 3
  // = 3072 does, so the pixels follow without padding.
  le32(out, static_cast<uint32_t>(54 + pixels.size()));
  le32(out, 0);
  le32(out, 54);
  le32(out, 40);
  le32(out, SIZE);
  le32(out, SIZE);
  le16(out, 1);
  le16(out, 24);
  for (int i = 0; i < 6; ++i) le32(out, 0);
  return out.append(pixels.begin(), pixels.end());
}

void decode(benchmark::State& state, const std::string& bytes, const char* name) {
  const auto dir = std::filesystem::temp_directory_path() / "morrowgleam-image-bench";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // first load.
  std::ofstream(path, std::ios::binary) << bytes;
  cImage image;
  for (auto _ : state) {
    if (image.load(path.c_str()) != 0) {
      state.SkipWithError("picture did not load");
      break;
    }
    benchmark::DoNotOptimize(image.pixels());
  }
  // Throughput in decoded picture bytes, the figure that matters for load times.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.byteCount()));
  std::filesystem::remove_all(dir);
}

void BM_DecodeTgaRaw(benchmark::State& state) { decode(state, tga(false), "raw.tga"); }
void BM_DecodeTgaRle(benchmark::State& state) { decode(state, tga(true), "rle.tga"); }
void BM_DecodeBmp24(benchmark::State& state) { decode(state, bmp24(), "picture.bmp"); }

BENCHMARK(BM_DecodeTgaRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTgaRle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeBmp24)->Unit(benchmark::kMillisecond);

}  // namespace
