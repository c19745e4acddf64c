#ifndef MORROWGLEAM_TESTS_UI_CONSOLEFIXTURE_H
#define MORROWGLEAM_TESTS_UI_CONSOLEFIXTURE_H

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/Renderer.h"
#include "support/TempDir.h"
#include "ui/CommandRegistry.h"
#include "ui/Console.h"
#include "ui/Settings.h"
#include "ui/SettingsFile.h"

// A console in a fresh directory with a small input.cfg and keynames.cfl, and SDL's key-state
// array cleared before and after each test.
class cConsoleTest : public cTempDirTest {
 protected:
  static constexpr int SHOW_CONSOLE = '`';
  static constexpr int SCROLL_UP = 280;
  static constexpr int SCROLL_DOWN = 281;

  void SetUp() override {
    cTempDirTest::SetUp();
    // Updates reach the renderer; without a window it needs no display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Starting SDL's video clears the key state, so it starts before any key is set.
    cRenderer::instance();
    clearKeys();
    writeFile("input.cfg",
              "CONSOLE_HEIGHT 10\nCONSOLE_SCROLL_SPEED 6\nCMD_SHOWCONSOLE 96\nCMD_SCROLLUP 280\nCMD_SCROLLDOWN 281\n");
    writeFile("keynames.cfl",
              "forward backward left right run use jump fire\n"
              "crouch reload zoomin zoomout inventory nextitem previtem spare\n"
              "W 119 S 115 A 97 D 100 E 101 SPACE 32 TAB 9 MOUSE1 1 WHEELUP 4 WHEELDOWN 5\n"
              "PAGEUP 280 PAGEDOWN 281 LSHIFT 304 UP 273 DOWN 274 RIGHT 275 LEFT 276\n");
  }

  void TearDown() override {
    cConsole::destroy();
    cCommandRegistry::destroy();
    cRenderer::destroy();
    clearKeys();
    cTempDirTest::TearDown();
  }

  static void clearKeys() { std::memset(SDL_GetKeyState(nullptr), 0, SDLK_LAST); }
  static void setKey(int code, bool down) { SDL_GetKeyState(nullptr)[code] = down ? 1 : 0; }

  cConsole* console() { return cConsole::instance(); }

  // Lines printed by running one command line.
  std::vector<std::string> run(const std::string& line) {
    const size_t before = console()->lines().size();
    cCommandRegistry::instance()->execute(line);
    const std::vector<std::string>& all = console()->lines();
    return std::vector<std::string>(all.begin() + static_cast<long>(before), all.end());
  }

  static SDL_Event keyDown(int sym, int unicode, int mod = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    e.key.keysym.unicode = static_cast<Uint16>(unicode);
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    return e;
  }

  static SDL_Event mouseButton(bool down, int button, int x = 10, int y = 20) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.type = e.type;
    e.button.button = static_cast<Uint8>(button);
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return e;
  }

  // Types a text through the routing, as SDL would deliver its keys.
  void typeText(const std::string& text, eGameState* state) {
    for (char c : text)
      console()->routeEvent(keyDown(static_cast<unsigned char>(c), static_cast<unsigned char>(c)), state);
  }

  void writeSettingsFile(const std::vector<std::pair<std::string, cSettings>>& entries) {
    cSettingsFile file;
    for (const auto& entry : entries) file.store(entry.first, entry.second);
    ASSERT_EQ(file.write(cSettingsFile::FILE_NAME), 0);
  }

  cSettingsFile readSettingsFile() {
    cSettingsFile file;
    EXPECT_EQ(file.read(cSettingsFile::FILE_NAME), cSettingsFile::READ_OK);
    return file;
  }
};

#endif
