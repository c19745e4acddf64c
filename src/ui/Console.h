#ifndef MORROWGLEAM_UI_CONSOLE_H
#define MORROWGLEAM_UI_CONSOLE_H

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "core/ListFile.h"
#include "ui/ConsoleHooks.h"
#include "ui/Settings.h"

class cCommandRegistry;

// The program's only reader of SDL events: keys, mouse and quit are routed from here. It also
// owns the drop-down text console, the settings record with the key bindings, the command
// locks, and the state the menu shares with it.
class cConsole {
 public:
  static constexpr size_t LINE_LENGTH = 92;
  static constexpr int INPUT_CAPACITY = 93;
  static constexpr size_t PRINT_BUFFER = 5000;
  static constexpr int LINE_HEIGHT = 12;
  static constexpr int MENU_REPEAT_COUNTERS = 5;
  static constexpr int32_t MENU_REPEAT_START = 24;
  static constexpr int KEY_STATE_SIZE = SDLK_LAST;

  static cConsole* instance();
  // Saves the live settings as the LATEST entry, then frees everything.
  static void destroy();
  ~cConsole();

  // Printed lines are cut into pieces of LINE_LENGTH characters; an empty text adds nothing.
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void printString(const std::string& text);
  void clear();
  const std::vector<std::string>& lines() const { return m_lines; }

  // Drains SDL's event queue and routes every event; changes the game state where an event
  // asks for it. Called once a frame by every loop.
  void update(uint32_t frameTime, eGameState* state);
  // The routing of one event, as update does it.
  void routeEvent(const SDL_Event& event, eGameState* state);
  // The panel, when visible; called from the renderer's frame end.
  void draw();

  // A typed character (the low byte of its unicode) with the low byte of SDL's modifiers.
  void handleConsoleKey(int character, int modifiers);
  void typeKey(int character, int modifiers, char* buffer);
  // Runs the input line as a command and empties it.
  void execute();

  bool visible() const { return m_visible; }
  void setVisible(bool visible) { m_visible = visible; }
  const char* inputLine() const { return m_inputLine; }
  int32_t inputCapacity() const { return m_inputCapacity; }
  // Name prompts lower the capacity for their duration (at most INPUT_CAPACITY).
  void setInputCapacity(int32_t capacity);
  int32_t scrollOffset() const { return m_scrollOffset; }
  int32_t heightLines() const { return m_heightLines; }

  // Bindable commands: slot c (0-31) is active when its key is down and its lock (c mod 16)
  // is free; being active starts the lock with the command's repeat delay.
  bool isCommandActive(int slot);
  void lockCommand(int command, int32_t ms);
  int32_t commandLock(int command) const;
  // The key-state array that mouse buttons are marked in; SDL's own.
  uint8_t* keyState();
  // False for keyboard keys while the panel is open: the panel owns the keyboard then.
  bool isKeyDown(int32_t keyCode);

  // Demos. What the routing needs to start again as it did: the keys held, and the window the
  // mouse positions were taken in.
  struct cInputStart {
    std::vector<int32_t> heldKeys;
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t windowHeight = 0;
  };
  cInputStart inputStart();
  // While a feed is set, update routes the events it hands out (until it returns false) in
  // place of SDL's queue, and the key state is the one those events make, starting from start.
  void setInputFeed(std::function<bool(SDL_Event*)> feed, const cInputStart& start);
  void clearInputFeed();
  bool feeding() const { return static_cast<bool>(m_feed); }
  // Sees every event as it is routed, live or fed.
  void setInputTap(std::function<void(const SDL_Event&)> tap) { m_tap = std::move(tap); }
  // Closes the panel and forgets typed text, command locks, held clicks and the menu and
  // inventory flags, so a recording and its playback start from the same console.
  void resetForDemo();
  // A demo plays: the settings it brought are not written into settings.cfl.
  void setSettingsWritable(bool writable) { m_settingsWritable = writable; }

  // Mouse motion of this frame and the pointer (x from the left, y from the bottom).
  int32_t mouseDeltaX() const { return m_mouseDelta[0]; }
  int32_t mouseDeltaY() const { return m_mouseDelta[1]; }
  void setMouseDelta(int32_t x, int32_t y);
  int32_t pointerX() const { return m_pointer[0]; }
  int32_t pointerY() const { return m_pointer[1]; }

  // Settings: loading pushes display options and volumes into the game.
  int32_t loadSettings(const std::string& name);
  int32_t saveSettings(const std::string& name);
  // Names of settings.cfl without the program's own entries; -1 when the file cannot be read.
  int32_t listSettings(std::vector<std::string>* names) const;
  std::string currentSettingsName() const { return m_currentSettingsName; }
  void setCurrentSettingsName(const std::string& name) { m_currentSettingsName = name; }
  // The camera turn of this frame for a view (0 third person, 1 first person); true when
  // either value is not 0.
  bool cameraInput(float* x, float* y, int view);
  void applyDisplaySettings();
  // Display options and both volumes, as loading does. The LATEST record is read before the
  // game and the audio exist, so start-up calls this once their hooks are connected.
  void pushSettingsToGame();
  cSettings& settings() { return m_settings; }
  cSettings& workingSettings() { return m_workingSettings; }

  // Rereads "keynames.cfl"; bind and print_bind do this each time they run.
  void readKeyNames();
  const cKeyNames& keyNames() const { return m_keyNames; }

  cConsoleHooks& hooks() { return m_hooks; }

  // The menu's part of the console. The menu itself draws and steps elsewhere; these are the
  // flags the routing here reads and sets.
  void openMenu();
  // Opened after the intro.
  void openMainMenu() { openMenu(); }
  void resetMenu();
  bool menuShown() const { return m_menuShown; }
  void setMenuShown(bool shown) { m_menuShown = shown; }
  int32_t menuRepeatCounter(int i) const { return m_menuRepeat[i]; }
  bool keyCapture() const { return m_keyCapture; }
  void setKeyCapture(bool on) { m_keyCapture = on; }
  void beginNameEntry();
  void endNameEntry() { m_nameEntry = false; }
  bool nameEntryActive() const { return m_nameEntry; }
  bool nameEntered() const { return m_nameEntered; }
  const char* nameBuffer() const { return m_nameBuffer; }
  eGameState savedState() const { return m_savedState; }
  void setSavedState(eGameState state) { m_savedState = state; }

  // The inventory window's open flag, toggled by the inventory key in states 0 and 3.
  bool inventoryOpen() const { return m_inventoryOpen; }
  void setInventoryOpen(bool open) { m_inventoryOpen = open; }

 private:
  cConsole();

  void beginUpdate();
  bool isRawKeyDown(int32_t keyCode);
  void markPressed(int32_t code);
  void markReleased(int32_t code);
  int32_t windowHeight() const;
  int32_t screenCentreX() const;
  int32_t screenCentreY() const;
  void routeKeyDown(const SDL_KeyboardEvent& key, eGameState* state);
  void routeMouseMotion(const SDL_MouseMotionEvent& motion, eGameState state);
  void routeMenuClosed(eGameState* state);
  void countDownLocks(uint32_t frameTime);
  void scrollStep();
  void startWithSettings();
  // Reads an entry into the live record without touching currentSettingsName.
  int32_t readSettingsEntry(const std::string& name);

  bool m_visible = false;
  std::vector<std::string> m_lines;
  char m_inputLine[INPUT_CAPACITY] = {};
  int32_t m_inputCapacity = INPUT_CAPACITY;
  int32_t m_heightLines = 0;
  int32_t m_scrollSpeed = 0;
  int32_t m_scrollOffset = 0;
  int32_t m_showConsoleKey = 0;
  int32_t m_scrollUpKey = 0;
  int32_t m_scrollDownKey = 0;
  uint8_t* m_keyState = nullptr;
  bool m_started = false;
  int32_t m_mouseDelta[2] = {};
  int32_t m_pointer[2] = {};
  int32_t m_screenCentre[2] = {};
  int32_t m_commandLocks[cSettings::COMMAND_COUNT] = {};
  eGameState m_savedState = 0;
  cCommandRegistry* m_commands = nullptr;

  cSettings m_settings;
  cSettings m_workingSettings;
  std::string m_currentSettingsName;
  cKeyNames m_keyNames;
  cConsoleHooks m_hooks;

  bool m_menuShown = false;
  int32_t m_menuRepeat[MENU_REPEAT_COUNTERS] = {};
  bool m_keyCapture = false;
  bool m_nameEntry = false;
  bool m_nameEntered = false;
  char m_nameBuffer[INPUT_CAPACITY] = {};

  bool m_inventoryOpen = false;

  // Keys and buttons pressed during this update, and those released in it after their press.
  std::vector<int32_t> m_pressedThisUpdate;
  std::vector<int32_t> m_pendingRelease;

  std::function<bool(SDL_Event*)> m_feed;
  std::function<void(const SDL_Event&)> m_tap;
  uint8_t m_fedKeys[KEY_STATE_SIZE] = {};
  int32_t m_feedCentre[2] = {};
  int32_t m_feedHeight = 0;
  bool m_settingsWritable = true;
};

#endif
