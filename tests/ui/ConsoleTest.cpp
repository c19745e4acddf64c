/*
 * Hands made-up SDL events to the console and checks what comes out: the typed line, the printed
 * lines, the key state and the game state. routeEvent() handles one event at once and may change
 * the caller's state through the pointer, while update() plays a whole frame and takes its events
 * from SDL's queue or from an input feed. Whether the panel is shown or a name prompt is active
 * decides where typed keys go. In the key state, codes 1 to 5 are mouse buttons and share one
 * array with the keyboard.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/ConsoleFixture.h"

namespace {

class ConsoleTest : public cConsoleTest {};

TEST_F(ConsoleTest, PrintCutsLongTextsInto92CharacterLines) {
  const std::string text(200, 'x');
  console()->print("%s", text.c_str());
  // 200 characters split into 92 + 92 + 16, which makes three lines.
  ASSERT_EQ(console()->lines().size(), 3u);
  EXPECT_EQ(console()->lines()[0].size(), 92u);
  EXPECT_EQ(console()->lines()[1].size(), 92u);
  EXPECT_EQ(console()->lines()[2].size(), 16u);
  // A text of exactly 92 characters fills one line and must not leave a blank one behind it, so
  // the count goes from 3 to 4.
  console()->printString(std::string(92, 'y'));
  EXPECT_EQ(console()->lines().size(), 4u);
  console()->print("%s", "");
  EXPECT_EQ(console()->lines().size(), 4u) << "an empty text adds no line";
}

// SDL's unicode translation carries the layout and the shift state; the line stores it as it
// comes, never shifting it again.
TEST_F(ConsoleTest, TypedKeysStoreTheCharacterTheLayoutGives) {
  // Each case gives the key's own code, the character SDL translated it to and the modifiers; what
  // is stored follows the character, not the key. 0xE4 lies outside ASCII but fits one byte and is
  // kept, while 0x263A does not fit in a char.
  const struct {
    int sym;
    int unicode;
    int mod;
    const char* stored;
  } cases[] = {{'a', 'a', 0, "a"},
               {'a', 'A', KMOD_LSHIFT, "A"},
               {'=', '+', KMOD_LSHIFT, "+"},
               {',', '<', KMOD_RSHIFT, "<"},
               {'1', '!', KMOD_LSHIFT, "!"},
               {'0', ')', KMOD_LSHIFT, ")"},
               {'\'', '"', KMOD_LSHIFT, "\""},
               {'-', '_', KMOD_LSHIFT, "_"},
               {'y', 'z', 0, "z"},  // a German layout's key
               {'[', 0xE4, 0, "\xE4"},
               {SDLK_UP, 0, 0, ""},
               {SDLK_F1, 0, 0, ""},
               {SDLK_TAB, '\t', 0, ""},
               {'q', 0x263A, 0, ""}};
  for (const auto& c : cases) {
    eGameState state = GS_PLAYING;
    // The panel has to be open, or the keys would not reach the input line.
    console()->setVisible(true);
    console()->routeEvent(keyDown(c.sym, c.unicode, c.mod), &state);
    // The console lives through the whole loop, so after this check the line is emptied with
    // backspaces before the next case types into it.
    EXPECT_EQ(std::string(console()->inputLine()), c.stored) << "key " << c.sym << " unicode " << c.unicode;
    while (console()->inputLine()[0] != '\0') console()->routeEvent(keyDown(SDLK_BACKSPACE, 8), &state);
  }
}

TEST_F(ConsoleTest, PrintParamsPrintsShiftedCharactersAsTyped) {
  eGameState state = GS_PLAYING;
  console()->setVisible(true);
  // "printParams a+b<c" as a US keyboard sends it: P, + and < come with shift held.
  for (char c : std::string("printParams a")) {
    // SDL reports the unshifted key as the symbol, so 'P' is sent as symbol 'p' with the character
    // 'P' and left shift held.
    const bool upper = c >= 'A' && c <= 'Z';
    console()->routeEvent(keyDown(upper ? c - 'A' + 'a' : c, c, upper ? KMOD_LSHIFT : 0), &state);
  }
  // The shift press arrives as an event of its own, with no character; it must not add anything to
  // the line.
  console()->routeEvent(keyDown(SDLK_LSHIFT, 0, KMOD_LSHIFT), &state);
  console()->routeEvent(keyDown('=', '+', KMOD_LSHIFT), &state);
  console()->routeEvent(keyDown('b', 'b', 0), &state);
  console()->routeEvent(keyDown(',', '<', KMOD_LSHIFT), &state);
  console()->routeEvent(keyDown('c', 'c', 0), &state);
  EXPECT_STREQ(console()->inputLine(), "printParams a+b<c");
  // Enter runs the line, and the command prints its argument back, which shows that the shifted
  // characters also came through the command parser unchanged.
  console()->routeEvent(keyDown(SDLK_RETURN, 13), &state);
  ASSERT_FALSE(console()->lines().empty());
  EXPECT_EQ(console()->lines().back(), "a+b<c");
}

// typeKey() edits whatever buffer it is given, so the limits can be checked here without events or
// an open panel.
TEST_F(ConsoleTest, TypeKeyBackspaceAndAFullBuffer) {
  char buffer[cConsole::INPUT_CAPACITY] = "ab";
  console()->typeKey(8, 0, buffer);
  EXPECT_STREQ(buffer, "a");
  console()->typeKey(8, 0, buffer);
  // This backspace meets a buffer that is already empty and must change nothing.
  console()->typeKey(8, 0, buffer);
  EXPECT_STREQ(buffer, "");

  // 92 letters fill the buffer. From then on each new character overwrites the last place: '!'
  // replaces the 92nd letter and '?' replaces '!'.
  for (int i = 0; i < 92; ++i) console()->typeKey('a' + i % 26, 0, buffer);
  ASSERT_EQ(std::string(buffer).size(), 92u);
  console()->typeKey('!', 0, buffer);
  console()->typeKey('?', 0, buffer);
  const std::string full = buffer;
  EXPECT_EQ(full.size(), 92u);
  EXPECT_EQ(full.back(), '?') << "the last typed character replaces the 92nd";
  // Index 90 is the 91st character: 90 % 26 is 12, so it is still the 'm' typed there.
  EXPECT_EQ(full[90], 'a' + 90 % 26) << "the first 91 are kept";

  // A name prompt lowers the capacity: 8 leaves room for 7 characters.
  console()->setInputCapacity(8);
  char name[cConsole::INPUT_CAPACITY] = "";
  // The first seven letters fit, then h, i and j each replace the seventh, which leaves "abcdef"
  // followed by 'j'.
  for (char c : std::string("abcdefghij")) console()->typeKey(c, 0, name);
  EXPECT_STREQ(name, "abcdefj");
}

TEST_F(ConsoleTest, TheConsoleKeyTogglesThePanelInEveryStateAndLeavesTheStateAlone) {
  for (eGameState state : {GS_PLAYING, GS_INVENTORY, GS_DIALOGUE, GS_MENU, GS_CINEMATIC}) {
    // The event gets a copy, so the loop's own value is still there to compare with afterwards.
    eGameState s = state;
    console()->routeEvent(keyDown('`', SHOW_CONSOLE), &s);
    EXPECT_TRUE(console()->visible()) << state;
    EXPECT_EQ(s, state);
    console()->routeEvent(keyDown('`', SHOW_CONSOLE), &s);
    EXPECT_FALSE(console()->visible()) << state;
  }
}

TEST_F(ConsoleTest, KeysReachTheInputLineOnlyWhileThePanelIsShown) {
  eGameState state = GS_PLAYING;
  // The panel is still hidden, so these three letters must be lost rather than kept for when it
  // opens; otherwise the line would hold "abc" twice at the end.
  typeText("abc", &state);
  EXPECT_STREQ(console()->inputLine(), "");
  console()->setVisible(true);
  typeText("abc", &state);
  // Left shift is never typed; its modifier reaches the next key.
  console()->routeEvent(keyDown(SDLK_LSHIFT, 0, KMOD_LSHIFT), &state);
  console()->routeEvent(keyDown('d', 'D', KMOD_LSHIFT), &state);
  EXPECT_STREQ(console()->inputLine(), "abcD");
}

TEST_F(ConsoleTest, EnterRunsTheInputLineAndEmptiesIt) {
  eGameState state = GS_MENU;
  console()->setVisible(true);
  // The command only prints help, so running it leaves a line to check without ending the game.
  typeText("help quit", &state);
  console()->routeEvent(keyDown(SDLK_RETURN, 13), &state);
  EXPECT_STREQ(console()->inputLine(), "");
  ASSERT_FALSE(console()->lines().empty());
  EXPECT_EQ(console()->lines().back(), "quit: Quit the game");
}

TEST_F(ConsoleTest, NameEntryTakesTypedKeysAndEnterEvenWithThePanelHidden) {
  eGameState state = GS_MENU;
  console()->beginNameEntry();
  // An active prompt takes the keys into a buffer of its own, and the input line stays as it was.
  typeText("hero", &state);
  EXPECT_STREQ(console()->nameBuffer(), "hero");
  EXPECT_STREQ(console()->inputLine(), "");
  EXPECT_FALSE(console()->nameEntered());
  // Enter only marks the name as complete here; the text stays in the name buffer for whoever
  // asked for it.
  console()->routeEvent(keyDown(SDLK_RETURN, 13), &state);
  EXPECT_TRUE(console()->nameEntered());
  EXPECT_TRUE(console()->lines().empty()) << "Enter in a prompt runs no command";
}

TEST_F(ConsoleTest, AnyKeyOrClickEndsTheIntro) {
  eGameState state = GS_INTRO;
  console()->routeEvent(keyDown('q', 'q'), &state);
  EXPECT_EQ(state, GS_MENU);
  // The first event has already moved the state on, so it is set back before the click is tried.
  state = GS_INTRO;
  console()->routeEvent(mouseButton(true, 1), &state);
  EXPECT_EQ(state, GS_MENU);
}

TEST_F(ConsoleTest, EscapeOpensTheMenuAndRemembersTheState) {
  eGameState state = GS_PLAYING;
  // Switched on first, so that the check below can see Escape switch it off.
  console()->setKeyCapture(true);
  console()->routeEvent(keyDown(SDLK_ESCAPE, 27), &state);
  EXPECT_EQ(state, GS_MENU);
  EXPECT_TRUE(console()->menuShown());
  EXPECT_FALSE(console()->keyCapture());
  // Opening the menu starts every repeat counter at 24, so a key still held from the game does not
  // act in the menu at once.
  for (int i = 0; i < cConsole::MENU_REPEAT_COUNTERS; ++i) EXPECT_EQ(console()->menuRepeatCounter(i), 24);
  EXPECT_EQ(console()->savedState(), GS_PLAYING);

  // Escape while the menu is open is the menu's own business.
  console()->setSavedState(GS_DIALOGUE);
  console()->routeEvent(keyDown(SDLK_ESCAPE, 27), &state);
  EXPECT_EQ(state, GS_MENU);
  EXPECT_EQ(console()->savedState(), GS_DIALOGUE);
}

TEST_F(ConsoleTest, TheMenusCloseEventRestoresTheRememberedState) {
  SDL_Event closed;
  std::memset(&closed, 0, sizeof closed);
  closed.type = SDL_USEREVENT;
  // Code 0 marks the menu's close event, which puts the remembered state back. GS_START_GAME is
  // the exception, as it turns into GS_PLAYING.
  closed.user.code = 0;
  eGameState state = GS_MENU;
  console()->setSavedState(GS_DIALOGUE);
  console()->routeEvent(closed, &state);
  EXPECT_EQ(state, GS_DIALOGUE);
  state = GS_MENU;
  console()->setSavedState(GS_START_GAME);
  console()->routeEvent(closed, &state);
  EXPECT_EQ(state, GS_PLAYING) << "a started game plays at once";
  closed.user.code = 1;
  state = GS_MENU;
  console()->routeEvent(closed, &state);
  EXPECT_EQ(state, GS_MENU) << "other user events are not the menu's";
}

TEST_F(ConsoleTest, TheInventoryKeyTogglesTheWindowWhilePlaying) {
  eGameState state = GS_PLAYING;
  console()->routeEvent(keyDown(SDLK_TAB, 9), &state);
  EXPECT_EQ(state, GS_INVENTORY);
  EXPECT_TRUE(console()->inventoryOpen());
  // The state is remembered on opening, and the second press goes back to it.
  EXPECT_EQ(console()->savedState(), GS_PLAYING);
  console()->routeEvent(keyDown(SDLK_TAB, 9), &state);
  EXPECT_EQ(state, GS_PLAYING);
  EXPECT_FALSE(console()->inventoryOpen());

  // Outside play the key must neither open the window nor change the state.
  for (eGameState other : {GS_DIALOGUE, GS_MENU, GS_CINEMATIC}) {
    state = other;
    console()->routeEvent(keyDown(SDLK_TAB, 9), &state);
    EXPECT_EQ(state, other);
    EXPECT_FALSE(console()->inventoryOpen());
  }
}

// What is typed into the open panel must not also walk the hero or open the inventory.
TEST_F(ConsoleTest, TheOpenPanelOwnsTheKeyboard) {
  const int forward = console()->settings().bindings[0];
  // Codes up to 5 are mouse buttons, which an open panel does not block, so the checks below would
  // mean nothing for such a binding.
  ASSERT_GT(forward, 5) << "the forward command is on a keyboard key";
  eGameState state = GS_PLAYING;
  setKey(forward, true);
  setKey(SDLK_RIGHT, true);
  console()->setVisible(true);
  // The key is still held in SDL's state; the open panel only hides it from the query. That is why
  // it counts again after the panel closes, without a new press.
  EXPECT_FALSE(console()->isKeyDown(forward));
  EXPECT_FALSE(console()->isCommandActive(0));
  float x = 0, y = 0;
  console()->settings().cameraMode[0] = cSettings::CAMERA_ARROWKEYS;
  EXPECT_FALSE(console()->cameraInput(&x, &y, 0)) << "arrow keys turn no camera while typing";
  console()->routeEvent(keyDown(SDLK_TAB, 9), &state);
  EXPECT_EQ(state, GS_PLAYING);
  EXPECT_FALSE(console()->inventoryOpen());
  // Mouse buttons are not typed: a click still counts.
  console()->routeEvent(mouseButton(true, 1), &state);
  EXPECT_TRUE(console()->isKeyDown(1));

  console()->setVisible(false);
  EXPECT_TRUE(console()->isKeyDown(forward));
  EXPECT_TRUE(console()->isCommandActive(0));
  EXPECT_TRUE(console()->cameraInput(&x, &y, 0));
  console()->routeEvent(keyDown(SDLK_TAB, 9), &state);
  EXPECT_EQ(state, GS_INVENTORY);
}

// The menus and the player look at buttons and keys once a frame; a press and release between
// two frames must still be seen by the next one, and only by it.
TEST_F(ConsoleTest, APressShorterThanAFrameCountsForOneFrame) {
  SDL_Event keyUp = keyDown('w', 0);
  // SDL_Event is a union whose members all begin with the type, so both names refer to the same
  // byte.
  keyUp.type = keyUp.key.type = SDL_KEYUP;
  const struct {
    const char* what;
    int code;
    SDL_Event down, up;
  } presses[] = {{"a click", 1, mouseButton(true, 1), mouseButton(false, 1)}, {"a key", 'w', keyDown('w', 'w'), keyUp}};
  for (const auto& p : presses) {
    SCOPED_TRACE(p.what);
    eGameState state = GS_MENU;
    // An empty frame first, so that the frames counted below start from a settled key state.
    console()->update(0, &state);
    // SDL_PushEvent() takes a pointer to non-const, so the constant case needs local copies.
    SDL_Event down = p.down, up = p.up;
    ASSERT_EQ(SDL_PushEvent(&down), 0);
    ASSERT_EQ(SDL_PushEvent(&up), 0);
    // This update reads the press and the release together. The release is held back until the
    // next update, so code that looks once a frame still sees the key down.
    console()->update(0, &state);
    EXPECT_TRUE(console()->isKeyDown(p.code)) << "the press is seen in the frame after it";
    console()->update(0, &state);
    EXPECT_FALSE(console()->isKeyDown(p.code)) << "and released in the one after";

    // A press held over a frame is released by its own event, as before.
    ASSERT_EQ(SDL_PushEvent(&down), 0);
    console()->update(0, &state);
    EXPECT_TRUE(console()->isKeyDown(p.code));
    ASSERT_EQ(SDL_PushEvent(&up), 0);
    console()->update(0, &state);
    EXPECT_FALSE(console()->isKeyDown(p.code));
  }
}

// A demo's events stand in for SDL's queue, and the keys they press are the key state the
// player controller reads, whatever SDL itself says.
TEST_F(ConsoleTest, FedEventsMakeTheKeyStateAndSdlsQueueIsLeftOut) {
  const int forward = console()->settings().bindings[0];
  const int back = console()->settings().bindings[1];
  std::vector<SDL_Event> routed;
  console()->setInputTap([&routed](const SDL_Event& e) { routed.push_back(e); });
  std::vector<SDL_Event> frame;
  console()->setInputFeed(
      [&frame](SDL_Event* e) {
        // Returning false ends the frame's events; update() takes one event per call until then.
        if (frame.empty()) return false;
        *e = frame.front();
        frame.erase(frame.begin());
        return true;
      },
      cConsole::cInputStart{{back}, 100, 80, 160});
  setKey(forward, true);  // held on the live keyboard: must not count
  // Put in SDL's own queue, where the feed must keep it from being routed; the tap would record it
  // otherwise.
  SDL_Event live = keyDown('x', 'x');
  ASSERT_EQ(SDL_PushEvent(&live), 0);
  eGameState state = GS_PLAYING;
  console()->update(16, &state);
  EXPECT_FALSE(console()->isKeyDown(forward));
  EXPECT_TRUE(console()->isKeyDown(back)) << "held when the demo started";
  EXPECT_TRUE(routed.empty()) << "SDL's queue is not routed";

  SDL_Event up = keyDown(back, 0);
  up.type = up.key.type = SDL_KEYUP;
  SDL_Event motion;
  std::memset(&motion, 0, sizeof motion);
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 103;
  motion.motion.y = 90;
  // One frame with three events: forward goes down, back comes up and the pointer moves. The tap
  // has to see all three.
  frame = {keyDown(forward, 'w'), up, motion};
  console()->update(16, &state);
  EXPECT_TRUE(console()->isKeyDown(forward));
  EXPECT_FALSE(console()->isKeyDown(back));
  EXPECT_EQ(routed.size(), 3u);
  // Mouse offsets are taken in the recorded window: centre (100, 80), height 160.
  EXPECT_EQ(console()->mouseDeltaX(), 3);
  // SDL counts y downwards, so it is flipped first: 160 - 1 - 90 = 69. Against the centre of 80,
  // plus 1, that gives -10, for a pointer ten pixels below the centre.
  EXPECT_EQ(console()->mouseDeltaY(), 160 - 1 - 90 - 80 + 1);

  // Without the feed the queries go back to SDL's state, where setKey() left forward held and
  // nothing holds back.
  console()->clearInputFeed();
  EXPECT_TRUE(console()->isKeyDown(forward)) << "SDL's own state again";
  EXPECT_FALSE(console()->isKeyDown(back));
}

TEST_F(ConsoleTest, ClicksInTheInventorySelectTheEntryUnderThePointer) {
  int selectedX = -1, selectedY = -1;
  console()->hooks().selectInventoryAt = [&](int x, int y) {
    selectedX = x;
    selectedY = y;
  };
  eGameState state = GS_PLAYING;
  // The same click while playing must not reach the inventory hook, so selectedX keeps its -1.
  console()->routeEvent(mouseButton(true, 1, 30, 40), &state);
  EXPECT_EQ(selectedX, -1);
  state = GS_INVENTORY;
  console()->routeEvent(mouseButton(true, 1, 30, 40), &state);
  EXPECT_EQ(selectedX, 30);
  EXPECT_EQ(selectedY, 40);
}

TEST_F(ConsoleTest, MouseButtonsAreKeysInTheKeyState) {
  eGameState state = GS_PLAYING;
  console()->update(0, &state);
  for (int button = 1; button <= 5; ++button) {
    // Wheel steps arrive as buttons 4 and 5 and set the key state just as the three real buttons
    // do.
    console()->routeEvent(mouseButton(true, button), &state);
    EXPECT_TRUE(console()->isKeyDown(button)) << button;
  }
  // The next frame: the presses were seen, the wheel steps are cleared by the update.
  console()->update(0, &state);
  for (int button = 1; button <= 3; ++button) EXPECT_TRUE(console()->isKeyDown(button)) << button;
  EXPECT_FALSE(console()->isKeyDown(4));
  EXPECT_FALSE(console()->isKeyDown(5));
  // The presses have been through an update by now, so these releases count at once instead of
  // waiting for another frame.
  for (int button = 1; button <= 5; ++button) console()->routeEvent(mouseButton(false, button), &state);
  for (int button = 1; button <= 3; ++button) EXPECT_FALSE(console()->isKeyDown(button)) << button;
}

TEST_F(ConsoleTest, MouseMotionWhilePlayingIsTheOffsetFromTheCentre) {
  SDL_Event motion;
  std::memset(&motion, 0, sizeof motion);
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 7;
  motion.motion.y = 3;
  motion.motion.xrel = 2;
  motion.motion.yrel = -1;
  eGameState state = GS_MENU;
  // In the menu the deltas are SDL's relative motion, passed on as they are, with no vertical
  // flip.
  console()->routeEvent(motion, &state);
  EXPECT_EQ(console()->mouseDeltaX(), 2);
  EXPECT_EQ(console()->mouseDeltaY(), -1);
  EXPECT_EQ(console()->pointerX(), 7);
  // No window here: height 0 and centre (0, 0).
  EXPECT_EQ(console()->pointerY(), -4);
  state = GS_PLAYING;
  // While playing, the same event is measured from the centre: 7 - 0 = 7 across and 0 - 1 - 3 - 0
  // + 1 = -3 up.
  console()->routeEvent(motion, &state);
  EXPECT_EQ(console()->mouseDeltaX(), 7);
  EXPECT_EQ(console()->mouseDeltaY(), -3);
}

TEST_F(ConsoleTest, ScrollingStopsWhenTheOldestLineReachesTheTop) {
  for (int i = 0; i < 100; ++i) console()->print("line %d", i);
  cConsole* c = console();
  setKey(SCROLL_UP, true);
  eGameState state = GS_MENU;
  // Far more frames than the way to the top needs, so the offset must stop at its limit of 1080.
  for (int frame = 0; frame < 400; ++frame) c->update(16, &state);
  EXPECT_EQ(c->scrollOffset(), 1080);
  setKey(SCROLL_UP, false);
  setKey(SCROLL_DOWN, true);
  c->update(16, &state);
  // One frame of 16 moves 1080 - 1074 = 6. At that pace the rest takes 1074 / 6 = 179 frames, so
  // the 400 below also run into the lower limit, 0.
  EXPECT_EQ(c->scrollOffset(), 1074);
  for (int frame = 0; frame < 400; ++frame) c->update(16, &state);
  EXPECT_EQ(c->scrollOffset(), 0);
}

TEST_F(ConsoleTest, FewerLinesThanThePanelNeverScroll) {
  for (int i = 0; i < 5; ++i) console()->print("line %d", i);
  // With five lines there is nothing above the panel, so the upper limit is 0 and the held key has
  // no effect.
  setKey(SCROLL_UP, true);
  eGameState state = GS_MENU;
  console()->update(16, &state);
  EXPECT_EQ(console()->scrollOffset(), 0);
}

TEST_F(ConsoleTest, AQuitEventEndsTheGame) {
  eGameState state = GS_PLAYING;
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  console()->routeEvent(quit, &state);
  EXPECT_EQ(state, GS_QUIT);
}

}  // namespace
