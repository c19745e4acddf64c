/*
 * Checks how the console reads, keeps and writes settings.cfl. Most tests lay down a file first,
 * because a new console reads it when it starts, then change the live record and look at the file
 * or at a second console. cConsole::destroy() saves the live record under LATEST, and the next
 * console() call builds a new console from what is on disk, so the two together act as a quit and
 * a restart. The rest covers named saves, the hooks a load calls and the camera input worked out
 * from the settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui/ConsoleFixture.h"

namespace {

class ConsoleSettingsTest : public cConsoleTest {};

// Two calls with the same arguments give equal records, so a test can compare a loaded record with
// a fresh call instead of checking field by field. bindings[2] gets 276, SDL's code for the left
// arrow.
cSettings recordWith(uint8_t options, float music) {
  cSettings s = cSettings::builtInDefaults();
  s.options = options;
  s.musicVolume = music;
  s.bindings[2] = 276;
  return s;
}

TEST_F(ConsoleSettingsTest, StartsFromLatestAndSavesItAtShutdown) {
  // DEFAULT is written first and LATEST second; the checks on records[0] and records[1] below rely
  // on that order.
  writeSettingsFile({{cSettingsFile::DEFAULT, recordWith(1, 0.5f)}, {cSettingsFile::LATEST, recordWith(2, 0.25f)}});
  EXPECT_FLOAT_EQ(console()->settings().musicVolume, 0.25f);
  EXPECT_EQ(console()->currentSettingsName(), "") << "the LATEST entry is not a player's name";

  console()->settings().sensitivity = 0.0042f;
  // Copied by value, because destroy() ends the console that holds the record.
  const cSettings live = console()->settings();
  cConsole::destroy();

  const cSettingsFile file = readSettingsFile();
  ASSERT_EQ(file.names.size(), 2u) << "LATEST replaced in place";
  EXPECT_EQ(file.names[1], cSettingsFile::LATEST);
  EXPECT_TRUE(file.records[1] == live);
  EXPECT_FLOAT_EQ(file.records[0].musicVolume, 0.5f) << "DEFAULT untouched";

  EXPECT_TRUE(console()->settings() == live) << "the next start restores it";
}

TEST_F(ConsoleSettingsTest, WithoutLatestTheDefaultEntryIsUsed) {
  // "mine" stands first, so a console that simply took the first entry in the file would fail
  // here.
  writeSettingsFile({{"mine", recordWith(0, 0.1f)}, {cSettingsFile::DEFAULT, recordWith(4, 0.6f)}});
  EXPECT_TRUE(console()->settings() == recordWith(4, 0.6f));
  EXPECT_EQ(console()->currentSettingsName(), "");
}

TEST_F(ConsoleSettingsTest, WithNeitherEntryTheBuiltInDefaultsAreUsed) {
  writeSettingsFile({{"mine", recordWith(0, 0.1f)}});
  EXPECT_TRUE(console()->settings() == cSettings::builtInDefaults());
  // destroy() writes settings.cfl again, so it has to come before the remove. In the other order
  // the next console would find a freshly saved LATEST entry.
  cConsole::destroy();
  std::remove("settings.cfl");
  EXPECT_TRUE(console()->settings() == cSettings::builtInDefaults()) << "no settings.cfl at all";
}

TEST_F(ConsoleSettingsTest, AFileCutInsideARecordKeepsWhatCameBeforeAndIsKeptAside) {
  writeSettingsFile({{cSettingsFile::DEFAULT, recordWith(1, 0.1f)}, {cSettingsFile::LATEST, recordWith(2, 0.3f)}});
  const std::string whole = readFile("settings.cfl");
  // LATEST cut in the middle of its record.
  const std::string damaged = whole.substr(0, 4 + 20 + 214 + 100);
  // The cut leaves 4 + 20 + 214 + 100 = 338 bytes, with DEFAULT complete and LATEST short of its
  // end. It must be on disk before the first console() call reads it.
  writeFile("settings.cfl", damaged);
  EXPECT_TRUE(console()->settings() == recordWith(1, 0.1f)) << "the defaults were read whole";
  console()->settings().musicVolume = 0.125f;
  // A failed load returns -1 without touching the live record, so the 0.125 set just before has to
  // survive it.
  EXPECT_EQ(console()->loadSettings(cSettingsFile::LATEST), -1);
  EXPECT_FLOAT_EQ(console()->settings().musicVolume, 0.125f) << "the live record is unchanged";
  EXPECT_EQ(console()->loadSettings(cSettingsFile::DEFAULT), 0) << "the Defaults button still works";
  EXPECT_TRUE(console()->settings() == recordWith(1, 0.1f));
  console()->settings().musicVolume = 0.75f;
  cConsole::destroy();

  // The quit's save kept the damaged file and wrote the defaults and the last state whole.
  bool keptDamaged = false;
  // The test does not know the end of the kept file's name, so it searches by prefix; rfind with
  // position 0 matches only at the start of a name. The content must equal the damaged bytes
  // exactly.
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().filename().string().rfind("settings.cfl.damaged-", 0) == 0)
      keptDamaged = readFile(entry.path().filename().string()) == damaged;
  EXPECT_TRUE(keptDamaged);
  const cSettingsFile file = readSettingsFile();
  ASSERT_EQ(file.names, std::vector<std::string>({cSettingsFile::DEFAULT, cSettingsFile::LATEST}));
  EXPECT_TRUE(file.records[0] == recordWith(1, 0.1f));
  EXPECT_FLOAT_EQ(file.records[1].musicVolume, 0.75f);
  const std::string log = finishedLog();
  EXPECT_NE(log.find("settings.cfl\" is invalid or corrupt"), std::string::npos);
  EXPECT_NE(log.find("The damaged \"settings.cfl\" is kept as"), std::string::npos);
}

TEST_F(ConsoleSettingsTest, SavingUnderANewNameAppendsOneEntry) {
  writeSettingsFile({{cSettingsFile::LATEST, recordWith(0, 0.1f)}});
  const size_t before = readFile("settings.cfl").size();
  console()->settings().musicVolume = 0.7f;
  EXPECT_EQ(console()->saveSettings("mine"), 0);
  // The new entry for "mine" adds 10 + 214 = 224 bytes. The later save to LATEST replaces an entry
  // that is already there, so the size does not change again.
  EXPECT_EQ(readFile("settings.cfl").size(), before + 10 + 214);
  EXPECT_EQ(console()->currentSettingsName(), "mine");
  EXPECT_EQ(console()->saveSettings(cSettingsFile::LATEST), 0);
  EXPECT_EQ(console()->currentSettingsName(), "mine") << "saving LATEST keeps the name";
  EXPECT_EQ(readFile("settings.cfl").size(), before + 10 + 214);

  std::vector<std::string> names;
  EXPECT_EQ(console()->listSettings(&names), 0);
  EXPECT_EQ(names, std::vector<std::string>({"mine"})) << "reserved entries are not listed";
}

TEST_F(ConsoleSettingsTest, SaveAndLoadCommands) {
  console()->settings().sensitivity = 0.003f;
  EXPECT_EQ(run("save_config mine"), std::vector<std::string>({"Settings saved to mine"}));
  console()->settings().sensitivity = 0.009f;
  EXPECT_EQ(run("load_config mine"), std::vector<std::string>({"Settings loaded from mine"}));
  EXPECT_FLOAT_EQ(console()->settings().sensitivity, 0.003f);
  EXPECT_EQ(run("load_config other"), std::vector<std::string>({"Unable to load settings other"}));
  EXPECT_FLOAT_EQ(console()->settings().sensitivity, 0.003f);
}

TEST_F(ConsoleSettingsTest, ListingAMissingFileFails) {
  // The leftover name shows that the list is cleared even when the call fails.
  std::vector<std::string> names = {"stale"};
  EXPECT_EQ(console()->listSettings(&names), -1);
  EXPECT_TRUE(names.empty());
}

TEST_F(ConsoleSettingsTest, LoadingPushesDisplayOptionsAndVolumes) {
  // Options 5 is 1 + 4, with the bit for 2 clear: of the three switches checked below, two come on
  // and one goes off.
  cSettings saved = recordWith(5, 0.3f);
  saved.effectsVolume = 0.6f;
  const uint8_t style[5] = {2, 1, 2, 3, 4};
  std::memcpy(saved.crosshairStyle, style, 5);
  writeSettingsFile({{"five", saved}});

  // -1 marks a hook that was not called, which a bool could not tell from a call with false.
  int crosshair = -1, fade = -1, shadows = -1;
  float sound = -1, music = -1;
  std::vector<uint8_t> pushedStyle;
  cConsoleHooks& hooks = console()->hooks();
  hooks.setShowCrosshair = [&](bool on) { crosshair = on; };
  hooks.setAutoHideStats = [&](bool on) { fade = on; };
  hooks.setShadows = [&](bool on) { shadows = on; };
  hooks.setCrosshairStyle = [&](const uint8_t* s) { pushedStyle.assign(s, s + 5); };
  hooks.setSoundVolume = [&](float v) { sound = v; };
  hooks.setMusicVolume = [&](float v) { music = v; };
  ASSERT_EQ(console()->loadSettings("five"), 0);
  EXPECT_EQ(crosshair, 1);
  EXPECT_EQ(fade, 0);
  EXPECT_EQ(shadows, 1);
  EXPECT_EQ(pushedStyle, std::vector<uint8_t>(style, style + 5));
  EXPECT_FLOAT_EQ(sound, 0.6f);
  EXPECT_FLOAT_EQ(music, 0.3f);
  EXPECT_EQ(console()->currentSettingsName(), "five");
}

// The last argument of cameraInput() picks the cameraMode entry, and the return value tells
// whether there is any input to apply.
TEST_F(ConsoleSettingsTest, CameraInputByMode) {
  cConsole* c = console();
  cSettings& s = c->settings();
  float x = 9, y = 9;

  s.cameraMode[1] = cSettings::CAMERA_INVERT_MOUSE;
  s.sensitivity = 0.001f;
  // Both mouse cases use this one delta. At sensitivity 0.001, x is 3 * 0.001 = 0.003, inverted y
  // is 0.002 and plain y is -0.002.
  c->setMouseDelta(3, -2);
  EXPECT_TRUE(c->cameraInput(&x, &y, 1));
  EXPECT_FLOAT_EQ(x, 0.003f);
  EXPECT_FLOAT_EQ(y, 0.002f);

  s.cameraMode[0] = cSettings::CAMERA_MOUSE;
  EXPECT_TRUE(c->cameraInput(&x, &y, 0));
  EXPECT_FLOAT_EQ(y, -0.002f);

  // A held arrow key counts as ten mouse steps: 10 * 0.005 = 0.05, negative for left.
  s.cameraMode[0] = cSettings::CAMERA_ARROWKEYS;
  s.sensitivity = 0.005f;
  setKey(SDLK_LEFT, true);
  EXPECT_TRUE(c->cameraInput(&x, &y, 0));
  EXPECT_FLOAT_EQ(x, -0.05f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  setKey(SDLK_LEFT, false);
  setKey(SDLK_UP, true);
  s.cameraMode[0] = cSettings::CAMERA_INVERT_ARROWKEYS;
  EXPECT_TRUE(c->cameraInput(&x, &y, 0));
  EXPECT_FLOAT_EQ(x, 0.0f);
  EXPECT_FLOAT_EQ(y, -0.05f);
  setKey(SDLK_UP, false);
  EXPECT_FALSE(c->cameraInput(&x, &y, 0)) << "no key held";

  s.cameraMode[0] = 4;
  // A mode outside the handled ones returns false and writes neither output; the 7s would show a
  // write.
  x = y = 7;
  EXPECT_FALSE(c->cameraInput(&x, &y, 0));
  EXPECT_FLOAT_EQ(x, 7);
  EXPECT_FLOAT_EQ(y, 7);
}

}  // namespace

TEST_F(ConsoleSettingsTest, AFailedSaveKeepsTheCurrentNameAndTheFile) {
  writeSettingsFile({{cSettingsFile::DEFAULT, recordWith(1, 0.1f)}, {"mine", recordWith(2, 0.2f)}});
  ASSERT_EQ(console()->loadSettings("mine"), 0);
  const std::string before = readFile("settings.cfl");
  console()->settings().musicVolume = 0.9f;
  // A name of 21 characters and DEFAULT are both refused. LATEST is reserved as well, yet saving
  // under it works, as SavingUnderANewNameAppendsOneEntry shows.
  const std::string refused[] = {"averyveryverylongname", "", cSettingsFile::DEFAULT};
  for (const std::string& name : refused) {
    EXPECT_EQ(console()->saveSettings(name), -1) << name;
    EXPECT_EQ(console()->currentSettingsName(), "mine") << name;
    EXPECT_EQ(readFile("settings.cfl"), before) << name;
  }
  // A file below settings.cfl.tmp makes that path a directory, so the save cannot use it as a
  // file. The failure must leave both the old file and the current name as they were.
  writeFile("settings.cfl.tmp/blocker", "x");
  EXPECT_EQ(console()->saveSettings("yours"), -1);
  EXPECT_EQ(console()->currentSettingsName(), "mine");
  EXPECT_EQ(readFile("settings.cfl"), before);
}
