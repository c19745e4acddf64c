/*
 * Runs the menu without a window: the tests write straight into the console's key state, call
 * frame() and look at the page, the selection, the prompt and the hooks. The fixture builds a
 * menu.cfg, a console and a menu on top of it, and open() leads to the main page. Settings screens
 * edit a working copy held by the console, and quality a copy held by the menu; OK carries both
 * over to the live ones. Names go through the console's prompt, and the menu picks them up in its
 * next frame. Hooks stand in for the game, so what is started, loaded or saved is only recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <string>
#include <vector>

#include "core/ListFile.h"
#include "render/Renderer.h"
#include "support/TempDir.h"
#include "ui/CommandRegistry.h"
#include "ui/Console.h"
#include "ui/Menu.h"
#include "ui/SettingsFile.h"

namespace {

// The menu without a window: input and page logic run, drawing is skipped.
class MenuTest : public cTempDirTest {
 protected:
  // The order matters: menu.cfg must exist before readSprites() looks for it, and the console
  // before the menu that is built on it.
  void SetUp() override {
    cTempDirTest::SetUp();
    // Without a window the renderer needs no display; it starts SDL before any key is set.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    cRenderer::instance();
    std::string cfg;
    const char* names[] = {"RETURN", "NEWGAME", "LOADGAME", "SETTINGS", "CREDITS", "QUIT", "AUDIO",
                           "VIDEO",  "INPUT",   "DEFAULT",  "OK",       "CANCEL",  "LOAD", "SAVE"};
    int top = 100;
    for (const char* n : names) {
      // Each button gets a plain and a highlighted entry with the same rectangle: 201 wide, 28
      // high, with 30 from one top to the next.
      for (const char* prefix : {"", "HL_"}) {
        cfg += std::string(prefix) + n + "_LEFT 24\n" + prefix + n + "_RIGHT 225\n";
        cfg += std::string(prefix) + n + "_TOP " + std::to_string(top) + "\n" + prefix + n + "_BOTTOM " +
               std::to_string(top + 28) + "\n";
      }
      top += 30;
    }
    writeFile("menu.cfg", cfg);
    m_console = cConsole::instance();
    m_menu.reset(new cMenu(m_console));
    // The hooks read and write the fixture's fields, so a test can change m_loaded at any time;
    // the main page takes it up at the next open().
    m_menu->hooks().gameLoaded = [this] { return m_loaded; };
    m_menu->hooks().postClosed = [this] { ++m_closedEvents; };
    // Hero and settings are joined by a slash, so one string comparison covers both arguments.
    m_menu->hooks().newGame = [this](const std::string& hero, const std::string& settings) {
      m_started.push_back(hero + "/" + settings);
    };
    m_menu->readSprites();
    clearKeys();
  }
  // The menu works on the console, so it goes first. The temporary directory goes last, because
  // destroying the console still saves its settings there.
  void TearDown() override {
    clearKeys();
    m_menu.reset();
    cConsole::destroy();
    cCommandRegistry::destroy();
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }
  void clearKeys() {
    // Writes the array directly, without events, so a key counts as held until a test sets it back
    // to 0.
    for (int k = 0; k < cConsole::KEY_STATE_SIZE; ++k) m_console->keyState()[k] = 0;
  }
  void open() {
    // openMenu() shows the menu and loads the repeat counters; resetMenu() then rebuilds the main
    // page, which depends on whether a game is loaded.
    m_console->openMenu();
    m_menu->resetMenu();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) m_menu->frame();
  }
  // One press: down for a frame, then up for a frame.
  void press(int key) {
    m_console->keyState()[key] = 1;
    frames(1);
    // The frame with the key up ends the repeat wait, so the next press of the same key acts at
    // once.
    m_console->keyState()[key] = 0;
    frames(1);
  }
  void typeName(const std::string& name) {
    for (char c : name) m_console->handleConsoleKey(c, 0);
    // 13 is Enter. It only marks the name as entered; the menu acts on it in the frame that
    // follows.
    m_console->handleConsoleKey(13, 0);
    frames(1);
    // The prompt's frames read no keys; the first frame after it sees Enter released.
    frames(1);
  }

  // Borrowed from cConsole::instance() and released through destroy(), so it must not be deleted
  // here.
  cConsole* m_console = nullptr;
  std::unique_ptr<cMenu> m_menu;
  bool m_loaded = false;
  int m_closedEvents = 0;
  // One "hero/settings" entry for each call of the newGame hook, oldest first.
  std::vector<std::string> m_started;
};

TEST_F(MenuTest, SpritesComeFromTheMenuTopic) {
  const cMenu::sSprite& ret = m_menu->sprite(cMenu::SPRITE_RETURN);
  EXPECT_FLOAT_EQ(ret.u0, 24.0f / 1024.0f);
  EXPECT_FLOAT_EQ(ret.u1, 225.0f / 1024.0f);
  // Texture rows count from the bottom, so the edges are flipped against the height of 1024: the
  // lower edge at 100 + 28 = 128 gives v0, the upper edge at 100 gives v1.
  EXPECT_FLOAT_EQ(ret.v0, (1024.0f - 128.0f) / 1024.0f);
  EXPECT_FLOAT_EQ(ret.v1, (1024.0f - 100.0f) / 1024.0f);
  EXPECT_EQ(ret.halfWidth, 100);  // 201 / 2, toward zero
  EXPECT_EQ(ret.halfHeight, 14);
}

TEST_F(MenuTest, MainPageHasFiveButtonsWithoutAGameAndSixWithOne) {
  open();
  ASSERT_EQ(m_menu->itemCount(), 5);
  EXPECT_EQ(m_menu->item(0).sprite, cMenu::SPRITE_NEWGAME);
  // Larger y is higher on the screen. From 260 to 100 over four steps, the buttons stand 40 apart.
  EXPECT_EQ(m_menu->item(0).y, 260);
  EXPECT_EQ(m_menu->item(0).highlight, 16);
  EXPECT_EQ(m_menu->item(4).y, 100);
  m_loaded = true;
  // The page is built on opening, so the new m_loaded needs another open(). There is no SAVE
  // button among the six, because this test sets no saveGame hook.
  open();
  ASSERT_EQ(m_menu->itemCount(), 6);
  EXPECT_EQ(m_menu->item(0).sprite, cMenu::SPRITE_RETURN);
  EXPECT_EQ(m_menu->item(5).sprite, cMenu::SPRITE_QUIT);
}

TEST_F(MenuTest, HeldKeyActsAtOnceThenEvery25FramesAndAKeyHeldAtOpenWaits24) {
  open();
  // Set before any frame has run, so the counters loaded by open() still stand at 24.
  m_console->keyState()[274] = 1;  // down arrow, already held when the menu opened
  std::vector<int> moves;
  int last = m_menu->selected();
  for (int f = 0; f < 80; ++f) {
    m_menu->frame();
    // Stores the frame number of each move. With the first at 24 and then one every 25, the moves
    // fall on frames 24, 49 and 74, which is why 80 frames are enough.
    if (m_menu->selected() != last) moves.push_back(f);
    last = m_menu->selected();
  }
  ASSERT_GE(moves.size(), 3u);
  EXPECT_EQ(moves[1] - moves[0], 25);
  EXPECT_EQ(moves[2] - moves[1], 25);
  EXPECT_EQ(moves[0], 24);  // the counter set at the opening ran down first

  clearKeys();
  // One frame without keys clears the wait, and the next press moves the selection in its very
  // first frame.
  frames(1);
  const int before = m_menu->selected();
  m_console->keyState()[274] = 1;
  m_menu->frame();
  EXPECT_EQ(m_menu->selected(), (before + 1) % m_menu->itemCount());
}

TEST_F(MenuTest, UpOnTheFirstItemSelectsTheLast) {
  open();
  // Lets a frame pass with no key held. Without it the press would still meet the counter of 24
  // set at the opening and do nothing.
  frames(1);
  press(273);
  EXPECT_EQ(m_menu->selected(), m_menu->itemCount() - 1);
}

TEST_F(MenuTest, BackOnTheMainPageClosesOnlyWhenAGameIsLoaded) {
  open();
  frames(1);
  // With no game loaded there is nothing to go back to, so Escape leaves the menu open.
  press(27);
  EXPECT_TRUE(m_console->menuShown());
  m_loaded = true;
  open();
  frames(1);
  press(27);
  EXPECT_FALSE(m_console->menuShown());
}

TEST_F(MenuTest, ClosingFadesOutAndPostsOneEvent) {
  open();
  // More frames than the fade needs; it stops at 32.
  frames(40);
  EXPECT_EQ(m_menu->fade(), 32);
  m_console->setMenuShown(false);
  // Fading out takes one frame per step. After 31 of the 32 the menu is still fading, and the
  // event is posted by the 32nd, not when the menu is told to close.
  frames(31);
  EXPECT_EQ(m_closedEvents, 0);
  frames(1);
  EXPECT_EQ(m_closedEvents, 1);
  EXPECT_FALSE(m_menu->wantsFrame());
}

TEST_F(MenuTest, CreditsScrollByEightBetweenZeroAnd230) {
  open();
  m_menu->openCreditsPage();
  EXPECT_EQ(m_menu->scroll(), 230);
  // The page opens at its upper limit, so holding up must not go past 230.
  m_console->keyState()[273] = 1;
  frames(3);
  EXPECT_EQ(m_menu->scroll(), 230);
  clearKeys();
  m_console->keyState()[274] = 1;
  // Scrolling ignores the repeat counters and moves in each frame: 230 - 2 * 8 = 214.
  frames(2);
  EXPECT_EQ(m_menu->scroll(), 214);
  // 214 is not a multiple of 8, so the last step has to be cut short to end on 0 rather than below
  // it.
  frames(40);
  EXPECT_EQ(m_menu->scroll(), 0);
}

TEST_F(MenuTest, NewGameAsksForAHeroThenASettingsFileAndStartsWithANewOne) {
  open();
  frames(1);
  press(13);
  ASSERT_TRUE(m_console->nameEntryActive());
  // A capacity of 14 leaves room for 13 characters, since the end of the string takes one.
  EXPECT_EQ(m_console->inputCapacity(), 14);
  EXPECT_EQ(m_menu->prompt(), "Pick a name for the hero:");
  // A full prompt keeps its first characters and takes the newest one last.
  typeName("averyveryverylongname");
  EXPECT_EQ(m_menu->heroName().size(), 13u);
  // The smaller capacity belongs to the prompt alone. If it stayed, the console's command line
  // would be cut short as well.
  EXPECT_EQ(m_console->inputCapacity(), cConsole::INPUT_CAPACITY);
  EXPECT_EQ(m_menu->page(), cMenu::PAGE_SETTINGS_CHOICE);
  ASSERT_TRUE(m_menu->listShown());
  EXPECT_EQ(m_menu->list().back(), cMenu::CREATE_NEW);

  // The last row is the one that asks for a new settings name.
  m_menu->setSelected(static_cast<int32_t>(m_menu->list().size()) - 1);
  press(13);
  ASSERT_TRUE(m_console->nameEntryActive());
  EXPECT_EQ(m_console->inputCapacity(), 8);
  typeName("settingsname");
  ASSERT_EQ(m_started.size(), 1u);
  // Thirteen places keep "averyveryver" and end on the last letter typed, 'e'; seven places keep
  // "settin" and end on 'e' in the same way.
  EXPECT_EQ(m_started[0], "averyveryvere/settine");
  // The console turns this state into GS_PLAYING when the menu's close event arrives.
  EXPECT_EQ(m_console->savedState(), GS_START_GAME);
  EXPECT_FALSE(m_console->menuShown());
  std::vector<std::string> names;
  ASSERT_EQ(m_console->listSettings(&names), 0);
  EXPECT_NE(std::find(names.begin(), names.end(), "settine"), names.end());
}

TEST_F(MenuTest, SettingsScreensWorkOnACopyUntilOk) {
  open();
  m_menu->openSettingsPage();
  // Set before the screen opens, because opening it takes the working copy from the live record.
  m_console->settings().effectsVolume = 1.0f;
  m_console->settings().sensitivity = 0.0002f;
  m_menu->openAudioScreen();
  frames(1);
  press(276);  // left: one step down
  // One step is 32 / 255, so a full 255 / 255 drops to 223 / 255. Only the copy changes; CANCEL
  // then throws it away.
  EXPECT_FLOAT_EQ(m_console->workingSettings().effectsVolume, 223.0f / 255.0f);
  EXPECT_FLOAT_EQ(m_console->settings().effectsVolume, 1.0f);
  m_menu->setSelected(3);  // CANCEL
  press(13);
  EXPECT_EQ(m_menu->page(), cMenu::PAGE_SETTINGS);
  EXPECT_FLOAT_EQ(m_console->settings().effectsVolume, 1.0f);

  m_menu->openInputScreen();
  // Row 20 is the sensitivity, which moves by 0.0001 a step.
  m_menu->setSelected(20);
  frames(1);
  press(276);
  EXPECT_FLOAT_EQ(m_console->workingSettings().sensitivity, 0.0001f);
  m_menu->setSelected(21);  // OK
  press(13);
  // Only now, after OK, does the live record take the value from the copy.
  EXPECT_FLOAT_EQ(m_console->settings().sensitivity, 0.0001f);
}

// The steps up and down differ: 0 goes to 1, 3 goes to 1, and 1 stops at 0 instead of going below
// it.
TEST_F(MenuTest, CrosshairTypeStepsUpByOneAndDownByTwo) {
  struct sCase {
    uint8_t from;
    int key;
    uint8_t to;
  } cases[] = {{0, 275, 1}, {3, 276, 1}, {1, 276, 0}};
  for (const sCase& c : cases) {
    open();
    // The live value has to be in place before openVideoScreen() copies it.
    m_console->settings().crosshairStyle[0] = c.from;
    m_menu->openVideoScreen();
    m_menu->setSelected(3);
    frames(1);
    press(c.key);
    EXPECT_EQ(m_console->workingSettings().crosshairStyle[0], c.to) << int(c.from) << " " << c.key;
  }
}

// Column 1 binds both bindings[0] and bindings[16], column 2 only the former and column 3 only the
// latter. The flags third and first say whether the one or the other is expected to change.
TEST_F(MenuTest, CommandRowCapturesTheNextKeyForTheChosenColumn) {
  struct sCase {
    int column;
    bool third;
    bool first;
  } cases[] = {{1, true, true}, {2, true, false}, {3, false, true}};
  for (const sCase& c : cases) {
    open();
    m_console->settings().bindings[0] = 97;
    m_console->settings().bindings[16] = 98;
    m_menu->openInputScreen();
    frames(1);
    // The right arrow walks the column 1 -> 2 -> 3.
    for (int i = 1; i < c.column; ++i) press(275);
    ASSERT_EQ(m_menu->column(), c.column);
    press(13);
    // While a key is awaited, captureMode() holds the chosen column; 0 means that no capture is
    // running.
    ASSERT_EQ(m_menu->captureMode(), c.column);
    m_console->keyState()[282] = 1;  // F1
    frames(1);
    clearKeys();
    EXPECT_EQ(m_menu->captureMode(), 0);
    // The untouched binding keeps its own old value, 97 or 98, so a key written to the wrong place
    // would show up.
    EXPECT_EQ(m_console->workingSettings().bindings[0], c.third ? 282 : 97) << c.column;
    EXPECT_EQ(m_console->workingSettings().bindings[16], c.first ? 282 : 98) << c.column;
  }
}

}  // namespace

namespace {

TEST_F(MenuTest, EscapeLeavesEachSettingsScreenAsCancelDoes) {
  struct sCase {
    const char* screen;
    void (cMenu::*openScreen)();
  } cases[] = {{"input", &cMenu::openInputScreen}, {"video", &cMenu::openVideoScreen}, {"audio", &cMenu::openAudioScreen}};
  for (const sCase& c : cases) {
    open();
    m_menu->openSettingsPage();
    m_console->settings().walkDefault = 0;
    m_console->settings().musicVolume = 0.5f;
    (m_menu.get()->*c.openScreen)();
    frames(1);
    // Written straight into the working copy, so the test does not depend on which row holds which
    // setting on the three screens.
    m_console->workingSettings().walkDefault = 1;
    m_console->workingSettings().musicVolume = 0.1f;
    // Escape leads back to the settings page and not out of the menu, and the live values must be
    // the ones set before the screen opened.
    press(27);
    EXPECT_EQ(m_menu->page(), cMenu::PAGE_SETTINGS) << c.screen;
    EXPECT_EQ(m_console->settings().walkDefault, 0) << c.screen;
    EXPECT_FLOAT_EQ(m_console->settings().musicVolume, 0.5f) << c.screen;
  }
}

TEST_F(MenuTest, TheEnterThatBeganACaptureIsNotCapturedWhenItsPressComesAgainLate) {
  open();
  m_console->settings().bindings[0] = 97;
  m_menu->openInputScreen();
  frames(1);
  m_console->keyState()[13] = 1;
  // The capture begins in this frame with Enter still down. Each later frame sees that same key
  // held, so the capture has to wait for its release first.
  frames(1);
  ASSERT_NE(m_menu->captureMode(), 0);
  // On a slow frame the press and release of Enter are read from the queue after the capture
  // began: the key shows down for one more frame.
  frames(1);
  EXPECT_NE(m_menu->captureMode(), 0) << "still waiting for a key";
  m_console->keyState()[13] = 0;
  frames(1);
  EXPECT_EQ(m_console->workingSettings().bindings[0], 97);
  // Enter has been seen up, so the next key that goes down is taken.
  press(282);
  EXPECT_EQ(m_menu->captureMode(), 0);
  EXPECT_EQ(m_console->workingSettings().bindings[0], 282);
  // Enter itself can still be bound, with a press of its own.
  press(13);
  ASSERT_NE(m_menu->captureMode(), 0);
  // The first press started a capture and was released within press(); this second one is a new
  // press and counts as the key to bind.
  press(13);
  EXPECT_EQ(m_console->workingSettings().bindings[0], 13);
}

TEST_F(MenuTest, EscapeDuringAKeyCaptureGivesItUpAndBindsNothing) {
  open();
  m_console->settings().bindings[0] = 97;
  m_menu->openInputScreen();
  frames(1);
  press(13);
  ASSERT_NE(m_menu->captureMode(), 0);
  // The capture uses up this Escape. If it also reached the screen, the page would change to the
  // settings page.
  press(27);
  EXPECT_EQ(m_menu->captureMode(), 0);
  EXPECT_EQ(m_console->workingSettings().bindings[0], 97);
  EXPECT_EQ(m_menu->page(), cMenu::PAGE_INPUT);
}

TEST_F(MenuTest, SlidersMoveByTheArrowsButNotByEnter) {
  struct sCase {
    const char* slider;
    void (cMenu::*openScreen)();
    int row;
  } cases[] = {{"effects volume", &cMenu::openAudioScreen, 0},
               {"sensitivity", &cMenu::openInputScreen, 20},
               {"crosshair red", &cMenu::openVideoScreen, 4}};
  for (const sCase& c : cases) {
    open();
    // Values from the middle of the ranges leave room for a step to the right on all three
    // sliders.
    m_console->settings().effectsVolume = 0.5f;
    m_console->settings().sensitivity = 0.005f;
    m_console->settings().crosshairStyle[1] = 100;
    (m_menu.get()->*c.openScreen)();
    m_menu->setSelected(c.row);
    frames(1);
    // A copy, not a reference, since the presses below change the working record itself.
    const cSettings before = m_console->workingSettings();
    press(13);
    EXPECT_FLOAT_EQ(m_console->workingSettings().effectsVolume, before.effectsVolume) << c.slider;
    EXPECT_FLOAT_EQ(m_console->workingSettings().sensitivity, before.sensitivity) << c.slider;
    EXPECT_EQ(m_console->workingSettings().crosshairStyle[1], before.crosshairStyle[1]) << c.slider;
    press(275);
    const cSettings& after = m_console->workingSettings();
    // Each case moves just one of the three values, so one difference is enough.
    EXPECT_TRUE(after.effectsVolume != before.effectsVolume || after.sensitivity != before.sensitivity ||
                after.crosshairStyle[1] != before.crosshairStyle[1])
        << c.slider << " did not move with the right arrow";
  }
}

TEST_F(MenuTest, ALongListScrollsSoThatEveryEntryCanBeReached) {
  std::vector<std::string> saved;
  for (int i = 0; i < 60; ++i) saved.push_back("hero" + std::to_string(i));
  // Returning 0 reports success; the menu then shows the names that were filled in.
  m_menu->hooks().listPlayers = [&saved](std::vector<std::string>* names) {
    *names = saved;
    return 0;
  };
  open();
  frames(1);
  // Without a loaded game the page starts at NEWGAME, which puts LOADGAME on row 1.
  m_menu->setSelected(1);  // LOADGAME
  press(13);
  ASSERT_TRUE(m_menu->listShown());
  ASSERT_EQ(m_menu->itemCount(), 60);
  EXPECT_TRUE(m_menu->itemShows(0));
  EXPECT_FALSE(m_menu->itemShows(59));
  // Up from the first row goes to the last, and the list brings it into view.
  press(273);
  EXPECT_EQ(m_menu->selected(), 59);
  EXPECT_TRUE(m_menu->itemShows(59));
  EXPECT_FALSE(m_menu->itemShows(0));
  // Wraps from the last row back to the first, so that the walk below starts at the top.
  press(274);
  EXPECT_EQ(m_menu->selected(), 0);
  // Goes down one row at a time, so a row that is selected while outside the visible part is
  // caught at the exact step.
  for (int k = 1; k < 60; ++k) {
    press(274);
    ASSERT_EQ(m_menu->selected(), k);
    ASSERT_TRUE(m_menu->itemShows(k)) << "row " << k << " is selected but out of view";
  }
  // Set only now, after the walk, and used by the Enter below, which picks the row the walk ended
  // on.
  std::string loaded;
  m_menu->hooks().loadGame = [&loaded](const std::string& name) {
    loaded = name;
    return 0;
  };
  press(13);
  EXPECT_EQ(loaded, "hero59");
}

TEST_F(MenuTest, AGameThatCannotStartKeepsTheMenuOpenWithTheReason) {
  m_menu->hooks().listPlayers = [](std::vector<std::string>* names) {
    names->assign(1, "gone");
    return 0;
  };
  // Any load fails, which must bring back the main page with the name in the message.
  m_menu->hooks().loadGame = [](const std::string&) { return -1; };
  open();
  frames(1);
  m_menu->setSelected(1);
  press(13);
  // The first Enter opened the list of games, and this one picks "gone" from it.
  press(13);
  EXPECT_TRUE(m_console->menuShown());
  EXPECT_EQ(m_menu->page(), cMenu::PAGE_MAIN);
  EXPECT_FALSE(m_menu->listShown());
  EXPECT_NE(m_menu->message().find("gone"), std::string::npos) << m_menu->message();
  // The failed load must not leave GS_START_GAME behind, or closing the menu would start play
  // without a game.
  EXPECT_EQ(m_console->savedState(), 0);
  // Still usable: down moves on.
  press(274);
  EXPECT_EQ(m_menu->selected(), 1);

  // A level that fails to load tells the menu why.
  std::string problem = "Level brokenlevel.xml could not be read";
  // The newGame hook returns nothing, so the menu learns about a failure by asking this one
  // afterwards. A text keeps the menu open and becomes its message.
  m_menu->hooks().loadProblem = [&problem] { return problem; };
  m_menu->setSelected(0);
  press(13);
  typeName("ann");
  m_menu->setSelected(0);  // the shipped settings
  press(13);
  // The hook was called even though the start failed: the problem is known only after the attempt.
  ASSERT_EQ(m_started.size(), 1u);
  EXPECT_TRUE(m_console->menuShown());
  EXPECT_EQ(m_menu->message(), problem);
  // The hook captures this string by reference, so clearing it makes the next attempt succeed.
  problem.clear();
  m_menu->setSelected(0);
  press(13);
  typeName("ann");
  m_menu->setSelected(0);
  press(13);
  EXPECT_FALSE(m_console->menuShown());
  EXPECT_TRUE(m_menu->message().empty());
}

TEST_F(MenuTest, TheSettingsChoiceOffersTheShippedSettingsFirst) {
  open();
  frames(1);
  press(13);
  typeName("cara");
  ASSERT_TRUE(m_menu->listShown());
  ASSERT_GE(m_menu->list().size(), 2u);
  EXPECT_EQ(m_menu->list().front(), cMenu::SHIPPED_SETTINGS);
  EXPECT_EQ(m_menu->list().back(), cMenu::CREATE_NEW);
  // The selection starts on the last row, so Enter alone leads to a new settings file.
  EXPECT_EQ(m_menu->selected(), static_cast<int32_t>(m_menu->list().size()) - 1);
  EXPECT_TRUE(m_menu->itemShows(m_menu->selected()));
  press(274);  // down from the last row: the shipped settings at the top
  EXPECT_EQ(m_menu->selected(), 0);
  press(13);
  ASSERT_EQ(m_started.size(), 1u);
  // The shipped settings are started under the name of the DEFAULT entry, not under the label
  // shown in the list.
  EXPECT_EQ(m_started[0], "cara/" + cSettingsFile::DEFAULT);
}

TEST_F(MenuTest, AnEmptyNameIsRefusedAndThePromptStays) {
  open();
  frames(1);
  press(13);
  typeName("");
  // Enter ended the entry in the console, so the menu has to begin it again, with the same small
  // capacity and a message that says why.
  EXPECT_TRUE(m_console->nameEntryActive());
  EXPECT_EQ(m_menu->page(), cMenu::PAGE_MAIN);
  EXPECT_EQ(m_console->inputCapacity(), cMenu::HERO_NAME_CAPACITY);
  EXPECT_FALSE(m_menu->message().empty());
  typeName("dana");
  EXPECT_EQ(m_menu->heroName(), "dana");
  // A name that is accepted also removes the old message.
  EXPECT_TRUE(m_menu->message().empty());

  m_menu->setSelected(static_cast<int32_t>(m_menu->list().size()) - 1);  // create new
  press(13);
  typeName("");
  EXPECT_TRUE(m_console->nameEntryActive());
  EXPECT_TRUE(m_started.empty());
  // The program's own entry names are never the player's to save under.
  for (char c : std::string("\xA3" "DEF")) m_console->handleConsoleKey(static_cast<unsigned char>(c), 0);
  // Where char is signed, this byte reads as a negative number and would not equal 0xA3 without
  // the cast.
  ASSERT_EQ(static_cast<unsigned char>(m_console->nameBuffer()[0]), 0xA3);
  m_console->handleConsoleKey(13, 0);
  // The same two frames that typeName() runs: one for the menu to take the name, one to see Enter
  // released.
  frames(2);
  EXPECT_TRUE(m_console->nameEntryActive());
  EXPECT_TRUE(m_started.empty());
  EXPECT_FALSE(m_menu->message().empty());
  std::vector<std::string> names;
  m_console->listSettings(&names);
  EXPECT_EQ(std::find(names.begin(), names.end(), ""), names.end());
}

TEST_F(MenuTest, TheInGameMenuSavesTheRunningGame) {
  int saves = 0;
  // The SAVE button needs both this hook and a loaded game; the first open() has only the hook.
  m_menu->hooks().saveGame = [&saves] { ++saves; };
  open();
  ASSERT_EQ(m_menu->itemCount(), 5);  // nothing to save before a game runs
  EXPECT_EQ(m_menu->item(0).sprite, cMenu::SPRITE_NEWGAME);
  m_loaded = true;
  open();
  ASSERT_EQ(m_menu->itemCount(), 7);
  EXPECT_EQ(m_menu->item(1).sprite, cMenu::SPRITE_SAVE);
  // Seven rows are the longest main page in these tests, and all of them have to be visible
  // without scrolling.
  for (int k = 0; k < 7; ++k) EXPECT_TRUE(m_menu->itemShows(k)) << k;
  frames(1);
  m_menu->setSelected(1);
  // Saving neither closes the menu nor starts anything; the message is the player's sign that it
  // happened.
  press(13);
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(m_console->menuShown());
  EXPECT_FALSE(m_menu->message().empty());
}

TEST_F(MenuTest, WithoutItsPictureTheMenuIsPlainAndStillTakesInput) {
  // Without a window the picture cannot load, as with a missing or damaged file.
  m_menu->setup();
  ASSERT_TRUE(m_menu->plain());
  open();
  frames(1);
  ASSERT_EQ(m_menu->itemCount(), 5);
  for (int k = 0; k < 5; ++k) {
    // Plain buttons cannot take their size from the picture, yet they still need one above zero.
    EXPECT_GT(m_menu->item(k).halfWidth, 0) << k;
    EXPECT_GT(m_menu->item(k).halfHeight, 0) << k;
  }
  SDL_Event event;
  // Empties SDL's queue, so a quit event found below can only come from the press of QUIT.
  while (SDL_PollEvent(&event)) {
  }
  // Four steps down lead from row 0 to row 4, the last of the five buttons.
  for (int k = 0; k < 4; ++k) press(274);
  EXPECT_EQ(m_menu->item(m_menu->selected()).sprite, cMenu::SPRITE_QUIT);
  press(13);
  bool quit = false;
  while (SDL_PollEvent(&event))
    if (event.type == SDL_QUIT) quit = true;
  // Quitting goes through SDL's queue as an ordinary SDL_QUIT event, the same one that ends the
  // game in the console.
  EXPECT_TRUE(quit);
}

TEST_F(MenuTest, KeysWithoutANameShowThreeQuestionMarksOnTheInputScreen) {
  // Sixteen words stand in front of the pairs of name and code, and loading must still find F1 and
  // Space behind them.
  writeFile("keynames.cfl", "a b c d e f g h i j k l m n o p F1 282 Space 32\n");
  cKeyNames names;
  ASSERT_EQ(names.load("keynames.cfl"), 0);
  // Only the start is compared, since the returned text may go on after the name.
  EXPECT_EQ(std::string(cMenu::inputScreenKeyName(names, 282)).substr(0, 2), "F1");
  EXPECT_EQ(std::string(cMenu::inputScreenKeyName(names, 32)).substr(0, 5), "Space");
  EXPECT_STREQ(cMenu::inputScreenKeyName(names, 97), "???");
  // Neither a negative code nor 400 has an entry; both must give the question marks as 97 does.
  EXPECT_STREQ(cMenu::inputScreenKeyName(names, -5), "???");
  EXPECT_STREQ(cMenu::inputScreenKeyName(names, 400), "???");
}

}  // namespace

namespace {

TEST_F(MenuTest, VideoScreenQualityRowsSitAboveTheFirstRowAndApplyOnlyOnOk) {
  // The presses below rely on the default quality: full scale, far distance and linear filter.
  cQuality live;
  std::vector<cQuality> applied;
  m_menu->hooks().quality = [&live] { return live; };
  m_menu->hooks().applyQuality = [&applied](const cQuality& q) { applied.push_back(q); };
  open();
  m_menu->openVideoScreen();
  // Ten rows as before plus three for quality. The new ones have indexes after CANCEL's 9,
  // although they are drawn above row 0, so the arrows cannot simply follow the index.
  ASSERT_EQ(m_menu->itemCount(), 13);
  EXPECT_EQ(m_menu->item(8).sprite, cMenu::SPRITE_OK) << "OK and CANCEL keep their places";
  EXPECT_EQ(m_menu->item(9).sprite, cMenu::SPRITE_CANCEL);
  EXPECT_EQ(m_menu->selected(), 0);
  // Above the first row, inside the content area, not over each other.
  // Rows 16 apart with half heights of 8 touch but do not overlap.
  EXPECT_GE(m_menu->item(cMenu::ITEM_VIDEO_SCALE).y - m_menu->item(0).y, 16);
  EXPECT_EQ(m_menu->item(cMenu::ITEM_VIDEO_DISTANCE).y - m_menu->item(cMenu::ITEM_VIDEO_SCALE).y, 16);
  EXPECT_EQ(m_menu->item(cMenu::ITEM_VIDEO_FILTER).y - m_menu->item(cMenu::ITEM_VIDEO_DISTANCE).y, 16);
  EXPECT_TRUE(m_menu->itemShows(cMenu::ITEM_VIDEO_FILTER));
  frames(1);
  // Up from the first row reaches the scale row, then distance, then filter.
  press(273);
  EXPECT_EQ(m_menu->selected(), cMenu::ITEM_VIDEO_SCALE);
  press(276);  // 100% -> 75%
  EXPECT_EQ(m_menu->workingQuality().scale, cQuality::SCALE_THREE_QUARTERS);
  press(273);
  EXPECT_EQ(m_menu->selected(), cMenu::ITEM_VIDEO_DISTANCE);
  press(275);  // right: near -> ... far wraps to near
  EXPECT_EQ(m_menu->workingQuality().distance, cQuality::DISTANCE_NEAR);
  press(273);
  EXPECT_EQ(m_menu->selected(), cMenu::ITEM_VIDEO_FILTER);
  press(276);  // left: linear -> nearest
  EXPECT_EQ(m_menu->workingQuality().filter, cQuality::FILTER_NEAREST);
  press(276);  // nearest wraps to trilinear
  EXPECT_EQ(m_menu->workingQuality().filter, cQuality::FILTER_TRILINEAR);
  press(13);  // Enter steps forward: trilinear wraps to nearest
  EXPECT_EQ(m_menu->workingQuality().filter, cQuality::FILTER_NEAREST);
  // From the filter row the three presses pass distance and scale and end on row 0.
  press(274);
  press(274);
  press(274);  // down from the scale row is the first row again
  EXPECT_EQ(m_menu->selected(), 0);
  m_menu->setSelected(cMenu::ITEM_VIDEO_FILTER);
  press(273);  // up from the top row wraps to CANCEL
  EXPECT_EQ(m_menu->selected(), 9);
  press(13);
  EXPECT_EQ(m_menu->page(), cMenu::PAGE_SETTINGS);
  EXPECT_TRUE(applied.empty()) << "CANCEL drops the quality changes";

  m_menu->openVideoScreen();
  // CANCEL has dropped the copy, so the nearest filter chosen earlier must not come back.
  EXPECT_EQ(m_menu->workingQuality(), live) << "each opening starts from the live quality";
  frames(1);
  m_menu->setSelected(cMenu::ITEM_VIDEO_FILTER);
  press(275);
  press(27);  // Escape, like CANCEL
  EXPECT_TRUE(applied.empty());

  m_menu->openVideoScreen();
  frames(1);
  m_menu->setSelected(cMenu::ITEM_VIDEO_DISTANCE);
  press(276);  // far -> medium
  press(274);  // down past the scale row to the first row
  press(274);
  // The first two presses lead over scale to row 0, and this third one goes on to row 1, the
  // shadows row that Enter toggles.
  press(274);
  press(13);  // shadows toggled in the settings record, as before
  m_menu->setSelected(8);
  // Read before OK is pressed, while the toggle exists only in the working copy.
  const uint8_t optionsBefore = m_console->settings().options;
  press(13);
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].distance, cQuality::DISTANCE_MEDIUM);
  // Filter and scale must match the live quality, which shows that the change given up with Escape
  // did not slip into this OK.
  EXPECT_EQ(applied[0].filter, live.filter);
  EXPECT_EQ(applied[0].scale, live.scale);
  EXPECT_EQ(m_console->settings().options, optionsBefore ^ cSettings::OPTION_SHADOWS);
}

}  // namespace
