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

namespace {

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
  if (m_items.size() >= static_cast<size_t>(MAX_ITEMS)) return;
  sItem item;
  item.sprite = sprite;
  item.x = x;
  item.y = y;
  const bool picture = sprite < SPRITE_COUNT;
  item.halfHeight = halfHeight >= 0 ? halfHeight : (picture ? m_sprites[sprite].halfHeight : 0);
  item.halfWidth = halfWidth >= 0 ? halfWidth : (picture ? m_sprites[sprite].halfWidth : 0);
  m_items.push_back(item);
}

void cMenu::resetMenu() {
  m_items.clear();
  const bool loaded = m_hooks.gameLoaded && m_hooks.gameLoaded();
  int k = 0;
  for (int s = loaded ? SPRITE_RETURN : SPRITE_NEWGAME; s <= SPRITE_QUIT; ++s, ++k)
    addItem(s, PANEL_HALF_WIDTH, PANEL_HALF_HEIGHT - 40 * k);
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
  for (size_t k = 0; k < m_list.size(); ++k) {
    const int64_t width = cRenderer::instance()->textWidth(0, 1.0f, m_list[k].c_str());
    addItem(NO_SPRITE, PANEL_HALF_WIDTH, 170 - 18 * static_cast<int32_t>(k), 8, static_cast<int32_t>(width / 2));
  }
  m_selected = 0;
  m_contentHeight = CONTENT_HEIGHT;
  m_scroll = 0;
  m_console->endNameEntry();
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
  if (m_texture == TEXTURE_FAILED) return;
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
    drawText(40, 200, 1.0f, PROMPT_COLOUR, m_prompt.c_str());
    drawText(50, 180, 1.0f, BLACK, m_console->nameBuffer());
    if (m_console->nameEntered()) {
      finishPrompt();
      m_console->setInputCapacity(cConsole::INPUT_CAPACITY);
    }
  } else {
    if (m_listShown) drawText(240, 200, 1.0f, PROMPT_COLOUR, m_prompt.c_str());
    hover();
    bool confirm = captureScan();
    // Typing into the console over the menu must not walk the menu or press its buttons.
    if (!m_console->visible()) keys(&confirm);
    drawScrollBar(alpha);
    drawItems(alpha);
    updateHighlights();
    if (m_page == PAGE_CREDITS) drawCredits();
    if (m_page == PAGE_INPUT) drawInputScreen();
    if (m_page == PAGE_VIDEO) drawVideoScreen();
    if (m_page == PAGE_AUDIO) drawAudioScreen();
    if (confirm) activate();
  }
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
    const int32_t y = item.y - m_scroll;
    if (px > item.x - item.halfWidth && px < item.x + item.halfWidth && py > y - item.halfHeight &&
        py < y + item.halfHeight)
      m_selected = static_cast<int32_t>(k);
  }
}

bool cMenu::captureScan() {
  if (!m_console->keyCapture()) return false;
  for (int32_t code = 0; code < 322; ++code) {
    if (code >= 300 && code <= 302) continue;
    if (isDown(code)) {
      m_capturedKey = code;
      m_confirmDirection = true;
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
  }
  if (repeatHeld(REPEAT_LEFT, isDown(KEY_LEFT))) {
    *confirm = true;
    m_confirmDirection = false;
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
    if (m_hooks.loadGame) m_hooks.loadGame(player);
    closeForGame();
    return;
  }
  if (m_selected < 0 || m_selected >= itemCount()) return;
  switch (m_items[static_cast<size_t>(m_selected)].sprite) {
    case SPRITE_RETURN:
      m_console->setMenuShown(false);
      break;
    case SPRITE_NEWGAME:
      beginPrompt("Pick a name for the hero:", HERO_NAME_CAPACITY);
      break;
    case SPRITE_LOADGAME:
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
  switch (m_page) {
    case PAGE_MAIN:
      m_heroName = typed;
      m_page = PAGE_SETTINGS_CHOICE;
      m_console->listSettings(&m_list);
      m_list.push_back(CREATE_NEW);
      m_prompt = "Select settings file to use:";
      showList();
      break;
    case PAGE_SETTINGS:
      m_console->saveSettings(typed);
      m_console->endNameEntry();
      break;
    case PAGE_SETTINGS_CHOICE:
      if (m_hooks.stopMusic) m_hooks.stopMusic();
      if (m_hooks.showLoadingScreen) m_hooks.showLoadingScreen();
      m_console->saveSettings(typed);
      closeForGame();
      m_console->endNameEntry();
      if (m_hooks.newGame) m_hooks.newGame(m_heroName, typed);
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
  m_console->loadSettings(chosen);
  closeForGame();
  if (m_hooks.newGame) m_hooks.newGame(m_heroName, chosen);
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
  glColor4ub(255, 255, 255, static_cast<GLubyte>(std::min(m_fade * 5, 255)));
  glBegin(GL_QUADS);
  glVertex2i(0, 0);
  glVertex2i(PANEL_WIDTH, 0);
  glVertex2i(PANEL_WIDTH, PANEL_HEIGHT);
  glVertex2i(0, PANEL_HEIGHT);
  glEnd();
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
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  glColor4ub(255, 255, 255, static_cast<GLubyte>(alpha));
  drawRegion(0.203125f, 0.6611328f, 0.22460938f, 0.6826172f, 633, 268, 654, 289);
  drawRegion(0.203125f, 0.6826172f, 0.22460938f, 0.6611328f, 633, 20, 654, 41);
  glDisable(GL_TEXTURE_2D);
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
      const sItem& item = m_items[k];
      const bool isSelected = static_cast<int32_t>(k) == m_selected;
      drawText(item.x - item.halfWidth, item.y - item.halfHeight, 1.0f, isSelected ? SELECTED_COLOUR : BLACK,
               m_list[k].c_str());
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
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_texture));
  glColor4ub(255, 255, 255, 255);
  drawRegion(0.681640625f, 0.09375f, 0.681640625f + 191.0f / 1024.0f, 0.09375f + 73.0f / 1024.0f, 40,
             280 - m_scroll, 40 + 191, 280 - m_scroll + 73);
  drawRegion(0.66796875f, 0.025390625f, 0.66796875f + 303.0f / 1024.0f, 0.025390625f + 61.0f / 1024.0f, 40,
             200 - m_scroll, 40 + 303, 200 - m_scroll + 61);
}

void cMenu::drawText(int x, int y, float scale, const uint8_t colour[4], const char* text) const {
  if (!drawing()) return;
  glColor4ubv(colour);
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
