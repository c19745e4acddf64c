/*
 * Runs the menu one frame at a time: frame() steps the fade, then serves either the open name
 * prompt or the current page's items, never both. Input moves m_selected or raises a confirm,
 * which activate() routes by m_page; the open functions, resetMenu() and showList() then replace
 * m_items. While m_listShown is set, row k of m_items stands for entry k of m_list, so the two
 * must stay in step. Item sizes are copied from the sprites when items are added, so setup() has
 * to settle the texture state and the sprites before a page is built.
 */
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
#include "ui/MenuLook.h"
#include "ui/SettingsFile.h"

// finishPrompt() puts these two rows around the player's own settings names, and
// chooseSettingsFile() knows them again by their text.
const char* const cMenu::CREATE_NEW = "[ Create New ]";
const char* const cMenu::SHIPPED_SETTINGS = "[ Default Settings ]";

namespace {

using namespace menulook;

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
  // Has to follow the texture result: it ends in resetMenu(), and addItem() sizes the buttons by
  // plain().
  readSprites();
}

void cMenu::readSprites() {
  cConfigMgr* config = cConfigMgr::instance();
  char key[64];
  // The first 14 sprites are the normal pictures and the next 14 the same names with the "HL_"
  // prefix, so sprite s has its highlighted twin at s + BUTTON_COUNT.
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
    // The edges count down from the top of a 1024-pixel picture while v counts up, so bottom gives
    // v0 and top gives v1. With top 100 and bottom 140, v0 is 884/1024, v1 is 924/1024 and the
    // half height is 20.
    sprite.v0 = static_cast<float>(1024 - edges[3]) / 1024.0f;
    sprite.v1 = static_cast<float>(1024 - edges[2]) / 1024.0f;
    sprite.halfWidth = (edges[1] - edges[0]) / 2;
    sprite.halfHeight = (edges[3] - edges[2]) / 2;
  }
  resetMenu();
}

// A closed menu goes on getting frames until the fade reaches 0, because the step from 1 to 0 in
// fadeStep() is what calls postClosed.
bool cMenu::wantsFrame() const { return m_console->menuShown() || m_fade >= 1; }

// A negative half size means "take it from the picture", or from the label when the menu is plain.
// The limit depends on m_listShown, so that flag must be set before rows are added; items beyond
// the limit are dropped silently.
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
    // Half the label plus a margin of 12, but at least 60: a label 100 wide gives 62, one 80 wide
    // gives 60.
    pictureHalfWidth = std::max<int32_t>(60, static_cast<int32_t>(width / 2) + 12);
    pictureHalfHeight = PLAIN_BUTTON_HALF_HEIGHT;
  }
  item.halfHeight = halfHeight >= 0 ? halfHeight : pictureHalfHeight;
  item.halfWidth = halfWidth >= 0 ? halfWidth : pictureHalfWidth;
  m_items.push_back(item);
}

// Builds the main page from the state of the game at this moment, so RETURN and SAVE appear only
// if a game is loaded now. It also ends a list or a name prompt, but leaves m_message alone, so a
// reason for a failure can outlive the rebuild.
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
  // Items run downwards from the middle of the panel. With seven buttons the last one is 6 * 36 =
  // 216 below the first, where a step of 40 would put it at 240.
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
  // The screens behind this page edit the working copy. Copying the live settings over it here is
  // what drops unconfirmed edits when back() returns to this page.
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
  // The furthest scrollBy() allows, 500 - CONTENT_HEIGHT = 230. The page has no items, so the up
  // and down keys scroll it instead of moving a selection.
  m_scroll = 230;
}

// Shows what the caller has already put in m_list. The list flag goes up first so that addItem()
// uses the larger row limit, and m_list is cut to that same limit so every name has its row.
// Ending the name entry lets the next frame() serve the rows instead of the prompt.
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
  // If the last row's lower edge lies 50 below the band, lift is 50, the content height becomes
  // 320 and scrollBy() allows a scroll from 0 to 50.
  const int32_t lift = LIST_SHOWN_LOW + last.halfHeight - last.y;
  if (lift > 0) m_contentHeight = CONTENT_HEIGHT + lift;
}

int32_t cMenu::drawnY(int index) const {
  const sItem& item = m_items[static_cast<size_t>(index)];
  // Scrolling raises list rows but lowers the items of other pages. Hit tests and visibility
  // checks must go through here to agree with that.
  return m_listShown ? item.y + m_scroll : item.y - m_scroll;
}

bool cMenu::itemShows(int index) const {
  if (index < 0 || index >= itemCount()) return false;
  const sItem& item = m_items[static_cast<size_t>(index)];
  const int32_t y = drawnY(index);
  // A list row must lie wholly inside the band, give or take 4, while a button counts as showing
  // when only a part of it overlaps the content area.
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
  // A step of 0 moves nothing but applies the limits of scrollBy() to the value set above.
  scrollBy(0);
}

void cMenu::showMessage(const std::string& text) {
  m_message = text;
  if (!text.empty()) cLogMgr::instance()->error("%s", text.c_str());
}

// The capacity is set after beginNameEntry(), the order finishPrompt() also keeps. m_page is not
// changed here: it later tells finishPrompt() what the name was for.
void cMenu::beginPrompt(const char* text, int32_t capacity) {
  m_console->beginNameEntry();
  m_prompt = text;
  m_console->setInputCapacity(capacity);
}

bool cMenu::isDown(int32_t key) const { return m_console->isKeyDown(key); }

// Null when nothing is selected or the list is empty. The pointer leads into m_list, so the
// callers copy the name before they go on to anything that could refill the list.
const std::string* cMenu::selectedName() const {
  if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_list.size()) return nullptr;
  return &m_list[static_cast<size_t>(m_selected)];
}

void cMenu::fadeStep() {
  const bool shown = m_console->menuShown();
  // Loading the counters on the opening frame keeps a key that is still held, such as the one that
  // opened the menu, from acting at once. Letting it go clears its counter, so the next press
  // works immediately.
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
  // Maps the fade of 1 to 32 onto 7 to 255; 0 is handled apart because the formula would give -1.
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
  // Pointer position in panel coordinates, needed before hover(), keys() and scrollBarClick()
  // compare it with the items and the bar.
  m_pointerLocal[0] = m_console->pointerX() - (static_cast<int32_t>(renderer->width() / 2) - PANEL_HALF_WIDTH);
  m_pointerLocal[1] = m_console->pointerY() - (static_cast<int32_t>(renderer->height() / 2) - POINTER_HALF_HEIGHT);

  if (m_console->nameEntryActive()) {
    drawPromptBox();
    if (m_console->nameEntered()) {
      finishPrompt();
      // finishPrompt() opens the prompt again when it refuses a name, so the normal capacity comes
      // back only once the entry has really ended.
      if (!m_console->nameEntryActive()) m_console->setInputCapacity(cConsole::INPUT_CAPACITY);
    }
  } else {
    if (m_listShown) drawText(240, 200, 1.0f, PROMPT_COLOUR, m_prompt.c_str());
    // Hovering comes before the keys, so a click confirms the item the pointer reached in this
    // same frame.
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
    // Left until the page is drawn, because activating can replace m_items and m_page, which the
    // drawing calls above read.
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
  // Only a moving pointer selects; one at rest on an item would otherwise undo each step made with
  // the arrow keys.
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

// While a key capture is on, looks for the first key that is down and returns true to have it
// confirmed, with its code in m_capturedKey. If several keys are down, the lowest code wins.
bool cMenu::captureScan() {
  if (!m_console->keyCapture()) return false;
  if (m_captureWaitsForConfirmUp) {
    // Both must be seen up in one frame before the scan starts; otherwise the press that began the
    // capture would be captured itself.
    if (isDown(KEY_ENTER) || isDown(MOUSE_LEFT)) return false;
    m_captureWaitsForConfirmUp = false;
  }
  for (int32_t code = 0; code < 322; ++code) {
    // These three codes can never be captured, even while they read as down.
    if (code >= 300 && code <= 302) continue;
    if (isDown(code)) {
      if (code == KEY_ESCAPE) {
        // Escape gives up the capture; it is not bound, and it does not leave the screen too.
        m_captureMode = 0;
        m_console->setKeyCapture(false);
        // keys() runs later in this frame and still sees Escape down; the loaded counter holds off
        // back() for 24 frames or until the key is let go.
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
    // A key held from frame 1 acts there, counts down from 24 over frames 2 to 25 and acts again
    // on frame 26.
    c = REPEAT_FRAMES;
    return true;
  }
  --c;
  return false;
}

void cMenu::scrollBy(int32_t delta) {
  m_scroll += delta;
  // A page no taller than CONTENT_HEIGHT gets a top of 0 and so cannot scroll at all.
  const int32_t top = std::max(0, m_contentHeight - CONTENT_HEIGHT);
  if (m_scroll > top) m_scroll = top;
  if (m_scroll < 0) m_scroll = 0;
}

void cMenu::keys(bool* confirm) {
  const int32_t count = itemCount();
  if (count > 0) {
    // Adding count before the remainder keeps the value from going negative: with 5 items, up from
    // 0 gives (0 + 4) % 5 = 4.
    if (repeatHeld(REPEAT_UP, isDown(KEY_UP))) m_selected = (m_selected + count - 1) % count;
    if (repeatHeld(REPEAT_DOWN, isDown(KEY_DOWN))) m_selected = (m_selected + 1) % count;
  } else {
    if (isDown(KEY_UP)) scrollBy(SCROLL_STEP);
    if (isDown(KEY_DOWN)) scrollBy(-SCROLL_STEP);
    // Without items repeatHeld() is not asked about the arrows, so their counters are cleared here
    // on release and the first press on the next page with items acts at once.
    if (!isDown(KEY_UP)) m_repeat[REPEAT_UP] = 0;
    if (!isDown(KEY_DOWN)) m_repeat[REPEAT_DOWN] = 0;
  }

  const bool mouse = isDown(MOUSE_LEFT);
  // A press in the scroll bar's column scrolls on every frame it is held and is not taken as a
  // confirm of the selected item.
  if (mouse && m_pointerLocal[0] >= SCROLL_BAR_LEFT && m_pointerLocal[0] <= SCROLL_BAR_RIGHT) {
    scrollBarClick();
  } else if (repeatHeld(REPEAT_CONFIRM, isDown(KEY_ENTER) || mouse || isDown(KEY_RIGHT))) {
    *confirm = true;
    m_confirmDirection = true;
    m_confirmByEnter = !mouse && !isDown(KEY_RIGHT);
  }
  // The left arrow confirms too, but with the direction turned round, so a screen can tell a step
  // back from a step forward.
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
  // The bar is 228 long and 61560 is 228 * 270, so its knob has the share of it that shows. For a
  // content height of 500 the knob is 123 long; at scroll 230 it starts at 104 + 41 = 145, and a
  // press at 206 or above scrolls up, one below it down.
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
      // Leaving here keeps an unselected item at 0; the decrement below would take it to -1.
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

// Decides the outcome of a start or load from two signs. The newGame hook returns nothing, so its
// callers pass false and only loadProblem can report a failure; loadGame has a result as well, and
// the fallback text serves when it fails without a stated reason.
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
  // Cuts the fade-out short: at 1 the menu still gets one more frame, whose fadeStep() reaches 0
  // and calls postClosed.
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
    // Without a loadGame hook the result counts as a failure, so the menu returns to its main page
    // with the message instead of closing over no game.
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
      // The page stays PAGE_MAIN during the prompt, which is how finishPrompt() knows that the
      // text is a hero's name.
      beginPrompt("Pick a name for the hero:", HERO_NAME_CAPACITY);
      break;
    case SPRITE_LOADGAME:
      m_message.clear();
      // Cleared first, so without a listPlayers hook the list is empty; selectedName() then
      // returns null and a confirm does nothing.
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
      // Quitting goes through the event queue like a closed window, so this frame still runs to
      // its end.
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
    // Loading comes before openSettingsPage(), which copies the live settings and would otherwise
    // take the old ones into the working copy.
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

// Handles a typed name by the page it was asked on. For a new hero that means two stages: the name
// is kept in m_heroName and the settings list opens, and if a new file is chosen there a second
// prompt ends in the PAGE_SETTINGS_CHOICE case.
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
      // showList() put the scroll at 0, where the last row of a long list lies below the band.
      keepSelectionVisible();
      break;
    case PAGE_SETTINGS:
      m_console->saveSettings(typed);
      m_console->endNameEntry();
      break;
    case PAGE_SETTINGS_CHOICE:
      if (m_hooks.stopMusic) m_hooks.stopMusic();
      if (m_hooks.showLoadingScreen) m_hooks.showLoadingScreen();
      // The settings are stored under the typed name before newGame() is handed that name.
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

// Starts the new hero's game with the chosen settings, or asks for a file name first. In that case
// m_page stays PAGE_SETTINGS_CHOICE, and finishPrompt() starts the game instead.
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
  // The shipped row is only a label, so it is exchanged for the real settings name before anything
  // is loaded.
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
  // A refusal without a reason gets a general sentence, so the reopened prompt never comes back
  // without a message.
  m_message = why.empty() ? "That name cannot be used; please choose another." : why;
  return true;
}

// Goes up one level. An open list closes first: the one on the settings page returns there, while
// the saved games and the settings choice both return to the main page.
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
      // The main page closes only onto a loaded game; without one the menu stays open.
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
      // The capture ends before the page changes, or captureScan() would go on taking keys on the
      // settings page.
      m_console->setKeyCapture(false);
      openSettingsPage();
      break;
    default:
      break;
  }
}

// ---- Drawing ----
