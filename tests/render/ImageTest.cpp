/*
 * Checks how cImage reads TGA and BMP pictures. A test describes a picture in an sTga or sBmp, has
 * pictures::tga or pictures::bmp turn it into file bytes, damages those bytes in some cases,
 * writes them out and calls load. An accepted file is judged by its bytes in memory, where colours
 * stand as R, G, B though the files hold B, G, R. A refused one must return -1, and the tables of
 * broken files also want a null pixels() and a reason in the log. That log is searched after each
 * case, so the files in a table have different names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/Image.h"
#include "support/Pictures.h"
#include "support/TempDir.h"

namespace {

class ImageTest : public cTempDirTest {
 protected:
  // Copies byteCount() bytes from pixels(), so it needs a load that returned 0: a refused one
  // leaves the pointer null.
  std::vector<uint8_t> loaded(const cImage& image) const {
    return std::vector<uint8_t>(image.pixels(), image.pixels() + image.byteCount());
  }
  // Including the closing cell tag in the search makes the logged message end where the expected
  // text ends.
  bool logHas(const std::string& message) { return finishedLog().find(message + "</td>") != std::string::npos; }
};

// Four B, G, R pixels: file rows [p q] then [r s].
const std::vector<uint8_t> PQRS = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

pictures::sTga tga2x2(bool rle) {
  pictures::sTga t;
  t.width = 2;
  t.height = 2;
  t.filePixels = PQRS;
  t.rle = rle;
  return t;
}

TEST_F(ImageTest, TgaRowsComeOutReversedWithRedAndBlueExchanged) {
  for (const bool rle : {false, true}) {
    pictures::writeFile("p.tga", pictures::tga(tga2x2(rle)));
    cImage image;
    ASSERT_EQ(image.load("p.tga"), 0) << "rle " << rle;
    EXPECT_EQ(image.width(), 2);
    EXPECT_EQ(image.height(), 2);
    EXPECT_EQ(image.bitsPerPixel(), 24);
    // Memory rows [r s] then [p q], each R, G, B.
    EXPECT_EQ(loaded(image), (std::vector<uint8_t>{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4})) << "rle " << rle;
  }
}

TEST_F(ImageTest, RunLengthEncodedTgaEqualsTheUncompressedOne) {
  // Runs, lone pixels and a run longer than one packet, over row ends.
  std::vector<uint8_t> pixels;
  for (int i = 0; i < 13 * 23; ++i) {
    // The first 150 pixels share one colour, more than the 128 a TGA packet can hold, and cross
    // the ends of the 13-pixel rows. After that, i = 151 and 152 both give 30, a pair, while 153,
    // 154 and 155 give 153, 30 and 31, lone pixels. Values above 255 wrap to a byte.
    const int v = i < 150 ? 7 : (i % 3 == 0 ? i : i / 5);
    pixels.insert(pixels.end(), {uint8_t(v), uint8_t(v * 3), uint8_t(v * 7), uint8_t(255 - v)});
  }
  pictures::sTga t;
  t.width = 13;
  t.height = 23;
  t.bitsPerPixel = 32;
  t.filePixels = pixels;
  pictures::writeFile("raw.tga", pictures::tga(t));
  t.rle = true;
  const std::string rle = pictures::tga(t);
  // Shows that the encoder really packed something: the pixels alone are 299 * 4 = 1196 bytes.
  // Without this, two unpacked files could be compared and the test would still pass.
  ASSERT_LT(rle.size(), pixels.size());
  pictures::writeFile("rle.tga", rle);
  cImage raw, packed;
  ASSERT_EQ(raw.load("raw.tga"), 0);
  ASSERT_EQ(packed.load("rle.tga"), 0);
  EXPECT_EQ(loaded(raw), loaded(packed));
}

TEST_F(ImageTest, ThirtyTwoBitTgaKeepsItsAlpha) {
  pictures::sTga t;
  t.width = 1;
  t.height = 1;
  t.bitsPerPixel = 32;
  t.filePixels = {10, 20, 30, 40};
  pictures::writeFile("a.tga", pictures::tga(t));
  cImage image;
  ASSERT_EQ(image.load("a.tga"), 0);
  EXPECT_EQ(image.bitsPerPixel(), 32);
  EXPECT_EQ(loaded(image), (std::vector<uint8_t>{30, 20, 10, 40}));
}

TEST_F(ImageTest, TgaWithTopOriginAndImageIdGivesTheSameMemoryAsTheDefaultLayout) {
  pictures::writeFile("bottom.tga", pictures::tga(tga2x2(false)));
  for (const bool rle : {false, true}) {
    pictures::sTga t = tga2x2(rle);
    // The same picture stored top row first, with an ID text and an unused colour map.
    t.filePixels = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
    // Bit 0x20 says that the first stored row is the top one, so [r s] then [p q] must reach
    // memory unreversed. The ID text and the colour map set below lie between header and pixels,
    // and the reader has to step over both.
    t.descriptor = 0x20;
    t.imageId = "made by hand";
    t.colourMapEntries = 3;
    pictures::writeFile("top.tga", pictures::tga(t));
    cImage bottom, top;
    ASSERT_EQ(bottom.load("bottom.tga"), 0);
    ASSERT_EQ(top.load("top.tga"), 0) << "rle " << rle;
    EXPECT_EQ(loaded(top), loaded(bottom)) << "rle " << rle;
  }
}

TEST_F(ImageTest, RunPastTheLastPixelIsCutAtIt) {
  pictures::sTga t;
  t.width = 2;
  t.height = 1;
  t.rle = true;
  std::string bytes = pictures::tga(t);
  // One run packet of 100 pixels for an image of 2.
  bytes += static_cast<char>(127 + 100);
  // The packet byte is 227: the high bit marks a run and the low seven bits hold 99, one less than
  // the count. The colour fills both pixels, the other 98 repeats are dropped, and the load still
  // succeeds.
  bytes += std::string("\x01\x02\x03", 3);
  pictures::writeFile("run.tga", bytes);
  cImage image;
  ASSERT_EQ(image.load("run.tga"), 0);
  EXPECT_EQ(loaded(image), (std::vector<uint8_t>{3, 2, 1, 3, 2, 1}));
}

// A file that load must refuse, for the TGA and the BMP table alike. The message repeats the name,
// so the two have to be changed together.
struct sBadTga {
  const char* name;
  std::string bytes;
  const char* message;
};

// Takes the bytes by value, so the good file stays intact for the other cases. In a TGA header,
// byte 2 is the image type and byte 16 the bits per pixel.
std::string withHeaderByte(std::string bytes, size_t at, char value) {
  bytes[at] = value;
  return bytes;
}

TEST_F(ImageTest, BrokenTgaFilesAreRefusedWithTheirMessage) {
  const std::string good = pictures::tga(tga2x2(false));
  const std::string goodRle = pictures::tga(tga2x2(true));
  pictures::sTga huge;
  // 60000 * 60000 pixels of four bytes are 14.4 billion bytes, more than 32 bits can count. The 64
  // bytes of 0x80 added below form one-pixel runs of five bytes, enough for twelve pixels.
  huge.width = 60000;
  huge.height = 60000;
  huge.rle = true;
  huge.bitsPerPixel = 32;
  // After the 18 header bytes, 0x03 announces four raw pixels, or twelve bytes, but two follow. In
  // the next string 0x83 announces a run of four, but one of the three colour bytes follows.
  const std::string rawPacketShort = pictures::tga(tga2x2(true)).substr(0, 18) + std::string("\x03\x01\x02", 3);
  const std::string runPixelShort = pictures::tga(tga2x2(true)).substr(0, 18) + std::string("\x83\x01", 2);
  const std::vector<sBadTga> cases = {
      {"short.tga", good.substr(0, 10), "File \"short.tga\" is invalid or corrupt: the header is cut short"},
      {"paletted.tga", withHeaderByte(good, 2, 1),
       "Unsupported format in file \"paletted.tga\": a colour-mapped TGA without a colour map"},
      {"halfheader.tga", good.substr(0, 15), "File \"halfheader.tga\" is invalid or corrupt: the header is cut short"},
      {"twelve.tga", withHeaderByte(good, 16, 12),
       "Unsupported format in file \"twelve.tga\": 12 bits per pixel in a true-colour TGA (15, 16, 24 or 32 are read)"},
      {"truncated.tga", good.substr(0, good.size() - 1),
       "File \"truncated.tga\" is invalid or corrupt: the pixel data is cut short"},
      {"nopackets.tga", goodRle.substr(0, 18), "File \"nopackets.tga\" is invalid or corrupt: the run-length packets end early"},
      {"rawshort.tga", rawPacketShort, "File \"rawshort.tga\" is invalid or corrupt: the run-length packets end early"},
      {"runshort.tga", runPixelShort, "File \"runshort.tga\" is invalid or corrupt: the run-length packets end early"},
      {"huge.tga", pictures::tga(huge) + std::string(64, '\x80'),
       "File \"huge.tga\" is invalid or corrupt: the run-length packets end early"},
  };
  for (const sBadTga& c : cases) {
    pictures::writeFile(c.name, c.bytes);
    cImage image;
    EXPECT_EQ(image.load(c.name), -1) << c.name;
    EXPECT_EQ(image.pixels(), nullptr) << c.name;
    EXPECT_TRUE(logHas(c.message)) << c.message;
  }
}

TEST_F(ImageTest, MissingPictureNamesItself) {
  cImage image;
  EXPECT_EQ(image.load("img\\nothing.tga"), -1);
  EXPECT_EQ(image.load("img\\nothing.bmp"), -1);
  const std::string log = finishedLog();
  EXPECT_NE(log.find("Cannot find image \"img\\nothing.tga\"</td>"), std::string::npos);
  EXPECT_NE(log.find("Cannot find image \"img\\nothing.bmp\"</td>"), std::string::npos);
}

TEST_F(ImageTest, DataPathsOpenWithBackslashesAndAnyCase) {
  pictures::writeFile("IMG/Alpha.TGA", pictures::tga(tga2x2(false)));
  cImage image;
  EXPECT_EQ(image.load("img\\alpha.tga"), 0);
}

TEST_F(ImageTest, EightBitBmpLooksColoursUpInItsPalette) {
  pictures::sBmp b;
  b.width = 4;
  b.height = 1;
  b.bitsPerPixel = 8;
  b.fileRows = {5, 0, 5, 255};
  // Entries are B, G, R triples, so entry n starts at 3 * n. Index 5 holds (10, 20, 30) and comes
  // out as 30, 20, 10; the last entry, 255, comes out as 0, 0, 1.
  b.paletteBgr.assign(256 * 3, 0);
  b.paletteBgr[5 * 3] = 10;
  b.paletteBgr[5 * 3 + 1] = 20;
  b.paletteBgr[5 * 3 + 2] = 30;
  b.paletteBgr[255 * 3] = 1;
  pictures::writeFile("pal.bmp", pictures::bmp(b));
  cImage image;
  ASSERT_EQ(image.load("pal.bmp"), 0);
  EXPECT_EQ(image.bitsPerPixel(), 24);
  EXPECT_EQ(loaded(image), (std::vector<uint8_t>{30, 20, 10, 0, 0, 0, 30, 20, 10, 0, 0, 1}));
}

// Three palette entries must do when no pixel uses an index above 2. Rows of three bytes are
// padded to four in the file; a reader that ignored this would start the second row one byte
// early.
TEST_F(ImageTest, EightBitBmpWithShortPaletteAndPaddedRows) {
  pictures::sBmp b;
  b.width = 3;
  b.height = 2;
  b.bitsPerPixel = 8;
  b.fileRows = {0, 1, 2, 2, 1, 0};
  b.paletteBgr = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  pictures::writeFile("short.bmp", pictures::bmp(b));
  cImage image;
  ASSERT_EQ(image.load("short.bmp"), 0);
  EXPECT_EQ(loaded(image), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST_F(ImageTest, PaddedTwentyFourBitBmpOfWidthTen) {
  pictures::sBmp b;
  b.width = 10;
  b.height = 3;
  for (int i = 0; i < 30; ++i)
    b.fileRows.insert(b.fileRows.end(), {uint8_t(i), uint8_t(100 + i), uint8_t(200 + i % 50)});
  const std::string bytes = pictures::bmp(b);
  // Ten pixels take 30 bytes, padded to 32, after 14 + 40 header bytes. This makes sure the file
  // has padding before the reader is tested on it.
  ASSERT_EQ(bytes.size(), 54u + 32u * 3u);
  pictures::writeFile("ten.bmp", bytes);
  cImage image;
  ASSERT_EQ(image.load("ten.bmp"), 0);
  ASSERT_EQ(image.width(), 10);
  std::vector<uint8_t> expected;
  for (int i = 0; i < 30; ++i) expected.insert(expected.end(), {uint8_t(200 + i % 50), uint8_t(100 + i), uint8_t(i)});
  EXPECT_EQ(loaded(image), expected);
}

// Bottom-up BMP rows keep their order in memory, whereas the default TGA rows above are reversed.
// The top-down file stores the same picture with its rows exchanged, so both must load to equal
// bytes.
TEST_F(ImageTest, BmpRowsKeepFileOrderAndTopDownFilesAreTurned) {
  pictures::sBmp b;
  b.width = 1;
  b.height = 2;
  b.fileRows = {1, 2, 3, 4, 5, 6};
  pictures::writeFile("up.bmp", pictures::bmp(b));
  b.topDown = true;
  b.fileRows = {4, 5, 6, 1, 2, 3};
  pictures::writeFile("down.bmp", pictures::bmp(b));
  cImage up, down;
  ASSERT_EQ(up.load("up.bmp"), 0);
  ASSERT_EQ(down.load("down.bmp"), 0);
  EXPECT_EQ(loaded(up), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
  EXPECT_EQ(loaded(down), loaded(up));
}

TEST_F(ImageTest, BrokenBmpFilesAreRefusedWithTheirMessage) {
  pictures::sBmp b;
  b.width = 8;
  b.height = 8;
  b.bitsPerPixel = 8;
  b.fileRows.assign(64, 1);
  b.paletteBgr.assign(256 * 3, 9);
  const std::string good = pictures::bmp(b);
  b.compression = 1;
  const std::string compressed = pictures::bmp(b);
  std::string two = good;
  // The bits per pixel are at byte 28: 14 bytes of file header, then 14 into the information
  // header.
  two[28] = 2;
  const std::vector<sBadTga> cases = {
      {"rle.bmp", compressed, "Unsupported format in file \"rle.bmp\": BMP compression 1 (run-length 8-bit) is not read"},
      {"two.bmp", two, "Unsupported format in file \"two.bmp\": 2 bits per pixel in a BMP (1, 4, 8, 16, 24 or 32 are read)"},
      {"cut.bmp", good.substr(0, good.size() - 5), "File \"cut.bmp\" is invalid or corrupt: the pixel data is cut short"},
      {"header.bmp", good.substr(0, 40),
       "File \"header.bmp\" is invalid or corrupt: the information header is cut short or of an unknown size"},
      {"palette.bmp", good.substr(0, 54 + 100), "File \"palette.bmp\" is invalid or corrupt: the palette is cut short"},
  };
  for (const sBadTga& c : cases) {
    pictures::writeFile(c.name, c.bytes);
    cImage image;
    EXPECT_EQ(image.load(c.name), -1) << c.name;
    EXPECT_EQ(image.pixels(), nullptr) << c.name;
    EXPECT_TRUE(logHas(c.message)) << c.message;
  }
}

TEST_F(ImageTest, TheReaderIsChosenByTheNameAlone) {
  pictures::sBmp b;
  b.width = 4;
  b.height = 1;
  b.fileRows.assign(12, 7);
  const std::string bmp = pictures::bmp(b);
  struct sCase {
    const char* name;
    int result;
  };
  // A mixed-case extension goes to the TGA reader, which refuses the BMP bytes.
  for (const sCase& c : {sCase{"a.bmp", 0}, sCase{"b.BMP", 0}, sCase{"c.Bmp", -1}, sCase{"d.bmp.old", 0}}) {
    pictures::writeFile(c.name, bmp);
    cImage image;
    EXPECT_EQ(image.load(c.name), c.result) << c.name;
  }
  // The 66 is the BMP's third byte, the low byte of its file size: 54 header bytes plus 12 of
  // pixels. A picture of another size would change this number.
  EXPECT_TRUE(logHas("Unsupported format in file \"c.Bmp\": TGA image type 66 (types 1, 2, 3, 9, 10 and 11 are read)"));
}

TEST_F(ImageTest, LoadingAgainReplacesThePixelsAndSwapIgnoresBytesOutsideAPixel) {
  pictures::writeFile("p.tga", pictures::tga(tga2x2(false)));
  cImage image;
  ASSERT_EQ(image.load("p.tga"), 0);
  const std::vector<uint8_t> before = loaded(image);
  // A 24-bit pixel has channels 0 to 2, so a swap that names 3 or -1 must change nothing.
  image.swapChannels(0, 3);
  image.swapChannels(-1, 1);
  EXPECT_EQ(loaded(image), before);
  image.swapChannels(0, 1);
  EXPECT_EQ(image.pixels()[0], before[1]);
  EXPECT_EQ(image.load("missing.tga"), -1);
  EXPECT_EQ(image.pixels(), nullptr);
}

}  // namespace
