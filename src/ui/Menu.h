#ifndef MORROWGLEAM_UI_MENU_H
#define MORROWGLEAM_UI_MENU_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/Quality.h"

class cConsole;
class cKeyNames;

// Where the menu reaches the game session and the audio, which live above the interface.
// Each is connected at start-up; an empty hook is skipped.
struct cMenuHooks {
  std::function<bool()> gameLoaded;
  std::function<int32_t(std::vector<std::string>* names)> listPlayers;
  std::function<int32_t(const std::string& playerName)> loadGame;
  std::function<void(const std::string& playerName, const std::string& settingsName)> newGame;
  std::function<void()> stopMusic;
  std::function<void(float gain)> setSoundVolume;
  std::function<void(float gain)> setMusicVolume;
  std::function<void()> showLoadingScreen;
  // The heads-up display's crosshair drawn at a panel position with a style (type, r, g, b, a).
  std::function<void(int x, int y, const uint8_t style[5])> drawCrosshairPreview;
  // Tells the console's routing that the menu has faded out; an SDL user event by default.
  std::function<void()> postClosed;
  // Why the last level start or load failed; empty when it went well.
  std::function<std::string()> loadProblem;
  // Saves the running game under its player's name (the in-game menu's Save).
  std::function<void()> saveGame;
  // The live graphics quality, and what the video screen's OK makes live (applied and saved).
  std::function<cQuality()> quality;
  std::function<void(const cQuality&)> applyQuality;
};

// The main menu and its settings screens: a 675 x 520 panel centred in the window with a header,
// a scrolling content area of picture buttons or text rows, a scroll bar and the pointer. It
// shares its open flag, name prompt and key state with the console, which routes the input.
class cMenu {
 public:
  static constexpr int SPRITE_COUNT = 28;
  static constexpr int BUTTON_COUNT = 14;
  static constexpr int NO_SPRITE = 28;
  static constexpr int MAX_ITEMS = 52;
  static constexpr int PANEL_WIDTH = 675;
  static constexpr int PANEL_HEIGHT = 520;
  static constexpr int CONTENT_HEIGHT = 270;
  static constexpr int32_t SCREEN_CENTRE_X = 337;
  static constexpr int32_t FADE_TOP = 32;
  static constexpr int32_t REPEAT_FRAMES = 24;
  static constexpr int32_t TEXTURE_UNLOADED = -1;
  static constexpr int32_t TEXTURE_FAILED = -2;
  static constexpr int32_t HERO_NAME_CAPACITY = 14;
  static constexpr int32_t SETTINGS_NAME_CAPACITY = 8;
  static const char* const CREATE_NEW;
  static const char* const SHIPPED_SETTINGS;
  // The most names a list shows; the files they come from bound them long before this.
  static constexpr size_t MAX_LIST_ROWS = 4096;

  enum eSprite {
    SPRITE_RETURN = 0,
    SPRITE_NEWGAME,
    SPRITE_LOADGAME,
    SPRITE_SETTINGS,
    SPRITE_CREDITS,
    SPRITE_QUIT,
    SPRITE_AUDIO,
    SPRITE_VIDEO,
    SPRITE_INPUT,
    SPRITE_DEFAULT,
    SPRITE_OK,
    SPRITE_CANCEL,
    SPRITE_LOAD,
    SPRITE_SAVE
  };
  enum ePage {
    PAGE_MAIN = 0,
    PAGE_SETTINGS = 1,
    PAGE_CREDITS = 2,
    PAGE_INPUT = 3,
    PAGE_VIDEO = 4,
    PAGE_AUDIO = 5,
    PAGE_SETTINGS_CHOICE = 256
  };
  enum eRepeat { REPEAT_UP = 0, REPEAT_DOWN, REPEAT_CONFIRM, REPEAT_BACK, REPEAT_LEFT, REPEAT_COUNT };

  struct sSprite {
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
  };
  struct sItem {
    int32_t highlight = 0;
    int32_t sprite = NO_SPRITE;
    int32_t x = 0;
    int32_t y = 0;
    int32_t halfHeight = 0;
    int32_t halfWidth = 0;
  };

  explicit cMenu(cConsole* console);

  cMenuHooks& hooks() { return m_hooks; }

  // Loads the menu picture (a failure turns the menu off) and the sprites; after every window open.
  void setup();
  // The sprites of topic menu, then the main page.
  void readSprites();
  // One frame: input and drawing. Runs while the menu is shown or still fading out.
  void frame();
  bool wantsFrame() const;

  void resetMenu();
  void openSettingsPage();
  void openCreditsPage();
  void showList();
  void openInputScreen();
  void openVideoScreen();
  void openAudioScreen();

  // The name the input screen shows for a key code: "???" for a code without a name.
  static const char* inputScreenKeyName(const cKeyNames& names, int code);

  // What tests and the screens read.
  int32_t page() const { return m_page; }
  int32_t itemCount() const { return static_cast<int32_t>(m_items.size()); }
  const sItem& item(int index) const { return m_items[static_cast<size_t>(index)]; }
  int32_t selected() const { return m_selected; }
  void setSelected(int32_t index) { m_selected = index; }
  int32_t scroll() const { return m_scroll; }
  int32_t contentHeight() const { return m_contentHeight; }
  int32_t fade() const { return m_fade; }
  bool listShown() const { return m_listShown; }
  const std::vector<std::string>& list() const { return m_list; }
  const std::string& prompt() const { return m_prompt; }
  const std::string& heroName() const { return m_heroName; }
  const sSprite& sprite(int index) const { return m_sprites[index]; }
  int32_t textureState() const { return m_texture; }
  int32_t captureMode() const { return m_captureMode; }
  // The quality the video screen is editing.
  const cQuality& workingQuality() const { return m_workingQuality; }
  // The video screen's quality rows, above its first row.
  static constexpr int32_t ITEM_VIDEO_FILTER = 10;
  static constexpr int32_t ITEM_VIDEO_DISTANCE = 11;
  static constexpr int32_t ITEM_VIDEO_SCALE = 12;
  int32_t column() const { return m_column; }
  int32_t pointerLocalX() const { return m_pointerLocal[0]; }
  int32_t pointerLocalY() const { return m_pointerLocal[1]; }
  // Where an item is drawn this frame, in panel coordinates: scrolled, lists included.
  int32_t drawnY(int index) const;
  // Whether the item lies inside the part of the content area that shows.
  bool itemShows(int index) const;
  // The line shown under the buttons after something went wrong (a load that failed, a name
  // refused); empty when all is well.
  const std::string& message() const { return m_message; }
  void showMessage(const std::string& text);
  // The reason something failed, already in the log, shown under the buttons.
  void showProblem(const std::string& text) { m_message = text; }
  // The menu picture could not be used: text buttons on a dark panel.
  bool plain() const { return m_texture == TEXTURE_FAILED; }
  // The SAVE button on the main page, for the running game.
  static constexpr int32_t ITEM_SAVE_GAME = 100;

 private:
  void fadeStep();
  void beginPrompt(const char* text, int32_t capacity);
  void finishPrompt();
  void hover();
  bool captureScan();
  void keys(bool* confirm);
  bool repeatHeld(int counter, bool held);
  void scrollBy(int32_t delta);
  void scrollBarClick();
  void updateHighlights();
  void activate();
  void activateMain();
  void activateSettings();
  void chooseSettingsFile();
  void back();
  void closeForGame();
  // After the game was asked to start or load: closes the menu, or shows why it could not.
  void finishGameStart(bool failed, const std::string& fallback);
  bool nameRefused(const std::string& name, bool heroName);
  void keepSelectionVisible();
  void setListScrollRange();
  void addItem(int32_t sprite, int32_t x, int32_t y, int32_t halfHeight = -1, int32_t halfWidth = -1);
  bool isDown(int32_t key) const;
  const std::string* selectedName() const;

  // The settings screens.
  void drawInputScreen();
  void drawVideoScreen();
  void drawAudioScreen();
  void activateInputScreen();
  void activateVideoScreen();
  void activateAudioScreen();
  void waitForConfirmRelease();
  // A slider moves by the arrows or the pointer; Enter alone leaves it where it is.
  bool sliderStep() const;

  // Drawing; each does nothing without a window.
  void drawPanel(int32_t alpha);
  void beginContentClip();
  void drawScrollBar(int32_t alpha);
  void drawItems(int32_t alpha);
  void drawCredits();
  void drawPointer();
  void drawPlainButton(const sItem& item, bool selected) const;
  void drawPromptBox();
  void drawMessage();
  const uint8_t* ink(const uint8_t colour[4]) const;
  void drawSprite(int32_t sprite, int32_t x, int32_t y) const;
  void drawText(int x, int y, float scale, const uint8_t colour[4], const char* text) const;
  void drawRow(int x, int y, int itemIndex, const char* text) const;
  void drawSlider(int x0, int y0, int x1, int y1, int knobX, int knobY) const;
  void drawRegion(float u0, float v0, float u1, float v1, int x0, int y0, int x1, int y1) const;
  bool drawing() const;

  cConsole* m_console;
  cMenuHooks m_hooks;
  int32_t m_texture = TEXTURE_UNLOADED;
  int32_t m_pointerTexture = TEXTURE_UNLOADED;
  sSprite m_sprites[SPRITE_COUNT];
  std::vector<sItem> m_items;
  int32_t m_page = PAGE_MAIN;
  int32_t m_selected = 0;
  int32_t m_contentHeight = CONTENT_HEIGHT;
  int32_t m_scroll = 0;
  int32_t m_fade = 0;
  int32_t m_repeat[REPEAT_COUNT] = {};
  bool m_confirmDirection = true;
  int32_t m_pointerLocal[2] = {};
  std::string m_prompt;
  std::vector<std::string> m_list;
  bool m_listShown = false;
  std::string m_heroName;
  bool m_wasShown = false;
  std::string m_message;
  // What made the last confirm: a slider moves only by the arrows or the pointer.
  bool m_confirmByEnter = false;
  int32_t m_cursorFrames = 0;

  cQuality m_workingQuality;

  int32_t m_captureMode = 0;
  int32_t m_column = 1;
  int32_t m_capturedKey = 0;
  // The Enter or click that began a key capture is not the key it captures, however late its
  // release reaches the game: the capture takes keys only once both have been seen up.
  bool m_captureWaitsForConfirmUp = false;
};

#endif
