/*
 * Runs the whole program: builds the managers, wires them together, then drives the intro, the
 * menu and the game loop until the state becomes GS_QUIT. One eGameState variable lives in the
 * main routine and is handed by reference or pointer to nearly every step, so a console command,
 * an event or a demo can change the phase. The demo session and the debug-lines file are shared by
 * the loops and the console commands. Hooks are connected before the window opens, and shutting
 * down takes the menu and the connections away before the managers they reach.
 */
#include "app/App.h"

#include <GL/gl.h>
#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/ConsoleWiring.h"
#include "app/DebugLinesFile.h"
#include "app/Demo.h"
#include "app/FrameClock.h"
#include "app/Game.h"
#include "app/GameState.h"
#include "app/ViewModel.h"
#include "app/Wiring.h"
#include "audio/AudioSystem.h"
#include "core/ConfigMgr.h"
#include "core/EventQueue.h"
#include "core/LogMgr.h"
#include "math/CollisionWorld.h"
#include "platform/Platform.h"
#include "render/Frustum.h"
#include "render/Model.h"
#include "render/ParticleMgr.h"
#include "app/QualityChoice.h"
#include "render/Renderer.h"
#include "script/DialogueMgr.h"
#include "ui/CommandRegistry.h"
#include "ui/Console.h"
#include "ui/Menu.h"
#include "world/ObjectManager.h"

namespace {

// The menu shares the console's input, so it lives exactly as long as the console.
std::unique_ptr<cMenu> g_menu;
// Set up from the environment in startUp, then written once per menu frame while enabled and once
// per game frame.
cDebugLinesFile g_debugLinesFile;
// Console commands and command-line options only file requests here; gameFrame lets them take
// effect through betweenFrames, so a level is never swapped halfway through a step.
cDemoSession g_demo;

// MORROWGLEAM_SOUND_STARTS names a file that gets a line for every effect the game starts: the
// seconds of sound the device had mixed by then and the effect's name. Whole-program tests find
// each effect in their capture there, however late a busy machine mixed it.
std::FILE* g_soundStarts = nullptr;

// Needs g_soundStarts open, which holds because openSoundStarts installs this sink only after
// fopen succeeds. The flush after each line lets another process read an effect while the game is
// still running.
void writeSoundStart(double mixedSeconds, const std::string& name) {
  std::fprintf(g_soundStarts, "%.4f %s\n", mixedSeconds, name.c_str());
  std::fflush(g_soundStarts);
}

// An unset or empty variable leaves the sink uninstalled. A file that can't be opened is logged
// and the game goes on without it.
void openSoundStarts() {
  const char* path = std::getenv("MORROWGLEAM_SOUND_STARTS");
  if (!path || !*path) return;
  g_soundStarts = std::fopen(path, "w");
  if (!g_soundStarts) {
    cLogMgr::instance()->error("Could not write the sound starts to %s", path);
    return;
  }
  cAudioSystem::instance()->setSoundStartSink(writeSoundStart);
}

// The demo commands of the console. Each takes effect between two frames.
void registerDemoCommands() {
  cCommandRegistry* commands = cCommandRegistry::instance();
  // The two numbers that end each registration are the fewest and the most arguments the command
  // takes, which is why p[0] is read here without a check.
  commands->add(
      [](const tCommandParams& p) {
        // Recording starts from a save point, so without a loaded game there is nothing to start
        // from and the request is turned down with -1.
        if (!cGame::instance()->gameLoaded()) {
          cConsole::instance()->print("A demo records a game in progress: start or load one first");
          return -1;
        }
        return g_demo.requestRecord(demoPath(p[0]));
      },
      "record_demo", "Record a demo from the last save point: record_demo NAME", 1, 1);
  commands->add([](const tCommandParams&) { return g_demo.requestStop(); }, "stop_demo",
                "Stop recording or playing a demo", 0, 0);
  commands->add([](const tCommandParams& p) { return g_demo.requestPlay(demoPath(p[0]), false, std::string()); },
                "play_demo", "Play a recorded demo: play_demo NAME", 1, 1);
  commands->add(
      [](const tCommandParams& p) {
        // The second argument is optional: "timedemo run" passes an empty JSON name, "timedemo run
        // out.json" passes out.json.
        return g_demo.requestPlay(demoPath(p[0]), true, p.size() > 1 ? p[1] : std::string());
      },
      "timedemo", "Play a demo as fast as it draws and print its frame times: timedemo NAME [JSONFILE]", 1, 2);
}

// The bands of the cel shading; the model drawing asks cModel for the texture.
void createShadeRamp() {
  // Three bytes for each texel of the ramp. The array can live on the stack because only the
  // texture made from it is kept.
  uint8_t texels[cModel::SHADE_RAMP_WIDTH * 3];
  cModel::shadeRampTexels(texels);
  cModel::setShadeRamp(cRenderer::instance()->createTexture1D(texels, cModel::SHADE_RAMP_WIDTH));
}

// The weapons are authored as 3DS and shipped to the game as CPM; a model that fails is
// reported and the game goes on without it.
void convertModel(cModel& model, const char* source, const char* target) {
  // A negative result is a failed load. Returning here keeps writeCPM from writing a target file
  // out of a model that never loaded.
  if (model.load(source, true) < 0) {
    cLogMgr::instance()->error("Failed to load model %s: %s", source, SDL_GetError());
    return;
  }
  model.writeCPM(target);
}

// Calls each instance() for its side effect alone, so that these managers exist, in this order,
// before any hook or device is set up.
void createManagers() {
  cLogMgr::instance();
  cRenderer::instance();
  cFrustum::instance();
  cCollisionWorld::instance();
  cConsole::instance();
  cObjectManager::instance();
  cGame::instance();
  cEventQueue::instance();
  cParticleMgr::instance();
  cAudioSystem::instance();
}

// The session and the menu reach each other and the frame end through these.
void connectSessionAndMenu() {
  // Most hooks look their manager up when they are called instead of holding a pointer to it.
  // Hooks kept by the console and the renderer can outlive g_menu, which shutDown resets first, so
  // those test it before use.
  cConsole* console = cConsole::instance();
  cRenderer* renderer = cRenderer::instance();
  g_menu.reset(new cMenu(console));
  cMenuHooks& menu = g_menu->hooks();
  menu.gameLoaded = [] { return cGame::instance()->gameLoaded(); };
  menu.listPlayers = [](std::vector<std::string>* names) { return cGame::instance()->listPlayers(names); };
  menu.loadGame = [](const std::string& name) { return cGame::instance()->loadGame(name); };
  menu.newGame = [](const std::string& hero, const std::string& settings) {
    cGame::instance()->newGame(hero, settings);
  };
  menu.loadProblem = [] { return cGame::instance()->loadProblem(); };
  cGame::instance()->hooks().showMenuProblem = [](const std::string& problem) { g_menu->showProblem(problem); };
  menu.saveGame = [] { cGame::instance()->saveGame(); };
  menu.stopMusic = [] { cAudioSystem::instance()->stopMusic(); };
  menu.setSoundVolume = [](float gain) { cAudioSystem::instance()->setSoundVolume(gain); };
  menu.setMusicVolume = [](float gain) { cAudioSystem::instance()->setMusicVolume(gain); };
  menu.showLoadingScreen = [] { cRenderer::instance()->showLoadingScreen(); };
  menu.drawCrosshairPreview = drawCrosshairPreview;
  menu.quality = [] { return cRenderer::instance()->quality(); };
  menu.applyQuality = qualityChoice::apply;
  console->hooks().resetMenu = [] {
    if (g_menu) g_menu->resetMenu();
  };
  // The menu is set up again whenever the renderer reloads its window, so this must be registered
  // before startUp opens the first one.
  renderer->addWindowReloadHook([] {
    if (g_menu) g_menu->setup();
  });
  // The console goes over the menu, so what a command prints while the menu is open is read.
  renderer->frameHooks().drawConsole = [] {
    if (g_menu && g_menu->wantsFrame()) g_menu->frame();
    cConsole::instance()->draw();
  };
  renderer->frameHooks().fadeColour = [] { return cGame::instance()->fadeColour(); };
  renderer->frameHooks().drawHudOverFade = [] { cGame::instance()->overlayStep(); };
}

// The order matters: managers, then hooks, then the audio device and its sink, then the window,
// and only then the work that needs a GL context, such as the shade ramp texture.
void startUp(cModel& pistol, cModel& grenade) {
  createManagers();
  g_debugLinesFile.configureFromEnvironment();
  connectSessionAndMenu();
  cAudioSystem::instance()->openDevice();
  openSoundStarts();
  connectSubsystems();
  connectConsoleCommands();

  cConfigMgr* config = cConfigMgr::instance();
  cRenderer* renderer = cRenderer::instance();
  const std::string icon = config->getString("window", "WINDOW_ICON");
  const std::string title = config->getString("window", "WINDOW_TITLE");
  renderer->setCaption(title.c_str(), icon.c_str());
  const bool fullscreen = config->getInt("window", "FULLSCREEN") != 0;
  const int height = config->getInt("window", "WINDOW_HEIGHT");
  const int width = config->getInt("window", "WINDOW_WIDTH");
  renderer->openWindow(width, height, fullscreen);
  qualityChoice::start();
  renderer->showLoadingScreen();

  // Without a window there is no GL context to call into, so direct GL calls are guarded and the
  // rest of the start goes on.
  if (renderer->hasWindow()) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  }
  convertModel(pistol, "3ds\\pistoltest.3ds", "s_mdl\\pistol.cpm");
  convertModel(grenade, "3ds\\grenade.3ds", "s_mdl\\grenade.cpm");
  createShadeRamp();
  if (renderer->hasWindow()) glEnable(GL_CULL_FACE);
  cGame::instance()->prepareIntro();
}

// Steps the intro until something moves the state away from GS_INTRO. Quitting is the one outcome
// that is kept; any other state is replaced by GS_MENU with the main menu open.
void runIntro(cFrameClock& clock, eGameState& state) {
  while (state == GS_INTRO) {
    cRenderer::instance()->beginFrame();
    cConsole::instance()->update(clock.frameTime(), &state);
    cGame::instance()->introStep(clock.frameTime(), &state);
    cAudioSystem::instance()->update();
    cRenderer::instance()->present();
    clock.endFrame();
  }
  cGame::instance()->endIntro();
  if (state != GS_QUIT) {
    state = GS_MENU;
    cConsole::instance()->openMainMenu();
  }
  if (cRenderer::instance()->hasWindow()) glDisable(GL_TEXTURE_2D);
}

// A white quad five units in front of the eye, drawn with the modelview reset so that the camera
// has no effect. It reaches 10 units each way, a slope of 10 / 5 = 2 from the view axis.
void drawMenuBackdrop() {
  if (!cRenderer::instance()->hasWindow()) return;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4ub(255, 255, 255, 255);
  glBegin(GL_QUADS);
  glVertex3f(-10, -10, -5);
  glVertex3f(10, -10, -5);
  glVertex3f(10, 10, -5);
  glVertex3f(-10, 10, -5);
  glEnd();
}

// Runs until the state leaves GS_MENU or a demo is waiting to play. In the second case the state
// is still GS_MENU on return, and the demo's start is left to gameFrame.
void runMenu(eGameState& state) {
  // A demo asked for from the menu starts in the game loop.
  while (state == GS_MENU && !g_demo.playPending()) {
    cRenderer::instance()->beginFrame();
    // Zero milliseconds: no frame clock runs in the menu.
    cConsole::instance()->update(0, &state);
    cAudioSystem::instance()->update();
    drawMenuBackdrop();
    cRenderer::instance()->endFrame();
    // The menu's frames reach the debug-lines file too (its state alone), so a test can wait on
    // them.
    if (g_debugLinesFile.enabled()) g_debugLinesFile.write({std::to_string(state)});
  }
  // The loop ended on a changed state, so the console gets one update under the new state before
  // the first game frame. A pending demo skips it because the state hasn't changed yet.
  if (!g_demo.playPending()) cConsole::instance()->update(0, &state);
}

// Queues the frame's state, positions and level as renderer messages, which gameFrame later writes
// to the debug-lines file. The player line is missing while there is no player, so the number of
// lines varies.
void addDebugLines(eGameState state) {
  cRenderer* renderer = cRenderer::instance();
  cGame* game = cGame::instance();
  renderer->addMessage("%d", state);
  if (game->hasPlayer()) {
    const cVector3 p = game->playerPosition();
    const cVector3 d = game->playerDirection();
    renderer->addMessage("Player position (%2.2f,%2.2f,%2.2f) direction (%2.2f,%2.2f,%2.2f)", p.x, p.y, p.z, d.x,
                         d.y, d.z);
  }
  const cVector3 p = game->cameraPosition();
  const cVector3 d = game->cameraDirection();
  renderer->addMessage("Camera position (%2.2f,%2.2f,%2.2f) direction (%2.2f,%2.2f,%2.2f)", p.x, p.y, p.z, d.x, d.y,
                       d.z);
  renderer->addMessage("Level %s health %d of %d", game->levelFile().c_str(), game->hp(), game->maxHp());
}

// One turn of the game: demo requests, simulation, camera, drawing, then the records of the frame.
// The same frameTime feeds the steps that take a time, and it comes from the demo session so that
// a demo can decide it in place of the clock.
void gameFrame(cFrameClock& clock, eGameState& state) {
  g_demo.betweenFrames(&state, clock);
  // betweenFrames may have ended the program, for instance after a demo; nothing more is simulated
  // or drawn then.
  if (state == GS_QUIT) return;
  cGame* game = cGame::instance();
  const uint32_t frameTime = g_demo.frameTime(clock);
  cRenderer::instance()->beginFrame();
  cFrustum::instance()->update();
  if (state == GS_PLAYING || state == GS_DIALOGUE || state == GS_CINEMATIC) game->animateModels(frameTime, state);
  cObjectManager::instance()->update(frameTime, &state);
  cCollisionWorld::instance()->step();
  cEventQueue::instance()->process(&state);
  cAudioSystem::instance()->update();
  game->viewStep(frameTime, &state);
  // Updated a second time because viewStep may have moved the camera; the drawing below must cull
  // against the view it is drawn with, not the one from the start of the frame.
  cFrustum::instance()->update();
  game->drawLevel();
  cObjectManager::instance()->draw(game->drawPlayerModel());
  game->updateEnvironment(frameTime);
  cViewModel::instance()->gameFrame(frameTime);
  addDebugLines(state);
  cConsole::instance()->update(frameTime, &state);
  cRenderer::instance()->endFrame();
  g_debugLinesFile.write(cRenderer::instance()->messages());
  // During a demo the messages are also stored under the demo's own frame index, so that frames of
  // separate runs can be matched.
  if (g_demo.mode() != cDemoSession::IDLE) g_debugLinesFile.appendFrame(g_demo.frameIndex(), cRenderer::instance()->messages());
  // The first start's quality is measured on frames of play the player drives, never a demo's.
  if (state == GS_PLAYING && g_demo.mode() == cDemoSession::IDLE && qualityChoice::measuring())
    qualityChoice::playFrame(cRenderer::instance()->lastFrameMs());
  g_demo.endFrame(frameTime, &state);
  clock.endFrame();
}

// The menu goes first because it uses the console's input, and the subsystems are disconnected
// while both ends of each connection still exist. The log goes last, so it is there for the other
// managers' destruction.
void shutDown() {
  g_menu.reset();
  cViewModel::destroy();
  disconnectSubsystems();
  cRenderer::destroy();
  cFrustum::destroy();
  cEventQueue::destroy();
  cConsole::destroy();
  cObjectManager::destroy();
  cCollisionWorld::destroy();
  cConfigMgr::destroy();
  cGame::destroy();
  cCommandRegistry::destroy();
  cDialogueMgr::destroy();
  cParticleMgr::destroy();
  cAudioSystem::destroy();
  destroyLogMgr();
}

// The demo the command line names, asked for before the first frame.
void requestCommandLineDemo(const cAppOptions& options) {
  // These paths are used as given, while the console commands pass their names through demoPath.
  // parseAppOptions accepts at most one of the three, so at most one request is made.
  g_demo.setQuitAfterDemo(options.quitAfterDemo);
  if (!options.recordDemo.empty()) g_demo.requestRecord(options.recordDemo);
  if (!options.playDemo.empty()) g_demo.requestPlay(options.playDemo, false, std::string());
  if (!options.timedemo.empty()) g_demo.requestPlay(options.timedemo, true, options.timedemoJson);
}

}  // namespace

// Returns 0, or -1 with the reason in error; options may then be partly filled. Unknown arguments
// are collected in ignored and are no error. When an option is repeated, the last value wins.
int parseAppOptions(int argc, const char* const* argv, cAppOptions* options, std::string* error) {
  *options = cAppOptions();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string* target = nullptr;
    if (arg == "--record-demo") target = &options->recordDemo;
    if (arg == "--play-demo") target = &options->playDemo;
    if (arg == "--timedemo") target = &options->timedemo;
    if (arg == "--timedemo-json") target = &options->timedemoJson;
    if (arg == "--quit-after-demo") {
      options->quitAfterDemo = true;
      continue;
    }
    if (!target) {
      options->ignored.push_back(arg);
      continue;
    }
    // A missing value and an empty one are refused alike, so an empty string in options can only
    // mean that the option wasn't given.
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
      *error = arg + " needs a file name";
      return -1;
    }
    *target = argv[++i];
  }
  // Each test adds 0 or 1: --record-demo a with --timedemo b gives 2 and is refused.
  const int demos = !options->recordDemo.empty() + !options->playDemo.empty() + !options->timedemo.empty();
  if (demos > 1) {
    *error = "record, play or time one demo at a time";
    return -1;
  }
  if (!options->timedemoJson.empty() && options->timedemo.empty()) {
    *error = "--timedemo-json goes with --timedemo";
    return -1;
  }
  return 0;
}

// Returns the process's exit status: 1 only when the command line asked for a demo and it didn't
// succeed, otherwise 0.
int runMorrowgleam(const cAppOptions& options) {
  // The converted weapon models live as long as the main routine.
  cModel pistol;
  cModel grenade;
  startUp(pistol, grenade);
  registerDemoCommands();
  requestCommandLineDemo(options);

  cFrameClock clock(platform::ticks);
  clock.restart();
  cAudioSystem::instance()->playMusic("sounds\\morrowgleam");
  eGameState state = GS_INTRO;

  // A demo to play from the command line goes straight to its level.
  if (g_demo.playPending() && options.recordDemo.empty()) {
    // runIntro is skipped on this path, so the intro that startUp prepared has to be ended here.
    cGame::instance()->endIntro();
    state = GS_MENU;
  } else {
    runIntro(clock, state);
    runMenu(state);
  }

  // The menu never ends a clock frame, so without this the first game frame would be charged with
  // the time spent there.
  clock.restart();
  while (state != GS_QUIT) gameFrame(clock, state);
  // The demo session is closed while the managers still exist; its result is read after they are
  // gone.
  g_demo.shutDown();

  shutDown();
  const bool asked = !options.recordDemo.empty() || !options.playDemo.empty() || !options.timedemo.empty();
  return asked && !g_demo.succeeded() ? 1 : 0;
}
