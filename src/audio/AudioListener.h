#ifndef MORROWGLEAM_AUDIO_AUDIOLISTENER_H
#define MORROWGLEAM_AUDIO_AUDIOLISTENER_H

#include "math/Vector3.h"

// What the audio system hears the world through: the player of the running session. The session
// registers one with cAudioSystem::setListener; until then, and whenever playerPosition() is
// null, the listener stays at the origin.
class cAudioListener {
 public:
  virtual ~cAudioListener() = default;

  // The player's own position vector, which must stay valid while the player exists; null while
  // the session has no player.
  virtual const cVector3* playerPosition() const = 0;
  virtual cVector3 playerDirection() const = 0;
  virtual cVector3 playerUp() const = 0;
};

#endif
