// Every kind of picture the readers take, built here byte by byte (TGA, BMP) or by ImageMagick
// (PNG, JPEG, SGI), and compared pixel for pixel with what ImageMagick decodes from the same file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "render/Image.h"
#include "support/TempDir.h"

namespace {

typedef std::vector<uint8_t> tBytes;

void put16(tBytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void put32(tBytes& b, uint32_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }

// A deterministic pattern of stored values, different in every byte and every row.
uint8_t patternByte(int i) { return static_cast<uint8_t>((i * 37 + (i / 7) * 11 + 5) & 0xFF); }

struct sTgaKind {
  const char* name;
  int type;
  int bits;        // bits per stored pixel (index bits for colour-mapped)
  int mapBits;     // colour-map entry bits, 0 without a map
  uint8_t descriptor;
  int outBits;     // what the picture loads as: 32 with alpha, else 24
};

// Stored pixels of width x height, each `bytes` wide; indices stay inside a map of `mapLength`.
tBytes storedPixels(int count, int bytes, int mapLength) {
  tBytes out;
  for (int i = 0; i < count; ++i) {
    if (mapLength) {
      const int index = (i * 5 + i / 3) % mapLength;
      out.push_back(uint8_t(index));
      if (bytes == 2) out.push_back(uint8_t(index >> 8));
      continue;
    }
    for (int k = 0; k < bytes; ++k) out.push_back(patternByte(i * bytes + k));
  }
  return out;
}

// Packs stored pixels into run-length packets: a run wherever two neighbours match, raw
// packets between. The pattern is repeated in pairs so both kinds of packet appear.
tBytes rlePack(const tBytes& pixels, int bytes) {
  tBytes out;
  const size_t count = pixels.size() / bytes;
  size_t i = 0;
  auto same = [&](size_t a, size_t b) {
    return b < count && std::equal(pixels.begin() + a * bytes, pixels.begin() + (a + 1) * bytes, pixels.begin() + b * bytes);
  };
  while (i < count) {
    size_t n = 1;
    if (same(i, i + 1)) {
      while (n < 128 && same(i, i + n)) ++n;
      out.push_back(uint8_t(127 + n));
      out.insert(out.end(), pixels.begin() + i * bytes, pixels.begin() + (i + 1) * bytes);
    } else {
      while (n < 128 && i + n < count && !same(i + n - 1, i + n)) ++n;
      out.push_back(uint8_t(n - 1));
      out.insert(out.end(), pixels.begin() + i * bytes, pixels.begin() + (i + n) * bytes);
    }
    i += n;
  }
  return out;
}

tBytes tgaFile(const sTgaKind& k, int width, int height) {
  const int mapLength = k.mapBits ? 40 : 0;
  const int bytes = (k.bits + 7) / 8;
  tBytes stored = storedPixels(width * height, bytes, mapLength);
  // Pairs of equal pixels give the encoder runs to make.
  for (size_t i = 0; i + 2 * bytes <= stored.size(); i += 4 * bytes)
    std::copy(stored.begin() + i, stored.begin() + i + bytes, stored.begin() + i + bytes);
  tBytes f = {3, uint8_t(mapLength ? 1 : 0), uint8_t(k.type)};
  put16(f, 0);
  put16(f, mapLength);
  f.push_back(uint8_t(k.mapBits));
  put16(f, 0);
  put16(f, 0);
  put16(f, width);
  put16(f, height);
  f.push_back(uint8_t(k.bits));
  f.push_back(k.descriptor);
  f.insert(f.end(), {'I', 'D', '!'});
  const tBytes map = storedPixels(mapLength, (k.mapBits + 7) / 8, 0);
  f.insert(f.end(), map.begin(), map.end());
  const tBytes data = k.type & 8 ? rlePack(stored, bytes) : stored;
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

struct sBmpKind {
  const char* name;
  int bits;
  uint32_t compression;
  uint32_t infoSize;
  uint32_t masks[4];
  bool topDown;
  int paletteEntries;  // 0: as many as the bits allow
  int outBits;
};

tBytes bmpFile(const sBmpKind& k, int width, int height) {
  const int stride = (width * k.bits + 31) / 32 * 4;
  const int entries = k.bits <= 8 ? (k.paletteEntries ? k.paletteEntries : 1 << k.bits) : 0;
  const bool maskAfterHeader = k.compression == 3 && k.infoSize == 40;
  const uint32_t dataOffset = 14 + k.infoSize + (maskAfterHeader ? 12 : 0) + entries * 4;
  tBytes f = {'B', 'M'};
  put32(f, dataOffset + stride * height);
  put32(f, 0);
  put32(f, dataOffset);
  put32(f, k.infoSize);
  put32(f, width);
  put32(f, k.topDown ? uint32_t(-height) : uint32_t(height));
  put16(f, 1);
  put16(f, k.bits);
  put32(f, k.compression);
  put32(f, stride * height);
  put32(f, 2835);
  put32(f, 2835);
  put32(f, k.paletteEntries);
  put32(f, 0);
  if (k.infoSize > 40) {
    for (int i = 0; i < 4; ++i) put32(f, k.masks[i]);
    put32(f, 0x73524742);  // "sRGB" colour space
    f.resize(14 + k.infoSize, 0);
  }
  if (maskAfterHeader)
    for (int i = 0; i < 3; ++i) put32(f, k.masks[i]);
  for (int i = 0; i < entries; ++i) f.insert(f.end(), {patternByte(3 * i), patternByte(3 * i + 1), patternByte(3 * i + 2), 0});
  for (int r = 0; r < height; ++r) {
    tBytes row;
    if (k.bits < 8) {
      for (int x = 0; x < width; x += 8 / k.bits) {
        uint8_t b = 0;
        for (int s = 0; s < 8 / k.bits; ++s)
          b = uint8_t(b << k.bits | ((x + s < width ? (r * 3 + x + s) % entries : 0)));
        row.push_back(b);
      }
    } else if (k.bits == 8) {
      for (int x = 0; x < width; ++x) row.push_back(uint8_t((r * 7 + x * 3) % entries));
    } else {
      for (int x = 0; x < width * k.bits / 8; ++x) row.push_back(patternByte(r * 101 + x));
    }
    row.resize(stride, 0);
    f.insert(f.end(), row.begin(), row.end());
  }
  return f;
}

class ImageKindsTest : public cTempDirTest {
 protected:
  void write(const std::string& name, const tBytes& bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  tBytes readBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return tBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

  // The picture as ImageMagick decodes it: R, G, B, A per pixel, top row first.
  tBytes reference(const std::string& name) {
    EXPECT_TRUE(run("convert '" + name + "' -auto-orient -depth 8 rgba:'" + name + ".rgba'")) << name;
    return readBytes(name + ".rgba");
  }

  // Our picture turned into the reference layout: RGBA, top row first.
  tBytes ours(const cImage& image, bool bottomRowFirst) {
    const int bytes = image.bitsPerPixel() / 8;
    tBytes out;
    for (int r = 0; r < image.height(); ++r) {
      const int row = bottomRowFirst ? image.height() - 1 - r : r;
      for (int x = 0; x < image.width(); ++x) {
        const uint8_t* p = image.pixels() + (static_cast<size_t>(row) * image.width() + x) * bytes;
        out.insert(out.end(), {p[0], p[1], p[2], bytes == 4 ? p[3] : uint8_t(255)});
      }
    }
    return out;
  }

  // Compares colour always, alpha where our picture keeps one, each channel within `tolerance`.
  void expectSame(const std::string& name, bool bottomRowFirst, int expectedBits, int tolerance = 0,
                  bool compareAlpha = true) {
    cImage image;
    ASSERT_EQ(image.load(name.c_str()), 0) << name << "\n" << finishedLog();
    EXPECT_EQ(image.bitsPerPixel(), expectedBits) << name;
    const tBytes expected = reference(name);
    const tBytes got = ours(image, bottomRowFirst);
    ASSERT_EQ(got.size(), expected.size()) << name;
    int worst = 0;
    size_t worstAt = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      if (i % 4 == 3 && (expectedBits != 32 || !compareAlpha)) continue;
      const int d = std::abs(int(got[i]) - int(expected[i]));
      if (d > worst) worst = d, worstAt = i;
    }
    EXPECT_LE(worst, tolerance) << name << ": byte " << worstAt << " is " << int(got[worstAt]) << ", ImageMagick has "
                                << int(expected[worstAt]);
  }
};

TEST_F(ImageKindsTest, EveryTgaTypeDepthAndOriginMatchesImageMagick) {
  const std::vector<sTgaKind> kinds = {
      {"raw24.tga", 2, 24, 0, 0x00, 24},           {"raw24right.tga", 2, 24, 0, 0x10, 24},
      {"raw24top.tga", 2, 24, 0, 0x20, 24},        {"raw24topright.tga", 2, 24, 0, 0x30, 24},
      {"raw32right.tga", 2, 32, 0, 0x18, 32},      {"rle24right.tga", 10, 24, 0, 0x10, 24},
      {"rle32topright.tga", 10, 32, 0, 0x38, 32},  {"rle24top.tga", 10, 24, 0, 0x20, 24},
      {"raw15.tga", 2, 15, 0, 0x00, 24},           {"raw16alpha.tga", 2, 16, 0, 0x01, 32},
      {"rle16top.tga", 10, 16, 0, 0x21, 32},       {"map8x24.tga", 1, 8, 24, 0x00, 24},
      {"map8x32right.tga", 1, 8, 32, 0x18, 32},    {"map8x16.tga", 1, 8, 16, 0x20, 24},
      {"rlemap8x24.tga", 9, 8, 24, 0x30, 24},      {"grey8.tga", 3, 8, 0, 0x00, 24},
      {"grey8topright.tga", 3, 8, 0, 0x30, 24},    {"rlegrey8.tga", 11, 8, 0, 0x10, 24},
  };
  for (const sTgaKind& k : kinds) {
    write(k.name, tgaFile(k, 7, 5));
    expectSame(k.name, false, k.outBits);
  }
}

TEST_F(ImageKindsTest, EveryBmpDepthMaskAndRowOrderMatchesImageMagick) {
  const std::vector<sBmpKind> kinds = {
      {"one.bmp", 1, 0, 40, {}, false, 0, 24},
      {"onetop.bmp", 1, 0, 40, {}, true, 0, 24},
      {"four.bmp", 4, 0, 40, {}, false, 0, 24},
      {"fourshort.bmp", 4, 0, 40, {}, true, 9, 24},
      {"eight.bmp", 8, 0, 40, {}, false, 0, 24},
      {"eighttop.bmp", 8, 0, 40, {}, true, 200, 24},
      {"sixteen555.bmp", 16, 0, 40, {}, false, 0, 24},
      {"sixteen565.bmp", 16, 3, 40, {0xF800, 0x07E0, 0x001F, 0}, true, 0, 24},
      {"twentyfour.bmp", 24, 0, 40, {}, false, 0, 24},
      {"twentyfourtop.bmp", 24, 0, 40, {}, true, 0, 24},
      // The fourth bytes of the pattern are not all zero, so they are the alpha.
      {"thirtytwo.bmp", 32, 0, 40, {}, false, 0, 32},
      {"thirtytwomasks.bmp", 32, 3, 40, {0xFF, 0xFF00, 0xFF0000, 0}, true, 0, 24},
      {"thirtytwov5alpha.bmp", 32, 3, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, false, 0, 32},
  };
  for (const sBmpKind& k : kinds) {
    write(k.name, bmpFile(k, 9, 4));
    expectSame(k.name, true, k.outBits);
  }
}

// Kinds where ImageMagick is no reference: it drops the alpha of grey-and-alpha TGA files and
// widens 4-bit BMP fields by shifting (so full intensity is 240). Expected blocks by hand.
TEST_F(ImageKindsTest, GreyAlphaTgaAndFourBitFieldBmpGiveTheirStoredLevels) {
  tBytes tga = {0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  put16(tga, 2);
  put16(tga, 1);
  tga.insert(tga.end(), {16, 0x28, 10, 200, 99, 7});
  write("greyalpha.tga", tga);
  cImage grey;
  ASSERT_EQ(grey.load("greyalpha.tga"), 0);
  EXPECT_EQ(grey.bitsPerPixel(), 32);
  EXPECT_EQ(tBytes(grey.pixels(), grey.pixels() + grey.byteCount()), (tBytes{10, 10, 10, 200, 99, 99, 99, 7}));

  sBmpKind k = {"", 16, 3, 124, {0x0F00, 0x00F0, 0x000F, 0xF000}, false, 0, 32};
  tBytes bmp = bmpFile(k, 2, 1);
  const size_t pixelsAt = bmp[10];
  bmp[pixelsAt] = 0x0F, bmp[pixelsAt + 1] = 0xF8;  // A 15, R 8, G 0, B 15
  bmp[pixelsAt + 2] = 0xF0, bmp[pixelsAt + 3] = 0x01;  // A 0, R 1, G 15, B 0
  write("fields.bmp", bmp);
  cImage fields;
  ASSERT_EQ(fields.load("fields.bmp"), 0);
  EXPECT_EQ(fields.bitsPerPixel(), 32);
  EXPECT_EQ(tBytes(fields.pixels(), fields.pixels() + fields.byteCount()), (tBytes{136, 0, 255, 255, 17, 255, 0, 0}));
}

struct sMadeKind {
  const char* name;
  const char* options;  // ImageMagick options that choose the kind of file
  int bits;
  int tolerance;
};

TEST_F(ImageKindsTest, PngJpegAndSgiFilesMadeByImageMagickDecodeAsItDoes) {
  // A smooth picture with an alpha ramp, so lossy coding stays close and every level is used.
  tBytes raw;
  const int width = 23, height = 11;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      raw.insert(raw.end(), {uint8_t(x * 11), uint8_t(y * 23), uint8_t(128 + x * 2 - y * 5), uint8_t(255 - x * 3 - y)});
  write("source.rgba", raw);
  const std::vector<sMadeKind> kinds = {
      {"rgba.png", "", 32, 0},
      {"rgb.png", "-alpha off", 24, 0},
      {"palette.png", "-alpha off -colors 16 PNG8:", 24, 0},
      {"grey.png", "-alpha off -colorspace Gray PNG8:", 24, 0},
      // ImageMagick narrows 16-bit grey through its own colour handling, a level apart.
      {"grey16.png", "-alpha off -colorspace Gray -depth 16 PNG48:", 24, 1},
      {"interlaced.png", "-interlace PNG", 32, 0},
      // Decoders of lossy files may round their transforms differently.
      {"colour.jpg", "-quality 90", 24, 2},
      {"grey.jpeg", "-colorspace Gray", 24, 2},
      {"plain.rgb", "-alpha off -compress None SGI:", 24, 0},
      {"packed.sgi", "-compress RLE SGI:", 32, 0},
      {"greyplain.bw", "-alpha off -colorspace Gray -compress None SGI:", 24, 0},
  };
  for (const sMadeKind& k : kinds) {
    // Options end with the output coder's prefix where the extension alone would not choose it.
    std::string options = k.options, prefix;
    const size_t colon = options.find(':');
    if (colon != std::string::npos) {
      const size_t blank = options.rfind(' ', colon);
      const size_t start = blank == std::string::npos ? 0 : blank + 1;
      prefix = options.substr(start, colon + 1 - start);
      options = options.substr(0, start);
    }
    ASSERT_TRUE(run("convert -size 23x11 -depth 8 rgba:source.rgba " + options + " " + prefix + k.name)) << k.name;
    expectSame(k.name, false, k.bits, k.tolerance);
  }
}

TEST_F(ImageKindsTest, AMissingPictureIsFoundUnderAnotherPictureExtension) {
  ASSERT_TRUE(run("convert -size 3x2 xc:'#FF8000' found.png"));
  ASSERT_TRUE(run("convert -size 4x1 xc:'#0000FF' -type TrueColor other.tga"));
  struct sCase {
    const char* asked;
    int width;
    const char* row;
  };
  for (const sCase& c : {sCase{"found.rgb", 3, "\"found.rgb\" not found, \"found.png\" used in its place"},
                         sCase{"found.jpg", 3, "\"found.jpg\" not found, \"found.png\" used in its place"},
                         sCase{"other.bmp", 4, "\"other.bmp\" not found, \"other.tga\" used in its place"}}) {
    cImage image;
    ASSERT_EQ(image.load(c.asked), 0) << c.asked;
    EXPECT_EQ(image.width(), c.width) << c.asked;
    EXPECT_NE(finishedLog().find(c.row), std::string::npos) << c.row;
  }
  cImage image;
  EXPECT_EQ(image.load("nowhere.rgb"), -1);
  EXPECT_NE(finishedLog().find("Cannot find image \"nowhere.rgb\"</td>"), std::string::npos);
}

struct sRefusal {
  const char* name;
  tBytes bytes;
  const char* row;
};

TEST_F(ImageKindsTest, EveryRefusalSaysWhy) {
  tBytes tga12 = tgaFile({"", 2, 24, 0, 0, 24}, 2, 2);
  tga12[16] = 12;
  tBytes tgaType5 = tga12;
  tgaType5[2] = 5;
  tBytes mapBits = tgaFile({"", 1, 8, 24, 0, 24}, 2, 2);
  mapBits[7] = 20;
  tBytes bmp2 = bmpFile({"", 8, 0, 40, {}, false, 0, 24}, 4, 1);
  bmp2[28] = 2;
  tBytes bmpRle = bmpFile({"", 8, 0, 40, {}, false, 0, 24}, 4, 1);
  bmpRle[30] = 1;
  tBytes bmpCut = bmpFile({"", 24, 0, 40, {}, false, 0, 24}, 4, 4);
  bmpCut.resize(bmpCut.size() - 3);
  const tBytes notPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H'};
  const tBytes notJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F'};
  std::vector<sRefusal> cases = {
      {"twelve.tga", tga12, "Unsupported format in file \"twelve.tga\": 12 bits per pixel in a true-colour TGA"},
      {"five.tga", tgaType5, "Unsupported format in file \"five.tga\": TGA image type 5"},
      {"mapbits.tga", mapBits, "Unsupported format in file \"mapbits.tga\": colour map entries of 20 bits"},
      {"two.bmp", bmp2, "Unsupported format in file \"two.bmp\": 2 bits per pixel in a BMP"},
      {"rle.bmp", bmpRle, "Unsupported format in file \"rle.bmp\": BMP compression 1 (run-length 8-bit) is not read"},
      {"cut.bmp", bmpCut, "File \"cut.bmp\" is invalid or corrupt: the pixel data is cut short"},
      {"cut.png", notPng, "File \"cut.png\" is invalid or corrupt: "},
      {"cut.jpg", notJpeg, "File \"cut.jpg\" is invalid or corrupt: "},
      {"text.sgi", tBytes(600, 'x'), "File \"text.sgi\" is invalid or corrupt: not an SGI picture"},
  };
  for (const sRefusal& c : cases) {
    write(c.name, c.bytes);
    cImage image;
    EXPECT_EQ(image.load(c.name), -1) << c.name;
    EXPECT_EQ(image.pixels(), nullptr) << c.name;
    EXPECT_NE(finishedLog().find(c.row), std::string::npos) << c.row << "\n" << finishedLog();
  }
}

TEST_F(ImageKindsTest, CompressedHeadersThatPromiseMoreThanTheirBytesAreRefusedUnallocated) {
  // A valid 1x1 picture whose header is then made to claim 16000 x 16000 pixels.
  ASSERT_TRUE(run("convert -size 1x1 xc:red small.png"));
  tBytes png = readBytes("small.png");
  ASSERT_GT(png.size(), 24u);
  for (int i : {16, 20}) png[i] = 0, png[i + 1] = 0, png[i + 2] = 0x3E, png[i + 3] = 0x80;
  write("huge.png", png);
  cImage image;
  EXPECT_EQ(image.load("huge.png"), -1);
  EXPECT_NE(finishedLog().find("huge.png\" is invalid or corrupt"), std::string::npos) << finishedLog();

  // An SGI picture of 16000 x 16000 whose every row shares one run of a few bytes.
  tBytes sgi(512, 0);
  sgi[0] = 0x01, sgi[1] = 0xDA, sgi[2] = 1, sgi[3] = 1, sgi[5] = 2;
  sgi[6] = 0x3E, sgi[7] = 0x80, sgi[8] = 0x3E, sgi[9] = 0x80;
  const uint32_t runAt = 512 + 16000 * 8;
  for (int row = 0; row < 16000; ++row)
    for (int k = 0; k < 4; ++k) sgi.push_back(uint8_t(runAt >> (24 - 8 * k)));
  for (int row = 0; row < 16000; ++row) sgi.insert(sgi.end(), {0, 0, 0, 3});
  sgi.insert(sgi.end(), {0x7F, 9, 0});
  write("huge.sgi", sgi);
  EXPECT_EQ(image.load("huge.sgi"), -1);
  EXPECT_NE(finishedLog().find("File \"huge.sgi\" is invalid or corrupt: the header promises more pixels"), std::string::npos);
}

}  // namespace
