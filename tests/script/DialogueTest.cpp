/*
 * Plays dialogue texts through the dialogue manager and checks the words, colours, positions and
 * game state that come out. A test sets a text with start(), draws frames until the box is open,
 * then reads back what a recording canvas caught in the latest frame. Confirming and moving the
 * selection act on the shared manager, so most results show only after another draw. A
 * conversation ends in two ways: confirm() writes the new game state through its pointer, while an
 * end met during drawing clears the text at once and reaches the state when the event queue is
 * processed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/EventQueue.h"
#include "script/DialogueMgr.h"
#include "script/ProcedureTestFixture.h"
#include "ui/ConsoleFixture.h"
#include "world/GameObject.h"
#include "world/ObjectManager.h"

namespace {

// A level of one object whose element holds the given dialogue and actions.
std::string speakerLevel(const std::string& extra) {
  return "<level name=l><object name=box><physics/>" + extra + "</object></level>";
}

cCmlNode* actionNamed(cGameObject* object, const std::string& name) {
  return object->element->findChild(cCmlNode::KIND_ACTION, "name", name);
}

// Keeps what the box would draw; every character is 10 pixels wide.
class cRecordingCanvas : public cDialogueCanvas {
 public:
  struct sText {
    int x, y;
    uint8_t r, g, b;
    std::string word;
  };
  struct sShade {
    int x0, y0, x1, y1;
  };

  // Dropping the previous frame here keeps the lists to what one draw put out. Without it page()
  // would join words of several frames, and open() would stop on words left from an earlier text.
  void begin() override {
    texts.clear();
    shades.clear();
  }
  void shade(int x0, int y0, int x1, int y1) override { shades.push_back({x0, y0, x1, y1}); }
  void text(int x, int y, uint8_t r, uint8_t g, uint8_t b, const std::string& word) override {
    texts.push_back({x, y, r, g, b, word});
  }
  int64_t width(const std::string& word) const override { return static_cast<int64_t>(word.size()) * 10; }
  void finish() override {}

  // The drawn words joined as the page shows them, one line per distinct y.
  std::string page() const {
    // Words carry their own trailing blank, so they are joined without a separator; a bar marks a
    // change of y only. Words "a " at 166 and "b" at 142 give "a |b".
    std::string result;
    int y = texts.empty() ? 0 : texts[0].y;
    for (const sText& t : texts) {
      if (t.y != y) {
        result += "|";
        y = t.y;
      }
      result += t.word;
    }
    return result;
  }
  // The match is exact, trailing blank included: "blue " is found and "blue" is not. The first
  // match wins, and the pointer is good only until the next begin() clears the list, so look words
  // up again after a draw.
  const sText* find(const std::string& word) const {
    for (const sText& t : texts) {
      if (t.word == word) return &t;
    }
    return nullptr;
  }

  std::vector<sText> texts;
  std::vector<sShade> shades;
};

class DialogueTest : public cScriptTest {
 protected:
  void SetUp() override {
    cScriptTest::SetUp();
    // Written before the manager is first asked for below. The expected coordinates in the tests
    // rest on these values: the box reaches from 200 - 170 = 30 up to 200.
    writeFile("messages.cfg", "X_POSITION 100\nY_POSITION 200\nHEIGHT 170\n");
    dialogue()->setCanvas(&m_canvas);
    dialogue()->setWindowWidth(800);
    scriptHooks().heroName = [] { return std::string("Ayla"); };
  }

  static cDialogueMgr* dialogue() { return cDialogueMgr::instance(); }

  void start(const std::string& text) {
    // The manager is handed a pointer to the text, not a copy, and reads it on later draws. The
    // member keeps the string alive after this call returns; the parameter would not.
    m_text = text;
    dialogue()->start(&m_text, nullptr, nullptr);
  }
  // Draws until the box is fully open and the page is laid out; returns the frames it took.
  int open() {
    // At least one frame is drawn. The loop also stops when the layout itself ends the dialogue,
    // which sets text() to null, and after 100 frames, so that a text that draws nothing cannot
    // hang the test.
    int frames = 0;
    do {
      dialogue()->draw();
      ++frames;
    } while (m_canvas.texts.empty() && dialogue()->text() && frames < 100);
    return frames;
  }
  std::string page() {
    // One more frame is drawn first, because a confirm or a selection move changes nothing in the
    // words already recorded.
    dialogue()->draw();
    return m_canvas.page();
  }

  cRecordingCanvas m_canvas;
  std::string m_text;
};

// The centre of an 800 wide window is 400, so a half width of 400 - 100 = 300 puts the outer shade
// at 100 to 700. The inner shade lies 12 pixels inside it. Text starts at the high y of 166 and
// further lines go down from there, 24 at a time.
TEST_F(DialogueTest, BoxSizesFor800WideAndXPosition100) {
  EXPECT_EQ(dialogue()->halfWidth(), 300);
  EXPECT_EQ(dialogue()->overshoot(), 150);
  start("Hello there");
  open();
  ASSERT_EQ(m_canvas.shades.size(), 2u);
  const auto& outer = m_canvas.shades[0];
  const auto& inner = m_canvas.shades[1];
  EXPECT_EQ(outer.x0, 100);
  EXPECT_EQ(outer.x1, 700);
  EXPECT_EQ(outer.y0, 30);
  EXPECT_EQ(outer.y1, 200);
  EXPECT_EQ(inner.x0, 112);
  EXPECT_EQ(inner.x1, 688);
  EXPECT_EQ(inner.y0, 42);
  EXPECT_EQ(inner.y1, 188);
  ASSERT_FALSE(m_canvas.texts.empty());
  EXPECT_EQ(m_canvas.texts[0].x, 120);
  EXPECT_EQ(m_canvas.texts[0].y, 166);
}

TEST_F(DialogueTest, HalfWidthIsRoundedDownToAMultipleOf20) {
  // Half of 820 less the x position is 410 - 100 = 310, rounded down to 300; for 842 it is 421 -
  // 100 = 321, rounded down to 320.
  dialogue()->setWindowWidth(820);
  EXPECT_EQ(dialogue()->halfWidth(), 300);
  dialogue()->setWindowWidth(842);
  EXPECT_EQ(dialogue()->halfWidth(), 320);
}

TEST_F(DialogueTest, WordsWrapBeforeTheyPassTheRightEdge) {
  // 57 characters fill 570 of the 576 pixels a line may take; the next word of 2 does not fit.
  start(std::string(56, 'a') + " bb cc");
  open();
  const auto* bb = m_canvas.find("bb ");
  ASSERT_NE(bb, nullptr);
  EXPECT_EQ(bb->x, 120);
  EXPECT_EQ(bb->y, 166 - 24);
  // The right limit is 120 + 576 = 696, with the trailing blank counted in. The long first word
  // ends at 120 + 570 = 690.
  for (const auto& t : m_canvas.texts) EXPECT_LE(t.x + static_cast<int>(t.word.size()) * 10, 696);
}

TEST_F(DialogueTest, TheBoxOpensAndClosesTwentyPixelsAFrame) {
  start("Hi");
  dialogue()->draw();
  EXPECT_EQ(dialogue()->openWidth(), 20);
  // The box grows from the window centre: 400 - 20 = 380. At this stage there is only the outer
  // shade and no text.
  EXPECT_EQ(m_canvas.shades[0].x0, 380);
  EXPECT_EQ(m_canvas.shades.size(), 1u);
  EXPECT_TRUE(m_canvas.texts.empty());
  // 450 = halfWidth + overshoot is reached on frame 23; frame 24 shows the text.
  EXPECT_EQ(open(), 23);
  // Steps of 20 reach 440 on frame 22; the next step is cut to 450 instead of going to 460.
  EXPECT_EQ(dialogue()->openWidth(), 450);
  dialogue()->end();
  EXPECT_TRUE(dialogue()->visible());
  dialogue()->draw();
  EXPECT_EQ(dialogue()->openWidth(), 430);
  EXPECT_TRUE(m_canvas.texts.empty());
  // Counting starts at 1 for the closing frame already drawn above. After 22 frames 450 - 440 = 10
  // is left, and frame 23 stops at 0 rather than below it.
  int frames = 1;
  while (dialogue()->openWidth() > 0 && frames < 100) {
    dialogue()->draw();
    ++frames;
  }
  EXPECT_EQ(frames, 23);
  EXPECT_FALSE(dialogue()->visible());
}

TEST_F(DialogueTest, ALongTextTurnsPagesAndTheLastConfirmEnds) {
  // Six lines fit a page of height 170.
  std::string text;
  // Each word is 5 + 50 + 1 = 56 characters or 560 pixels, so no two share a line and eight words
  // make eight lines: six on the first page and two on the second.
  for (int line = 0; line < 8; ++line) text += "line" + std::to_string(line) + std::string(50, 'x') + " ";
  start(text);
  open();
  EXPECT_EQ(m_canvas.texts.size(), 6u);
  EXPECT_EQ(m_canvas.texts.back().y, 166 - 5 * 24);
  eGameState state = GS_DIALOGUE;
  dialogue()->confirm(&state);
  EXPECT_EQ(page().substr(0, 5), "line6");
  EXPECT_EQ(m_canvas.texts.size(), 2u);
  EXPECT_EQ(state, GS_DIALOGUE);
  // With no text left after this page, confirm() ends the conversation itself and sets the state
  // through the pointer; no event has to be processed.
  dialogue()->confirm(&state);
  EXPECT_EQ(state, GS_PLAYING);
  EXPECT_EQ(dialogue()->text(), nullptr);
  EXPECT_FALSE(dialogue()->isActive());
}

TEST_F(DialogueTest, PageBreakSkipsTheCharacterAfterTheTag) {
  // The tag takes one following character with it, normally a blank. Here that is the 'a' of
  // "abc", so the next page opens with "bc".
  start("one ^0abc more");
  open();
  EXPECT_EQ(m_canvas.page(), "one ");
  eGameState state = GS_DIALOGUE;
  dialogue()->confirm(&state);
  EXPECT_EQ(page(), "bc more");
}

TEST_F(DialogueTest, ColourTagsLineBreaksAndTheHero) {
  // Colour 1 from ^21 holds across words until ^4, which returns to white and goes down one line.
  // The hero label of ^3 opens the third line at 166 - 48 = 118, and ^1 moves on to the fourth at
  // 94.
  start("^21blue stays ^4 white ^3 hello ^A! ^1 next");
  open();
  const auto* blue = m_canvas.find("blue ");
  const auto* stays = m_canvas.find("stays ");
  const auto* white = m_canvas.find("white ");
  const auto* label = m_canvas.find("Ayla: ");
  const auto* name = m_canvas.find("Ayla");
  const auto* next = m_canvas.find("next");
  // The checks below dereference these pointers, so a missing word must stop the test here. No
  // draw may come between the lookups and their use.
  ASSERT_TRUE(blue && stays && white && label && name && next);
  EXPECT_EQ((std::vector<int>{blue->r, blue->g, blue->b}), (std::vector<int>{64, 64, 255}));
  EXPECT_EQ((std::vector<int>{stays->r, stays->g, stays->b}), (std::vector<int>{64, 64, 255}));
  EXPECT_EQ((std::vector<int>{white->r, white->g, white->b}), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(white->y, 166 - 24);
  // The hero label opens a line of its own and its colour stays.
  EXPECT_EQ(label->x, 120);
  EXPECT_EQ(label->y, 166 - 48);
  EXPECT_EQ((std::vector<int>{name->r, name->g, name->b}), (std::vector<int>{192, 192, 255}));
  // ^A drops the rest of its word.
  EXPECT_EQ(m_canvas.find("Ayla!"), nullptr);
  EXPECT_EQ(next->y, 166 - 72);
}

TEST_F(DialogueTest, AThreeAnswerMenuWrapsBothWays) {
  // Each answer takes a line of its own, so the third is at 166 - 2 * 24 = 118. Full brightness
  // (255) marks the selected answer and 128 the others.
  start("Pick ^83one^atwo^bthree^c ^6a A ^6b B ^6c C");
  open();
  EXPECT_TRUE(dialogue()->replyPending());
  ASSERT_NE(m_canvas.find("one"), nullptr);
  EXPECT_EQ(m_canvas.find("one")->r, 255);
  EXPECT_EQ(m_canvas.find("two")->r, 128);
  EXPECT_EQ(m_canvas.find("three")->y, 166 - 48);
  // One step back from answer 0 wraps to 2, one step on returns to 0, and the last step picks
  // answer 1. That one leads to label b, so the new page starts right behind "^6b" and the later
  // "^6c" is shown as plain text.
  dialogue()->moveSelection(-1);
  page();
  EXPECT_EQ(dialogue()->selected(), 2);
  EXPECT_EQ(m_canvas.find("three")->r, 255);
  EXPECT_EQ(m_canvas.find("one")->r, 128);
  dialogue()->moveSelection(1);
  page();
  EXPECT_EQ(dialogue()->selected(), 0);
  EXPECT_EQ(m_canvas.find("one")->r, 255);
  dialogue()->moveSelection(1);
  page();
  eGameState state = GS_DIALOGUE;
  dialogue()->confirm(&state);
  EXPECT_FALSE(dialogue()->replyPending());
  EXPECT_EQ(page(), " B ^6c C");
}

TEST_F(DialogueTest, TheEndTagEndsTheDialogueThroughTheEventQueue) {
  cDialogueMgr::install();
  start("x ^6b early ^7 never");
  open();
  // A label the layout runs into is only text.
  EXPECT_EQ(m_canvas.page(), "x ^6b early ");
  // Drawing has no game state to write to, so the text is already gone while the state still waits
  // for the event. The words laid out before ^7 are drawn in that same frame.
  EXPECT_EQ(dialogue()->text(), nullptr);
  eGameState state = GS_DIALOGUE;
  cEventQueue::instance()->process(&state);
  EXPECT_EQ(state, GS_PLAYING);
}

TEST_F(DialogueTest, ChoosingJumpsToTheFirstLabelInTheWholeText) {
  // Label b is marked twice, on both sides of the menu. The search begins at the start of the
  // text, so the answer leads back to the first mark. It sits at offset 0 and is 3 characters
  // long, hence a page start of 3.
  start("^6b early ^0. ^82yes^ano^b ^6b late");
  open();
  eGameState state = GS_DIALOGUE;
  dialogue()->confirm(&state);
  dialogue()->moveSelection(1);
  page();
  ASSERT_TRUE(dialogue()->replyPending());
  EXPECT_EQ(m_canvas.find("no")->r, 255);
  dialogue()->confirm(&state);
  EXPECT_EQ(dialogue()->pageStart(), 3u);
  EXPECT_EQ(page(), " early ");
}

TEST_F(DialogueTest, JumpTagsSkipToTheirLabelOrToTheEnd) {
  start("a ^5x b ^6x c");
  open();
  // The blank before the jump and the one after the label both remain, which gives two blanks
  // between the letters.
  EXPECT_EQ(m_canvas.page(), "a  c");
  eGameState state = GS_DIALOGUE;
  // A label that is not marked drops the rest of the text but leaves "a " on show; the
  // conversation ends with the next confirm, not during the draw.
  start("a ^5q b");
  open();
  EXPECT_EQ(m_canvas.page(), "a ");
  dialogue()->confirm(&state);
  EXPECT_EQ(state, GS_PLAYING);
}

TEST_F(DialogueTest, MenuErrorsEndTheDialogueWithTheirRows) {
  cDialogueMgr::install();
  const struct {
    const char* text;
    const char* row;
  } cases[] = {
      {"Hm ^81only^a", "only 2-6 replies allowed!"},
      {"Hm ^87a^ab^bc^cd^de^ef^fg^g", "only 2-6 replies allowed!"},
      {"Hm ^82yes^ano", "all answers must end with a ^ redirection!"},
  };
  for (const auto& c : cases) {
    start(c.text);
    open();
    EXPECT_EQ(dialogue()->text(), nullptr) << c.text;
    eGameState state = GS_DIALOGUE;
    cEventQueue::instance()->process(&state);
    EXPECT_EQ(state, GS_PLAYING) << c.text;
  }
  // The menu is well formed, so it is shown. The selected answer "yes" leads to label a, which no
  // ^6 marks; that is noticed only on confirm, which then ends the conversation directly.
  start("Hm ^82yes^ano^z");
  open();
  eGameState state = GS_DIALOGUE;
  dialogue()->confirm(&state);
  EXPECT_EQ(state, GS_PLAYING);
  EXPECT_EQ(dialogue()->text(), nullptr);
  EXPECT_TRUE(logHas("Talking script contains errors! check all ^8 tags, only 2-6 replies allowed!"));
  EXPECT_TRUE(logHas("Talking script contains errors! check all ^8 tags, all answers must end with a ^ redirection!"));
  EXPECT_TRUE(logHas("Could not find target point. Check all ^8 tags in Dialogue data."));
}

TEST_F(DialogueTest, AnEmbeddedCallRunsOnceOverManyFrames) {
  cCmlNode& root = load("<level><object name=npc><physics/>"
                        "<dialogue name=talk>Before ^9inc_local(n,1) after</dialogue></object></level>");
  cGameObject* npc = spawn(root, 0);
  // The physics element is child 0, so the dialogue is child 1. Loading has put the embedded call
  // into the element's calls, which is why the element and its speaker are passed to start() along
  // with the text.
  cCmlNode* talk = root.child(0)->child(1);
  ASSERT_EQ(talk->calls.size(), 1u);
  dialogue()->start(&talk->text, talk, npc);
  open();
  EXPECT_EQ(local(npc, "n"), 1);
  // The frame that runs the call still shows the words before it; from the next frame the page
  // starts behind the call. If the call ran again on each of the 20 further draws, n would be 21.
  EXPECT_EQ(m_canvas.page(), "Before after");
  for (int i = 0; i < 20; ++i) dialogue()->draw();
  EXPECT_EQ(local(npc, "n"), 1);
  EXPECT_EQ(m_canvas.page(), "after");
}

TEST_F(DialogueTest, NothingIsDrawnWhileACinematicRuns) {
  bool cinematic = true;
  scriptHooks().cinematicRunning = [&] { return cinematic; };
  start("^7");
  EXPECT_FALSE(dialogue()->visible());
  cinematic = false;
  EXPECT_TRUE(dialogue()->visible());
}

class DialogueInputTest : public cConsoleTest {
 protected:
  void SetUp() override {
    cConsoleTest::SetUp();
    writeFile("messages.cfg", "X_POSITION 100\nY_POSITION 200\nHEIGHT 170\n");
    cSettings& s = console()->settings();
    // The position in the array is the command number: 'e' is command 5, and the space bar is
    // command 6, whose lock is read at the end of the test.
    const int keys[7] = {'w', 's', 'a', 'd', 0, 'e', ' '};
    for (int i = 0; i < 7; ++i) s.bindings[i] = keys[i];
    cDialogueMgr::instance()->setCanvas(&m_canvas);
    cDialogueMgr::instance()->setWindowWidth(800);
  }
  void TearDown() override {
    // The manager is a shared instance that points at this fixture's canvas, so it is destroyed
    // before the canvas goes and the next test starts with a new one.
    cDialogueMgr::destroy();
    cConsoleTest::TearDown();
  }
  // One frame of the player controller in the dialogue state with one key held.
  void press(int key, eGameState* state) {
    setKey(key, true);
    cDialogueMgr::instance()->handleInput(state);
    setKey(key, false);
    // A handled command is locked for a while. Clearing the locks lets the next press() count
    // without waiting.
    for (int c = 0; c < 16; ++c) console()->lockCommand(c, 0);
  }

  cRecordingCanvas m_canvas;
  std::string m_text;
};

TEST_F(DialogueInputTest, CommandsMoveConfirmAndEnd) {
  cDialogueMgr* d = cDialogueMgr::instance();
  m_text = "Pick ^83one^atwo^bthree^c ^6a A ^6b B ^6c C";
  d->start(&m_text, nullptr, nullptr);
  eGameState state = GS_DIALOGUE;
  for (int i = 0; i < 30; ++i) d->draw();
  press('w', &state);
  d->draw();
  EXPECT_EQ(d->selected(), 2);
  // No draw comes between these presses: 'd' steps on from 2 and wraps to 0, then 's' moves to 1.
  // Both keys go forward through the answers.
  press('d', &state);
  press('s', &state);
  d->draw();
  EXPECT_EQ(d->selected(), 1);
  press('e', &state);
  EXPECT_FALSE(d->replyPending());
  EXPECT_EQ(d->pageStart(), m_text.find("^6b") + 3);
  // Jump ends the conversation on any page, also with a menu shown.
  d->start(&m_text, nullptr, nullptr);
  for (int i = 0; i < 30; ++i) d->draw();
  ASSERT_TRUE(d->replyPending());
  press(' ', &state);
  EXPECT_EQ(state, GS_PLAYING);
  EXPECT_EQ(d->text(), nullptr);
  EXPECT_EQ(console()->commandLock(6), 0);  // cleared by press(); the lock itself is checked below
  // The key is set by hand because press() would clear the lock before it could be read. The
  // conversation is already over here, and the command is locked all the same.
  setKey(' ', true);
  state = GS_DIALOGUE;
  d->handleInput(&state);
  EXPECT_EQ(console()->commandLock(6), 250);
  setKey(' ', false);
}

}  // namespace

TEST_F(DialogueTest, TheDialogueEndsWhenItsSpeakerIsDestroyed) {
  cDialogueMgr::install();
  cCmlNode& root =
      load(speakerLevel("<dialogue name=hello>Good day ^0. more</dialogue><action name=talk on_set=\"run_dialogue(hello)\"/>"));
  // Destroyed at once, and through the queue at the end of an update as a script would.
  for (bool queued : {false, true}) {
    cGameObject* speaker = spawn(root, 0);
    runCalls(actionNamed(speaker, "talk"), speaker);
    eGameState state = GS_PLAYING;
    cEventQueue::instance()->process(&state);
    ASSERT_EQ(state, GS_DIALOGUE);
    open();
    if (queued) {
      cObjectManager::instance()->queueDestroy(speaker->worldObject());
      cObjectManager::instance()->update(16, &state);
    } else {
      cObjectManager::instance()->destroyObject(speaker->worldObject());
    }
    EXPECT_EQ(dialogue()->text(), nullptr) << queued;
    EXPECT_FALSE(dialogue()->isActive()) << queued;
    // The next frame neither lays out the freed text nor runs calls for the freed speaker.
    dialogue()->draw();
    dialogue()->confirm(&state);
    cEventQueue::instance()->process(&state);
    EXPECT_EQ(state, GS_PLAYING) << queued;
  }
}

TEST_F(DialogueTest, AnotherObjectLeavingKeepsTheDialogue) {
  cDialogueMgr::install();
  cCmlNode& root =
      load(speakerLevel("<dialogue name=hello>Good day</dialogue><action name=talk on_set=\"run_dialogue(hello)\"/>"));
  cGameObject* speaker = spawn(root, 0);
  // Both objects are spawned from the same level element, so the manager has to tell its speaker
  // by the object itself and not by where it came from.
  cGameObject* bystander = spawn(root, 0);
  runCalls(actionNamed(speaker, "talk"), speaker);
  cObjectManager::instance()->destroyObject(bystander->worldObject());
  ASSERT_NE(dialogue()->text(), nullptr);
  EXPECT_EQ(*dialogue()->text(), "Good day");
  EXPECT_TRUE(dialogue()->isActive());
}
