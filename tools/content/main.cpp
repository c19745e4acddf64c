// make_content: writes every generated picture, sound, piece of music and the default
// settings list into the game directory. Usage:
//   make_content CONTENT_DIR GAME_DIR [--fonts DIR] [STEP...]
// Steps: font menu hud credits icons particles sounds music settings characters landscapes
// footsteps (default: all).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Generator.h"

namespace {

struct sStep {
  const char* name;
  bool (*run)(const sContext&);
};

// The loop in main runs these in table order, except music, which it skips by name. The music
// entry is still needed here, because step names on the command line are checked against this
// table.
const sStep STEPS[] = {
    {"font", makeFontSheet},         {"menu", makeMenuPicture},      {"hud", makeHudPictures},
    {"credits", makeCreditsPicture}, {"icons", makeItemIcons},       {"particles", makeParticlePictures},
    {"sounds", makeSounds},          {"settings", makeSettingsList}, {"music", makeMusic},
    {"characters", makeCharacters},  {"landscapes", makeLandscapes}, {"footsteps", makeFootstepSounds},
};

// All five faces must open, even when the chosen steps draw no text; otherwise main stops before
// any step runs.
bool openFonts(sContext& ctx) {
  ctx.sans = cTypeface::open(ctx.fontDir, "DejaVuSans.ttf");
  ctx.sansBold = cTypeface::open(ctx.fontDir, "DejaVuSans-Bold.ttf");
  ctx.mono = cTypeface::open(ctx.fontDir, "DejaVuSansMono.ttf");
  ctx.serif = cTypeface::open(ctx.fontDir, "DejaVuSerif.ttf");
  ctx.serifBold = cTypeface::open(ctx.fontDir, "DejaVuSerif-Bold.ttf");
  return ctx.sans && ctx.sansBold && ctx.mono && ctx.serif && ctx.serifBold;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CONTENT_DIR GAME_DIR [--fonts DIR] [STEP...]\n", argv[0]);
    return 2;
  }
  sContext ctx;
  ctx.contentDir = argv[1];
  ctx.gameDir = argv[2];
  ctx.fontDir = "/usr/share/fonts/truetype/dejavu";
  std::vector<std::string> wanted;
  for (int i = 3; i < argc; ++i) {
    // A trailing --fonts with no directory after it falls through to the step names and is
    // rejected there as unknown.
    if (std::strcmp(argv[i], "--fonts") == 0 && i + 1 < argc) {
      ctx.fontDir = argv[++i];
    } else {
      wanted.push_back(argv[i]);
    }
  }
  // Names are checked before fonts are opened or steps started, so a misspelt step ends with 2 and
  // leaves the game directory untouched.
  for (const std::string& w : wanted) {
    bool known = false;
    for (const sStep& s : STEPS) known = known || w == s.name;
    if (!known) {
      std::fprintf(stderr, "unknown step %s\n", w.c_str());
      return 2;
    }
  }
  if (!openFonts(ctx)) return 1;

  auto selected = [&](const char* name) {
    if (wanted.empty()) return true;
    for (const std::string& w : wanted)
      if (w == name) return true;
    return false;
  };

  const auto start = std::chrono::steady_clock::now();
  // Music takes longest; it runs beside the pictures on its own threads.
  bool musicOk = true;
  // The thread shares ctx with the steps below by reference, so ctx must not change from here
  // until the join.
  std::thread music;
  if (selected("music")) music = std::thread([&] { musicOk = makeMusic(ctx); });
  bool ok = true;
  // A failed step is reported and remembered, but the remaining ones still run.
  for (const sStep& s : STEPS) {
    if (std::strcmp(s.name, "music") == 0 || !selected(s.name)) continue;
    if (!s.run(ctx)) {
      std::fprintf(stderr, "content step %s failed\n", s.name);
      ok = false;
    }
  }
  // The join has to come before musicOk is read, since the thread writes it without a lock. A
  // std::thread destroyed while still joinable would also end the program. Without music selected
  // there is nothing to join.
  if (music.joinable()) music.join();
  if (!musicOk) std::fprintf(stderr, "content step music failed\n");
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("content written to %s in %.1f s\n", ctx.gameDir.c_str(), seconds);
  return ok && musicOk ? 0 : 1;
}
