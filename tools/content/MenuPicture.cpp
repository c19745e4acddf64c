// img\menu.tga: the menu's header (also the intro's title), the 14 buttons and their
// highlighted pictures at the places content/menu.cfg names, the scroll arrow, the slider
// knob, the two pictures of the credits page and the end picture.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "Canvas.h"
#include "FileWriter.h"
#include "Generator.h"
#include "PictureKit.h"
#include "Random.h"

namespace {

const int SIZE = 1024;

struct sButton {
  const char* key;
  const char* label;
};

const sButton BUTTONS[14] = {{"RETURN", "Return"},
                             {"NEWGAME", "New game"},
                             {"LOADGAME", "Load game"},
                             {"SETTINGS", "Settings"},
                             {"CREDITS", "Credits"},
                             {"QUIT", "Quit"},
                             {"AUDIO", "Audio"},
                             {"VIDEO", "Video"},
                             {"INPUT", "Input"},
                             {"DEFAULT", "Defaults"},
                             {"OK", "OK"},
                             {"CANCEL", "Cancel"},
                             {"LOAD", "Load"},
                             {"SAVE", "Save"}};

// Integer keys of a .cfg file (the game's own rules: key, blank, value; ~ starts a comment).
std::map<std::string, int> readIntKeys(const std::string& path) {
  std::map<std::string, int> keys;
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return keys;
  }
  char line[512];
  while (std::fgets(line, sizeof line, f)) {
    if (line[0] == '~' || std::strlen(line) <= 3) continue;
    char key[256];
    int value;
    if (std::sscanf(line, "%255s %d", key, &value) == 2) keys[key] = value;
  }
  std::fclose(f);
  return keys;
}

// The region in picture pixels (y from the top) of a texture-coordinate rectangle.
struct sRegion {
  int x0, y0, x1, y1;
};
sRegion fromTexture(float u0, float v0, float u1, float v1) {
  return {static_cast<int>(std::lround(u0 * SIZE)), static_cast<int>(std::lround((1 - v1) * SIZE)),
          static_cast<int>(std::lround(u1 * SIZE)), static_cast<int>(std::lround((1 - v0) * SIZE))};
}

void drawHeader(const sContext& ctx, cCanvas& c) {
  const sRegion r = fromTexture(0.00390625f, 0.74902344f, 0.68359375f, 0.99316406f);
  cCanvas banner(r.x1 - r.x0, r.y1 - r.y0);
  const float w = banner.width(), h = banner.height();
  banner.fillRoundRect(6, 6, w - 6, h - 6, 26, verticalGradient(6, rgba(10, 14, 46), h - 6, rgba(58, 74, 128)));
  cRandom rng(1001);
  drawStars(banner, rng, 20, 14, static_cast<int>(w) - 20, static_cast<int>(h * 0.55f), 90);
  // The gleaming moon that gives the game its name.
  banner.fillCircle(w - 118, 78, 58,
                    radialGradient(w - 118, 78, 58, sColour{1, 0.95f, 0.7f, 0.22f}, sColour{1, 0.9f, 0.6f, 0}));
  banner.fillCircle(w - 118, 78, 34, radialGradient(w - 126, 70, 40, rgba(255, 250, 222), rgba(236, 206, 140)));
  drawHills(banner, rng, 6, static_cast<int>(w) - 6, h - 6, 70, rgba(34, 46, 88));
  drawHills(banner, rng, 6, static_cast<int>(w) - 6, h - 6, 44, rgba(18, 26, 56));
  // Keep the hills inside the rounded plate.
  cCanvas clipped(banner.width(), banner.height());
  for (int y = 0; y < banner.height(); ++y) {
    for (int x = 0; x < banner.width(); ++x) {
      const float inside = 0.5f - distanceToRoundRect(x + 0.5f, y + 0.5f, 6, 6, w - 6, h - 6, 26);
      sColour px = banner.at(x, y);
      px.a *= inside < 0 ? 0 : (inside > 1 ? 1 : inside);
      clipped.blend(x, y, px, 1.0f);
    }
  }
  clipped.strokeRoundRect(6, 6, w - 6, h - 6, 26, 3, solid(rgba(214, 184, 112)));

  sTextStyle title;
  title.face = ctx.serifBold.get();
  title.size = 84;
  title.fill = verticalGradient(70, rgba(255, 244, 196), 150, rgba(214, 150, 52));
  title.outline = rgba(40, 24, 8);
  title.outlineRadius = 3;
  title.shadow = sColour{0, 0, 0, 0.7f};
  title.shadowBlur = 3;
  title.shadowX = 3;
  title.shadowY = 4;
  title.glow = sColour{1.0f, 0.85f, 0.45f, 0.35f};
  title.glowRadius = 6;
  drawText(clipped, title, "Morrowgleam", w / 2, 150, eAlign::CENTRE);
  sTextStyle sub;
  sub.face = ctx.serif.get();
  sub.size = 22;
  sub.fill = solid(rgba(214, 226, 255));
  sub.shadow = sColour{0, 0, 0, 0.8f};
  sub.shadowBlur = 1;
  sub.shadowX = 1;
  sub.shadowY = 2;
  drawText(clipped, sub, "a tale of the moonlit valley", w / 2, 196, eAlign::CENTRE);
  c.draw(clipped, r.x0, r.y0);
}

void drawButton(const sContext& ctx, cCanvas& c, int x0, int y0, int x1, int y1, const char* label, bool lit) {
  const float h = static_cast<float>(y1 - y0);
  if (lit) {
    c.fillRoundRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, h / 2 - 1,
                    verticalGradient(y0, rgba(255, 226, 140), y1, rgba(212, 140, 40)));
    c.strokeRoundRect(x0 + 1.5f, y0 + 1.5f, x1 - 1.5f, y1 - 1.5f, h / 2 - 1.5f, 1.5f, solid(rgba(120, 66, 10)));
  } else {
    c.fillRoundRect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, h / 2 - 1,
                    verticalGradient(y0, rgba(70, 88, 140, 235), y1, rgba(30, 40, 80, 235)));
    c.strokeRoundRect(x0 + 1.5f, y0 + 1.5f, x1 - 1.5f, y1 - 1.5f, h / 2 - 1.5f, 1.5f, solid(rgba(170, 186, 230)));
  }
  sTextStyle style;
  style.face = ctx.sansBold.get();
  style.size = 16;
  if (lit) {
    style.fill = solid(rgba(48, 24, 4));
    style.glow = sColour{1, 1, 0.9f, 0.5f};
    style.glowRadius = 2;
  } else {
    style.fill = solid(rgba(244, 246, 255));
    style.shadow = sColour{0, 0, 0, 0.6f};
    style.shadowBlur = 1;
    style.shadowX = 1;
    style.shadowY = 1;
  }
  drawText(c, style, label, (x0 + x1) / 2.0f, y0 + h / 2 + 6, eAlign::CENTRE);
}

void drawButtons(const sContext& ctx, cCanvas& c) {
  const std::map<std::string, int> keys = readIntKeys(ctx.contentDir + "/menu.cfg");
  auto key = [&](const std::string& k) {
    const auto it = keys.find(k);
    if (it == keys.end()) std::fprintf(stderr, "menu.cfg lacks %s\n", k.c_str());
    return it == keys.end() ? 0 : it->second;
  };
  for (const sButton& b : BUTTONS) {
    for (int lit = 0; lit < 2; ++lit) {
      const std::string base = std::string(lit ? "HL_" : "") + b.key;
      drawButton(ctx, c, key(base + "_LEFT"), key(base + "_TOP"), key(base + "_RIGHT"), key(base + "_BOTTOM"), b.label,
                 lit != 0);
    }
  }
}

void drawArrowAndKnob(cCanvas& c) {
  const sRegion a = fromTexture(0.203125f, 0.6611328f, 0.22460938f, 0.6826172f);
  const float cx = (a.x0 + a.x1) / 2.0f;
  c.fillRoundRect(a.x0 + 0.5f, a.y0 + 0.5f, a.x1 - 0.5f, a.y1 - 0.5f, 4,
                  verticalGradient(a.y0, rgba(90, 108, 160), a.y1, rgba(40, 52, 96)));
  c.fillPolygon({{cx, a.y0 + 5.0f}, {a.x1 - 5.0f, a.y1 - 7.0f}, {a.x0 + 5.0f, a.y1 - 7.0f}},
                solid(rgba(250, 236, 190)));
  const sRegion k = fromTexture(0.22558594f, 0.6611328f, 0.23339844f, 0.6826172f);
  c.fillRoundRect(k.x0 + 0.5f, k.y0 + 0.5f, k.x1 - 0.5f, k.y1 - 0.5f, 3,
                  verticalGradient(k.y0, rgba(255, 228, 150), k.y1, rgba(190, 120, 30)));
  c.strokeRoundRect(k.x0 + 1, k.y0 + 1, k.x1 - 1, k.y1 - 1, 2.5f, 1, solid(rgba(90, 50, 10)));
}

// A picture whose lower-left texture coordinate (u, v) and size w x h are given in pixels.
sRegion fromTexturePixels(int u, int v, int w, int h) { return {u, SIZE - v - h, u + w, SIZE - v}; }

void drawCreditPictures(const sContext& ctx, cCanvas& c) {
  const sRegion p1 = fromTexturePixels(static_cast<int>(0.681640625 * SIZE), static_cast<int>(0.09375 * SIZE), 191, 73);
  c.fillRoundRect(p1.x0 + 1, p1.y0 + 1, p1.x1 - 1, p1.y1 - 1, 12,
                  verticalGradient(p1.y0, rgba(40, 56, 104), p1.y1, rgba(18, 24, 56)));
  c.strokeRoundRect(p1.x0 + 2, p1.y0 + 2, p1.x1 - 2, p1.y1 - 2, 11, 2, solid(rgba(214, 184, 112)));
  sTextStyle small;
  small.face = ctx.sans.get();
  small.size = 14;
  small.fill = solid(rgba(200, 212, 244));
  drawText(c, small, "made entirely with", (p1.x0 + p1.x1) / 2.0f, p1.y0 + 26, eAlign::CENTRE);
  sTextStyle big;
  big.face = ctx.serifBold.get();
  big.size = 21;
  big.fill = verticalGradient(p1.y0 + 36, rgba(255, 240, 190), p1.y0 + 60, rgba(220, 160, 60));
  drawText(c, big, "free software", (p1.x0 + p1.x1) / 2.0f, p1.y0 + 58, eAlign::CENTRE);

  const sRegion p2 =
      fromTexturePixels(static_cast<int>(0.66796875 * SIZE), static_cast<int>(0.025390625 * SIZE), 303, 61);
  c.fillRoundRect(p2.x0 + 1, p2.y0 + 1, p2.x1 - 1, p2.y1 - 1, 12,
                  verticalGradient(p2.y0, rgba(248, 240, 220), p2.y1, rgba(222, 204, 164)));
  c.strokeRoundRect(p2.x0 + 2, p2.y0 + 2, p2.x1 - 2, p2.y1 - 2, 11, 2, solid(rgba(60, 70, 110)));
  sTextStyle lib;
  lib.face = ctx.sansBold.get();
  lib.size = 15;
  lib.fill = solid(rgba(30, 40, 80));
  drawText(c, lib, "SDL  \xb7  OpenGL  \xb7  OpenAL", (p2.x0 + p2.x1) / 2.0f, p2.y0 + 26, eAlign::CENTRE);
  drawText(c, lib, "Ogg Vorbis  \xb7  FreeType  \xb7  DejaVu", (p2.x0 + p2.x1) / 2.0f, p2.y0 + 48, eAlign::CENTRE);
}

void drawEndPicture(const sContext& ctx, cCanvas& c) {
  const sRegion e = fromTexturePixels(48, 95, 481, 69);
  // Shown alone on a black frame, so it fades to black at its edges.
  c.fillRect(e.x0, e.y0, e.x1, e.y1, [&](float x, float y) {
    const float edge = std::min(std::min(x - e.x0, e.x1 - x), std::min((y - e.y0) * 3, (e.y1 - y) * 3)) / 60.0f;
    const float t = edge < 0 ? 0 : (edge > 1 ? 1 : edge);
    return sColour{0.05f * t, 0.07f * t, 0.18f * t, 1};
  });
  sTextStyle end;
  end.face = ctx.serifBold.get();
  end.size = 34;
  end.fill = verticalGradient(e.y0 + 8, rgba(255, 244, 196), e.y0 + 40, rgba(214, 150, 52));
  end.glow = sColour{1, 0.8f, 0.4f, 0.3f};
  end.glowRadius = 4;
  drawText(c, end, "The End", (e.x0 + e.x1) / 2.0f, e.y0 + 38, eAlign::CENTRE);
  sTextStyle thanks;
  thanks.face = ctx.serif.get();
  thanks.size = 15;
  thanks.fill = solid(rgba(200, 212, 244));
  drawText(c, thanks, "The valley sleeps in peace. Thank you for playing.", (e.x0 + e.x1) / 2.0f, e.y0 + 60,
           eAlign::CENTRE);
}

}  // namespace

bool makeMenuPicture(const sContext& ctx) {
  cCanvas c(SIZE, SIZE);
  c.fill(rgba(255, 255, 255, 0));
  drawHeader(ctx, c);
  drawButtons(ctx, c);
  drawArrowAndKnob(c);
  drawCreditPictures(ctx, c);
  drawEndPicture(ctx, c);
  return writeTga(ctx.out("img/menu.tga"), c, true);
}
