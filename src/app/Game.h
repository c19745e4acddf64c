#ifndef MORROWGLEAM_APP_GAME_H
#define MORROWGLEAM_APP_GAME_H

#include <cstdint>

#include "app/GameState.h"
#include "math/Vector3.h"

// The running session: level, player, camera, cinematics and the intro.
class cGame {
 public:
  static cGame* instance();
  static void destroy();

  void prepareIntro();
  void introStep(uint32_t frameTime, eGameState* state);
  // Clears the intro's cinematic state before the menu opens.
  void endIntro();

  void animateModels(uint32_t frameTime, eGameState state);
  void viewStep(uint32_t frameTime, eGameState* state);
  void drawLevel();
  bool drawPlayerModel() const;
  void updateEnvironment(uint32_t frameTime);

  bool hasPlayer() const { return false; }
  cVector3 playerPosition() const { return cVector3(); }
  cVector3 playerDirection() const { return cVector3(0.0f, 0.0f, -1.0f); }
  cVector3 cameraPosition() const { return m_cameraPosition; }
  cVector3 cameraDirection() const { return m_cameraDirection; }

 private:
  cGame();

  int32_t m_maxHp = 0;
  uint32_t m_cinematicFrame = 0;
  float m_fadeColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  eGameState m_cinematicReturnState = 0;
  cVector3 m_cameraPosition;
  cVector3 m_cameraDirection = cVector3(0.0f, 0.0f, -1.0f);
};

#endif
