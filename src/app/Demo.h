#ifndef MORROWGLEAM_APP_DEMO_H
#define MORROWGLEAM_APP_DEMO_H

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GameState.h"
#include "app/TimedemoStats.h"
#include "core/DemoFile.h"
#include "ui/Settings.h"

class cFrameClock;

// The SDL events a demo stores, and back. Events the console does nothing with are not stored.
bool demoEventFromSdl(const SDL_Event& in, sDemoEvent* out);
SDL_Event sdlEventFromDemo(const sDemoEvent& in);

// A demo name as the console takes it: a bare name is "demos/NAME.dem"; anything with a folder
// or the ending is a path of its own.
std::string demoPath(const std::string& name);

// Records and plays demos. Requests (from the console or the command line) take effect between
// two frames of the game loop. Recording and playing both start the level again from the
// saved game in force, so both begin from the same state; from then on a recording keeps the
// frame time each frame used and the events the console routed in it, and playing hands
// those to the frame and the console in place of the clock and SDL's queue.
class cDemoSession {
 public:
  enum eMode { IDLE, RECORDING, PLAYING };

  eMode mode() const { return m_mode; }
  // A playback is waiting to start: the menu loop gives way to the game loop for it.
  bool playPending() const { return m_pending == PENDING_PLAY; }

  // 0, or -1 with a console message when the request cannot be taken.
  int32_t requestRecord(const std::string& path);
  int32_t requestStop();
  // jsonPath may be empty; timed plays without the frame limiter and measures every frame.
  int32_t requestPlay(const std::string& path, bool timed, const std::string& jsonPath);
  void setQuitAfterDemo(bool quit) { m_quitAfterDemo = quit; }
  // False once a demo asked for on the command line could not be played or saved.
  bool succeeded() const { return m_succeeded; }

  // Between frames: starts or stops what was asked for. May change the state (a playback
  // starts in play and ends in the menu or with a quit).
  void betweenFrames(eGameState* state, cFrameClock& clock);
  // The frame time this frame uses: the recorded one while playing.
  uint32_t frameTime(const cFrameClock& clock) const;
  // After the frame: keeps it (recording) or moves on to the next one (playing).
  void endFrame(uint32_t frameTimeUsed, eGameState* state);
  // The game loop ended: a recording is saved, a playback ends.
  void shutDown();

  // Which frame of the demo this is, counted from 0; -1 outside a demo.
  int64_t frameIndex() const { return m_mode == IDLE ? -1 : static_cast<int64_t>(m_frame); }

 private:
  enum ePending { PENDING_NONE, PENDING_RECORD, PENDING_PLAY, PENDING_STOP };

  void startRecording(eGameState* state, cFrameClock& clock);
  void startPlaying(eGameState* state, cFrameClock& clock);
  // The common start: the level from the saved game, the settings, the console and the seeds.
  bool enterStart(const sDemoStart& start, const std::string& playersFile, eGameState* state, cFrameClock& clock);
  void finishRecording();
  void finishPlaying(eGameState* state, bool completed);
  void feedFrame();
  void report(const char* format, ...) __attribute__((format(printf, 2, 3)));

  eMode m_mode = IDLE;
  ePending m_pending = PENDING_NONE;
  std::string m_path;
  std::string m_jsonPath;
  bool m_timed = false;
  bool m_quitAfterDemo = false;
  bool m_succeeded = true;
  eGameState m_lastFrameState = GS_QUIT;

  cDemoFile m_demo;
  size_t m_frame = 0;
  size_t m_fedEvent = 0;
  std::vector<sDemoEvent> m_routed;

  // What a playback replaces and gives back at its end.
  cSettings m_ownSettings;
  std::string m_ownSettingsName;
  std::string m_playersFile;

  cTimedemoStats m_stats;
  std::chrono::steady_clock::time_point m_lastFrameEnd;
};

#endif
