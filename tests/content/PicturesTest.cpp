// The generated pictures, read the way the game's loader reads them and sampled where the
// game samples them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ContentFiles.h"
#include "core/ConfigMgr.h"

namespace {

struct sPictureCase {
  const char* file;
  int width, height, bitsPerPixel;
};

const sPictureCase PICTURES[] = {
    {"img/alpha.tga", 256, 256, 32},       {"img/menu.tga", 1024, 1024, 32},
    {"img/pointer.tga", 32, 32, 32},       {"img/interface.tga", 128, 128, 32},
    {"img/crosshair.tga", 128, 128, 32},   {"img/credits.tga", 1024, 1024, 32},
    {"img/objects.tga", 256, 256, 32},     {"particles/explo32x32.tga", 32, 32, 32},
    {"particles/smoke04.tga", 64, 64, 32},
};

sLoadedPicture load(const std::string& file) {
  sLoadedPicture p;
  std::string problem;
  // EXPECT is used because the ASSERT macros leave with a plain return, which does not compile in
  // a function that returns a picture.
  EXPECT_TRUE(loadTgaLikeGame(gameDir() + "/" + file, p, problem)) << problem;
  return p;
}

// Share of pixels with alpha above 128 in a texture-pixel rectangle (origin bottom-left).
double coverage(const sLoadedPicture& p, int u, int v, int w, int h) {
  // The rectangle is not clamped and the fourth byte is read directly, so it must lie inside a
  // 32-bit picture.
  int covered = 0;
  for (int r = v; r < v + h; ++r)
    for (int x = u; x < u + w; ++x) covered += p.at(x, r)[3] > 128;
  return static_cast<double>(covered) / (w * h);
}

TEST(GeneratedPictures, EveryPictureHasTheSizeAndDepthItsUsersSample) {
  for (const sPictureCase& c : PICTURES) {
    SCOPED_TRACE(c.file);
    const sLoadedPicture p = load(c.file);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.bitsPerPixel, c.bitsPerPixel);
  }
}

// Each button appears twice in menu.cfg, plain and with the prefix HL_. Both rectangles must be
// filled, and the colours sampled from the two must clearly differ.
TEST(GeneratedPictures, MenuButtonsSitWhereMenuCfgCutsThem) {
  const sLoadedPicture menu = load("img/menu.tga");
  cConfigFile cfg(gameDir() + "/menu.cfg");
  const char* names[14] = {"RETURN", "NEWGAME", "LOADGAME", "SETTINGS", "CREDITS", "QUIT", "AUDIO",
                           "VIDEO",  "INPUT",   "DEFAULT",  "OK",       "CANCEL",  "LOAD", "SAVE"};
  for (const char* name : names) {
    double meanColour[2] = {0, 0};
    for (int lit = 0; lit < 2; ++lit) {
      const std::string base = std::string(lit ? "HL_" : "") + name;
      SCOPED_TRACE(base);
      const int left = cfg.getInt(base + "_LEFT"), right = cfg.getInt(base + "_RIGHT");
      const int top = cfg.getInt(base + "_TOP"), bottom = cfg.getInt(base + "_BOTTOM");
      ASSERT_LT(left, right);
      ASSERT_LT(top, bottom);
      // The menu's own sprite formula: v counts from the picture's bottom.
      const float u0 = left / 1024.0f, u1 = right / 1024.0f;
      // The config counts lines down from the top, while v counts up from the bottom, so the two
      // edges swap roles. Top 100 and bottom 150 become v0 = 874 / 1024 and v1 = 924 / 1024.
      const float v0 = (1024 - bottom) / 1024.0f, v1 = (1024 - top) / 1024.0f;
      // The inset of about 10 texels at the sides and 4 at top and bottom keeps the button's edges
      // out of the mean.
      EXPECT_GT(menu.meanAlpha(u0 + 0.01f, v0 + 0.004f, u1 - 0.01f, v1 - 0.004f), 200);
      // One texel stands for the button's colour, taken about 31 texels left of the middle. Its
      // channel sum ranges from 0 to 765, and the two states must differ by more than 60.
      const uint8_t* centre = menu.atTexture((u0 + u1) / 2 - 0.03f, (v0 + v1) / 2);
      meanColour[lit] = centre[0] + centre[1] + centre[2];
    }
    EXPECT_GT(std::fabs(meanColour[0] - meanColour[1]), 60) << name << ": highlight looks like the button";
  }
}

TEST(GeneratedPictures, MenuFixedRegionsHoldTheirPictures) {
  const sLoadedPicture menu = load("img/menu.tga");
  struct sRegion {
    const char* what;
    float u0, v0, u1, v1;
  };
  const sRegion regions[] = {
      {"header", 0.00390625f, 0.74902344f, 0.68359375f, 0.99316406f},
      {"scroll arrow", 0.203125f, 0.6611328f, 0.22460938f, 0.6826172f},
      {"slider knob", 0.22558594f, 0.6611328f, 0.23339844f, 0.6826172f},
      {"first credit picture", 0.681640625f, 0.09375f, 0.681640625f + 191 / 1024.0f, 0.09375f + 73 / 1024.0f},
      {"second credit picture", 0.66796875f, 0.025390625f, 0.66796875f + 303 / 1024.0f, 0.025390625f + 61 / 1024.0f},
      {"end picture", 48 / 1024.0f, 95 / 1024.0f, 529 / 1024.0f, 164 / 1024.0f},
  };
  for (const sRegion& r : regions) {
    SCOPED_TRACE(r.what);
    // A tenth is cut off on each side, so soft or rounded borders don't lower the mean of the
    // inner part.
    const float du = (r.u1 - r.u0) * 0.1f, dv = (r.v1 - r.v0) * 0.1f;
    EXPECT_GT(menu.meanAlpha(r.u0 + du, r.v0 + dv, r.u1 - du, r.v1 - dv), 200);
  }
  // Nothing was drawn in the free area to the right of the buttons.
  EXPECT_EQ(menu.meanAlpha(0.55f, 0.3f, 0.95f, 0.6f), 0);
  // The arrow points up: its light tip is near the top edge, the bottom corners are plate.
  const uint8_t* tip = menu.atTexture(0.2144f, 0.6748f);
  // The same column, six rows lower: 0.6748 falls in row 690 and 0.6689 in row 684, and rows count
  // upwards.
  const uint8_t* base = menu.atTexture(0.2144f, 0.6689f);
  EXPECT_GT(tip[0] + tip[1] + tip[2], 500);
  EXPECT_GT(base[0] + base[1] + base[2], 500);
  // On the tip's row but eight columns to the left, 211 instead of 219. It must be dark, which an
  // upside-down arrow with its wide end up here would not give.
  const uint8_t* besideTip = menu.atTexture(0.2061f, 0.6748f);
  EXPECT_LT(besideTip[0] + besideTip[1] + besideTip[2], 400);
}

TEST(GeneratedPictures, CreditPiecesSitAtTheIntrosCutOutsAndNowhereElse) {
  const sLoadedPicture credits = load("img/credits.tga");
  struct sPiece {
    int u, v, w, h;
  };
  // Rectangles are left, bottom, width and height in texels. Their order matters: indices 3 to 8
  // are tested below as filled captions, and the last one, which reaches the top right corner at
  // 430 + 594 = 1024 and 600 + 424 = 1024, is the title's backdrop.
  const sPiece pieces[] = {{512, 425, 235, 165}, {518, 383, 65, 29},  {514, 295, 169, 61},
                           {39, 869, 318, 132},  {39, 718, 318, 135}, {41, 621, 377, 70},
                           {41, 505, 295, 107},  {43, 387, 297, 109}, {42, 139, 209, 231},
                           {430, 600, 594, 424}};
  for (const sPiece& p : pieces) {
    SCOPED_TRACE(std::to_string(p.u) + "," + std::to_string(p.v));
    // The threshold is low because a piece may be thin lettering: 235 x 165 texels need just 388
    // covered ones.
    EXPECT_GT(coverage(credits, p.u, p.v, p.w, p.h), 0.01);
  }
  // Captions are drawn opaque over the 3D scene: they are filled plates.
  for (size_t i = 3; i < 9; ++i) EXPECT_GT(coverage(credits, pieces[i].u, pieces[i].v, pieces[i].w, pieces[i].h), 0.9);
  // The picture behind the title fills the whole window: opaque to its edges.
  EXPECT_GT(coverage(credits, 430, 600, 594, 424), 0.99);
  // Adds up alpha values instead of counting texels, so even a single faint one outside the pieces
  // fails the test. A margin of 8 texels around each piece is allowed: the first one covers
  // columns 504 to 754.
  long stray = 0;
  for (int r = 0; r < 1024; ++r) {
    for (int x = 0; x < 1024; ++x) {
      bool inside = false;
      for (const sPiece& p : pieces)
        inside = inside || (x >= p.u - 8 && x < p.u + p.w + 8 && r >= p.v - 8 && r < p.v + p.h + 8);
      if (!inside) stray += credits.at(x, r)[3];
    }
  }
  EXPECT_EQ(stray, 0);
}

TEST(GeneratedPictures, StatsPanelFramesTheHealthBarWhereItIsDrawn) {
  const sLoadedPicture panel = load("img/interface.tga");
  // Panel units map onto texture rows 32..127 (t from 0.25 to 1), one unit per pixel.
  auto atPanel = [&](int x, int y) { return panel.at(x, 32 + y); };
  // Ten samples along the middle of the bar, x 10 to 100. Panel y 19 is memory row 51.
  for (int x = 10; x < 101; x += 10) {
    const uint8_t* inside = atPanel(x, 19);
    EXPECT_GT(inside[3], 180);
    EXPECT_LT(inside[0] + inside[1] + inside[2], 60) << "the bar's track is dark at x " << x;
  }
  for (const int y : {13, 24}) {
    const uint8_t* frame = atPanel(50, y);
    // Blue is left out of the sum, so a yellowish or golden frame passes as well as a white one.
    EXPECT_GT(frame[0] + frame[1], 300) << "a light frame line at panel y " << y;
  }
  const uint8_t* leftEdge = atPanel(7, 19);
  EXPECT_GT(leftEdge[0] + leftEdge[1], 300);
  // The unused quarter below the panel stays clear.
  EXPECT_EQ(panel.meanAlpha(0, 0, 1, 0.25f), 0);
  // The rectangle starts at row 38, above the clear quarter that ends at row 31, and stops short
  // of the panel's outer edges.
  EXPECT_GT(panel.meanAlpha(0.1f, 0.3f, 0.9f, 0.95f), 200);
}

TEST(GeneratedPictures, FourDifferentCrosshairsOnePerQuarter) {
  const sLoadedPicture cross = load("img/crosshair.tga");
  std::vector<std::vector<uint8_t>> quarters;
  for (int style = 0; style < 4; ++style) {
    // Bit 0 of the style picks the right half and bit 1 the upper half, since v counts from the
    // bottom. Style 2 therefore reads columns 0 to 63 of rows 64 to 127.
    const float u0 = (style & 1) ? 0.5f : 0, v0 = (style & 2) ? 0.5f : 0;
    SCOPED_TRACE(style);
    std::vector<uint8_t> alpha;
    for (int r = 0; r < 64; ++r)
      for (int x = 0; x < 64; ++x)
        alpha.push_back(cross.at(static_cast<int>(u0 * 128) + x, static_cast<int>(v0 * 128) + r)[3]);
    int inked = 0;
    for (uint8_t a : alpha) inked += a > 128;
    EXPECT_GT(inked, 40);
    // Edges of the quarter are clear, so no neighbour bleeds into the 48 x 48 quad.
    for (int i = 0; i < 64; ++i) {
      // The quarter is stored row by row with 64 values each, so index i runs along its lowest row
      // and i * 64 up its leftmost column.
      EXPECT_EQ(alpha[static_cast<size_t>(i)], 0);
      EXPECT_EQ(alpha[static_cast<size_t>(i) * 64], 0);
    }
    // Comparing with the earlier quarters before adding this one checks each pair once, six in
    // total.
    for (const std::vector<uint8_t>& other : quarters) EXPECT_NE(other, alpha);
    quarters.push_back(alpha);
  }
}

TEST(GeneratedPictures, PointerTipIsTheTopLeftCorner) {
  const sLoadedPicture pointer = load("img/pointer.tga");
  // High v is the top of the picture: at 32 x 32 this is column 3 of row 27, four rows below the
  // top one.
  EXPECT_GT(pointer.alphaAtTexture(0.1f, 0.85f), 200);
  EXPECT_EQ(pointer.alphaAtTexture(0.95f, 0.05f), 0);
  EXPECT_EQ(pointer.alphaAtTexture(0.95f, 0.95f), 0);
}

TEST(GeneratedPictures, IconSheetHasFifteenIconsAndTheSelectionFrame) {
  const sLoadedPicture sheet = load("img/objects.tga");
  for (int cell = 0; cell < 16; ++cell) {
    const int col = cell % 4, row = cell / 4;
    SCOPED_TRACE(cell);
    // Cells are 64 texels square and count from the bottom left. More than 5 percent means at
    // least 205 of 4096 texels.
    EXPECT_GT(coverage(sheet, col * 64, row * 64, 64, 64), 0.05);
  }
  // Frame: opaque rim, see-through middle.
  EXPECT_GT(sheet.alphaAtTexture(0.7578f, 0.125f), 200);
  // The frame is cell 3, at the right end of the bottom row, with columns 192 to 255. This sample
  // is column 224, row 62, just inside its upper edge, and the next one is the cell's centre.
  EXPECT_GT(sheet.alphaAtTexture(0.875f, 0.2422f), 200);
  EXPECT_LT(sheet.alphaAtTexture(0.875f, 0.125f), 100);
}

TEST(GeneratedPictures, ParticlesAreSoftBlobs) {
  for (const char* file : {"particles/explo32x32.tga", "particles/smoke04.tga"}) {
    SCOPED_TRACE(file);
    const sLoadedPicture p = load(file);
    EXPECT_GT(p.alphaAtTexture(0.5f, 0.5f), 150);
    // The corner texels must be fully clear, or the square outline of the sprite would show around
    // the blob.
    EXPECT_EQ(p.alphaAtTexture(0.01f, 0.01f), 0);
    EXPECT_EQ(p.alphaAtTexture(0.99f, 0.99f), 0);
  }
}

// Reads a BMP straight from its file bytes without the game's loader. row assumes a 54-byte header
// and three bytes per pixel without padding, so expectLoadableBmp has to pass before it is used.
struct sBmp {
  std::vector<uint8_t> bytes;
  int width() const { return static_cast<int>(le32(bytes, 18)); }
  int height() const { return static_cast<int>(le32(bytes, 22)); }
  const uint8_t* row(int fileRow) const { return &bytes[54 + static_cast<size_t>(fileRow) * width() * 3]; }
};

// A failed ASSERT leaves just this function, so callers test HasFatalFailure before they touch any
// pixels.
void expectLoadableBmp(const sBmp& bmp, int width, int height) {
  ASSERT_GE(bmp.bytes.size(), 54u);
  EXPECT_EQ(bmp.bytes[0], 'B');
  EXPECT_EQ(bmp.bytes[1], 'M');
  // The pixels must follow directly after the 14-byte file header and the 40-byte info header.
  EXPECT_EQ(le32(bmp.bytes, 10), 54u);
  EXPECT_EQ(le32(bmp.bytes, 14), 40u);
  EXPECT_EQ(bmp.width(), width);
  EXPECT_EQ(bmp.height(), height);
  // The game's loader reads these four bytes as the bit count: 24 and no compression.
  EXPECT_EQ(le32(bmp.bytes, 28), 24u);
  // BMP pads rows to a multiple of four bytes. With three bytes per pixel, no padding arises
  // exactly when the width divides by four: 32 pixels make 96 bytes.
  EXPECT_EQ(width % 4, 0) << "rows must need no padding";
  EXPECT_EQ(bmp.bytes.size(), 54u + static_cast<size_t>(width) * height * 3);
}

TEST(GeneratedPictures, LoadingBannerFillsTheFortyRowsTheLoadingScreenShows) {
  sBmp bmp{readBytes(gameDir() + "/img/loading.bmp")};
  expectLoadableBmp(bmp, 128, 128);
  if (HasFatalFailure()) return;
  // Memory row = file row for BMP; the quad samples t 0 .. 0.3125, rows 0..39.
  auto brightness = [&](int from, int to) {
    long sum = 0;
    for (int r = from; r < to; ++r)
      for (int i = 0; i < 128 * 3; ++i) sum += bmp.row(r)[i];
    return static_cast<double>(sum) / ((to - from) * 128 * 3);
  };
  // Brightness is the mean over all colour bytes, from 0 to 255. Row 40, on the border of the
  // visible part, is in neither range.
  EXPECT_GT(brightness(0, 40), 20);
  EXPECT_EQ(brightness(41, 128), 0);
  // The lettering is upright: the dark gap under the text lies in the lower rows.
  EXPECT_GT(brightness(14, 30), brightness(3, 8));
}

TEST(GeneratedPictures, WindowIconIsAKeyedBmp) {
  cConfigFile window(gameDir() + "/window.cfg");
  // The config may write the path with backslashes, which are turned into slashes so that the file
  // can be opened here.
  std::string icon = window.getString("WINDOW_ICON");
  for (char& c : icon)
    if (c == '\\') c = '/';
  sBmp bmp{readBytes(gameDir() + "/" + icon)};
  expectLoadableBmp(bmp, 32, 32);
  if (HasFatalFailure()) return;
  // The key colour is 255, 0, 255, which reads the same in BMP's blue, green, red order as in red,
  // green, blue. Row 0 is the picture's bottom line and row 31 its top.
  const uint8_t* first = bmp.row(0);
  EXPECT_EQ(first[0], 255);
  EXPECT_EQ(first[1], 0);
  EXPECT_EQ(first[2], 255);
  const uint8_t* top = bmp.row(31);
  EXPECT_EQ(top[0], 255);
  EXPECT_EQ(top[2], 255);
  // Counts the pixels that don't have the key colour, judged by the first two bytes. More than 300
  // of the 1024 must belong to the icon itself.
  int picture = 0;
  for (int r = 0; r < 32; ++r)
    for (int x = 0; x < 32; ++x) picture += !(bmp.row(r)[x * 3] == 255 && bmp.row(r)[x * 3 + 1] == 0);
  EXPECT_GT(picture, 300);
}

}  // namespace
