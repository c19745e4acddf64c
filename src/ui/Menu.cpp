#include "ui/Menu.h"

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "core/ConfigMgr.h"
#include "core/ListFile.h"
#include "core/LogMgr.h"
#include "render/Renderer.h"
#include "ui/Console.h"
#include "ui/SettingsFile.h"

const char* const cMenu::CREATE_NEW = "[ Create New ]";
const char* const cMenu::SHIPPED_SETTINGS = "[ Default Settings ]";

namespace {

// The panel's whole area, in the current colour.
void drawPanelQuad() {
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(cMenu::PANEL_WIDTH, 0);
  glVertex2i(cMenu::PANEL_WIDTH, cMenu::PANEL_HEIGHT);
  glVertex2i(0, cMenu::PANEL_HEIGHT);
  glEnd();
}

const char* const SPRITE_NAMES[cMenu::BUTTON_COUNT] = {"RETURN", "NEWGAME", "LOADGAME", "SETTINGS", "CREDITS",
                                                        "QUIT",   "AUDIO",   "VIDEO",    "INPUT",    "DEFAULT",
                                                        "OK",     "CANCEL",  "LOAD",     "SAVE"};
const char* const MENU_PICTURE = "img\\menu.tga";
const char* const POINTER_PICTURE = "IMG/pointer.tga";

constexpr int KEY_ENTER = 13;
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_UP = 273;
constexpr int KEY_DOWN = 274;
constexpr int KEY_RIGHT = 275;
constexpr int KEY_LEFT = 276;
constexpr int MOUSE_LEFT = 1;
constexpr int MOUSE_RIGHT = 3;
constexpr int WHEEL_UP = 4;
constexpr int WHEEL_DOWN = 5;
constexpr int32_t SCROLL_STEP = 8;
constexpr int32_t PANEL_HALF_WIDTH = 337;
constexpr int32_t PANEL_HALF_HEIGHT = 260;
// The pointer is measured four pixels lower than the panel is drawn; buttons are hit there.
constexpr int32_t POINTER_HALF_HEIGHT = 264;
constexpr int32_t HIGHLIGHT_TOP = 16;
constexpr int32_t SCROLL_BAR_LEFT = 633;
constexpr int32_t SCROLL_BAR_RIGHT = 654;

const uint8_t BLACK[4] = {0, 0, 0, 255};
const uint8_t PROMPT_COLOUR[4] = {0, 0, 0, 192};
const uint8_t SELECTED_COLOUR[4] = {64, 64, 192, 255};
const uint8_t MESSAGE_COLOUR[4] = {150, 20, 20, 255};
// The plain menu's colours: light text on a dark panel.
const uint8_t PLAIN_TEXT[4] = {220, 220, 215, 255};
const uint8_t PLAIN_SELECTED[4] = {255, 210, 110, 255};
const uint8_t PLAIN_PROMPT[4] = {200, 200, 200, 230};
const uint8_t PLAIN_MESSAGE[4] = {255, 140, 120, 255};
// The labels of the plain menu's buttons.
const char* const BUTTON_LABELS[cMenu::BUTTON_COUNT] = {"Return", "New Game", "Load Game", "Settings", "Credits",
                                                         "Quit",   "Audio",    "Video",     "Input",    "Defaults",
                                                         "OK",     "Cancel",   "Load",      "Save"};
constexpr int32_t PLAIN_BUTTON_HALF_HEIGHT = 12;
// The rows of a list: first baseline, spacing, and the band of the content area they show in
// (under the prompt).
constexpr int32_t LIST_TOP = 170;
constexpr int32_t LIST_STEP = 18;
constexpr int32_t LIST_HALF_HEIGHT = 8;
constexpr int32_t LIST_SHOWN_LOW = 24;
constexpr int32_t LIST_SHOWN_HIGH = 192;
constexpr int32_t CONTENT_LOW = 20;
constexpr int32_t CONTENT_HIGH = 290;

// The makers of the game, shown on the credits page.
const char* const CREDIT_LINES[5] = {"Morrowgleam: a tale of the moonlit valley",
                                     "Engine, levels and story: the Morrowgleam team",
                                     "Pictures, models, sounds and music: our own generators",
                                     "Built with SDL, OpenGL, OpenAL, Ogg Vorbis and FreeType",
                                     "Thank you for playing"};

void postMenuClosed() {
  SDL_Event event;
  event.type = SDL_USEREVENT;
  event.user.code = 0;
  event.user.data1 = nullptr;
  event.user.data2 = nullptr;
  SDL_PushEvent(&event);
}

}  // namespace

cMenu::cMenu(cConsole* console) : m_console(console) { m_hooks.postClosed = postMenuClosed; }

void cMenu::setup() {
  m_texture = cRenderer::instance()->loadTexture(MENU_PICTURE);
  if (m_texture < 0) {
    m_texture = TEXTURE_FAILED;
    cLogMgr::instance()->error("Failed to load menu image!");
    cLogMgr::instance()->error("The menu is shown plain, with text buttons");
  }
  m_pointerTexture = TEXTURE_UNLOADED;
  readSprites();
}

void cMenu::readSprites() {
  cConfigMgr* config = cConfigMgr::instance();
  char key[64];
  for (int s = 0; s < SPRITE_COUNT; ++s) {
    const char* prefix = s < BUTTON_COUNT ? "" : "HL_";
    const char* name = SPRITE_NAMES[s % BUTTON_COUNT];
    int32_t edges[4];
    const char* suffixes[4] = {"LEFT", "RIGHT", "TOP", "BOTTOM"};
    for (int e = 0; e < 4; ++e) {
      snprintf(key, sizeof key, "%s%s_%s", prefix, name, suffixes[e]);
      edges[e] = config->getInt("menu", key);
    }
    sSprite& sprite = m_sprites[s];
    sprite.u0 = static_cast<float>(edges[0]) / 1024.0f;
    sprite.u1 = static_cast<float>(edges[1]) / 1024.0f;
    sprite.v0 = static_cast<float>(1024 - edges[3]) / 1024.0f;
    sprite.v1 = static_cast<float>(1024 - edges[2]) / 1024.0f;
    sprite.halfWidth = (edges[1] - edges[0]) / 2;
    sprite.halfHeight = (edges[3] - edges[2]) / 2;
  }
  resetMenu();
}

bool cMenu::wantsFrame() const { return m_console->menuShown() || m_fade >= 1; }

void cMenu::addItem(int32_t sprite, int32_t x, int32_t y, int32_t halfHeight, int32_t halfWidth) {
  const size_t limit = m_listShown ? MAX_LIST_ROWS : static_cast<size_t>(MAX_ITEMS);
  if (m_items.size() >= limit) return;
  sItem item;
  item.sprite = sprite;
  item.x = x;
  item.y = y;
  const bool picture = sprite >= 0 && sprite < SPRITE_COUNT;
  int32_t pictureHalfHeight = picture ? m_sprites[sprite].halfHeight : 0;
  int32_t pictureHalfWidth = picture ? m_sprites[sprite].halfWidth : 0;
  if (picture && plain()) {
    // Text buttons have the size of their label, whatever the picture's cut-outs say.
    const int64_t width = cRenderer::instance()->textWidth(0, 1.0f, BUTTON_LABELS[sprite % BUTTON_COUNT]);
    pictureHalfWidth = std::max<int32_t>(60, static_cast<int32_t>(width / 2) + 12);
    pictureHalfHeight = PLAIN_BUTTON_HALF_HEIGHT;
  }
  item.halfHeight = halfHeight >= 0 ? halfHeight : pictureHalfHeight;
  item.halfWidth = halfWidth >= 0 ? halfWidth : pictureHalfWidth;
  m_items.push_back(item);
}

void cMenu::resetMenu() {
  m_items.clear();
  m_listShown = false;
  const bool loaded = m_hooks.gameLoaded && m_hooks.gameLoaded();
  std::vector<int32_t> buttons;
  if (loaded) buttons.push_back(SPRITE_RETURN);
  // The running game can be saved from here; the button comes right after RETURN.
  if (loaded && m_hooks.saveGame) buttons.push_back(SPRITE_SAVE);
  for (int32_t s = SPRITE_NEWGAME; s <= SPRITE_QUIT; ++s) buttons.push_back(s);
  // Seven buttons sit a little closer so the last one stays inside the content area.
  const int32_t step = buttons.size() > 6 ? 36 : 40;
  for (size_t k = 0; k < buttons.size(); ++k)
    addItem(buttons[k], PANEL_HALF_WIDTH, PANEL_HALF_HEIGHT - step * static_cast<int32_t>(k));
  if (!m_items.empty()) m_items[0].highlight = HIGHLIGHT_TOP;
  m_selected = 0;
  m_page = PAGE_MAIN;
  m_contentHeight = CONTENT_HEIGHT;
  m_scroll = 0;
  m_console->endNameEntry();
  m_listShown = false;
}

void cMenu::openSettingsPage() {
  m_console->workingSettings() = m_console->settings();
  m_items.clear();
  const int32_t sprites[6] = {SPRITE_AUDIO, SPRITE_VIDEO, SPRITE_INPUT, SPRITE_DEFAULT, SPRITE_LOAD, SPRITE_SAVE};
  const int32_t ys[6] = {260, 230, 200, 150, 120, 90};
  for (int k = 0; k < 6; ++k) addItem(sprites[k], PANEL_HALF_WIDTH, ys[k]);
  m_items[0].highlight = HIGHLIGHT_TOP;
  m_selected = 0;
  m_page = PAGE_SETTINGS;
  m_contentHeight = CONTENT_HEIGHT;
  m_scroll = 0;
  m_listShown = false;
}

void cMenu::openCreditsPage() {
  m_items.clear();
  m_selected = 0;
  m_page = PAGE_CREDITS;
  m_contentHeight = 500;
  m_scroll = 230;
}

void cMenu::showList() {
  m_listShown = true;
  m_items.clear();
  if (m_list.size() > MAX_LIST_ROWS) m_list.resize(MAX_LIST_ROWS);
  for (size_t k = 0; k < m_list.size(); ++k) {
    const int64_t width = cRenderer::instance()->textWidth(0, 1.0f, m_list[k].c_str());
    addItem(NO_SPRITE, PANEL_HALF_WIDTH, LIST_TOP - LIST_STEP * static_cast<int32_t>(k), LIST_HALF_HEIGHT,
            static_cast<int32_t>(std::min<int64_t>(width / 2, 300)));
  }
  m_selected = 0;
  m_scroll = 0;
  setListScrollRange();
  m_console->endNameEntry();
}

// A list scrolls upwards: the content is as tall as it takes to bring the last row up to the
// bottom of the band where rows show.
void cMenu::setListScrollRange() {
  m_contentHeight = CONTENT_HEIGHT;
  if (m_items.empty()) return;
  const sItem& last = m_items.back();
  const int32_t lift = LIST_SHOWN_LOW + last.halfHeight - last.y;
  if (lift > 0) m_contentHeight = CONTENT_HEIGHT + lift;
}

int32_t cMenu::drawnY(int index) const {
  const sItem& item = m_items[static_cast<size_t>(index)];
  return m_listShown ? item.y + m_scroll : item.y - m_scroll;
}

bool cMenu::itemShows(int index) const {
  if (index < 0 || index >= itemCount()) return false;
  const sItem& item = m_items[static_cast<size_t>(index)];
  const int32_t y = drawnY(index);
  if (m_listShown) return y - item.halfHeight >= LIST_SHOWN_LOW - 4 && y + item.halfHeight <= LIST_SHOWN_HIGH + 4;
  return y + item.halfHeight > CONTENT_LOW && y - item.halfHeight < CONTENT_HIGH;
}

// Lists scroll so that the selected row is always in view.
void cMenu::keepSelectionVisible() {
  if (!m_listShown || m_selected < 0 || m_selected >= itemCount()) return;
  const sItem& item = m_items[static_cast<size_t>(m_selected)];
  const int32_t y = item.y + m_scroll;
  if (y - item.halfHeight < LIST_SHOWN_LOW) m_scroll = LIST_SHOWN_LOW + item.halfHeight - item.y;
  if (y + item.halfHeight > LIST_SHOWN_HIGH) m_scroll = LIST_SHOWN_HIGH - item.halfHeight - item.y;
  scrollBy(0);
}

void cMenu::showMessage(const std::string& text) {
  m_message = text;
  if (!text.empty()) cLogMgr::instance()->error("%s", text.c_str());
}

void cMenu::beginPrompt(const char* text, int32_t capacity) {
  m_console->beginNameEntry();
  m_prompt = text;
  m_console->setInputCapacity(capacity);
}

bool cMenu::isDown(int32_t key) const { return m_console->isKeyDown(key); }

const std::string* cMenu::selectedName() const {
  if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_list.size()) return nullptr;
  return &m_list[static_cast<size_t>(m_selected)];
}

void cMenu::fadeStep() {
  const bool shown = m_console->menuShown();
  if (shown && !m_wasShown)
    for (int32_t& counter : m_repeat) counter = REPEAT_FRAMES;
  m_wasShown = shown;
  if (shown) {
    if (m_fade < FADE_TOP) ++m_fade;
    return;
  }
  if (m_fade <= 0) return;
  if (--m_fade == 0 && m_hooks.postClosed) m_hooks.postClosed();
}

void cMenu::frame() {
  fadeStep();
  const int32_t alpha = m_fade > 0 ? m_fade * 8 - 1 : 0;
  cRenderer* renderer = cRenderer::instance();
  if (drawing()) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    renderer->setProjection(true);
    glTranslatef(static_cast<float>(renderer->width() / 2 - PANEL_HALF_WIDTH),
                 static_cast<float>(renderer->height() / 2 - PANEL_HALF_HEIGHT), 0.0f);
  }
  drawPanel(alpha);
  beginContentClip();
  m_pointerLocal[0] = m_console->pointerX() - (static_cast<int32_t>(renderer->width() / 2) - PANEL_HALF_WIDTH);
  m_pointerLocal[1] = m_console->pointerY() - (static_cast<int32_t>(renderer->height() / 2) - POINTER_HALF_HEIGHT);

  if (m_console->nameEntryActive()) {
    drawPromptBox();
    if (m_console->nameEntered()) {
      finishPrompt();
      if (!m_console->nameEntryActive()) m_console->setInputCapacity(cConsole::INPUT_CAPACITY);
    }
  } else {
    if (m_listShown) drawText(240, 200, 1.0f, PROMPT_COLOUR, m_prompt.c_str());
    hover();
    bool confirm = captureScan();
    // Typing into the console over the menu must not walk the menu or press its buttons.
    if (!m_console->visible()) keys(&confirm);
    keepSelectionVisible();
    drawScrollBar(alpha);
    drawItems(alpha);
    updateHighlights();
    if (m_page == PAGE_CREDITS) drawCredits();
    if (m_page == PAGE_INPUT) drawInputScreen();
    if (m_page == PAGE_VIDEO) drawVideoScreen();
    if (m_page == PAGE_AUDIO) drawAudioScreen();
    if (confirm) activate();
  }
  drawMessage();
  drawPointer();
  if (drawing()) {
    renderer->setProjection(false);
    glPopAttrib();
  }
}

void cMenu::hover() {
  if (m_console->mouseDeltaX() == 0 && m_console->mouseDeltaY() == 0) return;
  const int32_t px = m_pointerLocal[0], py = m_pointerLocal[1];
  for (size_t k = 0; k < m_items.size(); ++k) {
    const sItem& item = m_items[k];
    if (!itemShows(static_cast<int>(k))) continue;
    const int32_t y = drawnY(static_cast<int>(k));
    if (px > item.x - item.halfWidth && px < item.x + item.halfWidth && py > y - item.halfHeight &&
        py < y + item.halfHeight)
      m_selected = static_cast<int32_t>(k);
  }
}

bool cMenu::captureScan() {
  if (!m_console->keyCapture()) return false;
  if (m_captureWaitsForConfirmUp) {
    if (isDown(KEY_ENTER) || isDown(MOUSE_LEFT)) return false;
    m_captureWaitsForConfirmUp = false;
  }
  for (int32_t code = 0; code < 322; ++code) {
    if (code >= 300 && code <= 302) continue;
    if (isDown(code)) {
      if (code == KEY_ESCAPE) {
        // Escape gives up the capture; it is not bound, and it does not leave the screen too.
        m_captureMode = 0;
        m_console->setKeyCapture(false);
        m_repeat[REPEAT_BACK] = REPEAT_FRAMES;
        return false;
      }
      m_capturedKey = code;
      m_confirmDirection = true;
      m_confirmByEnter = false;
      return true;
    }
  }
  return false;
}

// A held key acts at once, then every REPEAT_FRAMES + 1 frames; a released one is ready again.
bool cMenu::repeatHeld(int counter, bool held) {
  int32_t& c = m_repeat[counter];
  if (!held) {
    c = 0;
    return false;
  }
  if (c == 0) {
    c = REPEAT_FRAMES;
    return true;
  }
  --c;
  return false;
}

void cMenu::scrollBy(int32_t delta) {
  m_scroll += delta;
  const int32_t top = std::max(0, m_contentHeight - CONTENT_HEIGHT);
  if (m_scroll > top) m_scroll = top;
  if (m_scroll < 0) m_scroll = 0;
}

void cMenu::keys(bool* confirm) {
  const int32_t count = itemCount();
  if (count > 0) {
    if (repeatHeld(REPEAT_UP, isDown(KEY_UP))) m_selected = (m_selected + count - 1) % count;
    if (repeatHeld(REPEAT_DOWN, isDown(KEY_DOWN))) m_selected = (m_selected + 1) % count;
  } else {
    if (isDown(KEY_UP)) scrollBy(SCROLL_STEP);
    if (isDown(KEY_DOWN)) scrollBy(-SCROLL_STEP);
    if (!isDown(KEY_UP)) m_repeat[REPEAT_UP] = 0;
    if (!isDown(KEY_DOWN)) m_repeat[REPEAT_DOWN] = 0;
  }

  const bool mouse = isDown(MOUSE_LEFT);
  if (mouse && m_pointerLocal[0] >= SCROLL_BAR_LEFT && m_pointerLocal[0] <= SCROLL_BAR_RIGHT) {
    scrollBarClick();
  } else if (repeatHeld(REPEAT_CONFIRM, isDown(KEY_ENTER) || mouse || isDown(KEY_RIGHT))) {
    *confirm = true;
    m_confirmDirection = true;
    m_confirmByEnter = !mouse && !isDown(KEY_RIGHT);
  }
  if (repeatHeld(REPEAT_LEFT, isDown(KEY_LEFT))) {
    *confirm = true;
    m_confirmDirection = false;
    m_confirmByEnter = false;
  }
  if (repeatHeld(REPEAT_BACK, isDown(KEY_ESCAPE) || isDown(MOUSE_RIGHT))) back();
  if (isDown(WHEEL_UP)) scrollBy(SCROLL_STEP);
  if (isDown(WHEEL_DOWN)) scrollBy(-SCROLL_STEP);
}

void cMenu::scrollBarClick() {
  if (m_contentHeight <= 0) return;
  const int32_t length = 61560 / m_contentHeight;
  const int32_t top = m_scroll * 228 / m_contentHeight + 41;
  scrollBy(m_pointerLocal[1] >= top + length / 2 ? SCROLL_STEP : -SCROLL_STEP);
}

// The selected button cross-fades to its highlighted picture over 16 frames; the others fade back.
void cMenu::updateHighlights() {
  if (m_listShown) return;
  for (size_t k = 0; k < m_items.size(); ++k) {
    sItem& item = m_items[k];
    const bool isSelected = static_cast<int32_t>(k) == m_selected;
    if (item.highlight == 0) {
      if (isSelected) item.highlight = 1;
      continue;
    }
    if (isSelected)
      item.highlight = std::min(item.highlight + 1, HIGHLIGHT_TOP);
    else
      --item.highlight;
  }
}

void cMenu::activate() {
  switch (m_page) {
    case PAGE_SETTINGS_CHOICE:
      chooseSettingsFile();
      break;
    case PAGE_MAIN:
      activateMain();
      break;
    case PAGE_SETTINGS:
      activateSettings();
      break;
    case PAGE_CREDITS:
      resetMenu();
      break;
    case PAGE_INPUT:
      activateInputScreen();
      break;
    case PAGE_VIDEO:
      activateVideoScreen();
      break;
    case PAGE_AUDIO:
      activateAudioScreen();
      break;
    default:
      break;
  }
}

void cMenu::finishGameStart(bool failed, const std::string& fallback) {
  // The game logs its own reason; only the menu's fallback needs a row of its own.
  const std::string problem = m_hooks.loadProblem ? m_hooks.loadProblem() : std::string();
  if (problem.empty() && !failed) {
    m_message.clear();
    closeForGame();
    return;
  }
  // The menu stays open on its main page with the reason, so the player can choose again.
  resetMenu();
  if (problem.empty())
    showMessage(fallback);
  else
    m_message = problem;
}

void cMenu::closeForGame() {
  m_console->setSavedState(GS_START_GAME);
  m_console->setMenuShown(false);
  m_fade = 1;
}

void cMenu::activateMain() {
  if (m_listShown) {
    const std::string* name = selectedName();
    if (!name) return;
    const std::string player = *name;
    m_listShown = false;
    if (m_hooks.stopMusic) m_hooks.stopMusic();
    if (m_hooks.showLoadingScreen) m_hooks.showLoadingScreen();
    const int32_t result = m_hooks.loadGame ? m_hooks.loadGame(player) : -1;
    finishGameStart(result < 0, "The saved game of " + player + " could not be loaded.");
    return;
  }
  if (m_selected < 0 || m_selected >= itemCount()) return;
  switch (m_items[static_cast<size_t>(m_selected)].sprite) {
    case SPRITE_RETURN:
      m_console->setMenuShown(false);
      break;
    case SPRITE_SAVE:
      if (m_hooks.saveGame && m_hooks.gameLoaded && m_hooks.gameLoaded()) {
        m_hooks.saveGame();
        m_message = "The game is saved.";
      }
      break;
    case SPRITE_NEWGAME:
      m_message.clear();
      beginPrompt("Pick a name for the hero:", HERO_NAME_CAPACITY);
      break;
    case SPRITE_LOADGAME:
      m_message.clear();
      m_list.clear();
      if (m_hooks.listPlayers) m_hooks.listPlayers(&m_list);
      m_prompt = "Load what game:";
      showList();
      break;
    case SPRITE_SETTINGS:
      openSettingsPage();
      break;
    case SPRITE_CREDITS:
      openCreditsPage();
      break;
    case SPRITE_QUIT: {
      SDL_Event quit;
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      break;
    }
    default:
      break;
  }
}

void cMenu::activateSettings() {
  if (m_listShown) {
    const std::string* name = selectedName();
    if (!name) return;
    const std::string chosen = *name;
    m_listShown = false;
    m_console->loadSettings(chosen);
    openSettingsPage();
    return;
  }
  if (m_selected < 0 || m_selected >= itemCount()) return;
  switch (m_items[static_cast<size_t>(m_selected)].sprite) {
    case SPRITE_AUDIO:
      openAudioScreen();
      break;
    case SPRITE_VIDEO:
      openVideoScreen();
      break;
    case SPRITE_INPUT:
      openInputScreen();
      break;
    case SPRITE_DEFAULT:
      m_console->loadSettings(cSettingsFile::DEFAULT);
      break;
    case SPRITE_LOAD:
      m_console->listSettings(&m_list);
      m_prompt = "Load what settings:";
      showList();
      break;
    case SPRITE_SAVE:
      beginPrompt("Save settings as:", SETTINGS_NAME_CAPACITY);
      break;
    default:
      break;
  }
}

void cMenu::finishPrompt() {
  const std::string typed = m_console->nameBuffer();
  if (nameRefused(typed, m_page == PAGE_MAIN)) {
    // The prompt stays, emptied, with the reason above it.
    const int32_t capacity = m_console->inputCapacity();
    m_console->beginNameEntry();
    m_console->setInputCapacity(capacity);
    return;
  }
  m_message.clear();
  switch (m_page) {
    case PAGE_MAIN:
      m_heroName = typed;
      m_page = PAGE_SETTINGS_CHOICE;
      m_console->listSettings(&m_list);
      // The settings the game ships with come first, then the player's own.
      m_list.insert(m_list.begin(), SHIPPED_SETTINGS);
      m_list.push_back(CREATE_NEW);
      m_prompt = "Select settings file to use:";
      showList();
      // A new hero starts on "[ Create New ]", as he always has; the others are a step up.
      m_selected = static_cast<int32_t>(m_list.size()) - 1;
      keepSelectionVisible();
      break;
    case PAGE_SETTINGS:
      m_console->saveSettings(typed);
      m_console->endNameEntry();
      break;
    case PAGE_SETTINGS_CHOICE:
      if (m_hooks.stopMusic) m_hooks.stopMusic();
      if (m_hooks.showLoadingScreen) m_hooks.showLoadingScreen();
      m_console->saveSettings(typed);
      m_console->endNameEntry();
      if (m_hooks.newGame) m_hooks.newGame(m_heroName, typed);
      finishGameStart(false, std::string());
      break;
    default:
      m_console->endNameEntry();
      break;
  }
}

void cMenu::chooseSettingsFile() {
  const std::string* name = selectedName();
  if (!name) return;
  const std::string chosen = *name;
  m_listShown = false;
  if (chosen == CREATE_NEW) {
    beginPrompt("Save input settings as:", SETTINGS_NAME_CAPACITY);
    return;
  }
  if (m_hooks.stopMusic) m_hooks.stopMusic();
  if (m_hooks.showLoadingScreen) m_hooks.showLoadingScreen();
  const std::string settingsName = chosen == SHIPPED_SETTINGS ? std::string(cSettingsFile::DEFAULT) : chosen;
  m_console->loadSettings(settingsName);
  if (m_hooks.newGame) m_hooks.newGame(m_heroName, settingsName);
  finishGameStart(false, std::string());
}

// Names the player types are checked, as the files they go to check them, before anything is
// stored under them; a refusal is logged there and its line shown here.
bool cMenu::nameRefused(const std::string& name, bool heroName) {
  std::string why;
  const bool accepted =
      heroName ? cRecordList::players().acceptsName(name, &why) : cSettingsFile::acceptsName(name, &why);
  if (accepted) return false;
  m_message = why.empty() ? "That name cannot be used; please choose another." : why;
  return true;
}

void cMenu::back() {
  if (m_listShown) {
    m_listShown = false;
    if (m_page == PAGE_SETTINGS)
      openSettingsPage();
    else
      resetMenu();
    return;
  }
  switch (m_page) {
    case PAGE_MAIN:
      if (m_hooks.gameLoaded && m_hooks.gameLoaded()) m_console->setMenuShown(false);
      break;
    case PAGE_SETTINGS:
    case PAGE_CREDITS:
      resetMenu();
      break;
    case PAGE_INPUT:
    case PAGE_VIDEO:
    case PAGE_AUDIO:
      // As CANCEL: the working copy is dropped.
      m_captureMode = 0;
      m_console->setKeyCapture(false);
      openSettingsPage();
      break;
    default:
      break;
  }
}

// ---- Drawing ----

bool cMenu::drawing() const { return cRenderer::instance()->hasWindow(); }

void cMenu::drawRegion(float u0, float v0, float u1, float v1, int x0, int y0, int x1, int y1) const {
  drawTexturedRect(x0, y0, x1, y1, u0, v0, u1, v1);
}

void cMenu::drawPanel(int32_t alpha) {
  if (!drawing()) return;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  if (plain()) {
    // Without its picture the menu is a dark panel with the game's name for a header.
    glColor4ub(18, 20, 30, static_cast<GLubyte>(std::min(m_fade * 8, 240)));
    drawPanelQuad();
    drawText(40, 420, 2.0f, PLAIN_TEXT, "Morrowgleam");
    return;
  }
  glColor4ub(255, 255, 255, static_cast<GLubyte>(std::min(m_fade * 5, 255)));
  drawPanelQuad();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  glColor4ub(255, 255, 255, static_cast<GLubyte>(alpha));
  drawRegion(0.00390625f, 0.74902344f, 0.68359375f, 0.99316406f, -11, 280, 685, 530);
}

void cMenu::beginContentClip() {
  if (!drawing()) return;
  glClearStencil(0);
  glClear(GL_STENCIL_BUFFER_BIT);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 1, 1);
  glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_QUADS);
  glVertex2i(20, 20);
  glVertex2i(655, 20);
  glVertex2i(655, 290);
  glVertex2i(20, 290);
  glEnd();
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilFunc(GL_NOTEQUAL, 0, 1);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void cMenu::drawScrollBar(int32_t alpha) {
  if (!drawing() || m_contentHeight <= CONTENT_HEIGHT) return;
  if (plain()) {
    glDisable(GL_TEXTURE_2D);
    glColor4ub(200, 200, 200, static_cast<GLubyte>(alpha));
  } else {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
    glColor4ub(255, 255, 255, static_cast<GLubyte>(alpha));
    drawRegion(0.203125f, 0.6611328f, 0.22460938f, 0.6826172f, 633, 268, 654, 289);
    drawRegion(0.203125f, 0.6826172f, 0.22460938f, 0.6611328f, 633, 20, 654, 41);
    glDisable(GL_TEXTURE_2D);
  }
  const int32_t length = 61560 / m_contentHeight;
  const int32_t top = m_scroll * 228 / m_contentHeight + 41;
  glBegin(GL_QUADS);
  glVertex2i(634, top);
  glVertex2i(653, top);
  glVertex2i(653, top + length);
  glVertex2i(634, top + length);
  glEnd();
}

void cMenu::drawSprite(int32_t sprite, int32_t x, int32_t y) const {
  if (sprite < 0 || sprite >= SPRITE_COUNT) return;
  const sSprite& s = m_sprites[sprite];
  drawRegion(s.u0, s.v0, s.u1, s.v1, x - s.halfWidth, y - s.halfHeight, x + s.halfWidth, y + s.halfHeight);
}

void cMenu::drawItems(int32_t alpha) {
  if (!drawing()) return;
  if (m_listShown) {
    for (size_t k = 0; k < m_items.size() && k < m_list.size(); ++k) {
      if (!itemShows(static_cast<int>(k))) continue;
      const sItem& item = m_items[k];
      const bool isSelected = static_cast<int32_t>(k) == m_selected;
      drawText(item.x - item.halfWidth, drawnY(static_cast<int>(k)) - item.halfHeight, 1.0f,
               isSelected ? SELECTED_COLOUR : BLACK, m_list[k].c_str());
    }
    return;
  }
  if (plain()) {
    for (size_t k = 0; k < m_items.size(); ++k) {
      if (m_items[k].sprite >= SPRITE_COUNT) continue;
      sItem shown = m_items[k];
      shown.y = drawnY(static_cast<int>(k));
      drawPlainButton(shown, static_cast<int32_t>(k) == m_selected);
    }
    return;
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  for (const sItem& item : m_items) {
    const int32_t y = item.y - m_scroll;
    if (item.highlight == 0) {
      glColor4ub(255, 255, 255, static_cast<GLubyte>(alpha));
      drawSprite(item.sprite, item.x, y);
      continue;
    }
    const int32_t h = item.highlight;
    glColor4ub(255, 255, 255, static_cast<GLubyte>(std::min(255, ((16 * h - 1) * 8 * m_fade) / 256)));
    if (item.sprite < SPRITE_COUNT) drawSprite(item.sprite + BUTTON_COUNT, item.x, y);
    glColor4ub(255, 255, 255, static_cast<GLubyte>(std::max(0, ((256 - 16 * h) * 8 * m_fade) / 256)));
    drawSprite(item.sprite, item.x, y);
    glColor4ub(255, 255, 255, static_cast<GLubyte>(alpha));
  }
}

void cMenu::drawCredits() {
  if (!drawing()) return;
  const int ys[5] = {480, 460, 440, 400, 380};
  for (int i = 0; i < 5; ++i) drawText(40, ys[i] - m_scroll, 1.0f, BLACK, CREDIT_LINES[i]);
  if (plain()) return;
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  glColor4ub(255, 255, 255, 255);
  drawRegion(0.681640625f, 0.09375f, 0.681640625f + 191.0f / 1024.0f, 0.09375f + 73.0f / 1024.0f, 40,
             280 - m_scroll, 40 + 191, 280 - m_scroll + 73);
  drawRegion(0.66796875f, 0.025390625f, 0.66796875f + 303.0f / 1024.0f, 0.025390625f + 61.0f / 1024.0f, 40,
             200 - m_scroll, 40 + 303, 200 - m_scroll + 61);
}

// On the plain menu's dark panel the dark inks of the picture menu turn light.
const uint8_t* cMenu::ink(const uint8_t colour[4]) const {
  if (!plain()) return colour;
  if (colour == SELECTED_COLOUR) return PLAIN_SELECTED;
  if (colour == PROMPT_COLOUR) return PLAIN_PROMPT;
  if (colour == MESSAGE_COLOUR) return PLAIN_MESSAGE;
  if (colour[0] < 128 && colour[1] < 128 && colour[2] < 128) return PLAIN_TEXT;
  return colour;
}

void cMenu::drawPlainButton(const sItem& item, bool selected) const {
  glDisable(GL_TEXTURE_2D);
  if (selected)
    glColor4ub(70, 80, 120, 220);
  else
    glColor4ub(40, 44, 60, 220);
  glBegin(GL_QUADS);
  glVertex2i(item.x - item.halfWidth, item.y - item.halfHeight);
  glVertex2i(item.x + item.halfWidth, item.y - item.halfHeight);
  glVertex2i(item.x + item.halfWidth, item.y + item.halfHeight);
  glVertex2i(item.x - item.halfWidth, item.y + item.halfHeight);
  glEnd();
  const char* label = BUTTON_LABELS[item.sprite % BUTTON_COUNT];
  const int64_t width = cRenderer::instance()->textWidth(0, 1.0f, label);
  drawText(item.x - static_cast<int>(width / 2), item.y - 6, 1.0f, selected ? SELECTED_COLOUR : BLACK, label);
}

// The prompt, a box that holds the typed name, and a cursor after it that blinks with the frames.
void cMenu::drawPromptBox() {
  drawText(40, 200, 1.0f, PROMPT_COLOUR, m_prompt.c_str());
  if (!drawing()) return;
  const int32_t capacity = std::max<int32_t>(2, m_console->inputCapacity());
  const int64_t cell = std::max<int64_t>(8, cRenderer::instance()->textWidth(0, 1.0f, "W"));
  const int right = static_cast<int>(std::min<int64_t>(600, 46 + 12 + cell * (capacity - 1)));
  glDisable(GL_TEXTURE_2D);
  glColor4ub(40, 40, 60, 255);
  glBegin(GL_QUADS);
  glVertex2i(44, 172);
  glVertex2i(right + 2, 172);
  glVertex2i(right + 2, 198);
  glVertex2i(44, 198);
  glEnd();
  if (plain())
    glColor4ub(30, 32, 44, 255);
  else
    glColor4ub(250, 250, 245, 255);
  glBegin(GL_QUADS);
  glVertex2i(46, 174);
  glVertex2i(right, 174);
  glVertex2i(right, 196);
  glVertex2i(46, 196);
  glEnd();
  const char* typed = m_console->nameBuffer();
  drawText(50, 180, 1.0f, BLACK, typed);
  ++m_cursorFrames;
  if ((m_cursorFrames / 20) % 2 == 0) {
    const int x = 51 + static_cast<int>(cRenderer::instance()->textWidth(0, 1.0f, typed));
    glDisable(GL_TEXTURE_2D);
    glColor4ubv(ink(BLACK));
    glBegin(GL_QUADS);
    glVertex2i(x, 177);
    glVertex2i(x + 2, 177);
    glVertex2i(x + 2, 193);
    glVertex2i(x, 193);
    glEnd();
  }
  if (!m_message.empty()) drawText(40, 150, 1.0f, MESSAGE_COLOUR, m_message.c_str());
}

// What went wrong, on a light strip over the bottom of the header, outside the clipped area.
void cMenu::drawMessage() {
  if (!drawing() || m_message.empty() || m_console->nameEntryActive()) return;
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_TEXTURE_2D);
  if (plain())
    glColor4ub(50, 30, 30, 230);
  else
    glColor4ub(255, 244, 220, 235);
  glBegin(GL_QUADS);
  glVertex2i(24, 292);
  glVertex2i(651, 292);
  glVertex2i(651, 314);
  glVertex2i(24, 314);
  glEnd();
  drawText(34, 298, 1.0f, MESSAGE_COLOUR, m_message.c_str());
}

void cMenu::drawText(int x, int y, float scale, const uint8_t colour[4], const char* text) const {
  if (!drawing()) return;
  glColor4ubv(ink(colour));
  cRenderer::instance()->printText(x, y, scale, 0, "%s", text);
}

void cMenu::drawRow(int x, int y, int itemIndex, const char* text) const {
  drawText(x, y - m_scroll, 0.8f, itemIndex == m_selected ? SELECTED_COLOUR : BLACK, text);
}

void cMenu::drawSlider(int x0, int y0, int x1, int y1, int knobX, int knobY) const {
  if (!drawing()) return;
  glDisable(GL_TEXTURE_2D);
  glColor4ub(0, 0, 0, 32);
  glBegin(GL_QUADS);
  glVertex2i(x0, y0 - m_scroll);
  glVertex2i(x1, y0 - m_scroll);
  glVertex2i(x1, y1 - m_scroll);
  glVertex2i(x0, y1 - m_scroll);
  glEnd();
  if (plain()) {
    glColor4ub(220, 220, 220, 255);
    glBegin(GL_QUADS);
    glVertex2i(knobX - 4, knobY - 11 - m_scroll);
    glVertex2i(knobX + 3, knobY - 11 - m_scroll);
    glVertex2i(knobX + 3, knobY + 10 - m_scroll);
    glVertex2i(knobX - 4, knobY + 10 - m_scroll);
    glEnd();
    return;
  }
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  glColor4ub(255, 255, 255, 255);
  drawRegion(0.22558594f, 0.6611328f, 0.23339844f, 0.6826172f, knobX - 4, knobY - 11 - m_scroll, knobX + 3,
             knobY + 10 - m_scroll);
}

void cMenu::drawPointer() {
  if (!drawing()) return;
  glDisable(GL_STENCIL_TEST);
  glColor4ub(255, 255, 255, 255);
  glEnable(GL_TEXTURE_2D);
  if (m_pointerTexture == TEXTURE_UNLOADED) {
    const int texture = cRenderer::instance()->loadTexture(POINTER_PICTURE);
    m_pointerTexture = texture < 0 ? TEXTURE_FAILED : texture;
  }
  if (m_pointerTexture < 0) return;
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_pointerTexture));
  glPushMatrix();
  glLoadIdentity();
  const int x = m_console->pointerX(), y = m_console->pointerY();
  drawRegion(0.0f, 0.0f, 1.0f, 1.0f, x, y - 32, x + 32, y);
  glPopMatrix();
}
