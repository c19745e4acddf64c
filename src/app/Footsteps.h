#ifndef MORROWGLEAM_APP_FOOTSTEPS_H
#define MORROWGLEAM_APP_FOOTSTEPS_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "math/Vector3.h"

class cAnimInstance;
class cOctree;

// The hero's footsteps, in step with his walk and run: the generated cycles strike the left
// heel on their first frame and the right heel on their middle frame, and on each of those
// frames, while he stands on the ground, a step sounds at his feet. What it sounds like comes
// from the level geometry under him: the texture of the face straight below his feet, matched
// by the words of the sound topic (FOOTSTEPS_WOOD, FOOTSTEPS_STONE; comma-separated parts of
// texture file names). Anything else, and nothing found, sounds like grass.
class cFootsteps {
 public:
  enum eSurface { SURFACE_GRASS, SURFACE_STONE, SURFACE_WOOD, SURFACE_COUNT };

  // Reads the walk and run animation names (topic animation) and the surface words (topic sound).
  void configure();
  // What a texture file name sounds like under the given words.
  static eSurface surfaceOf(const std::string& textureFile, const std::vector<std::string>& woodWords,
                            const std::vector<std::string>& stoneWords);
  static const char* surfaceName(eSurface surface);
  // The sound of a step on a surface with the left (0) or the right (1) foot, as the audio
  // system names it.
  static std::string soundName(eSurface surface, int foot);

  // After the frame's animation step. heroPosition is the centre of his body, feetBelow how far
  // his soles lie under it.
  void step(const cAnimInstance& hero, const cVector3& heroPosition, float feetBelow, bool onGround,
            cOctree& level);
  // The level changed: the textures and the hero's model are new.
  void reset();

  int count() const { return m_count; }
  eSurface lastSurface() const { return m_lastSurface; }

  // Plays a step (by default through the audio system, positional at the given place).
  std::function<void(const std::string& sound, const cVector3& at)> play;

 private:
  eSurface underfoot(const cVector3& feet, float reachAbove, cOctree& level);

  int32_t m_walk = 0;
  int32_t m_run = 0;
  std::vector<std::string> m_woodWords;
  std::vector<std::string> m_stoneWords;
  std::map<int, eSurface> m_byTexture;
  int m_lastAnimation = -1;
  int m_lastFrame = -1;
  int m_count = 0;
  eSurface m_lastSurface = SURFACE_GRASS;
};

#endif
