/*
 * Gathers keyboard and mouse input once a frame, keeps the player's settings and draws the
 * drop-down text console. update() clears the last frame's leftovers, routes each event into the
 * key array, the game state or the text being typed, then runs down the command locks and scrolls.
 * Game code afterwards polls the result through isCommandActive() and cameraInput(). Events come
 * from SDL or, while a feed is set, from a demo with its own key array and screen measures.
 * Settings are read when the console is built and saved under the latest-session name when it is
 * destroyed.
 */
#include "ui/Console.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/ConfigMgr.h"
#include "core/LogMgr.h"
#include "render/Renderer.h"
#include "ui/CommandRegistry.h"
#include "ui/ConsoleCommands.h"
#include "ui/SettingsFile.h"

namespace {

std::unique_ptr<cConsole> g_console;

constexpr int CHAR_BACKSPACE = 8;
constexpr int CHAR_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_LEFT_SHIFT = 304;
constexpr int KEY_UP = 273;
constexpr int KEY_DOWN = 274;
constexpr int KEY_RIGHT = 275;
constexpr int KEY_LEFT = 276;
constexpr int INVENTORY_COMMAND = 12;
constexpr int LOWEST_RELEASED_BUTTON = 1;
constexpr int HIGHEST_RELEASED_BUTTON = 3;
constexpr int HIGHEST_MOUSE_KEY = 5;
// The wheel steps are marked like buttons but never released by SDL, so each update clears them.
constexpr int WHEEL_UP_KEY = 4;
constexpr int WHEEL_DOWN_KEY = 5;
constexpr int ARROW_KEY_STEP = 10;
// The panel: text at 0.7 of the font's size, an 18-pixel strip below the lines for the input.
constexpr float TEXT_SCALE = 0.7f;
constexpr int INPUT_STRIP = 18;
constexpr int TEXT_LEFT = 4;
const char* const KEY_NAMES_FILE = "keynames.cfl";

// SDL's unicode translation already carries the shift state and the keyboard layout, so a
// character is stored as it arrives; control characters other than Backspace and Enter, and
// characters beyond Latin-1, have no place in a text line.
bool isTypeable(int c) { return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF); }

// The renderer outlives the console in tests, so its hook goes through the live instance.
void drawLiveConsole() {
  if (g_console) g_console->draw();
}

}  // namespace

cConsole* cConsole::instance() {
  // g_console is still null while the constructor runs, so nothing called from there may ask for
  // instance(): it would start building a second console.
  if (!g_console) g_console.reset(new cConsole());
  return g_console.get();
}

void cConsole::destroy() { g_console.reset(); }

cConsole::cConsole() {
  cConfigMgr* config = cConfigMgr::instance();
  m_heightLines = config->getInt("input", "CONSOLE_HEIGHT");
  m_scrollSpeed = config->getInt("input", "CONSOLE_SCROLL_SPEED");
  m_showConsoleKey = config->getInt("input", "CMD_SHOWCONSOLE");
  m_scrollUpKey = config->getInt("input", "CMD_SCROLLUP");
  m_scrollDownKey = config->getInt("input", "CMD_SCROLLDOWN");
  m_commands = cCommandRegistry::instance();
  // Runs before the settings are read, so registering a command must not depend on them.
  registerConsoleCommands(m_commands);
  startWithSettings();
  m_workingSettings = m_settings;
  readKeyNames();
  cRenderer::instance()->frameHooks().drawConsole = drawLiveConsole;
}

// Writes the record that startWithSettings() looks for first next time; with writing switched off,
// saveSettings() leaves the file alone.
cConsole::~cConsole() { saveSettings(cSettingsFile::LATEST); }

// The last session's record, else the shipped defaults, else the same defaults built in: a
// player always starts with every command on a key.
void cConsole::startWithSettings() {
  // Filled in first, so that each way out of this method leaves a complete set of settings.
  m_settings = cSettings::builtInDefaults();
  cSettingsFile file;
  if (file.read(cSettingsFile::FILE_NAME) == cSettingsFile::READ_MISSING) {
    cLogMgr::instance()->info("No %s yet: starting with the built-in settings", cSettingsFile::FILE_NAME);
    return;
  }
  int32_t index = file.find(cSettingsFile::LATEST);
  if (index < 0) {
    index = file.find(cSettingsFile::DEFAULT);
    cLogMgr::instance()->info(index < 0 ? "%s has no last or default settings: starting with the built-in ones"
                                        : "%s has no last settings: starting with the default ones",
                              cSettingsFile::FILE_NAME);
  }
  if (index >= 0) m_settings = file.records[static_cast<size_t>(index)];
}

// Output longer than the buffer is cut to PRINT_BUFFER - 1 characters. Text that may contain a
// percent sign must go through "%s" or printString(), or it would be read as a format.
void cConsole::print(const char* format, ...) {
  char buffer[PRINT_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  printString(buffer);
}

// Cuts at fixed widths without regard to words: if LINE_LENGTH were 80, 170 characters would
// become lines of 80, 80 and 10. An empty text adds no line.
void cConsole::printString(const std::string& text) {
  for (size_t at = 0; at < text.size(); at += LINE_LENGTH) m_lines.push_back(text.substr(at, LINE_LENGTH));
}

void cConsole::clear() {
  m_lines.clear();
  m_scrollOffset = 0;
}

// The capacity counts the closing zero, so 5 allows four characters and 1 allows none.
void cConsole::setInputCapacity(int32_t capacity) {
  if (capacity < 1) capacity = 1;
  if (capacity > INPUT_CAPACITY) capacity = INPUT_CAPACITY;
  m_inputCapacity = capacity;
}

// Every read and write of key states goes through here, so a running demo neither sees nor changes
// the keys held on the real keyboard.
uint8_t* cConsole::keyState() {
  if (m_feed) return m_fedKeys;
  if (!m_keyState) m_keyState = SDL_GetKeyState(nullptr);
  return m_keyState;
}

bool cConsole::isKeyDown(int32_t keyCode) {
  // The open panel owns the keyboard: what is typed into it drives nothing else. Mouse
  // buttons are not typed and keep working.
  if (m_visible && keyCode > HIGHEST_MOUSE_KEY) return false;
  return isRawKeyDown(keyCode);
}

// Skips the open-panel rule of isKeyDown(), which is what lets scrollStep() work while the panel
// is showing. Codes outside the array count as released.
bool cConsole::isRawKeyDown(int32_t keyCode) {
  return keyCode >= 0 && keyCode < KEY_STATE_SIZE && keyState()[keyCode] != 0;
}

// The demo brings its own held keys, screen centre and window height, since mouse motion is
// computed from these and would differ in a window of another size.
void cConsole::setInputFeed(std::function<bool(SDL_Event*)> feed, const cInputStart& start) {
  m_feed = std::move(feed);
  std::memset(m_fedKeys, 0, sizeof m_fedKeys);
  for (int32_t code : start.heldKeys)
    if (code >= 0 && code < KEY_STATE_SIZE) m_fedKeys[code] = 1;
  m_feedCentre[0] = start.centreX;
  m_feedCentre[1] = start.centreY;
  m_feedHeight = start.windowHeight;
}

void cConsole::clearInputFeed() { m_feed = nullptr; }

// Captures what setInputFeed() needs to start from the same point. During a running feed it
// reports the demo's values, not the real ones.
cConsole::cInputStart cConsole::inputStart() {
  cInputStart start;
  for (int32_t code = 0; code < KEY_STATE_SIZE; ++code)
    if (keyState()[code]) start.heldKeys.push_back(code);
  start.centreX = screenCentreX();
  start.centreY = screenCentreY();
  start.windowHeight = windowHeight();
  return start;
}

// Clears what would make the same events act differently, such as an open panel or a running lock.
// The printed lines, the scroll position and the settings stay.
void cConsole::resetForDemo() {
  m_visible = false;
  m_inputLine[0] = '\0';
  m_mouseDelta[0] = m_mouseDelta[1] = 0;
  for (int32_t& lock : m_commandLocks) lock = 0;
  m_pendingRelease.clear();
  m_pressedThisUpdate.clear();
  m_inventoryOpen = false;
  m_menuShown = false;
  m_nameEntry = false;
  m_keyCapture = false;
}

int32_t cConsole::windowHeight() const {
  if (m_feed) return m_feedHeight;
  return static_cast<int32_t>(cRenderer::instance()->height());
}

int32_t cConsole::screenCentreX() const { return m_feed ? m_feedCentre[0] : m_screenCentre[0]; }
int32_t cConsole::screenCentreY() const { return m_feed ? m_feedCentre[1] : m_screenCentre[1]; }

void cConsole::setMouseDelta(int32_t x, int32_t y) {
  m_mouseDelta[0] = x;
  m_mouseDelta[1] = y;
}

void cConsole::beginUpdate() {
  m_mouseDelta[0] = m_mouseDelta[1] = 0;
  // A press that began and ended within the last update has been seen for one frame now.
  for (int32_t code : m_pendingRelease) keyState()[code] = 0;
  m_pendingRelease.clear();
  m_pressedThisUpdate.clear();
  if (!m_started) {
    m_started = true;
    m_keyState = SDL_GetKeyState(nullptr);
    SDL_EnableKeyRepeat(500, 30);
    // SDL leaves the unicode field at zero until this is switched on, and routeKeyDown() takes all
    // typed text from that field.
    SDL_EnableUNICODE(1);
  } else {
    SDL_PumpEvents();
    keyState()[WHEEL_UP_KEY] = 0;
    keyState()[WHEEL_DOWN_KEY] = 0;
  }
  // A centre of 0, 0 stands for not yet measured; once set, it is kept.
  if (m_screenCentre[0] == 0 && m_screenCentre[1] == 0) {
    const cRenderer* renderer = cRenderer::instance();
    m_screenCentre[0] = static_cast<int32_t>(renderer->width() / 2);
    m_screenCentre[1] = static_cast<int32_t>(renderer->height() / 2);
  }
}

// Locks run down after the events, so a command polled after this call sees a lock already
// shortened by the current frame.
void cConsole::update(uint32_t frameTime, eGameState* state) {
  beginUpdate();
  SDL_Event event;
  // The feed is tested again before each event, because routing one may end the demo through
  // clearInputFeed().
  if (m_feed) {
    // A demo plays: its events stand for the player's. Of SDL's own queue only a quit counts,
    // so the window can still be closed.
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) *state = GS_QUIT;
    while (m_feed && m_feed(&event)) routeEvent(event, state);
  } else {
    while (SDL_PollEvent(&event)) routeEvent(event, state);
    // Outside play the pointer stays free for the menus and the inventory.
    if (*state == GS_PLAYING)
      SDL_WarpMouse(static_cast<Uint16>(m_screenCentre[0]), static_cast<Uint16>(m_screenCentre[1]));
  }
  countDownLocks(frameTime);
  scrollStep();
}

void cConsole::routeEvent(const SDL_Event& event, eGameState* state) {
  // The tap sees each event before it has any effect, including kinds the switch ignores.
  if (m_tap) m_tap(event);
  switch (event.type) {
    case SDL_KEYDOWN:
      markPressed(event.key.keysym.sym);
      routeKeyDown(event.key, state);
      break;
    case SDL_KEYUP:
      markReleased(event.key.keysym.sym);
      break;
    case SDL_MOUSEMOTION:
      routeMouseMotion(event.motion, *state);
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Changes the state first, so the click that ends the intro cannot also count as an
      // inventory click.
      if (*state == GS_INTRO) *state = GS_MENU;
      markPressed(event.button.button);
      if (*state == GS_INVENTORY && m_hooks.selectInventoryAt)
        m_hooks.selectInventoryAt(event.button.x, event.button.y);
      break;
    case SDL_MOUSEBUTTONUP:
      // Wheel steps arrive as buttons 4 and 5; their release is ignored here so that they stay
      // marked for the frame, and beginUpdate() clears them.
      if (event.button.button >= LOWEST_RELEASED_BUTTON && event.button.button <= HIGHEST_RELEASED_BUTTON)
        markReleased(event.button.button);
      break;
    case SDL_QUIT:
      *state = GS_QUIT;
      break;
    case SDL_USEREVENT:
      if (event.user.code == 0) routeMenuClosed(state);
      break;
    default:
      break;
  }
}

void cConsole::markPressed(int32_t code) {
  if (code < 0 || code >= KEY_STATE_SIZE) return;
  keyState()[code] = 1;
  // Remembered so that markReleased() can tell a press from this update from a key held since an
  // earlier one.
  m_pressedThisUpdate.push_back(code);
}

// The menus, the credits and the player look at the keys once a frame: a press shorter than a
// frame stays down until the next update. SDL has cleared its own entry already by then.
void cConsole::markReleased(int32_t code) {
  if (code < 0 || code >= KEY_STATE_SIZE) return;
  const bool pressedNow =
      std::find(m_pressedThisUpdate.begin(), m_pressedThisUpdate.end(), code) != m_pressedThisUpdate.end();
  keyState()[code] = pressedNow ? 1 : 0;
  // A key that goes down and up within one update reads as down for this frame and is cleared by
  // the next beginUpdate().
  if (pressedNow) m_pendingRelease.push_back(code);
}

void cConsole::routeKeyDown(const SDL_KeyboardEvent& key, eGameState* state) {
  const int sym = key.keysym.sym;
  if (*state == GS_INTRO) *state = GS_MENU;
  // While the panel is open, it takes the inventory key as the text it types.
  const bool inventoryKey = sym == m_settings.bindings[INVENTORY_COMMAND] && !m_visible;
  if (inventoryKey && (*state == GS_PLAYING || *state == GS_INVENTORY)) {
    // The flag, not the current state, decides whether the inventory opens or closes, so the two
    // have to be kept in step.
    m_inventoryOpen = !m_inventoryOpen;
    if (*state != GS_INVENTORY) m_savedState = *state;
    *state = m_inventoryOpen ? GS_INVENTORY : GS_PLAYING;
  }
  if (sym == KEY_ESCAPE && *state != GS_MENU) {
    openMenu();
    // Saved before the state is overwritten, so routeMenuClosed() can go back: Escape from the
    // inventory returns to the inventory.
    m_savedState = *state;
    *state = GS_MENU;
  }
  if (sym == KEY_LEFT_SHIFT) return;
  // A translation beyond one byte would arrive as some other character.
  const int character = key.keysym.unicode <= 0xFF ? key.keysym.unicode : 0;
  const int modifiers = key.keysym.mod & 0xFF;
  // Compares the translated character rather than the key code, so the configured value is a
  // character and follows the keyboard layout.
  const bool isConsoleKey = character != 0 && character == m_showConsoleKey;
  // With the panel closed and no name being entered, only the console key gets past this point.
  if (!m_visible && !m_nameEntry && !isConsoleKey) return;
  handleConsoleKey(character, modifiers);
}

void cConsole::routeMouseMotion(const SDL_MouseMotionEvent& motion, eGameState state) {
  m_pointer[0] = motion.x;
  // SDL counts y from the top and the pointer here counts from the bottom: in a window 600 high, y
  // 0 becomes 599.
  m_pointer[1] = windowHeight() - 1 - motion.y;
  // While playing the pointer is warped back to the centre every frame, so the offset from
  // the centre is the whole motion of the frame.
  if (state == GS_PLAYING) {
    m_mouseDelta[0] = motion.x - screenCentreX();
    // The added 1 cancels the one lost in flipping y: at height 600 and centre 300, a pointer at y
    // 300 flips to 299, and 299 - 300 + 1 gives no motion.
    m_mouseDelta[1] = m_pointer[1] - screenCentreY() + 1;
  } else {
    m_mouseDelta[0] = motion.xrel;
    m_mouseDelta[1] = motion.yrel;
  }
}

void cConsole::routeMenuClosed(eGameState* state) {
  *state = m_savedState;
  // A menu that asks for a new game leaves this value as the saved state; it is turned into play
  // at once, with the loading screen shown.
  if (*state == GS_START_GAME) {
    *state = GS_PLAYING;
    cRenderer::instance()->showLoadingScreen();
  }
}

void cConsole::handleConsoleKey(int character, int modifiers) {
  // Tested before anything else, so the console character can never be typed, not even into a
  // name.
  if (character != 0 && character == m_showConsoleKey) {
    m_visible = !m_visible;
    return;
  }
  if (character == CHAR_ENTER) {
    // Only raises a flag; the name stays in its buffer for whoever is waiting for it.
    if (m_nameEntry)
      m_nameEntered = true;
    else
      execute();
    return;
  }
  typeKey(character, modifiers, m_nameEntry ? m_nameBuffer : m_inputLine);
}

void cConsole::typeKey(int character, int, char* buffer) {
  const size_t length = strnlen(buffer, INPUT_CAPACITY - 1);
  if (character == CHAR_BACKSPACE) {
    if (length > 0) buffer[length - 1] = '\0';
    return;
  }
  if (!isTypeable(character)) return;
  const char stored = static_cast<char>(character);
  // One place is kept for the closing zero. With a capacity of 5 the limit is 4, so typing "e"
  // after "abcd" gives "abce".
  const size_t limit = static_cast<size_t>(m_inputCapacity - 1);
  if (limit == 0) return;
  // A full buffer keeps its first characters and takes the newest one last.
  const size_t at = length < limit ? length : limit - 1;
  buffer[at] = stored;
  buffer[at + 1] = '\0';
}

void cConsole::execute() {
  // Copied and emptied before the command runs, so the line is not left behind and the command
  // works on text that cannot change under it.
  const std::string line = m_inputLine;
  m_inputLine[0] = '\0';
  m_commands->execute(line);
}

void cConsole::countDownLocks(uint32_t frameTime) {
  for (int32_t& lock : m_commandLocks) {
    // Widened to 64 bits so that a long frame cannot wrap the result: 200 ms left minus a 250 ms
    // frame is -50, stored as 0.
    const int64_t left = static_cast<int64_t>(lock) - static_cast<int64_t>(frameTime);
    lock = left > 0 ? static_cast<int32_t>(left) : 0;
  }
}

void cConsole::scrollStep() {
  const int32_t lineCount = static_cast<int32_t>(m_lines.size());
  // The offset is in pixels and counts up from the newest line. Scrolling stops once the oldest
  // line is in view, and never starts when all lines fit the panel.
  if (isRawKeyDown(m_scrollUpKey) && (m_scrollOffset + m_heightLines * LINE_HEIGHT) / LINE_HEIGHT < lineCount) {
    m_scrollOffset += m_scrollSpeed;
    // With 30 lines, a panel of 20 and a line height of 10, the offset ends at 100 even if a
    // scroll step would pass it.
    const int32_t top = (lineCount - m_heightLines) * LINE_HEIGHT;
    if (m_scrollOffset > top) m_scrollOffset = top;
  }
  if (isRawKeyDown(m_scrollDownKey)) {
    m_scrollOffset -= m_scrollSpeed;
    if (m_scrollOffset < 0) m_scrollOffset = 0;
  }
}

// Asking has an effect: a true answer starts the repeat delay, so a second call for the same
// command returns false until the lock has run out, unless its delay is 0. A caller needing the
// answer twice must keep it.
bool cConsole::isCommandActive(int slot) {
  if (slot < 0 || slot >= cSettings::BINDING_COUNT) return false;
  if (!isKeyDown(m_settings.bindings[slot])) return false;
  // Slots that lie COMMAND_COUNT apart are keys for the same command and share one lock, so
  // pressing both does not double its rate.
  const int lock = slot % cSettings::COMMAND_COUNT;
  if (m_commandLocks[lock] != 0) return false;
  m_commandLocks[lock] = m_settings.repeatDelays[lock];
  return true;
}

void cConsole::lockCommand(int command, int32_t ms) {
  if (command < 0 || command >= cSettings::COMMAND_COUNT) return;
  m_commandLocks[command] = ms;
}

int32_t cConsole::commandLock(int command) const {
  if (command < 0 || command >= cSettings::COMMAND_COUNT) return 0;
  return m_commandLocks[command];
}

// The current settings are replaced only once the entry is found; on -1 they are untouched.
// Nothing is passed on to the game here, which is left to loadSettings().
int32_t cConsole::readSettingsEntry(const std::string& name) {
  cSettingsFile file;
  if (file.read(cSettingsFile::FILE_NAME) == cSettingsFile::READ_MISSING) return -1;
  const int32_t index = file.find(name);
  if (index < 0) return -1;
  m_settings = file.records[static_cast<size_t>(index)];
  return 0;
}

int32_t cConsole::loadSettings(const std::string& name) {
  if (readSettingsEntry(name) != 0) return -1;
  // The latest-session record is not a name the player chose, so loading it keeps the current
  // name.
  if (cSettingsFile::fieldName(name) != cSettingsFile::LATEST) m_currentSettingsName = cSettingsFile::fieldName(name);
  pushSettingsToGame();
  return 0;
}

void cConsole::pushSettingsToGame() {
  applyDisplaySettings();
  // Each hook is optional: one that is not wired is skipped, and the value still stands in the
  // settings.
  if (m_hooks.setSoundVolume) m_hooks.setSoundVolume(m_settings.effectsVolume);
  if (m_hooks.setMusicVolume) m_hooks.setMusicVolume(m_settings.musicVolume);
}

int32_t cConsole::saveSettings(const std::string& name) {
  // Reports success although nothing is written, so a caller cannot tell this case from a real
  // save.
  if (!m_settingsWritable) return 0;
  cSettingsFile file;
  // The whole file is read first because it is written back whole: the other records would be lost
  // otherwise. The result is ignored, as a missing file simply means starting one.
  file.read(cSettingsFile::FILE_NAME);
  // A refused name or a failed write changes neither the file nor the current name.
  if (file.store(name, m_settings) != 0 || file.write(cSettingsFile::FILE_NAME) != 0) return -1;
  if (name != cSettingsFile::LATEST) m_currentSettingsName = name;
  return 0;
}

int32_t cConsole::listSettings(std::vector<std::string>* names) const {
  names->clear();
  cSettingsFile file;
  if (file.read(cSettingsFile::FILE_NAME) == cSettingsFile::READ_MISSING) return -1;
  for (const std::string& name : file.names)
    if (!cSettingsFile::isReserved(name)) names->push_back(name);
  return 0;
}

// Gives the camera's turn for this frame and returns true only when there is one. For a bad view
// or an unknown mode x and y are left unset, so they may be used only after checking the result or
// setting them beforehand.
bool cConsole::cameraInput(float* x, float* y, int view) {
  if (view < 0 || view > 1) return false;
  const float s = m_settings.sensitivity;
  switch (m_settings.cameraMode[view]) {
    case cSettings::CAMERA_MOUSE:
    case cSettings::CAMERA_INVERT_MOUSE:
      *x = static_cast<float>(m_mouseDelta[0]) * s;
      *y = static_cast<float>(m_mouseDelta[1]) * s;
      break;
    // Opposite arrows cancel out: each difference is -1, 0 or 1, so a sensitivity of 0.5 gives a
    // step of 5 either way.
    case cSettings::CAMERA_ARROWKEYS:
    case cSettings::CAMERA_INVERT_ARROWKEYS:
      *x = static_cast<float>(isKeyDown(KEY_RIGHT) - isKeyDown(KEY_LEFT)) * s * ARROW_KEY_STEP;
      *y = static_cast<float>(isKeyDown(KEY_UP) - isKeyDown(KEY_DOWN)) * s * ARROW_KEY_STEP;
      break;
    default:
      return false;
  }
  const uint8_t mode = m_settings.cameraMode[view];
  // Inverting affects the vertical axis alone.
  if (mode == cSettings::CAMERA_INVERT_MOUSE || mode == cSettings::CAMERA_INVERT_ARROWKEYS) *y = -*y;
  return *x != 0.0f || *y != 0.0f;
}

void cConsole::applyDisplaySettings() {
  const uint8_t options = m_settings.options;
  if (m_hooks.setShowCrosshair) m_hooks.setShowCrosshair((options & cSettings::OPTION_CROSSHAIR) != 0);
  if (m_hooks.setAutoHideStats) m_hooks.setAutoHideStats((options & cSettings::OPTION_STAT_FADE) != 0);
  if (m_hooks.setShadows) m_hooks.setShadows((options & cSettings::OPTION_SHADOWS) != 0);
  if (m_hooks.setCrosshairStyle) m_hooks.setCrosshairStyle(m_settings.crosshairStyle);
}

void cConsole::readKeyNames() {
  // Starts from a fresh table, so a repeated call keeps no names from an earlier load.
  m_keyNames = cKeyNames();
  m_keyNames.load(KEY_NAMES_FILE);
}

void cConsole::openMenu() {
  m_menuShown = true;
  resetMenu();
  for (int32_t& counter : m_menuRepeat) counter = MENU_REPEAT_START;
  m_keyCapture = false;
}

void cConsole::resetMenu() {
  m_nameEntry = false;
  if (m_hooks.resetMenu) m_hooks.resetMenu();
}

void cConsole::beginNameEntry() {
  m_nameEntry = true;
  // Cleared along with the buffer, or the Enter that closed an earlier entry would count as the
  // answer to this one.
  m_nameEntered = false;
  m_nameBuffer[0] = '\0';
}

void cConsole::draw() {
  cRenderer* renderer = cRenderer::instance();
  if (!m_visible || !renderer->hasWindow()) return;
  const int h = static_cast<int>(renderer->height());
  const int w = static_cast<int>(renderer->width());
  const int panel = m_heightLines * LINE_HEIGHT;

  // Saves the state changed below, so the matching pop hands the frame back as it was. An early
  // return must therefore come before this line, as the one above does.
  glPushAttrib(GL_ENABLE_BIT | GL_STENCIL_BUFFER_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  renderer->setProjection(true);

  // The panel marks the stencil, so scrolled lines are clipped to it.
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  glColor4ub(192, 192, 255, 192);
  glBegin(GL_QUADS);
  glVertex2i(0, h);
  glVertex2i(0, h - panel - INPUT_STRIP);
  glVertex2i(w, h - panel - INPUT_STRIP);
  glVertex2i(w, h);
  glEnd();
  // From here on drawing passes only where the panel left its mark, and the marks themselves no
  // longer change.
  glStencilFunc(GL_NOTEQUAL, 0, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

  glColor4ub(0, 0, 0, 255);
  const int count = static_cast<int>(m_lines.size());
  for (int i = 0; i < count; ++i) {
    // Index 0 is the newest line, at the bottom, and older ones stack upwards. With h at 600, a
    // panel of 200 and no scrolling it sits at 402; scrolling moves it down and brings older lines
    // into view.
    const int y = h - panel - m_scrollOffset + LINE_HEIGHT * i + 2;
    if (y > h) break;  // this line and every older one are above the window
    // Scrolled out below the panel; the loop goes on because the older lines lie higher.
    if (y + LINE_HEIGHT < h - panel - INPUT_STRIP) continue;
    renderer->printText(TEXT_LEFT, y, TEXT_SCALE, 0, "%s", m_lines[static_cast<size_t>(count - 1 - i)].c_str());
  }
  // The input line is drawn after the clipping ends, since it has its own strip and does not
  // scroll.
  glDisable(GL_STENCIL_TEST);
  renderer->printText(TEXT_LEFT, h - panel - 14, TEXT_SCALE, 0, ">%s_", m_inputLine);

  renderer->setProjection(false);
  glPopAttrib();
}
