/*
 * Shows a conversation in a box that opens, turns pages and closes again. Once the box stands
 * fully open, each drawn frame lays the page out anew from m_pageStart, obeying the caret tags on
 * the way, and leaves what the next key press needs: m_nextPageStart, or the labels of a reply
 * menu with m_replyPending set. confirm() then moves m_pageStart or ends the conversation. The
 * text, its element and the speaker are only borrowed, so levelGone() or controllerGone() has to
 * run when their owner goes. Drawing has no game state at hand, so an end found there is posted to
 * the event queue.
 */
#include "script/DialogueMgr.h"

#include "core/ConfigMgr.h"
#include "core/EventQueue.h"
#include "core/LogMgr.h"
#include "render/Renderer.h"
#include "script/CmlRuntime.h"
#include "script/ScriptHooks.h"
#include "ui/Console.h"
#include "world/GameObject.h"

namespace {

std::unique_ptr<cDialogueMgr> g_instance;

constexpr int COMMAND_FORWARD = 0;
constexpr int COMMAND_BACKWARD = 1;
constexpr int COMMAND_LEFT = 2;
constexpr int COMMAND_RIGHT = 3;
constexpr int COMMAND_USE = 5;
constexpr int COMMAND_JUMP = 6;

// The text of a page is indented this far inside the inner box, and starts this far below the top.
constexpr int TEXT_INDENT = 8;
constexpr int TEXT_DROP = 34;
// A word may not come nearer the right edge of the text area than this.
constexpr int RIGHT_MARGIN = 24;
// Room left at the bottom of a page.
constexpr int BOTTOM_MARGIN = 48;

struct sColour {
  uint8_t r, g, b;
};

constexpr sColour WHITE = {255, 255, 255};
constexpr sColour HERO_LABEL = {192, 192, 255};
constexpr sColour DIMMED = {128, 128, 128};

// Takes the character after ^2. A digit without a case here, or the '\0' passed when the text
// stops short, gives white.
sColour tagColour(char digit) {
  switch (digit) {
    case '1':
      return {64, 64, 255};
    case '2':
      return {255, 64, 64};
    case '3':
      return {64, 255, 64};
    case '4':
      return {0, 0, 0};
    case '5':
      return {255, 255, 64};
    case '6':
      return {64, 255, 255};
    case '7':
      return {255, 64, 255};
    default:
      return WHITE;
  }
}

void postDialogueEnd() { cEventQueue::instance()->post(cEventQueue::EVENT_DIALOGUE_END, nullptr, nullptr, 0.0f); }

int32_t messagesValue(const char* key) { return cConfigMgr::instance()->getInt("messages", key); }

}  // namespace

// x and y are offsets from left and top. y grows down the page while screen heights grow upwards,
// hence the top - y wherever text is drawn.
struct cDialogueMgr::sLayout {
  int left = 0;
  int top = 0;
  int x = 0;
  int y = 0;
  int height = 0;
  sColour colour = WHITE;
};

cDialogueMgr* cDialogueMgr::instance() {
  if (!g_instance) g_instance.reset(new cDialogueMgr());
  return g_instance.get();
}

cDialogueMgr* cDialogueMgr::existing() { return g_instance.get(); }

void cDialogueMgr::destroy() { g_instance.reset(); }

void cDialogueMgr::install() {
  cEventQueue* events = cEventQueue::instance();
  // Both records are handled some time after they were posted, so each handler asks whether it
  // still holds: a dialogue that has ended meanwhile does not switch the game into the dialogue
  // state, and an end followed by a new start does not switch it out.
  events->setHandler(cEventQueue::EVENT_DIALOGUE_START, [](const cEventRecord&, eGameState* state) {
    if (cDialogueMgr::instance()->isActive()) *state = GS_DIALOGUE;
  });
  events->setHandler(cEventQueue::EVENT_DIALOGUE_END, [](const cEventRecord&, eGameState* state) {
    if (!cDialogueMgr::instance()->isActive()) *state = GS_PLAYING;
  });
  // existing() rather than instance(), so that a controller's destruction does not create a
  // manager just to tell it so.
  events->setDepartureHandler([](const cController* controller) {
    if (cDialogueMgr* dialogue = cDialogueMgr::existing()) dialogue->controllerGone(controller);
  });
  cRenderer::sFrameHooks& hooks = cRenderer::instance()->frameHooks();
  hooks.dialogueVisible = [] { return cDialogueMgr::instance()->visible(); };
  hooks.drawDialogue = [] { cDialogueMgr::instance()->draw(); };
}

cDialogueMgr::cDialogueMgr() {
  m_xPosition = messagesValue("X_POSITION");
  setWindowWidth(static_cast<int>(cRenderer::instance()->width()));
}

// The half width is cut to a multiple of 20. A window of 1024 with X_POSITION 50 gives (1024 -
// 100) / 2 = 462, cut to 460, and an overshoot of 230.
void cDialogueMgr::setWindowWidth(int width) {
  m_windowWidth = width;
  const int32_t half = (width - 2 * m_xPosition) / 2;
  m_halfWidth = half - half % 20;
  m_overshoot = m_halfWidth / 2;
}

void cDialogueMgr::followRendererWidth() {
  // The manager may come to life before the window does; the box follows the real window.
  const cRenderer* renderer = cRenderer::instance();
  if (renderer->hasWindow() && static_cast<int>(renderer->width()) != m_windowWidth)
    setWindowWidth(static_cast<int>(renderer->width()));
}

// m_openWidth is left alone, so a box that is still closing opens again from the width it has. The
// game state is not touched either; that is up to the caller or a start record in the queue.
void cDialogueMgr::start(const std::string* text, cCmlNode* dialogue, cGameObject* speaker) {
  m_pageStart = m_nextPageStart = 0;
  m_active = true;
  m_selected = 0;
  m_replyPending = false;
  m_text = text;
  m_dialogueNode = dialogue;
  m_speaker = speaker;
  ++m_generation;
}

// Only drops the conversation: m_openWidth stays, and draw() closes the empty box step by step.
// The game state is not changed here, so the methods that call this set it or post the end record
// themselves.
void cDialogueMgr::end() {
  // The use key that closed the conversation must not open it again while it is still held.
  if (m_active) cConsole::instance()->lockCommand(COMMAND_USE, 300);
  m_text = nullptr;
  m_pageStart = m_nextPageStart = 0;
  m_active = false;
  m_replyPending = false;
  m_dialogueNode = nullptr;
  m_speaker = nullptr;
  ++m_generation;
}

void cDialogueMgr::levelGone() {
  // Asks the pointers and not m_active, because a new manager counts as active until its first
  // draw() finds no text.
  if (!m_text && !m_speaker && !m_dialogueNode) return;
  end();
  postDialogueEnd();
}

void cDialogueMgr::controllerGone(const cController* controller) {
  // The addresses are compared as cController pointers, since the base part of an object need not
  // start where the object does.
  if (!controller || !m_speaker || static_cast<const cController*>(m_speaker) != controller) return;
  end();
  postDialogueEnd();
}

void cDialogueMgr::confirm(eGameState* state) {
  if (!m_text) return;
  if (!m_replyPending) {
    // Until the first layout both starts are 0, so using the key while the box is still opening
    // skips nothing. An empty text ends at once.
    m_pageStart = m_nextPageStart;
    if (m_pageStart >= m_text->size()) {
      end();
      *state = GS_PLAYING;
    }
    return;
  }
  // moveSelection() does not wrap; that waits for the next layout of the menu. The range check
  // keeps the read inside the array if the key comes first.
  const int32_t chosen = m_selected >= 0 && m_selected < MAX_REPLIES ? m_replyLabels[m_selected] : 0;
  const std::string target = std::string("^6") + static_cast<char>(chosen);
  const size_t found = m_text->find(target);
  m_replyPending = false;
  if (found == std::string::npos) {
    end();
    *state = GS_PLAYING;
    cLogMgr::instance()->error("Could not find target point. Check all ^8 tags in Dialogue data.");
    return;
  }
  // Reading goes on behind the three characters of the mark: found at 40, the page starts at 43.
  // Setting both starts means that another confirm() before the next layout stays on this page.
  m_pageStart = m_nextPageStart = found + target.size();
}

void cDialogueMgr::moveSelection(int step) { m_selected += step; }

void cDialogueMgr::handleInput(eGameState* state) {
  cConsole* console = cConsole::instance();
  if (console->isCommandActive(COMMAND_USE)) confirm(state);
  if (console->isCommandActive(COMMAND_JUMP)) {
    end();
    *state = GS_PLAYING;
    console->lockCommand(COMMAND_JUMP, INPUT_LOCK_MS);
  }
  if (console->isCommandActive(COMMAND_FORWARD) || console->isCommandActive(COMMAND_LEFT)) {
    moveSelection(-1);
    // Both commands of a pair are locked, so holding either or both moves one step per
    // INPUT_LOCK_MS.
    console->lockCommand(COMMAND_FORWARD, INPUT_LOCK_MS);
    console->lockCommand(COMMAND_LEFT, INPUT_LOCK_MS);
  }
  if (console->isCommandActive(COMMAND_BACKWARD) || console->isCommandActive(COMMAND_RIGHT)) {
    moveSelection(1);
    console->lockCommand(COMMAND_BACKWARD, INPUT_LOCK_MS);
    console->lockCommand(COMMAND_RIGHT, INPUT_LOCK_MS);
  }
}

bool cDialogueMgr::visible() const {
  // An ended conversation stays visible until its box has closed to width 0.
  if (m_openWidth == 0 && !m_active) return false;
  const sScriptHooks& hooks = scriptHooks();
  return !(hooks.cinematicRunning && hooks.cinematicRunning());
}

void cDialogueMgr::draw() {
  followRendererWidth();
  const int cx = m_windowWidth / 2;
  const int top = messagesValue("Y_POSITION");
  const int bottom = top - messagesValue("HEIGHT");
  int w = m_halfWidth;
  int inner = m_halfWidth - RIM;
  // The box opens in two overlapping phases: up to m_halfWidth the outer box widens, and beyond
  // m_overshoot + RIM the inner one does. With 460 and 230, an m_openWidth of 300 gives an outer
  // half width of 300 and an inner one of 58; at 690 the inner one reaches its full 448.
  const int32_t fullyOpen = m_halfWidth + m_overshoot;

  bool animating = false;
  if (!m_text) {
    m_active = false;
    animating = true;
  }
  if (m_active && m_openWidth < fullyOpen) {
    m_openWidth += OPEN_STEP;
    animating = true;
  } else if (!m_active && m_openWidth > 0) {
    m_openWidth -= OPEN_STEP;
    animating = true;
  }
  if (animating) {
    if (m_openWidth < m_halfWidth) {
      // The full width need not be a multiple of OPEN_STEP: closing from 690 goes through 10 to
      // -10, which is brought back to 0 here so that visible() can turn false.
      if (m_openWidth < 0) m_openWidth = 0;
      w = m_openWidth;
    }
    if (m_openWidth > fullyOpen) m_openWidth = fullyOpen;
    inner = m_openWidth - m_overshoot - RIM;
  }

  m_canvas->begin();
  m_canvas->shade(cx - w, bottom, cx + w, top);
  if (inner > 0) m_canvas->shade(cx - inner, bottom + RIM, cx + inner, top - RIM);
  // Comes after the shading, so the text lies on top. The layout may end the conversation, so
  // m_text can be null from here on.
  if (!animating) layoutPage(cx - inner + TEXT_INDENT, top - TEXT_DROP);
  m_canvas->finish();
}

std::string cDialogueMgr::heroName() const {
  const sScriptHooks& hooks = scriptHooks();
  return hooks.heroName ? hooks.heroName() : std::string();
}

void cDialogueMgr::fail(const char* message) {
  cLogMgr::instance()->error("%s", message);
  end();
  postDialogueEnd();
}

bool cDialogueMgr::newLine(sLayout& layout, size_t wordStart) {
  layout.x = 0;
  layout.y += LINE_STEP;
  // With a HEIGHT of 200 the limit is 152: seven lines at 0 to 144 fit, and the eighth at 168 ends
  // the page. The word that no longer fits opens the next one.
  if (layout.y > layout.height - BOTTOM_MARGIN) {
    m_nextPageStart = wordStart;
    return false;
  }
  return true;
}

bool cDialogueMgr::placeWord(sLayout& layout, size_t wordStart, const std::string& word) {
  const int64_t width = m_canvas->width(word);
  // The word brings its trailing blank along, and that counts in the width. One too wide for a
  // whole line is still drawn after a single line break, so layout cannot get stuck on it.
  if (layout.x + width > 2 * m_halfWidth - RIGHT_MARGIN && !newLine(layout, wordStart)) return false;
  m_canvas->text(layout.left + layout.x, layout.top - layout.y, layout.colour.r, layout.colour.g, layout.colour.b,
                 word);
  layout.x += static_cast<int>(width);
  return true;
}

bool cDialogueMgr::replyMenu(sLayout& layout, size_t caret) {
  const std::string& text = *m_text;
  const int count = caret + 2 < text.size() ? text[caret + 2] - '0' : -1;
  if (count < 2 || count > MAX_REPLIES) {
    fail("Talking script contains errors! check all ^8 tags, only 2-6 replies allowed!");
    return false;
  }
  // Wraps at both ends: with three answers, -1 becomes 2 and 3 becomes 0.
  m_selected = ((m_selected % count) + count) % count;
  std::string answers[MAX_REPLIES];
  // In "^82Yes^aNo^b" the first answer starts at 3 and its caret is at 6, giving "Yes" and label
  // a; the second starts at 8 and gives "No" and label b. All answers are read before one is
  // drawn, so a broken menu shows none of them.
  size_t cursor = caret + 3;
  for (int i = 0; i < count; ++i) {
    const size_t close = text.find('^', cursor);
    if (close == std::string::npos || close + 1 >= text.size()) {
      fail("Talking script contains errors! check all ^8 tags, all answers must end with a ^ redirection!");
      return false;
    }
    answers[i] = text.substr(cursor, close - cursor);
    m_replyLabels[i] = static_cast<unsigned char>(text[close + 1]);
    cursor = close + 2;
  }
  for (int i = 0; i < count; ++i) {
    const sColour colour = i == m_selected ? WHITE : DIMMED;
    m_canvas->text(layout.left, layout.top - LINE_STEP * i, colour.r, colour.g, colour.b, answers[i]);
  }
  m_replyPending = true;
  return false;
}

bool cDialogueMgr::embeddedCall(sLayout& layout, size_t caret, size_t wordEnd) {
  (void)layout;
  size_t index = 0;
  for (size_t i = caret + 2; i < wordEnd && (*m_text)[i] >= '0' && (*m_text)[i] <= '9'; ++i) {
    index = index * 10 + static_cast<size_t>((*m_text)[i] - '0');
    if (index > 1000000) break;
  }
  // m_pageStart has to be set before the call and not after it: a call that starts another
  // dialogue sets it to 0, and that must stand.
  const uint32_t generation = m_generation;
  // From the next frame on the page starts behind the call, so it runs only this once.
  m_pageStart = wordEnd;
  runCall(m_dialogueNode, m_speaker, index);
  // The call may have ended this dialogue or started another one.
  return generation == m_generation;
}

void cDialogueMgr::layoutPage(int left, int top) {
  if (!m_text) return;
  const std::string& text = *m_text;
  const size_t size = text.size();
  // Made fresh for each page, so a colour set by ^2 does not carry over to the next one.
  sLayout layout;
  layout.left = left;
  layout.top = top;
  layout.height = messagesValue("HEIGHT");
  size_t cursor = m_pageStart;

  for (;;) {
    if (cursor >= size) {
      m_nextPageStart = size;
      return;
    }
    const size_t blank = text.find(' ', cursor);
    const size_t wordEnd = blank == std::string::npos ? size : blank + 1;
    // Tags count only where reading stands, at the start of a word or right behind another tag; a
    // caret inside a word is drawn with it.
    const char tag = text[cursor] == '^' && cursor + 1 < size ? text[cursor + 1] : '\0';
    switch (tag) {
      case '0':
        m_nextPageStart = std::min(cursor + 3, size);
        return;
      case '1':
        // Draws nothing itself: x now lies beyond the right edge, so the next word placed breaks
        // the line.
        layout.x = 2 * m_halfWidth;
        cursor += 2;
        continue;
      case '2':
        layout.colour = tagColour(cursor + 2 < size ? text[cursor + 2] : '\0');
        cursor = std::min(cursor + 3, size);
        continue;
      case '3': {
        if (layout.x > 0 && !newLine(layout, cursor)) return;
        layout.colour = HERO_LABEL;
        const std::string label = heroName() + ": ";
        m_canvas->text(layout.left + layout.x, layout.top - layout.y, layout.colour.r, layout.colour.g,
                       layout.colour.b, label);
        layout.x += static_cast<int>(m_canvas->width(label));
        cursor += 2;
        continue;
      }
      case '4':
        // A page that breaks here begins with this same tag, so its first line stays empty.
        if (!newLine(layout, cursor)) return;
        layout.colour = WHITE;
        cursor += 2;
        continue;
      case '5': {
        const std::string label = std::string("^6") + (cursor + 2 < size ? text[cursor + 2] : '\0');
        const size_t found = size > 2 ? text.find(label, 2) : std::string::npos;
        // Without a mark the text counts as read to its end, and the next confirm() closes the
        // conversation.
        cursor = found == std::string::npos ? size : found + label.size();
        continue;
      }
      case '7':
        end();
        postDialogueEnd();
        return;
      case '8':
        replyMenu(layout, cursor);
        return;
      case '9':
        // On false the old text may be gone, so nothing of this page may be read any more.
        if (!embeddedCall(layout, cursor, wordEnd)) return;
        cursor = wordEnd;
        continue;
      case 'A': {
        if (!placeWord(layout, cursor, heroName())) return;
        // Anything between the tag and the next blank is skipped. The blank is then placed as a
        // word of its own and parts the name from what follows.
        cursor = blank == std::string::npos ? size : blank;
        continue;
      }
      default:
        break;
    }
    if (!placeWord(layout, cursor, text.substr(cursor, wordEnd - cursor))) return;
    cursor = wordEnd;
  }
}
