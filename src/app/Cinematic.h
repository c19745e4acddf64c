#ifndef MORROWGLEAM_APP_CINEMATIC_H
#define MORROWGLEAM_APP_CINEMATIC_H

#include <cstdint>
#include <functional>

#include "app/GameState.h"
#include "math/Vector3.h"

class cCmlNode;

// A scripted sequence of a level: a camera flight between key frames, a player track whose
// frames are applied as they come, and colour filter fades. Frames are counted per drawn frame.
class cCinematic {
 public:
  // Where a running cinematic reaches into the game. Empty hooks are skipped.
  struct sHooks {
    // Loads the view: a look-at from eye to target with that up vector.
    std::function<void(const cVector3& eye, const cVector3& target, const cVector3& up)> setView;
    std::function<void(const cCmlNode* frame)> applyPlayerFrame;
    // Clears the player's own motion when a player track starts.
    std::function<void()> stopPlayer;
  };

  // Prepares the element to run from its first frame on the next step; null prepares nothing.
  void start(const cCmlNode* element);
  // One drawn frame. Takes the game into the cinematic state, remembering the one it was in,
  // and gives it back with a clear fade once the length has been played.
  void step(eGameState* state, float fadeColour[4]);
  // Forgets the running cinematic and the remembered state.
  void reset();

  int32_t frame() const { return m_frame; }
  int32_t length() const { return m_length; }
  eGameState rememberedState() const { return m_rememberedState; }
  // How far the black bars above and below the picture have slid in, 0 to 1: they come in over
  // the first frames of a level's cinematic and go out over its last ones.
  float letterbox() const;
  // The eye of the last camera frame.
  const cVector3& eye() const { return m_eye; }
  sHooks& hooks() { return m_hooks; }

 private:
  void stepCamera();
  void stepPlayer();
  void stepFilter(float fadeColour[4]);
  // The first filter child after the given frame, or null.
  const cCmlNode* filterAfter(int32_t frame) const;

  sHooks m_hooks;
  const cCmlNode* m_element = nullptr;
  int32_t m_frame = 0;
  int32_t m_length = 0;
  eGameState m_rememberedState = 0;
  cVector3 m_eye;

  size_t m_cameraCurrent = 0;
  size_t m_cameraNext = 0;
  int32_t m_cameraCurrentFrame = 0;
  int32_t m_cameraNextFrame = 0;

  size_t m_playerCurrent = 0;
  int32_t m_playerNextFrame = 0;

  const cCmlNode* m_filter = nullptr;
  int32_t m_filterStart = 0;
  int32_t m_filterEnd = 0;
  float m_filterStartColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

#endif
