#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Typeface.h"

// Everything a content step needs: where the hand-written content lives, where the game
// directory is, and the fonts every label is set in.
struct sContext {
  std::string contentDir;
  std::string gameDir;
  std::string fontDir;
  std::unique_ptr<cTypeface> sans, sansBold, mono, serif, serifBold;

  std::string out(const std::string& relative) const { return gameDir + "/" + relative; }
};

bool makeFontSheet(const sContext& ctx);
bool makeMenuPicture(const sContext& ctx);
bool makeHudPictures(const sContext& ctx);
bool makeCreditsPicture(const sContext& ctx);
bool makeItemIcons(const sContext& ctx);
bool makeParticlePictures(const sContext& ctx);
bool makeSounds(const sContext& ctx);
bool makeFootstepSounds(const sContext& ctx);
bool makeMusic(const sContext& ctx);
bool makeSettingsList(const sContext& ctx);
bool makeCharacters(const sContext& ctx);
bool makeLandscapes(const sContext& ctx);

// Drawing width of each character 32..126 of the proportional font set.
int proportionalGlyphWidth(int code);

// The 214-byte settings record the game starts with.
std::vector<uint8_t> defaultSettingsRecord();
