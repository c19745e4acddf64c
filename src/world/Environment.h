#ifndef MORROWGLEAM_WORLD_ENVIRONMENT_H
#define MORROWGLEAM_WORLD_ENVIRONMENT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "math/Vector3.h"
#include "render/Mesh.h"

class cFireSystem;

// What surrounds a level: two backdrop meshes (one with drifting texture coordinates), an
// optional sheet of animated water and the height below which the player dies. Read from its
// own binary file; the game animates and draws it once a frame. A file may end with the places
// of fires that burn in the level (a count and three floats each), drawn with the rest, and
// after them with the colour of the scene light (three bytes; white when the file has none).
class cEnvironment {
 public:
  static constexpr int WAVE_TABLE_SIZE = 512;
  // How far the layered backdrop's texture coordinates drift per update.
  static constexpr float DRIFT_U = 0.00002f;
  // The most fires a file may place.
  static constexpr uint32_t MAX_FIRES = 64;

  // What the environment needs from the session. Unconnected hooks mean no session: no
  // light to hand over, no player to kill.
  struct sHooks {
    std::function<void(const cVector3& light)> setLight;
    // False while there is no player.
    std::function<bool(cVector3* position)> playerPosition;
    std::function<void(int amount)> damagePlayer;
    // True while a level change (or restart) is already on its way.
    std::function<bool()> levelSwitchPending;
    // The player has fallen out of the world.
    std::function<void()> restartFromSave;
  };

  cEnvironment();
  ~cEnvironment();

  sHooks& hooks() { return m_hooks; }

  // 0, or -1 when the file cannot be opened or is cut short; the meshes are empty afterwards
  // in both failure cases, the other fields keep their values.
  int load(const char* fileName);
  // Writes the fields and meshes in the file's layout, textures by file name. 0 or -1.
  int save(const char* fileName) const;
  // Animates and draws the environment and applies the kill height; once per game frame.
  void update();

  cMesh backdrop;
  cMesh layeredBackdrop;
  cMesh water;
  cVector3 lightPosition;
  float waterSize = 0.0f;
  float killHeight = 0.0f;
  bool hasWater = false;
  float waveScale = 0.0f;
  float waterHeight = 0.0f;
  uint8_t waveDelay = 0;
  // Where fires burn; a fire system is made for each while a window is open.
  std::vector<cVector3> fires;
  // The colour the scene light gives the characters (moonlight, dusk); white by day.
  uint8_t lightColour[3] = {255, 255, 255};

  int waveIndexA() const { return m_waveIndexA; }
  int waveIndexB() const { return m_waveIndexB; }
  uint8_t waveCounter() const { return m_waveCounter; }
  const float* waveTableA() const { return m_waveTableA; }
  const float* waveTableB() const { return m_waveTableB; }
  // RGBA per water vertex.
  const std::vector<float>& waterColours() const { return m_waterColours; }

  // Fills both tables and puts the indices where a fresh sheet starts.
  void fillWaveTables();
  // Advances both tables one step and reshapes the water.
  void waveStep();

 private:
  void animateWater();
  void drawWater() const;
  void applyKillHeight();
  void drawFires();

  sHooks m_hooks;
  float m_waveTableA[WAVE_TABLE_SIZE] = {};
  float m_waveTableB[WAVE_TABLE_SIZE] = {};
  int m_waveIndexA = 0;
  int m_waveIndexB = WAVE_TABLE_SIZE - 1;
  uint8_t m_waveCounter = 0;
  std::vector<float> m_waterColours;
  // The water's colour: the water mesh's material colour in the file, when it names one other
  // than white; the daylight green otherwise.
  float m_waterColour[4] = {0.1f, 0.4f, 0.2f, 0.6f};
  bool m_ownWaterColour = false;
  std::vector<std::unique_ptr<cFireSystem>> m_fireSystems;
};

// The mesh drawing and reshaping the environment does; they work on cMesh data only.
namespace environmentMesh {
// Unit 0: the mesh texture; unit 1: the second texture over the second coordinate set, added.
void drawLayeredAdditive(const cMesh& mesh);
// Untextured, one RGBA colour (four floats) per vertex.
void drawVertexColoured(const cMesh& mesh, const std::vector<float>& colours);
// One equal RGBA entry per vertex.
void setVertexColour(const cMesh& mesh, std::vector<float>& colours, float r, float g, float b, float a);
void scrollTexCoords(cMesh& mesh, float du, float dv);
// Heights from the two tables by the vertex's place on the grid of half-extent scale; the
// water's green and blue follow the height.
// The colour's green and blue are the given base values plus a quarter of the height.
void applyWaves(cMesh& mesh, std::vector<float>& colours, const float* tableA, const float* tableB, int indexA,
                int indexB, float scale, float base, float baseGreen = 0.4f, float baseBlue = 0.5f);
// The grid position of a coordinate: 0 at -scale, 256 at 0, 512 at +scale.
int gridPosition(float coordinate, float scale);
}  // namespace environmentMesh

#endif
