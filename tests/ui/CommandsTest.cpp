/*
 * Checks the console commands by running typed lines and comparing the exact text they print, then
 * the settings, hooks or files they touch. The run helper returns just the lines added by that one
 * command, so earlier output does not disturb a test. Bindings hold the third-person slots at 0 to
 * 15 and the first-person slots at 16 to 31, so the two slots of one command lie 16 apart. Tests
 * of held keys write SDL's key state directly and call update to let time pass, because the locks
 * count down there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/Font.h"
#include "render/Renderer.h"
#include "ui/ConsoleCommands.h"
#include "ui/ConsoleFixture.h"

namespace {

class CommandsTest : public cConsoleTest {};

typedef std::vector<std::string> tLines;

// A line that begins with a blank is not split at all: the whole line becomes the name. After a
// name, blanks only separate, so runs of them and trailing ones add no parameter.
TEST_F(CommandsTest, LinesAreSplitAtBlanksWithoutEmptyParameters) {
  const struct {
    const char* line;
    const char* name;
    tLines params;
  } cases[] = {
      {"help", "help", {}},
      {"help quit", "help", {"quit"}},
      {"printParams  a   b ", "printParams", {"a", "b"}},
      {" help quit", " help quit", {}},
      {"   ", "   ", {}},
      {"", "", {}},
  };
  for (const auto& c : cases) {
    std::string name;
    tCommandParams params;
    cCommandRegistry::splitLine(c.line, &name, &params);
    // The quotes make leading and trailing blanks visible in a failure message.
    EXPECT_EQ(name, c.name) << '"' << c.line << '"';
    EXPECT_EQ(params, c.params) << '"' << c.line << '"';
  }
}

// The message quotes the name as it was split, so a line with a leading blank appears whole while
// "Help help" shows just its first word. A wrong count prints the count message alone.
TEST_F(CommandsTest, UnknownNamesAndWrongCountsAreReported) {
  EXPECT_EQ(run("jump"), tLines({"Unable to recognize command \"jump\""}));
  EXPECT_EQ(run(" help help"), tLines({"Unable to recognize command \" help help\""}));
  EXPECT_EQ(run("   "), tLines({"Unable to recognize command \"   \""}));
  EXPECT_EQ(run("Help help"), tLines({"Unable to recognize command \"Help\""})) << "names are case-sensitive";
  EXPECT_EQ(run("help a b"), tLines({"Command help takes 0-1 parameters"}));
  EXPECT_EQ(run("bind jump"), tLines({"Command bind takes 2-3 parameters"}));
}

TEST_F(CommandsTest, HelpPrintsDescriptions) {
  EXPECT_EQ(run("help help"), tLines({"help: Prints description for a command."}));
  EXPECT_EQ(run("help nothing"), tLines({"No commands called \"nothing\""}));
  // The long description goes on in a second line, cut by length and not at a blank: here after 92
  // characters, inside "<triangle".
  EXPECT_EQ(run("help dropOctree"),
            tLines({"dropOctree: usage: dropoctree <input> |eInput| <output> <minFaces> <maxGenerations> <size> <",
                    "triangle detection>"}));
  EXPECT_EQ(cCommandRegistry::instance()->description("nothing"), "");
}

TEST_F(CommandsTest, HelpWithoutAWordListsEveryCommand) {
  console();  // registers the game's commands
  // Added after the game's commands, so it is listed only if help reads the registry at the time
  // it runs.
  cCommandRegistry::instance()->add([](const tCommandParams&) { return 0; }, "zz_late", "Added later", 0, 0);
  const tLines out = run("help");
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out[0], "Console commands (help WORD describes one):");
  std::vector<std::string> listed;
  for (size_t i = 1; i < out.size(); ++i) {
    EXPECT_LE(out[i].size(), cConsole::LINE_LENGTH) << "a console line holds whole words only";
    std::string line = out[i];
    // Undoes the joining of names by ", ". A line that ends in a comma has no blank after it, so
    // the last word loses its comma separately: "ab, cd," gives ab, then "cd,", which becomes cd.
    for (size_t at = 0; at < line.size();) {
      const size_t comma = line.find(", ", at);
      const size_t end = comma == std::string::npos ? line.size() : comma;
      std::string word = line.substr(at, end - at);
      if (!word.empty() && word.back() == ',') word.pop_back();
      listed.push_back(word);
      at = comma == std::string::npos ? line.size() : comma + 2;
    }
  }
  const std::vector<std::string> known = cCommandRegistry::instance()->names();
  // Comparing the whole lists also catches a wrong order, a missing name or a name printed twice.
  EXPECT_EQ(listed, known);
  EXPECT_EQ(known.size(), 25u) << "the game's 24 commands and the one added here";
  for (const char* word : {"help", "load_saved", "detach_cam", "print_bind", "zz_late"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), word), listed.end()) << word;
}

TEST_F(CommandsTest, AddReplacesACommandOfTheSameName) {
  console();  // registers the game's commands
  // Adds up parameters rather than runs, so one run with a and b makes it 2. The game's own
  // detach_cam takes none, so this run gets through only if the limits were replaced together with
  // the function.
  int calls = 0;
  cCommandRegistry::instance()->add(
      [&](const tCommandParams& p) {
        calls += static_cast<int>(p.size());
        return 0;
      },
      "detach_cam", "Sets camera to free-flying mode", 0, 2);
  EXPECT_TRUE(run("detach_cam a b").empty());
  EXPECT_EQ(calls, 2);
}

TEST_F(CommandsTest, PrintParamsAndTheJoke) {
  EXPECT_EQ(run("printParams one two"), tLines({"one", "two"}));
  const tLines joke = run("h4xx0r");
  ASSERT_EQ(joke.size(), 8u);
  EXPECT_EQ(joke[3], "Oh noes!");
  EXPECT_EQ(joke[6], "yu0r Megahurtz haev b33n stoeled!!!!11one");
}

TEST_F(CommandsTest, QuitWithParametersStillQuits) {
  eGameState state = GS_PLAYING;
  console()->update(16, &state);
  EXPECT_TRUE(run("quit now please").empty());
  // The command is never handed this variable; update is what writes GS_QUIT into it.
  console()->update(16, &state);
  EXPECT_EQ(state, GS_QUIT);
}

// Index 0 is the third-person mode and index 1 the first-person one. The words store 1 for
// INVERTMOUSE, 2 for ARROWKEYS and 3 for INVERTARROWKEYS.
TEST_F(CommandsTest, SetCameraWordsAreCaseSensitive) {
  cSettings& s = console()->settings();
  s.cameraMode[0] = s.cameraMode[1] = 0;
  EXPECT_EQ(run("set_camera INVERTARROWKEYS"), tLines({"Third-person camera set", "First-person camera set"}));
  EXPECT_EQ(s.cameraMode[0], 3);
  EXPECT_EQ(s.cameraMode[1], 3);
  EXPECT_EQ(run("set_camera ARROWKEYS FIRSTPERSON"), tLines({"First-person camera set"}));
  EXPECT_EQ(s.cameraMode[0], 3);
  EXPECT_EQ(s.cameraMode[1], 2);
  EXPECT_EQ(run("set_camera INVERTMOUSE THIRDPERSON"), tLines({"Third-person camera set"}));
  EXPECT_EQ(s.cameraMode[0], 1);
  // An unknown mode word is refused and leaves both modes as they were.
  const tLines refused = run("set_camera mouse");
  ASSERT_EQ(refused.size(), 4u);
  EXPECT_EQ(refused[0], "Unknown parameter");
  EXPECT_EQ(refused[1], "Valid parameters are MOUSE, INVERTMOUSE, ARROWKEYS and INVERTARROWKEYS");
  EXPECT_EQ(s.cameraMode[0], 1);
  EXPECT_EQ(s.cameraMode[1], 2);
  // A view word in the wrong case is not refused: it is passed over, and the mode goes to both
  // views.
  EXPECT_EQ(run("set_camera MOUSE thirdperson"), tLines({"Third-person camera set", "First-person camera set"}));
}

// The setting stores the entered value divided by 10000, so 25.5 becomes 0.00255. Both ends of the
// range, 1 and 100, are accepted.
TEST_F(CommandsTest, SetSensitiveAcceptsOneToHundred) {
  cSettings& s = console()->settings();
  const struct {
    const char* value;
    bool accepted;
    float stored;
  } cases[] = {{"100", true, 0.01f}, {"1", true, 0.0001f}, {"25.5", true, 0.00255f}, {"100.5", false, 0},
               {"0.5", false, 0},    {"abc", false, 0},    {"-3", false, 0}};
  for (const auto& c : cases) {
    // Accepted input stores at most 0.01, so 0.5 can only still be there if nothing was written.
    s.sensitivity = 0.5f;
    const tLines out = run(std::string("set_sensitive ") + c.value);
    ASSERT_EQ(out.size(), 1u);
    if (c.accepted) {
      EXPECT_EQ(out[0].rfind("Camera sensitivity set to ", 0), 0u) << c.value;
      EXPECT_FLOAT_EQ(s.sensitivity, c.stored) << c.value;
    } else {
      EXPECT_EQ(out[0], "Please enter a value 1-100") << c.value;
      EXPECT_FLOAT_EQ(s.sensitivity, 0.5f) << c.value;
    }
  }
  EXPECT_EQ(run("set_sensitive 100"), tLines({"Camera sensitivity set to 100.00"}));
}

// Each pair of commands writes one flag, first to 0 and then to 1, so the second check of a pair
// cannot pass on a value left alone.
TEST_F(CommandsTest, MovementOptions) {
  cSettings& s = console()->settings();
  EXPECT_EQ(run("relative_to_self"), tLines({"3rd person movement relative to self"}));
  EXPECT_EQ(s.relativeToCamera, 0);
  EXPECT_EQ(run("relative_to_cam"), tLines({"3rd person movement relative to camera"}));
  EXPECT_EQ(s.relativeToCamera, 1);
  EXPECT_EQ(run("default_run"), tLines({"Running is default"}));
  EXPECT_EQ(s.walkDefault, 0);
  EXPECT_EQ(run("default_walk"), tLines({"Walking is default"}));
  EXPECT_EQ(s.walkDefault, 1);
}

// Slots follow the order of the names in keynames.cfl. Since jump is the seventh, it has slot 6
// for third person and 6 + 16 = 22 for first person. The number stored is the one after the key's
// name, 101 for E.
TEST_F(CommandsTest, BindSetsBothViewsOrOne) {
  cSettings& s = console()->settings();
  EXPECT_EQ(run("bind jump E"), tLines({"jump for third person set to E", "jump for first person set to E"}));
  EXPECT_EQ(s.bindings[6], 101);
  EXPECT_EQ(s.bindings[22], 101);
  EXPECT_EQ(run("bind fire MOUSE1 FIRSTPERSON"), tLines({"fire for first person set to MOUSE1"}));
  EXPECT_EQ(s.bindings[23], 1);
  EXPECT_EQ(run("bind fire SPACE THIRDPERSON"), tLines({"fire for third person set to SPACE"}));
  EXPECT_EQ(s.bindings[7], 32);
  // Binding the third-person slot leaves the first-person one on MOUSE1.
  EXPECT_EQ(s.bindings[23], 1);
}

TEST_F(CommandsTest, BindAbbreviationsTakeTheLaterCommand) {
  cSettings& s = console()->settings();
  // Cleared first, so that a write to the slot of zoomin would show.
  s.bindings[10] = s.bindings[11] = 0;
  EXPECT_EQ(run("bind zoom PAGEUP THIRDPERSON"), tLines({"zoom for third person set to PAGEUP"}));
  EXPECT_EQ(s.bindings[10], 0);
  EXPECT_EQ(s.bindings[11], 280) << "zoomout is the later of zoomin and zoomout";
}

// Key names must match in full and in case, unlike command names, which may be shortened.
TEST_F(CommandsTest, BindRefusesUnknownCommandsAndPrefixOnlyKeys) {
  // This is a copy, not a reference, so it keeps the state from before the refused commands.
  const cSettings before = console()->settings();
  EXPECT_EQ(run("bind fly W"), tLines({"Invalid command \"fly\""}));
  EXPECT_EQ(run("bind jump SPA"), tLines({"Invalid input \"SPA\""}));
  EXPECT_EQ(run("bind jump PAGE"), tLines({"Invalid input \"PAGE\""}));
  EXPECT_EQ(run("bind jump space"), tLines({"Invalid input \"space\""}));
  EXPECT_TRUE(console()->settings() == before);
}

TEST_F(CommandsTest, BindRereadsTheKeyNames) {
  EXPECT_EQ(run("bind jump F5"), tLines({"Invalid input \"F5\""}));
  // Replaces the whole file while the console is running. The new list keeps jump in seventh
  // place, so the bind still goes to slot 6.
  writeFile("keynames.cfl", "a b c d e f jump h i j k l m n o p F5 286\n");
  EXPECT_EQ(run("bind jump F5 THIRDPERSON"), tLines({"jump for third person set to F5"}));
  EXPECT_EQ(console()->settings().bindings[6], 286);
}

// Where each word of a line starts, in the units the console's proportional font draws.
std::vector<int64_t> wordStarts(const std::string& line) {
  std::vector<int64_t> starts;
  int64_t x = 0;
  // Blanks move x on as well but start no word, so a word after two blanks starts two blank widths
  // behind the end of the one before.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ' ' && (i == 0 || line[i - 1] == ' ')) starts.push_back(x);
    // The cast keeps characters above 127 from turning into negative cell numbers.
    x += cFont::cellAdvance(cFont::cellOf(static_cast<unsigned char>(line[i]), 0));
  }
  return starts;
}

TEST_F(CommandsTest, PrintBindLinesUpItsColumnsInTheProportionalFont) {
  // Mixes very wide and very narrow key names, so that padding by character count would not line
  // the columns up.
  writeFile("keynames.cfl",
            "forward backward left right run use jump fire\n"
            "crouch reload zoomin zoomout inventory nextitem previtem spare\n"
            "W 119 I 105 MMMMMMMMMMMMMM 109 RIGHTSHIFT 303 UP 273 SPACE 32\n");
  cSettings& s = console()->settings();
  // Even slots get W and odd ones I, so wide and narrow names alternate from row to row.
  for (int c = 0; c < 32; ++c) s.bindings[c] = c % 2 ? 105 : 119;
  s.bindings[0] = 109;   // forward, third person: a wide name
  s.bindings[16] = 273;  // forward, first person
  s.bindings[17] = 303;
  s.bindings[15] = 0;    // no key
  s.bindings[31] = 999;  // beyond the table
  s.bindings[14] = 50;   // a key without a name
  s.cameraMode[0] = 2;
  s.cameraMode[1] = 1;
  s.walkDefault = 0;
  s.relativeToCamera = 1;
  s.sensitivity = 0.0025f;
  const tLines out = run("print_bind");
  // A heading and a rule, one row for each of the 16 commands, then seven lines on the other
  // settings. The row of slot n is therefore out[n + 2].
  ASSERT_EQ(out.size(), 2u + 16u + 7u);
  EXPECT_EQ(out[2].substr(0, 7), "forward");
  // UP is the first-person key and the M name the third-person one, so first person is the middle
  // column and third person the last.
  EXPECT_NE(out[2].find(" UP "), std::string::npos);
  EXPECT_EQ(out[2].substr(out[2].size() - 14), "MMMMMMMMMMMMMM");
  EXPECT_EQ(out[17].substr(0, 5), "spare");
  EXPECT_EQ(out[17].substr(out[17].size() - 2), " ?") << "unnamed keys show a question mark";
  EXPECT_EQ(out[16].substr(out[16].size() - 2), " ?");
  EXPECT_EQ(std::count(out[17].begin(), out[17].end(), '?'), 2) << "no key and a code beyond the table";

  // The header's two headings as two words each.
  std::vector<int64_t> header = wordStarts(out[0]);
  ASSERT_EQ(header.size(), 5u);
  EXPECT_EQ(out[0].substr(0, 7), "COMMAND");
  // Words 1 and 3 open the two headings; words 2 and 4 are just their second halves and mark no
  // column.
  std::vector<int64_t> columnTwo{header[1]}, columnThree{header[3]};
  int64_t widestFirst = 0, widestSecond = 0;
  for (size_t i = 2; i < 18; ++i) {
    const std::vector<int64_t> starts = wordStarts(out[i]);
    ASSERT_EQ(starts.size(), 3u) << out[i];
    columnTwo.push_back(starts[1]);
    columnThree.push_back(starts[2]);
    const size_t firstEnd = out[i].find(' ');
    // The added " x" makes the second start equal to the width of the first word plus one blank,
    // so this is the least room the first column needs.
    widestFirst = std::max(widestFirst, wordStarts(out[i].substr(0, firstEnd) + " x")[1]);
    widestSecond = std::max(widestSecond, starts[2] - starts[1]);
  }
  // Rows are padded with whole blanks, so starts cannot match exactly; a spread below one blank
  // width is the closest they can be held to.
  const int64_t blank = cFont::cellAdvance(cFont::cellOf(' ', 0));
  for (const std::vector<int64_t>* column : {&columnTwo, &columnThree}) {
    const auto range = std::minmax_element(column->begin(), column->end());
    EXPECT_LT(*range.second - *range.first, blank) << "every row starts the column within one blank";
  }
  EXPECT_GT(*std::min_element(columnTwo.begin(), columnTwo.end()), widestFirst) << "no row runs into the next column";
  EXPECT_GE(out[1].size(), 20u);
  // Finding no other character means the second line is made of dashes alone.
  EXPECT_EQ(out[1].find_first_not_of('-'), std::string::npos);
  EXPECT_EQ(out[18], " ");
  // First person is reported first although its mode sits at index 1. Further down, the stored
  // sensitivity of 0.0025 is shown times 10000, as 25.00.
  EXPECT_EQ(out[19], "First-person camera controlled by inverted mouse");
  EXPECT_EQ(out[20], "Third-person camera controlled by arrowkeys");
  EXPECT_EQ(out[21], "Running is default");
  EXPECT_EQ(out[22], "Third-person movement is relative to camera");
  EXPECT_EQ(out[23], "Camera sensitivity is 25.00");
  EXPECT_EQ(out[24], " ");
}

TEST_F(CommandsTest, DropOctreeChecksItsParameters) {
  // With six parameters the second is the output file; with seven it is the optional extra input
  // and the output comes third. The lines try an input a.x, outputs without .oct, 9 as the fewest
  // faces and 0 generations.
  const char* const refused[] = {"dropOctree a.x level.oct 100 5 1 0", "dropOctree level.3ds oct 100 5 1 0",
                                 "dropOctree level.3ds level.oct 9 5 1 0", "dropOctree level.3ds level.oct 10 0 1 0",
                                 "dropOctree level.3ds extra.3ds lvl 10 1 1 0"};
  for (const char* line : refused) EXPECT_EQ(run(line), tLines({"Invalid parameters"})) << line;

  // Sound parameters reach the converter, which reports the missing input.
  EXPECT_EQ(run("dropOctree level.3ds extra.obj level.oct 12 4 2.5 1"), tLines({"Could not find file \"level.3ds\""}));
  EXPECT_EQ(run("drop_md3 models hero").size(), 1u);
}

TEST_F(CommandsTest, DetachCamAsksTheGameToFreeItsCamera) {
  EXPECT_EQ(run("detach_cam"), tLines({"No game is running, so there is no camera to detach"}));
  int calls = 0;
  // Captured by reference, so the test can change the hook's answer between runs. Any result but 0
  // stands for no camera, and the console then prints the same line as with no hook set.
  int32_t answer = -1;
  console()->hooks().detachCamera = [&] {
    ++calls;
    return answer;
  };
  EXPECT_EQ(run("detach_cam"), tLines({"No game is running, so there is no camera to detach"}));
  answer = 0;
  EXPECT_EQ(run("detach_cam"), tLines({"Camera Detached"}));
  EXPECT_EQ(calls, 2);
  // The wrong count is caught before the hook is reached, so calls stays at 2.
  EXPECT_EQ(run("detach_cam now"), tLines({"Command detach_cam takes 0-0 parameters"}));
  EXPECT_EQ(calls, 2);
}

TEST_F(CommandsTest, LoadSavedAsksTheGameToLoadThatPlayer) {
  EXPECT_EQ(run("load_saved anna"), tLines({"Unable to load the saved game of anna: no game can be loaded here"}));
  std::vector<std::string> asked;
  // Returns 0 on success; otherwise the text put in message becomes the reason that the console
  // prints.
  console()->hooks().loadSavedGame = [&](const std::string& name, std::string* message) {
    asked.push_back(name);
    if (name == "anna") return 0;
    *message = "there is no saved game of that name";
    return -1;
  };
  EXPECT_EQ(run("load_saved anna"), tLines({"Loaded the saved game of anna"}));
  EXPECT_EQ(run("load_saved bert"),
            tLines({"Unable to load the saved game of bert: there is no saved game of that name"}));
  // The hook gets each name unchanged and is asked once per command.
  EXPECT_EQ(asked, std::vector<std::string>({"anna", "bert"}));
}

TEST_F(CommandsTest, SaveConfigRefusesNamesThatAreNotThePlayers) {
  // averyvery is exactly the first nine characters of the long name used below, so cutting that
  // name to the limit would hit this entry.
  writeSettingsFile(
      {{cSettingsFile::DEFAULT, cSettings::builtInDefaults()}, {"averyvery", cSettings::builtInDefaults()}});
  const std::string before = readFile("settings.cfl");
  // Makes the live settings differ from the file, so a save that went through would change its
  // bytes.
  console()->settings().musicVolume = 0.3f;
  // The byte \xA3 is the pound sign in Latin-1. The literal is split after it because a hex escape
  // swallows every hex digit that follows, and the D of DEFAULT is one.
  const struct {
    std::string line;
    std::string reason;
  } cases[] = {
      {"save_config \xA3"
       "DEFAULT",
       "Names beginning with the pound sign belong to the game and cannot be saved to"},
      {"save_config \xA3"
       "LATEST",
       "Names beginning with the pound sign belong to the game and cannot be saved to"},
      {"save_config averyveryverylongname",
       "Settings names are at most 9 characters; \"averyveryverylongname\" has 21"},
  };
  for (const auto& c : cases) {
    const tLines out = run(c.line);
    ASSERT_EQ(out.size(), 2u) << c.line;
    // "save_config " is 12 characters long, so the rest of the line is the name.
    EXPECT_EQ(out[0], "Unable to save settings " + c.line.substr(12)) << c.line;
    EXPECT_EQ(out[1], c.reason);
    EXPECT_EQ(readFile("settings.cfl"), before) << c.line;
    EXPECT_EQ(console()->currentSettingsName(), "") << c.line;
  }
  // Exactly nine characters, the longest name that is accepted.
  EXPECT_EQ(run("save_config ninechars"), tLines({"Settings saved to ninechars"}));
  EXPECT_EQ(console()->currentSettingsName(), "ninechars");
  EXPECT_EQ(run("load_config averyveryverylongname"), tLines({"Unable to load settings averyveryverylongname"}))
      << "a long name is never cut to an entry it was not";
  // Comes last because reading the finished log closes it.
  EXPECT_NE(finishedLog().find("Refused to save under a name in settings.cfl"), std::string::npos);
}

TEST_F(CommandsTest, DisplaySwitchesStoreTheirFlagAndTellTheGame) {
  cSettings& s = console()->settings();
  s.options = 0;
  // Without the heads-up display and object drawing, the flag is still kept.
  EXPECT_EQ(run("crosshair_on"), tLines({"crosshair_on: the setting is kept, but the crosshair display is not running"}));
  EXPECT_EQ(s.options, cSettings::OPTION_CROSSHAIR);

  // -1 is neither on nor off, so a hook that was not called is noticed.
  int crosshair = -1, fade = -1, shadows = -1, refreshes = 0;
  cConsoleHooks& hooks = console()->hooks();
  hooks.setShowCrosshair = [&](bool on) { crosshair = on; };
  hooks.setAutoHideStats = [&](bool on) { fade = on; };
  hooks.setShadows = [&](bool on) { shadows = on; };
  hooks.refreshStats = [&] { ++refreshes; };
  // The cases build on each other and must stay in this order. Each changes one bit, with
  // crosshair 1, fading 2 and shadows 4: from 1 the options go to 0, 2, 6, 7, 5 and back to 1.
  const struct {
    const char* command;
    uint8_t options;
    int* told;
    int value;
  } cases[] = {{"crosshair_off", 0, &crosshair, 0}, {"stat_fade_on", 2, &fade, 1},
               {"enable_shadows", 6, &shadows, 1},  {"crosshair_on", 7, &crosshair, 1},
               {"stat_fade_off", 5, &fade, 0},      {"disable_shadows", 1, &shadows, 0}};
  for (const auto& c : cases) {
    // With its hook set, a switch prints nothing.
    EXPECT_TRUE(run(c.command).empty()) << c.command;
    EXPECT_EQ(s.options, c.options) << c.command;
    EXPECT_EQ(*c.told, c.value) << c.command;
  }
  EXPECT_EQ(refreshes, 1) << "stat_fade_off refreshes the display";
}

TEST_F(CommandsTest, HeldKeysReportOncePerRepeatDelay) {
  cSettings& s = console()->settings();
  s.bindings[6] = 32;
  s.repeatDelays[6] = 250;
  cConsole* c = console();
  eGameState state = GS_PLAYING;
  EXPECT_FALSE(c->isCommandActive(6)) << "key up";
  setKey(32, true);
  // The first test reports the key and starts the 250 ms lock, so a second one in the same frame
  // is refused.
  EXPECT_TRUE(c->isCommandActive(6));
  EXPECT_FALSE(c->isCommandActive(6));
  // 15 frames of 16 ms make 240 ms, still short of the 250.
  for (int frame = 0; frame < 15; ++frame) {
    c->update(16, &state);
    EXPECT_FALSE(c->isCommandActive(6)) << "after " << (frame + 1) * 16 << " ms";
  }
  c->update(16, &state);  // 256 ms counted off
  EXPECT_TRUE(c->isCommandActive(6));

  s.bindings[0] = 119;
  // No lock is left behind with this delay, so no update is needed between the tests.
  s.repeatDelays[0] = 0;
  setKey(119, true);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(c->isCommandActive(0)) << "a delay of 0 reports every test";
}

TEST_F(CommandsTest, BothViewsOfACommandShareOneLock) {
  cSettings& s = console()->settings();
  s.bindings[5] = 101;
  s.bindings[21] = 102;
  s.repeatDelays[5] = 100;
  setKey(101, true);
  setKey(102, true);
  cConsole* c = console();
  EXPECT_TRUE(c->isCommandActive(5));
  EXPECT_FALSE(c->isCommandActive(21)) << "slot 21 waits for lock 5";
  EXPECT_EQ(c->commandLock(5), 100);
  eGameState state = GS_PLAYING;
  // 7 * 16 = 112 ms, enough to run down the 100 ms lock.
  for (int i = 0; i < 7; ++i) c->update(16, &state);
  // This time the first-person slot is tested first and takes the shared lock, so slot 5 is the
  // one refused.
  EXPECT_TRUE(c->isCommandActive(21));
  EXPECT_FALSE(c->isCommandActive(5));
}

TEST_F(CommandsTest, LockCommandBlocksUntilCountedDown) {
  cSettings& s = console()->settings();
  s.bindings[13] = 120;
  // With no repeat delay of its own, the command can be held back only by the explicit lock.
  s.repeatDelays[13] = 0;
  setKey(120, true);
  cConsole* c = console();
  c->lockCommand(13, 250);
  EXPECT_FALSE(c->isCommandActive(13));
  EXPECT_FALSE(c->isCommandActive(29));
  // The locks count down in the inventory as well as during play.
  eGameState state = GS_INVENTORY;
  // Leaves 1 ms on the lock; the next update of 5 ms goes past the end and must not make it
  // negative.
  c->update(249, &state);
  EXPECT_FALSE(c->isCommandActive(13));
  c->update(5, &state);
  EXPECT_EQ(c->commandLock(13), 0) << "locks stop at 0";
  EXPECT_TRUE(c->isCommandActive(13));
}

// Key codes -7 and 100000 lie outside SDL's key array, and slots 32 and -1 outside the 32
// bindings. All four must answer false instead of indexing with them.
TEST_F(CommandsTest, BindingsOutsideTheKeyStateAreNeverDown) {
  cSettings& s = console()->settings();
  s.bindings[0] = -7;
  s.bindings[1] = 100000;
  EXPECT_FALSE(console()->isCommandActive(0));
  EXPECT_FALSE(console()->isCommandActive(1));
  EXPECT_FALSE(console()->isCommandActive(32));
  EXPECT_FALSE(console()->isCommandActive(-1));
}

}  // namespace
