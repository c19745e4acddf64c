/*
 * Carries out the text commands typed into the console and enters them in the command registry.
 * Each handler gets the typed words as a list, prints its answer to the console and returns 0 for
 * success or -1 for refusal; the two converters hand back the result of the function they wrap.
 * Handlers that change a preference write it into the console's live settings record, and those
 * for display options then pass it on through a hook, which may be unconnected. Handlers index
 * their words without checking the count, so they depend on the limits given beside them at
 * registration.
 */
#include "ui/ConsoleCommands.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ListFile.h"
#include "core/LogMgr.h"
#include "render/Font.h"
#include "render/Md3Convert.h"
#include "render/Octree.h"
#include "ui/Console.h"
#include "ui/Settings.h"
#include "ui/SettingsFile.h"

namespace consoleCommands {

namespace {

// Both words are compared exactly, capitals included.
const char* const THIRD_PERSON = "THIRDPERSON";
const char* const FIRST_PERSON = "FIRSTPERSON";
// The record holds the typed sensitivity divided by this: 25 is stored as 0.0025, and print_bind
// multiplies it back to show 25.00.
constexpr float SENSITIVITY_SCALE = 10000.0f;

cConsole* console() { return cConsole::instance(); }

cSettings& settings() { return cConsole::instance()->settings(); }

// A console without the subsystem that acts on a setting (a tool, a test) keeps the setting and
// says that nothing shows it.
int32_t notRunning(const char* command, const char* what) {
  // The callers have changed the option bit before they get here, so the -1 means that nothing
  // displays the change, not that it was dropped.
  console()->print("%s: the setting is kept, but %s is not running", command, what);
  return -1;
}

// The bit operators work on int, so the result is cut back to the eight bits of the record.
// Clearing 0x04 from 0x05 leaves 0x01, and the other options keep their state.
void setOption(uint8_t option, bool on) {
  if (on)
    settings().options = static_cast<uint8_t>(settings().options | option);
  else
    settings().options = static_cast<uint8_t>(settings().options & ~option);
}

const char* cameraModeName(uint8_t mode) {
  // The index is the number stored in cameraMode, so this order has to stay the same as that of
  // MODES in setCamera.
  static const char* const NAMES[] = {"mouse", "inverted mouse", "arrowkeys", "inverted arrowkeys"};
  // A mode outside the four names, as a settings record could hold, must not index the table.
  return mode < 4 ? NAMES[mode] : "unknown";
}

// Which views a trailing THIRDPERSON / FIRSTPERSON word selects; any other word means both.
void chooseViews(const tCommandParams& p, size_t index, bool* third, bool* first) {
  *third = *first = true;
  // The index is the position of the optional word. For "MOUSE" alone with index 1 the size is 1,
  // so both views stay selected.
  if (p.size() <= index) return;
  if (p[index] == THIRD_PERSON) *first = false;
  if (p[index] == FIRST_PERSON) *third = false;
}

// Codes outside the table show as an unnamed key; slot 0 is never named.
const char* keyText(const cKeyNames& names, int32_t code) {
  // The range is checked before the lookup because a binding is a plain integer taken from the
  // settings record.
  return names.key(code >= 0 && code < cKeyNames::KEYS ? code : 0);
}

// The word of a blank-padded slot.
std::string slotWord(const char* slot) {
  std::string word = slot;
  // Only trailing blanks go, so a name of two words keeps the blank between them. A slot of
  // nothing but blanks finds no position and becomes an empty word, which keyWord turns into "?".
  const size_t end = word.find_last_not_of(' ');
  word.resize(end == std::string::npos ? 0 : end + 1);
  return word;
}

// Width of a text as the console's proportional font draws it, in the font's own units.
int64_t drawnWidth(const std::string& text) {
  int64_t width = 0;
  // Reading the characters as unsigned keeps codes above 127 from turning negative before the cell
  // lookup.
  for (unsigned char ch : text) {
    const int cell = cFont::cellOf(ch, 0);
    // A character without a cell adds no width.
    if (cell >= 0) width += cFont::cellAdvance(cell);
  }
  return width;
}

// A key's name as print_bind shows it: the word of its slot, "?" for a key without a name.
std::string keyWord(const cKeyNames& names, int32_t code) {
  const std::string word = slotWord(keyText(names, code));
  return word.empty() ? "?" : word;
}

// Lines whose columns start at the same drawn position in the proportional font: each cell is
// padded with blanks to the widest cell of its column and a gap of two blanks. A blank is the
// finest step there is, so a column starts at most one blank's width to the right of its mark.
std::vector<std::string> alignColumns(const std::vector<std::vector<std::string>>& rows) {
  // The blank's width is the divisor for the padding below, so it has to be greater than 0.
  const int64_t blank = drawnWidth(" ");
  std::vector<int64_t> starts(1, 0);
  // The first row sets the number of columns, and all rows must have as many cells, since they are
  // indexed alike. The last column needs no mark after it, hence the + 1.
  for (size_t column = 0; column + 1 < (rows.empty() ? 0 : rows[0].size()); ++column) {
    int64_t widest = 0;
    for (const auto& row : rows) widest = std::max(widest, drawnWidth(row[column]));
    // Every row reaches the next mark from its own start, so the mark leaves room for the
    // rounding up of the row that starts latest.
    starts.push_back(starts.back() + blank + widest + 2 * blank);
  }
  std::vector<std::string> lines;
  for (const auto& row : rows) {
    std::string line;
    for (size_t column = 0; column < row.size(); ++column) {
      if (column > 0) {
        // The padding is rounded up to whole blanks. With a blank 4 wide and a widest cell of 30,
        // the second mark is 0 + 4 + 30 + 8 = 42. The cell of 30 lacks 12 and gets 3 blanks,
        // ending on 42; a cell of 25 lacks 17 and gets 5, ending on 45, less than one blank past
        // the mark.
        const int64_t missing = starts[column] - drawnWidth(line);
        line.append(static_cast<size_t>(std::max<int64_t>(1, (missing + blank - 1) / blank)), ' ');
      }
      line += row[column];
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

int32_t printParams(const tCommandParams& p) {
  for (const std::string& param : p) console()->printString(param);
  return 0;
}

int32_t h4xx0r(const tCommandParams&) {
  // The blank lines hold one space because an empty text would add no line.
  static const char* const LINES[] = {" ",
                                      "h4xx0rin9...",
                                      " ",
                                      "Oh noes!",
                                      " ",
                                      "Joo haev b33n teh h4xx0r3d!",
                                      "yu0r Megahurtz haev b33n stoeled!!!!11one",
                                      " "};
  for (const char* line : LINES) console()->printString(line);
  return 0;
}

// Nothing is shut down here. The event waits in SDL's queue until the console's update routes it,
// the same way as a quit from the window.
int32_t quit(const tCommandParams&) {
  SDL_Event event;
  event.type = SDL_QUIT;
  // SDL 1.2 returns 0 when the event was queued and -1 when it was not, for example because the
  // queue is full.
  if (SDL_PushEvent(&event) != 0) {
    cLogMgr::instance()->error("quit: could not post the quit event: %s", SDL_GetError());
    return -1;
  }
  return 0;
}

int32_t dropOctree(const tCommandParams& p) {
  // The leading :: selects the global converter; without it the name would mean this handler. Its
  // lines go to printString, which takes no format, so a percent sign in a path stays as it is.
  return ::dropOctree(p, [](const char* line) { console()->printString(line); });
}

// Without a word, every command word, as many to a console line as fit.
int32_t listCommands() {
  console()->printString("Console commands (help WORD describes one):");
  std::string line;
  for (const std::string& name : cCommandRegistry::instance()->names()) {
    const std::string word = line.empty() ? name : ", " + name;
    // The word already includes its ", ", and the + 1 keeps room for the comma that ends a full
    // line. At 84 characters a name of 5 still fits (84 + 7 + 1 = 92); at 85 the line is printed
    // and the name opens the next one.
    if (!line.empty() && line.size() + word.size() + 1 > cConsole::LINE_LENGTH) {
      console()->printString(line + ",");
      line = name;
      continue;
    }
    line += word;
  }
  // The last line is still unprinted when the loop ends, and it gets no closing comma.
  if (!line.empty()) console()->printString(line);
  return 0;
}

int32_t help(const tCommandParams& p) {
  if (p.empty()) return listCommands();
  const std::string text = cCommandRegistry::instance()->description(p[0]);
  // The registry's has decides whether the word exists, so a command with an empty description is
  // still reported as known.
  if (!cCommandRegistry::instance()->has(p[0])) {
    console()->print("No commands called \"%s\"", p[0].c_str());
    return -1;
  }
  console()->print("%s: %s", p[0].c_str(), text.c_str());
  return 0;
}

int32_t detachCam(const tCommandParams&) {
  const cConsoleHooks& hooks = console()->hooks();
  // The first test keeps an unconnected hook from being called; a hook that returns anything but 0
  // gives the same message.
  if (!hooks.detachCamera || hooks.detachCamera() != 0) {
    console()->printString("No game is running, so there is no camera to detach");
    return -1;
  }
  console()->printString("Camera Detached");
  return 0;
}

int32_t saveConfig(const tCommandParams& p) {
  std::string why;
  // The name is checked first, so a refused one never reaches saveSettings. The reason is printed
  // below only if one was filled in.
  if (!cSettingsFile::acceptsName(p[0], &why) || console()->saveSettings(p[0]) != 0) {
    console()->print("Unable to save settings %s", p[0].c_str());
    if (!why.empty()) console()->printString(why);
    return -1;
  }
  console()->print("Settings saved to %s", p[0].c_str());
  return 0;
}

int32_t loadConfig(const tCommandParams& p) {
  if (console()->loadSettings(p[0]) != 0) {
    console()->print("Unable to load settings %s", p[0].c_str());
    return -1;
  }
  console()->print("Settings loaded from %s", p[0].c_str());
  return 0;
}

int32_t setCamera(const tCommandParams& p) {
  // The position in this list is the value stored in cameraMode, and cameraModeName reads it back:
  // INVERTARROWKEYS is stored as 3 and shown as "inverted arrowkeys".
  static const char* const MODES[] = {"MOUSE", "INVERTMOUSE", "ARROWKEYS", "INVERTARROWKEYS"};
  int mode = -1;
  for (int m = 0; m < 4; ++m)
    if (p[0] == MODES[m]) mode = m;
  // An unknown mode leaves before either view is touched.
  if (mode < 0) {
    console()->printString("Unknown parameter");
    console()->printString("Valid parameters are MOUSE, INVERTMOUSE, ARROWKEYS and INVERTARROWKEYS");
    console()->printString("Optional second parameter: THIRDPERSON or FIRSTPERSON");
    console()->printString("to set camera controls for only one of the modes");
    return -1;
  }
  bool third, first;
  // "MOUSE FIRSTPERSON" clears third, so only the first-person mode becomes 0. A misspelt second
  // word is not refused and sets both views.
  chooseViews(p, 1, &third, &first);
  if (third) {
    settings().cameraMode[cSettings::VIEW_THIRD_PERSON] = static_cast<uint8_t>(mode);
    console()->printString("Third-person camera set");
  }
  if (first) {
    settings().cameraMode[cSettings::VIEW_FIRST_PERSON] = static_cast<uint8_t>(mode);
    console()->printString("First-person camera set");
  }
  return 0;
}

int32_t setSensitive(const tCommandParams& p) {
  const float value = static_cast<float>(std::atof(p[0].c_str()));
  // Written as a negated range so that a NaN, which fails every comparison, is refused too. Text
  // without a number gives 0 from atof and falls below 1.
  if (!(value >= 1.0f && value <= 100.0f)) {
    console()->printString("Please enter a value 1-100");
    return -1;
  }
  console()->print("Camera sensitivity set to %2.2f", value);
  settings().sensitivity = value / SENSITIVITY_SCALE;
  return 0;
}

int32_t relativeToSelf(const tCommandParams&) {
  console()->printString("3rd person movement relative to self");
  settings().relativeToCamera = 0;
  return 0;
}

int32_t relativeToCam(const tCommandParams&) {
  console()->printString("3rd person movement relative to camera");
  settings().relativeToCamera = 1;
  return 0;
}

int32_t defaultWalk(const tCommandParams&) {
  console()->printString("Walking is default");
  settings().walkDefault = 1;
  return 0;
}

int32_t defaultRun(const tCommandParams&) {
  console()->printString("Running is default");
  settings().walkDefault = 0;
  return 0;
}

int32_t printBind(const tCommandParams&) {
  cConsole* c = console();
  c->readKeyNames();
  const cKeyNames& names = c->keyNames();
  const cSettings& s = c->settings();
  std::vector<std::vector<std::string>> rows;
  rows.push_back({"COMMAND", "FIRST PERSON", "THIRD PERSON"});
  // The bindings array holds two halves: third person at the command's own index, first person
  // COMMAND_COUNT further on. The first-person column comes first, so the upper half is read
  // first. Each row has three cells like the heading, as alignColumns requires.
  for (int command = 0; command < cSettings::COMMAND_COUNT; ++command)
    rows.push_back({slotWord(names.command(command)), keyWord(names, s.bindings[command + cSettings::COMMAND_COUNT]),
                    keyWord(names, s.bindings[command])});
  const std::vector<std::string> lines = alignColumns(rows);
  c->printString(lines[0]);
  const int64_t dash = drawnWidth("-");
  // The number of dashes is rounded up so that the rule is at least as wide as the heading: a
  // heading of 100 with dashes of 6 gets 17.
  c->printString(std::string(static_cast<size_t>((drawnWidth(lines[0]) + dash - 1) / dash), '-'));
  for (size_t i = 1; i < lines.size(); ++i) c->printString(lines[i]);
  c->printString(" ");
  c->print("First-person camera controlled by %s", cameraModeName(s.cameraMode[cSettings::VIEW_FIRST_PERSON]));
  c->print("Third-person camera controlled by %s", cameraModeName(s.cameraMode[cSettings::VIEW_THIRD_PERSON]));
  c->printString(s.walkDefault ? "Walking is default" : "Running is default");
  c->printString(s.relativeToCamera ? "Third-person movement is relative to camera"
                                    : "Third-person movement is relative to self");
  c->print("Camera sensitivity is %2.2f", s.sensitivity * SENSITIVITY_SCALE);
  c->printString(" ");
  return 0;
}

int32_t bind(const tCommandParams& p) {
  cConsole* c = console();
  c->readKeyNames();
  const cKeyNames& names = c->keyNames();
  bool third, first;
  chooseViews(p, 2, &third, &first);

  // An abbreviation may match several commands; the last one wins.
  int command = -1;
  // The typed text only has to match the start of a slot, so the blanks that pad the slot do not
  // matter. A typed text longer than the slot's name and padding matches nothing.
  for (int i = 0; i < cKeyNames::COMMANDS; ++i)
    if (std::string(names.command(i)).compare(0, p[0].size(), p[0]) == 0) command = i;
  if (command < 0) {
    c->print("Invalid command \"%s\"", p[0].c_str());
    return -1;
  }
  int key = -1;
  // A key, unlike a command, must match its whole word, so "F1" does not select "F10". The slot
  // number is itself the key code that gets stored. Both lookups finish before any binding is
  // written, so a bad word changes nothing.
  for (int i = 0; i < cKeyNames::KEYS; ++i)
    if (slotWord(names.key(i)) == p[1]) key = i;
  if (key < 0) {
    c->print("Invalid input \"%s\"", p[1].c_str());
    return -1;
  }
  if (third) {
    c->settings().bindings[command] = key;
    c->print("%s for third person set to %s", p[0].c_str(), p[1].c_str());
  }
  if (first) {
    // The first-person half starts at COMMAND_COUNT; without the offset this would overwrite the
    // third-person key.
    c->settings().bindings[command + cSettings::COMMAND_COUNT] = key;
    c->print("%s for first person set to %s", p[0].c_str(), p[1].c_str());
  }
  return 0;
}

int32_t dropMd3(const tCommandParams& p) {
  std::string message;
  // The global converter fills in the message, which is printed on success and failure alike, and
  // its result is passed on unchanged.
  const int32_t result = ::dropMd3(p, message);
  if (!message.empty()) console()->printString(message);
  return result;
}

int32_t crosshairOn(const tCommandParams&) {
  // The option is set before the hook is tested, so the choice stays in the record even where no
  // crosshair display is connected. The other on and off commands below keep the same order.
  setOption(cSettings::OPTION_CROSSHAIR, true);
  const cConsoleHooks& hooks = console()->hooks();
  if (!hooks.setShowCrosshair) return notRunning("crosshair_on", "the crosshair display");
  hooks.setShowCrosshair(true);
  return 0;
}

int32_t crosshairOff(const tCommandParams&) {
  setOption(cSettings::OPTION_CROSSHAIR, false);
  const cConsoleHooks& hooks = console()->hooks();
  if (!hooks.setShowCrosshair) return notRunning("crosshair_off", "the crosshair display");
  hooks.setShowCrosshair(false);
  return 0;
}

int32_t statFadeOn(const tCommandParams&) {
  setOption(cSettings::OPTION_STAT_FADE, true);
  const cConsoleHooks& hooks = console()->hooks();
  if (!hooks.setAutoHideStats) return notRunning("stat_fade_on", "stat fading");
  hooks.setAutoHideStats(true);
  return 0;
}

int32_t statFadeOff(const tCommandParams&) {
  setOption(cSettings::OPTION_STAT_FADE, false);
  const cConsoleHooks& hooks = console()->hooks();
  if (!hooks.setAutoHideStats) return notRunning("stat_fade_off", "stat fading");
  hooks.setAutoHideStats(false);
  // Runs after hiding has been switched off. This hook is optional: its absence does not make the
  // command fail.
  if (hooks.refreshStats) hooks.refreshStats();
  return 0;
}

int32_t enableShadows(const tCommandParams&) {
  setOption(cSettings::OPTION_SHADOWS, true);
  const cConsoleHooks& hooks = console()->hooks();
  if (!hooks.setShadows) return notRunning("enable_shadows", "ray-traced shadows");
  hooks.setShadows(true);
  return 0;
}

int32_t disableShadows(const tCommandParams&) {
  setOption(cSettings::OPTION_SHADOWS, false);
  const cConsoleHooks& hooks = console()->hooks();
  if (!hooks.setShadows) return notRunning("disable_shadows", "ray-traced shadows");
  hooks.setShadows(false);
  return 0;
}

int32_t loadSaved(const tCommandParams& p) {
  const cConsoleHooks& hooks = console()->hooks();
  // This text stands as the reason when no hook is connected; a connected hook gets a pointer to
  // it and can put its own reason there.
  std::string why = "no game can be loaded here";
  if (!hooks.loadSavedGame || hooks.loadSavedGame(p[0], &why) != 0) {
    console()->print("Unable to load the saved game of %s: %s", p[0].c_str(), why.c_str());
    return -1;
  }
  console()->print("Loaded the saved game of %s", p[0].c_str());
  return 0;
}

}  // namespace consoleCommands

// The last two numbers of each entry are the fewest and the most words the command takes. They
// must agree with what the handler indexes: bind reads p[0] and p[1] unchecked, so its minimum is
// 2, and its third word is the optional view.
void registerConsoleCommands(cCommandRegistry* r) {
  using namespace consoleCommands;
  r->add(printParams, "printParams", "Prints all parameters.", 0, 20);
  r->add(h4xx0r, "h4xx0r", "H4xx0ring is teh l33t!", 0, 0);
  // Up to 20 words are accepted and ignored, so extra words after quit do not stop it.
  r->add(quit, "quit", "Quit the game", 0, 20);
  // The qualified name is needed because the using directive makes both this handler and the
  // global converter visible, and the bare name would be ambiguous. The same holds for dropMd3.
  r->add(consoleCommands::dropOctree, "dropOctree",
         "usage: dropoctree <input> |eInput| <output> <minFaces> <maxGenerations> <size> <triangle detection>", 6, 7);
  // Without a word it lists every command, so a player can find them at all.
  r->add(help, "help", "Prints description for a command.", 0, 1);
  r->add(detachCam, "detach_cam", "Sets camera to free-flying mode", 0, 0);
  r->add(saveConfig, "save_config", "Saves your current settings to file", 1, 1);
  r->add(loadConfig, "load_config", "Loads previously saved settings from file", 1, 1);
  r->add(setCamera, "set_camera", "Set controls for the camera", 1, 2);
  r->add(setSensitive, "set_sensitive", "Set camera control sensitivity", 1, 1);
  r->add(relativeToSelf, "relative_to_self", "Set 3rd person movement relative to self", 0, 0);
  r->add(relativeToCam, "relative_to_cam", "Set 3rd person movement relative to camera", 0, 0);
  r->add(defaultWalk, "default_walk", "Set walking as default", 0, 0);
  r->add(defaultRun, "default_run", "Set running as default", 0, 0);
  r->add(printBind, "print_bind", "Print all bound keys", 0, 0);
  r->add(bind, "bind", "Bind a key to a command", 2, 3);
  r->add(consoleCommands::dropMd3, "drop_md3", "Convert a MD3 fileset to a CFF animation", 2, 5);
  r->add(crosshairOn, "crosshair_on", "Show the crosshair in 1st person mode", 0, 0);
  r->add(crosshairOff, "crosshair_off", "Hide the crosshair in 1st person mode", 0, 0);
  r->add(statFadeOn, "stat_fade_on", "Turn on the stat fading option", 0, 0);
  r->add(statFadeOff, "stat_fade_off", "Turn off the stat fading option", 0, 0);
  r->add(enableShadows, "enable_shadows", "Enable Ray-traced shadows", 0, 0);
  r->add(disableShadows, "disable_shadows", "Disable Ray-traced shadows", 0, 0);
  r->add(loadSaved, "load_saved", "Load a saved game", 1, 1);
}
