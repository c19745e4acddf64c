/*
 * Turns the leg animation of the hero into footstep sounds. step() watches the lower-body channel
 * for a new frame of the walk or run cycle, and on the two heel frames underfoot() traces a
 * segment down through the level to the nearest face. The file name of that face's texture picks
 * the surface, which stays cached by texture id until reset(), and surface and foot together name
 * the sound. configure() has to run first, since it supplies the animation hashes, the word lists
 * and the default player.
 */
#include "app/Footsteps.h"

#include <algorithm>
#include <cctype>

#include "audio/AudioSystem.h"
#include "core/ConfigMgr.h"
#include "math/CollisionPrimitives.h"
#include "render/AnimInstance.h"
#include "render/Octree.h"
#include "render/TextureSource.h"
#include "script/CmlHash.h"

namespace {

// In the order of eSurface, because surfaceName() indexes this table with the enum value.
const char* const SURFACE_NAMES[cFootsteps::SURFACE_COUNT] = {"grass", "stone", "wood"};
// How far below the feet the ground may lie and still be stood on (a slope, a step down).
constexpr float REACH_BELOW = 1.0f;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The comma added to the list ends the last word too, so "Wood, plank" gives "wood" and "plank".
// Empty pieces are dropped; an empty word would match every texture name.
std::vector<std::string> words(const std::string& list) {
  std::vector<std::string> out;
  std::string word;
  for (char c : list + ",") {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!word.empty()) out.push_back(lower(word));
      word.clear();
    } else {
      word += c;
    }
  }
  return out;
}

bool holdsAny(const std::string& text, const std::vector<std::string>& any) {
  for (const std::string& w : any)
    if (text.find(w) != std::string::npos) return true;
  return false;
}

}  // namespace

void cFootsteps::configure() {
  cConfigMgr* config = cConfigMgr::instance();
  m_walk = cmlHash(config->getString("animation", "WALK"));
  m_run = cmlHash(config->getString("animation", "RUN"));
  m_woodWords = words(config->getString("sound", "FOOTSTEPS_WOOD"));
  m_stoneWords = words(config->getString("sound", "FOOTSTEPS_STONE"));
  // A player set beforehand is kept, so configure() can run again for each level without replacing
  // it.
  if (!play) {
    play = [](const std::string& sound, const cVector3& at) {
      cAudioSystem* audio = cAudioSystem::instance();
      audio->loadSound(sound, true, false);
      audio->playSoundAt(cAudioSystem::nameHash(sound), at);
    };
  }
}

cFootsteps::eSurface cFootsteps::surfaceOf(const std::string& textureFile, const std::vector<std::string>& woodWords,
                                           const std::vector<std::string>& stoneWords) {
  // Only the file's own name: the folders it lies in say nothing of the ground.
  const size_t slash = textureFile.find_last_of("/\\");
  const std::string name = lower(slash == std::string::npos ? textureFile : textureFile.substr(slash + 1));
  // Wood is tried before stone, so a name that holds words of both sounds like wood.
  if (holdsAny(name, woodWords)) return SURFACE_WOOD;
  if (holdsAny(name, stoneWords)) return SURFACE_STONE;
  return SURFACE_GRASS;
}

const char* cFootsteps::surfaceName(eSurface surface) {
  return surface >= 0 && surface < SURFACE_COUNT ? SURFACE_NAMES[surface] : "grass";
}

std::string cFootsteps::soundName(eSurface surface, int foot) {
  return std::string("sounds\\footstep_") + surfaceName(surface) + "_" + (foot == 0 ? "1" : "2");
}

// With -1 as the last frame the next step() counts as a change, even if the new model stands on
// the same frame as the old one.
void cFootsteps::reset() {
  m_byTexture.clear();
  m_lastAnimation = -1;
  m_lastFrame = -1;
}

cFootsteps::eSurface cFootsteps::underfoot(const cVector3& feet, float reachAbove, cOctree& level) {
  const cSegment down(feet + cVector3(0.0f, reachAbove, 0.0f), feet - cVector3(0.0f, REACH_BELOW, 0.0f));
  cModelList leaves;
  level.collectSegment(down, leaves);
  // Only results from 0 up to, but not including, 1 count as hits, and the lowest wins.
  float nearest = 1.0f;
  int texture = -1;
  bool found = false;
  for (const cModel* leaf : leaves) {
    for (const cMesh& mesh : leaf->meshes) {
      const size_t corners = mesh.faces.size() - mesh.faces.size() % 3;
      for (size_t f = 0; f < corners; f += 3) {
        const uint32_t* face = &mesh.faces[f];
        if (face[0] >= mesh.vertices.size() || face[1] >= mesh.vertices.size() || face[2] >= mesh.vertices.size())
          continue;
        const float t = segmentVsTriangle(down.start, down.end, mesh.vertices.data(), face);
        if (t >= 0.0f && t < nearest) {
          nearest = t;
          // An untextured face still hides the textured ones below it, and its -1 ends as grass.
          texture = mesh.textured() ? mesh.textureId : -1;
          found = true;
        }
      }
    }
  }
  if (!found || texture < 0) return SURFACE_GRASS;
  auto known = m_byTexture.find(texture);
  if (known != m_byTexture.end()) return known->second;
  const eSurface surface = surfaceOf(cTextureSource::current()->name(texture), m_woodWords, m_stoneWords);
  m_byTexture[texture] = surface;
  return surface;
}

void cFootsteps::step(const cAnimInstance& hero, const cVector3& heroPosition, float feetBelow, bool onGround,
                      cOctree& level) {
  if (hero.channelCount() <= cAnimModel::PART_LOWER) return;
  const cAnimChannel& legs = hero.channel(cAnimModel::PART_LOWER);
  const int animation = legs.currentAnimation;
  const int frame = legs.currentFrame;
  // The frame is remembered before the other tests, so one reached in the air is used up and
  // landing on it makes no late step.
  const bool changed = animation != m_lastAnimation || frame != m_lastFrame;
  m_lastAnimation = animation;
  m_lastFrame = frame;
  if (!changed || !onGround || animation < 0 || animation >= legs.recordCount()) return;
  const cAnimationRecord& record = legs.records[animation];
  if (record.nameHash != m_walk && record.nameHash != m_run) return;
  const int64_t length = static_cast<int64_t>(record.endFrame) - record.firstFrame;
  const int64_t at = static_cast<int64_t>(frame) - record.firstFrame;
  if (length < 2) return;
  // With first frame 10 and end frame 18 the length is 8: frame 10 is foot 0 and frame 14 is foot
  // 1. A length of 1 would put both feet on the same frame, hence the test above.
  const int foot = at == 0 ? 0 : at == length / 2 ? 1 : -1;
  if (foot < 0) return;
  const cVector3 feet = heroPosition - cVector3(0.0f, feetBelow, 0.0f);
  m_lastSurface = underfoot(feet, feetBelow, level);
  ++m_count;
  if (play) play(soundName(m_lastSurface, foot), feet);
}
