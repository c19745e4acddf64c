#include "app/Demo.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "app/FrameClock.h"
#include "app/Game.h"
#include "app/SavedGames.h"
#include "core/LogMgr.h"
#include "platform/Platform.h"
#include "render/ParticleSystem.h"
#include "render/Renderer.h"
#include "script/DialogueMgr.h"
#include "ui/Console.h"

namespace {

const char* const DEMO_FOLDER = "demos/";
const char* const DEMO_ENDING = ".dem";
// The saved game a playback starts from lives here for its duration, so the player's own
// players.cfl is neither read nor written by a demo.
const char* const PLAYBACK_PLAYERS = "demoplayback.cfl";
// About four and a half hours at the frame limiter's pace; a longer recording is saved and ends.
constexpr size_t MAX_RECORDED_FRAMES = 1000000;

// The milliseconds a demo has run, from its seed on: explosions seed the generator from it, so
// the same frames draw the same numbers.
uint32_t g_demoClock = 0;

// The clock the animated models step on while a demo runs: the frame times the demo keeps,
// summed from 0 at its start, so that a playback poses every model in every frame as the
// recording did, however fast the machine draws.
uint32_t g_animationClock = 0;

void useDemoAnimationClock() {
  g_animationClock = 0;
  cGame::instance()->hooks().animationClock = [] { return g_animationClock; };
}

// Back on the system clock, going on from where the demo's clock stopped: the models keep the
// times of their last frame changes and neither wait for the system clock nor jump.
void leaveDemoAnimationClock() {
  const uint32_t offset = g_animationClock - platform::ticks();
  cGame::instance()->hooks().animationClock = [offset] { return platform::ticks() + offset; };
}

bool endsWith(const std::string& text, const char* ending) {
  const size_t n = std::strlen(ending);
  return text.size() >= n && text.compare(text.size() - n, n, ending) == 0;
}

}  // namespace

bool demoEventFromSdl(const SDL_Event& in, sDemoEvent* out) {
  *out = sDemoEvent();
  switch (in.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out->kind = in.type == SDL_KEYDOWN ? sDemoEvent::KEY_DOWN : sDemoEvent::KEY_UP;
      out->values[0] = static_cast<int32_t>(in.key.keysym.sym);
      out->values[1] = static_cast<int32_t>(in.key.keysym.mod);
      out->values[2] = static_cast<int32_t>(in.key.keysym.unicode);
      return true;
    case SDL_MOUSEMOTION:
      out->kind = sDemoEvent::MOUSE_MOTION;
      out->values[0] = in.motion.x;
      out->values[1] = in.motion.y;
      out->values[2] = in.motion.xrel;
      out->values[3] = in.motion.yrel;
      out->values[4] = in.motion.state;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out->kind = in.type == SDL_MOUSEBUTTONDOWN ? sDemoEvent::BUTTON_DOWN : sDemoEvent::BUTTON_UP;
      out->values[0] = in.button.button;
      out->values[1] = in.button.x;
      out->values[2] = in.button.y;
      return true;
    case SDL_USEREVENT:
      out->kind = sDemoEvent::USER;
      out->values[0] = in.user.code;
      return true;
    default:
      // A quit ends the recording and is not kept: a demo played back ends in the menu.
      return false;
  }
}

// Values come from a file: each is narrowed to the field's range so nothing wraps unseen.
SDL_Event sdlEventFromDemo(const sDemoEvent& in) {
  SDL_Event out;
  std::memset(&out, 0, sizeof out);
  auto u16 = [](int32_t v) { return static_cast<Uint16>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v)); };
  auto s16 = [](int32_t v) { return static_cast<Sint16>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); };
  auto u8 = [](int32_t v) { return static_cast<Uint8>(v < 0 ? 0 : (v > 0xFF ? 0xFF : v)); };
  switch (in.kind) {
    case sDemoEvent::KEY_DOWN:
    case sDemoEvent::KEY_UP:
      out.type = in.kind == sDemoEvent::KEY_DOWN ? SDL_KEYDOWN : SDL_KEYUP;
      out.key.type = out.type;
      out.key.state = in.kind == sDemoEvent::KEY_DOWN ? SDL_PRESSED : SDL_RELEASED;
      out.key.keysym.sym = static_cast<SDLKey>(in.values[0] >= 0 && in.values[0] < SDLK_LAST ? in.values[0] : 0);
      out.key.keysym.mod = static_cast<SDLMod>(u16(in.values[1]));
      out.key.keysym.unicode = u16(in.values[2]);
      break;
    case sDemoEvent::MOUSE_MOTION:
      out.type = SDL_MOUSEMOTION;
      out.motion.type = out.type;
      out.motion.x = u16(in.values[0]);
      out.motion.y = u16(in.values[1]);
      out.motion.xrel = s16(in.values[2]);
      out.motion.yrel = s16(in.values[3]);
      out.motion.state = u8(in.values[4]);
      break;
    case sDemoEvent::BUTTON_DOWN:
    case sDemoEvent::BUTTON_UP:
      out.type = in.kind == sDemoEvent::BUTTON_DOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      out.button.type = out.type;
      out.button.state = in.kind == sDemoEvent::BUTTON_DOWN ? SDL_PRESSED : SDL_RELEASED;
      out.button.button = u8(in.values[0]);
      out.button.x = u16(in.values[1]);
      out.button.y = u16(in.values[2]);
      break;
    case sDemoEvent::USER:
      out.type = SDL_USEREVENT;
      out.user.type = out.type;
      out.user.code = in.values[0];
      break;
    default:
      out.type = SDL_QUIT;
      out.quit.type = out.type;
      break;
  }
  return out;
}

std::string demoPath(const std::string& name) {
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || endsWith(name, DEMO_ENDING))
    return platform::resolveDataPath(name);
  return std::string(DEMO_FOLDER) + name + DEMO_ENDING;
}

void cDemoSession::report(const char* format, ...) {
  char text[cConsole::PRINT_BUFFER];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  cConsole::instance()->printString(text);
  cLogMgr::instance()->info("%s", text);
}

int32_t cDemoSession::requestRecord(const std::string& path) {
  if (m_mode != IDLE) {
    report("A demo is already %s; stop_demo ends it", m_mode == RECORDING ? "recording" : "playing");
    return -1;
  }
  m_pending = PENDING_RECORD;
  m_path = path;
  return 0;
}

int32_t cDemoSession::requestStop() {
  if (m_mode == IDLE && m_pending == PENDING_NONE) {
    report("No demo is recording or playing");
    return -1;
  }
  m_pending = m_mode == IDLE ? PENDING_NONE : PENDING_STOP;
  return 0;
}

int32_t cDemoSession::requestPlay(const std::string& path, bool timed, const std::string& jsonPath) {
  if (m_mode == RECORDING) {
    report("A demo is recording; stop_demo ends it first");
    return -1;
  }
  m_pending = PENDING_PLAY;
  m_path = path;
  m_timed = timed;
  m_jsonPath = jsonPath;
  return 0;
}

void cDemoSession::betweenFrames(eGameState* state, cFrameClock& clock) {
  const ePending pending = m_pending;
  if (pending == PENDING_NONE) return;
  if (pending == PENDING_RECORD) {
    // From the command line the recording waits until a game is in play.
    // The level must have run a frame first: what its start queued for the object list joins
    // it in that frame, and only then may the level be loaded again.
    cGame* game = cGame::instance();
    if (!game->gameLoaded() || !game->hasPlayer() || *state != GS_PLAYING || m_lastFrameState != GS_PLAYING) return;
  }
  m_pending = PENDING_NONE;
  if (pending == PENDING_STOP) {
    if (m_mode == RECORDING) finishRecording();
    if (m_mode == PLAYING) finishPlaying(state, false);
    return;
  }
  if (m_mode == PLAYING) finishPlaying(state, false);
  if (pending == PENDING_RECORD) startRecording(state, clock);
  if (pending == PENDING_PLAY) startPlaying(state, clock);
}

uint32_t cDemoSession::frameTime(const cFrameClock& clock) const {
  if (m_mode == PLAYING && m_frame < m_demo.frames.size()) return m_demo.frames[m_frame].frameTime;
  return clock.frameTime();
}

void cDemoSession::startRecording(eGameState* state, cFrameClock& clock) {
  cGame* game = cGame::instance();
  cConsole* console = cConsole::instance();
  cRenderer* renderer = cRenderer::instance();
  // The start is the game as a save now would keep it.
  game->saveGame();
  cSavedGame saved;
  if (cSavedGames().load(game->playerName(), &saved) != 0) {
    report("Could not record a demo: the game could not be saved");
    m_succeeded = false;
    return;
  }
  cDemoFile demo;
  demo.start.levelFile = saved.levelFile;
  demo.start.spawnPoint = saved.spawnPoint;
  demo.start.playerName = saved.playerName;
  demo.start.savedGame = saved.encode();
  uint8_t settings[cSettings::RECORD_SIZE];
  console->settings().serialize(settings);
  demo.start.settings.assign(reinterpret_cast<const char*>(settings), sizeof settings);
  demo.start.seed = static_cast<uint32_t>(std::time(nullptr)) ^ (platform::ticks() << 16);
  demo.start.windowWidth = static_cast<int32_t>(renderer->width());
  demo.start.windowHeight = static_cast<int32_t>(renderer->height());
  demo.start.heldKeys = console->inputStart().heldKeys;
  if (!enterStart(demo.start, std::string(), state, clock)) {
    report("Could not record a demo: the saved game did not load");
    m_succeeded = false;
    return;
  }
  m_demo = std::move(demo);
  m_mode = RECORDING;
  m_frame = 0;
  m_routed.clear();
  console->setInputTap([this](const SDL_Event& event) {
    sDemoEvent stored;
    if (demoEventFromSdl(event, &stored)) m_routed.push_back(stored);
  });
  report("Recording demo %s", m_path.c_str());
}

bool cDemoSession::enterStart(const sDemoStart& start, const std::string& playersFile, eGameState* state,
                              cFrameClock& clock) {
  cGame* game = cGame::instance();
  cConsole* console = cConsole::instance();
  cSavedGame saved;
  if (!cSavedGame::decode(start.savedGame, &saved) || saved.playerName != start.playerName) return false;
  if (!playersFile.empty()) {
    if (cSavedGames(playersFile).save(saved) != 0) return false;
    game->setSavedGames(cSavedGames(playersFile));
  }
  // A dialogue of the session before has no place in the start.
  cDialogueMgr::instance()->end();
  // Loading keeps the session's inventory selection; the saved game's own is the start's.
  game->inventory().selected = saved.inventory.selected;
  if (game->loadGame(start.playerName) != 0) return false;
  if (start.settings.size() == cSettings::RECORD_SIZE) {
    console->settings() = cSettings::parse(reinterpret_cast<const uint8_t*>(start.settings.data()));
    console->pushSettingsToGame();
  }
  console->resetForDemo();
  std::srand(start.seed);
  g_demoClock = start.seed;
  cExplosionSystem::setSeedSource([] { return g_demoClock; });
  *state = GS_PLAYING;
  clock.restart();
  useDemoAnimationClock();
  return true;
}

void cDemoSession::startPlaying(eGameState* state, cFrameClock& clock) {
  cConsole* console = cConsole::instance();
  cDemoFile demo;
  std::string reason;
  if (demo.read(m_path, &reason) != 0) {
    cLogMgr::instance()->error("Demo %s refused: %s", m_path.c_str(), reason.c_str());
    console->print("Demo %s refused: %s", m_path.c_str(), reason.c_str());
    m_succeeded = false;
    if (m_quitAfterDemo) *state = GS_QUIT;
    return;
  }
  m_ownSettings = console->settings();
  m_ownSettingsName = console->currentSettingsName();
  m_playersFile = PLAYBACK_PLAYERS;
  // What the demo's start writes (the settings on loading, the saved game on a level change)
  // stays out of the player's own files.
  console->setSettingsWritable(false);
  if (!enterStart(demo.start, m_playersFile, state, clock)) {
    cLogMgr::instance()->error("Demo %s refused: its saved game does not load", m_path.c_str());
    console->print("Demo %s refused: its saved game does not load", m_path.c_str());
    m_succeeded = false;
    m_mode = PLAYING;
    finishPlaying(state, false);
    if (m_quitAfterDemo) *state = GS_QUIT;
    return;
  }
  m_demo = std::move(demo);
  m_mode = PLAYING;
  m_frame = 0;
  m_stats = cTimedemoStats();
  // A timed demo draws as fast as the machine goes.
  cRenderer::instance()->setFrameLimit(!m_timed);
  m_lastFrameEnd = std::chrono::steady_clock::now();
  console->setInputFeed(
      [this](SDL_Event* event) {
        if (m_frame >= m_demo.frames.size()) return false;
        const std::vector<sDemoEvent>& events = m_demo.frames[m_frame].events;
        if (m_fedEvent >= events.size()) return false;
        *event = sdlEventFromDemo(events[m_fedEvent++]);
        return true;
      },
      cConsole::cInputStart{m_demo.start.heldKeys, m_demo.start.windowWidth / 2, m_demo.start.windowHeight / 2,
                            m_demo.start.windowHeight});
  m_fedEvent = 0;
  cLogMgr::instance()->info("Playing demo %s: %zu frames", m_path.c_str(), m_demo.frames.size());
  if (m_demo.frames.empty()) finishPlaying(state, true);
}

void cDemoSession::endFrame(uint32_t frameTimeUsed, eGameState* state) {
  m_lastFrameState = *state;
  if (m_mode == IDLE) return;
  g_demoClock += frameTimeUsed;
  g_animationClock += frameTimeUsed;
  if (m_mode == RECORDING) {
    sDemoFrame frame;
    frame.frameTime = frameTimeUsed;
    frame.events.swap(m_routed);
    m_demo.frames.push_back(std::move(frame));
    ++m_frame;
    if (m_demo.frames.size() >= MAX_RECORDED_FRAMES || *state == GS_QUIT) finishRecording();
    return;
  }
  const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  m_stats.addFrame(std::chrono::duration<double, std::milli>(now - m_lastFrameEnd).count());
  m_lastFrameEnd = now;
  ++m_frame;
  m_fedEvent = 0;
  if (m_frame >= m_demo.frames.size()) finishPlaying(state, true);
}

void cDemoSession::finishRecording() {
  cConsole::instance()->setInputTap(nullptr);
  cExplosionSystem::setSeedSource(nullptr);
  leaveDemoAnimationClock();
  m_mode = IDLE;
  platform::makeParentDirectories(m_path);
  if (m_demo.write(m_path) != 0) {
    cLogMgr::instance()->error("Could not write the demo %s", m_path.c_str());
    cConsole::instance()->print("Could not write the demo %s", m_path.c_str());
    m_succeeded = false;
    return;
  }
  report("Demo %s saved: %zu frames", m_path.c_str(), m_demo.frames.size());
}

void cDemoSession::finishPlaying(eGameState* state, bool completed) {
  cConsole* console = cConsole::instance();
  cGame* game = cGame::instance();
  console->clearInputFeed();
  cRenderer::instance()->setFrameLimit(true);
  console->settings() = m_ownSettings;
  console->setCurrentSettingsName(m_ownSettingsName);
  console->pushSettingsToGame();
  console->setSettingsWritable(true);
  game->setSavedGames(cSavedGames());
  std::remove(m_playersFile.c_str());
  cExplosionSystem::setSeedSource(nullptr);
  leaveDemoAnimationClock();
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  m_mode = IDLE;
  const size_t played = m_frame;
  if (completed) cLogMgr::instance()->info("Demo %s played: %zu frames", m_path.c_str(), played);
  if (m_timed && played > 0) {
    const sTimedemoFigures figures = m_stats.figures();
    const std::string line = cTimedemoStats::describe(m_path, figures);
    report("%s", line.c_str());
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (!m_jsonPath.empty()) {
      FILE* file = std::fopen(m_jsonPath.c_str(), "w");
      const std::string json = cTimedemoStats::json(m_path, figures) + "\n";
      const bool written = file && std::fwrite(json.data(), 1, json.size(), file) == json.size();
      if (!(file && std::fclose(file) == 0 && written)) {
        cLogMgr::instance()->error("Could not write the timedemo figures to %s", m_jsonPath.c_str());
        m_succeeded = false;
      }
    }
  }
  if (m_quitAfterDemo) {
    *state = GS_QUIT;
  } else if (*state != GS_QUIT) {
    console->openMenu();
    console->setSavedState(GS_PLAYING);
    *state = GS_MENU;
  }
}

void cDemoSession::shutDown() {
  if (m_mode == RECORDING) finishRecording();
  if (m_mode == PLAYING) {
    eGameState state = GS_QUIT;
    finishPlaying(&state, false);
  }
}
