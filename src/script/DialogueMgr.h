#ifndef MORROWGLEAM_SCRIPT_DIALOGUEMGR_H
#define MORROWGLEAM_SCRIPT_DIALOGUEMGR_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/GameState.h"
#include "script/DialogueCanvas.h"

class cCmlNode;
class cController;
class cGameObject;

// The conversation on the screen: a translucent box that opens, shows a dialogue text page by
// page with its markup (colours, the hero's name, reply menus, jumps, embedded script calls)
// and closes again. The page is laid out anew every frame from where it starts.
class cDialogueMgr {
 public:
  static constexpr int MAX_REPLIES = 6;
  static constexpr int OPEN_STEP = 20;
  static constexpr int RIM = 12;
  static constexpr int LINE_STEP = 24;
  static constexpr int32_t INPUT_LOCK_MS = 250;

  static cDialogueMgr* instance();
  // The manager if one was made; null otherwise (nothing to end).
  static cDialogueMgr* existing();
  static void destroy();
  // Connects the manager to the game: the dialogue records of the event queue (start switches
  // to the dialogue state, end back to playing) and the renderer's dialogue box hooks.
  static void install();

  // The text stays owned by the dialogue element; the speaker runs the embedded calls.
  void start(const std::string* text, cCmlNode* dialogue, cGameObject* speaker);
  void end();
  // Whoever the hero is talking to, or null outside a conversation.
  cGameObject* speaker() const { return m_speaker; }
  // The level that owns the text and the speaker is going: the conversation ends with it and
  // the game goes back to playing.
  void levelGone();
  // A controller is being destroyed; if it is the speaker the conversation ends.
  void controllerGone(const cController* controller);
  bool isActive() const { return m_active; }
  // The use command: answers the reply menu or turns the page.
  void confirm(eGameState* state);
  void moveSelection(int step);
  // The dialogue commands of the player in the dialogue state.
  void handleInput(eGameState* state);
  // The renderer's question: is there a box to draw this frame?
  bool visible() const;
  void draw();
  void layoutPage(int left, int top);

  // Null puts the renderer's canvas back.
  void setCanvas(cDialogueCanvas* canvas) { m_canvas = canvas ? canvas : &m_rendererCanvas; }
  // Half width of the open box for a window of that width; the renderer's width is taken
  // again whenever its window changes.
  void setWindowWidth(int width);

  int32_t openWidth() const { return m_openWidth; }
  int32_t halfWidth() const { return m_halfWidth; }
  int32_t overshoot() const { return m_overshoot; }
  int32_t selected() const { return m_selected; }
  bool replyPending() const { return m_replyPending; }
  size_t pageStart() const { return m_pageStart; }
  size_t nextPageStart() const { return m_nextPageStart; }
  const std::string* text() const { return m_text; }
  int32_t replyLabel(int index) const { return index >= 0 && index < MAX_REPLIES ? m_replyLabels[index] : 0; }

 private:
  struct sLayout;

  cDialogueMgr();
  void followRendererWidth();
  // The layout steps; each returns false when the page ends there.
  bool newLine(sLayout& layout, size_t wordStart);
  bool placeWord(sLayout& layout, size_t wordStart, const std::string& word);
  bool replyMenu(sLayout& layout, size_t caret);
  bool embeddedCall(sLayout& layout, size_t caret, size_t wordEnd);
  void fail(const char* message);
  std::string heroName() const;

  bool m_active = true;
  int32_t m_openWidth = 0;
  int32_t m_halfWidth = 0;
  int32_t m_overshoot = 0;
  int32_t m_selected = 0;
  int32_t m_xPosition = 0;
  int m_windowWidth = 0;
  cCmlNode* m_dialogueNode = nullptr;
  cGameObject* m_speaker = nullptr;
  bool m_replyPending = false;
  int32_t m_replyLabels[MAX_REPLIES] = {};
  const std::string* m_text = nullptr;
  size_t m_pageStart = 0;
  size_t m_nextPageStart = 0;
  // Counts starts and ends, so a layout notices when an embedded call replaced the dialogue.
  uint32_t m_generation = 0;
  cRendererDialogueCanvas m_rendererCanvas;
  cDialogueCanvas* m_canvas = &m_rendererCanvas;
};

#endif
