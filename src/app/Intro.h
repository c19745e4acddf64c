#ifndef MORROWGLEAM_APP_INTRO_H
#define MORROWGLEAM_APP_INTRO_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/GameState.h"

class cCmlScript;

// The opening of the program: picture pieces on black, the title over a night picture, then a
// camera flight through a small scene with the credit captions, 152 seconds in all on one clock.
class cIntro {
 public:
  static constexpr uint64_t LOADING_END = 3000;
  static constexpr uint64_t SCENE_START = 75500;
  static constexpr uint64_t END_TIME = 152000;
  static constexpr float ATLAS_SIZE = 1024.0f;

  // The scene is the session's level; the intro runs it through these.
  struct sHooks {
    // Resets the session's level script and loads the file into it; null when that fails.
    std::function<cCmlScript*(const char* file)> loadLevelScript;
    // Loads the environment file unless it is the one the session already has.
    std::function<void(const std::string& file)> loadEnvironmentIfChanged;
    // Fog, geometry and collision data of the loaded level.
    std::function<int()> setupEnvironment;
    std::function<void(int32_t cinematicIndex)> runCinematic;
    std::function<void(eGameState* state)> cinematicStep;
    std::function<void()> drawLevel;
    std::function<void()> updateEnvironment;
    // The session's fade colour (RGBA); null for none.
    std::function<const float*()> fadeColour;
  };

  enum ePhase { PHASE_LOADING, PHASE_BLACK, PHASE_PIECES, PHASE_TITLE, PHASE_SCENE, PHASE_END };

  // A rectangle cut 1:1 out of a 1024 x 1024 texture: texture position (u, v) from the
  // bottom-left, size, and where it goes on the screen.
  struct sCutOut {
    int u, v, w, h, x, y;
    bool operator==(const sCutOut& o) const {
      return u == o.u && v == o.v && w == o.w && h == o.h && x == o.x && y == o.y;
    }
  };

  // What one moment of the timeline shows.
  struct sFrame {
    ePhase phase = PHASE_BLACK;
    int alpha = 255;
    // From the credits picture (pieces, or the caption of the scene).
    std::vector<sCutOut> credits;
    // From the menu picture (the title).
    std::vector<sCutOut> title;
  };

  sHooks& hooks() { return m_hooks; }

  // Loads the pictures, resets the clock and sets up the scene with its cinematic "intro".
  void prepare();
  // One frame; at the end of the timeline the state becomes the menu.
  void step(uint32_t frameTime, eGameState* state);

  static sFrame frameAt(uint64_t t, int width, int height);

  uint64_t time() const { return m_time; }
  int creditsTexture() const { return m_creditsTexture; }

 private:
  void drawScene(const sFrame& frame, eGameState state);
  void draw2D(const sFrame& frame, bool withDepthTest);

  sHooks m_hooks;
  int m_creditsTexture = -1;
  int m_menuTexture = -1;
  uint64_t m_time = 0;
};

#endif
