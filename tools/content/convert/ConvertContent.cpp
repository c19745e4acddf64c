// convert_content GAME_DIR: turns what make_content wrote into the files the game loads, with
// the engine's own converters, inside the game directory: every character's MD3 set into CFF
// files (drop_md3), every level's OBJ and light-map twin into a two-layer CPM and then into its
// appearance octree and its collision octree (dropOctree), the props into CPM, and each level's
// environment file.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "../SkyLayout.h"
#include "EnvironmentFile.h"
#include "core/LogMgr.h"
#include "render/AnimModel.h"
#include "render/Md3Convert.h"
#include "render/Model.h"
#include "render/Octree.h"
#include "render/TextureNames.h"

namespace {

// The figures are modelled 32 units to the game's unit; drop_md3 scales them by their size.
constexpr float FIGURE_UNITS = 32.0f;

struct sCharacter {
  const char* folder;
  const char* name;
};
const char* const PLAYER_FOLDER = "mainchar_noweapon";
const sCharacter CHARACTERS[] = {
    {PLAYER_FOLDER, "maincharfinal"},
    {"models\\villager", "villager"},
    {"models\\guard", "guard"},
    {"models\\creature", "creature"},
    {"models\\mira", "mira"},
    {"models\\thief", "thief"},
    {"models\\beast", "beast"},
};

const char* const LEVELS[] = {"valley", "ruins", "intro"};
const char* const PROPS[] = {"crate", "barrel", "door", "chest", "chest_lid", "archway", "bundle", "target"};

bool convertCharacter(const sCharacter& c) {
  cAnimModel figure;
  if (!figure.loadMD3(c.folder, c.name)) {
    std::fprintf(stderr, "%s: cannot read the MD3 set\n", c.name);
    return false;
  }
  char size[32];
  std::snprintf(size, sizeof size, "%.6f", figure.size() / FIGURE_UNITS);
  const std::string output = std::string(c.folder) + "\\" + c.name;
  std::string message;
  const int result = dropMd3({c.folder, c.name, size, output}, message);
  std::printf("%s\n", message.c_str());
  if (result != 0) return false;
  // The game reads the hero's files as stored, so they are stored already turned upright the
  // way the level characters are turned when they load.
  if (std::string(c.folder) == PLAYER_FOLDER) {
    cAnimModel upright;
    if (!upright.loadCFF(c.folder, c.name) || !upright.exportCFF(output)) {
      std::fprintf(stderr, "%s: cannot store the upright hero\n", c.name);
      return false;
    }
  }
  return true;
}

// Triangle detection keeps large walls and floors in every cube they cross, so collision finds
// them wherever a body touches them. The collision tree is cut finer than the one that is
// drawn: a walking body then tests a few dozen triangles instead of hundreds.
bool octree(const std::string& input, const std::string& output, const char* minFaces, const char* generations) {
  return dropOctree({input, output, minFaces, generations, "1", "1"}, [](const char* line) { std::printf("%s\n", line); }) == 0;
}

bool convertLevel(const std::string& name) {
  const std::string base = "levels\\" + name;
  cModel model, light;
  if (model.load((base + ".obj").c_str(), false) < 0 || light.load((base + "_light.obj").c_str(), false) < 0) {
    std::fprintf(stderr, "%s: cannot read the level models\n", name.c_str());
    return false;
  }
  model.applySecondTexture(light);
  for (const cMesh& mesh : model.meshes)
    if (mesh.layers != 2) {
      std::fprintf(stderr, "%s: a mesh did not take the light map\n", name.c_str());
      return false;
    }
  return model.writeCPM((base + ".cpm").c_str()) == 0 && octree(base + ".cpm", base + ".oct", "450", "4") &&
         octree(base + "_collision.obj", base + "_collision.oct", "50", "6");
}

bool convertProp(const std::string& name) {
  cModel model;
  const std::string base = "models\\props\\" + name;
  return model.load((base + ".obj").c_str(), false) == 0 && model.writeCPM((base + ".cpm").c_str()) == 0;
}

// ---- environments ----

constexpr float PI = 3.14159265f;

// A ring of far mountains round the level, its top edge a jagged skyline, seen from inside,
// standing on a floor that reaches in under the level: nowhere below the skyline is left
// empty, whatever the height the camera looks from.
sEnvironmentMesh mountainRing(float cx, float cz, float radius, float base, float peak, unsigned seed,
                              const std::string& texture, float floorHeight) {
  sEnvironmentMesh m;
  m.texture = texture;
  constexpr int SEGMENTS = 64;
  for (int k = 0; k <= SEGMENTS; ++k) {
    const float a = 2 * PI * k / SEGMENTS;
    const int wrapped = k % SEGMENTS;
    const float h = peak * (0.55f + 0.25f * std::sin(wrapped * 0.7f + seed) + 0.2f * std::sin(wrapped * 2.3f + seed * 3));
    const float x = cx + radius * std::cos(a), z = cz + radius * std::sin(a);
    m.vertices.emplace_back(x, base, z);
    m.vertices.emplace_back(x, base + h, z);
    const float u = 8.0f * k / SEGMENTS;
    m.texCoords.insert(m.texCoords.end(), {u, 0.0f, u, 1.0f});
  }
  for (uint32_t k = 0; k < SEGMENTS; ++k) {
    const uint32_t b0 = 2 * k, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    // Counter-clockwise seen from the centre: the game culls back faces, and the ring is only
    // ever seen from inside.
    m.faces.insert(m.faces.end(), {b0, t1, t0, b0, b1, t1});
  }
  // The floor: a fan from the centre out to the ring, in the rock at the foot of the picture.
  const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
  m.vertices.emplace_back(cx, floorHeight, cz);
  m.texCoords.insert(m.texCoords.end(), {0.0f, 0.02f});
  for (int k = 0; k <= SEGMENTS; ++k) {
    const float a = 2 * PI * k / SEGMENTS;
    m.vertices.emplace_back(cx + radius * std::cos(a), floorHeight, cz + radius * std::sin(a));
    m.texCoords.insert(m.texCoords.end(), {40.0f * k / SEGMENTS, 0.1f});
  }
  for (uint32_t k = 0; k < SEGMENTS; ++k) m.faces.insert(m.faces.end(), {centre, centre + 2 + k, centre + 1 + k});
  return m;
}

// The sky dome: drifting clouds on the first layer, added to the sky picture on the second.
// The sky picture is a polar map of directions (SkyLayout.h), so its moon stands where the
// level's light comes from.
sEnvironmentMesh skyDome(float cx, float cz, float radius, float base, const std::string& clouds,
                         const std::string& sky) {
  sEnvironmentMesh m;
  m.texture = clouds;
  m.secondTexture = sky;
  constexpr int RINGS = 18, SEGMENTS = 64;
  for (int r = 0; r <= RINGS; ++r) {
    const float elevation = -0.1f + 1.1f * r / RINGS;  // a little below the horizon up to the zenith
    const float e = std::min(1.0f, elevation) * PI / 2;
    for (int s = 0; s <= SEGMENTS; ++s) {
      const float a = 2 * PI * s / SEGMENTS;
      const float x = cx + radius * std::cos(e) * std::cos(a), z = cz + radius * std::sin(a) * std::cos(e);
      const float y = base + radius * 0.5f * std::sin(e);
      m.vertices.emplace_back(x, y, z);
      m.texCoords.insert(m.texCoords.end(), {(x - cx) / 180.0f, (z - cz) / 180.0f});
      float u = 0.5f, v = 0.5f;
      // Directions as seen from a little above the level's ground; the zenith ring keeps the
      // azimuth of its column, so the fan round the top stays continuous.
      if (r < RINGS)
        skyLayout::toPicture(x - cx, y - 2.0f, z - cz, &u, &v);
      m.layer2.insert(m.layer2.end(), {u, v});
    }
  }
  for (int r = 0; r < RINGS; ++r)
    for (int s = 0; s < SEGMENTS; ++s) {
      const uint32_t a = r * (SEGMENTS + 1) + s, b = a + 1, c = a + SEGMENTS + 1, d = c + 1;
      // Counter-clockwise seen from below, where the level lies.
      m.faces.insert(m.faces.end(), {a, d, c, a, b, d});
    }
  return m;
}

// The water: a grid of cells, only those within the shore's radius, so the sheet ends where the
// ground rises out of it. A colour other than the usual green is the water's own.
sEnvironmentMesh waterSheet(float cx, float cz, float half, float height, int cells, float shore,
                            const uint8_t colour[3]) {
  sEnvironmentMesh m;
  for (int k = 0; k < 3; ++k) m.colour[k] = colour[k];
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i)
      m.vertices.emplace_back(cx - half + 2 * half * i / cells, height, cz - half + 2 * half * j / cells);
  const float cell = 2 * half / cells;
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const float x = -half + (i + 0.5f) * cell, z = -half + (j + 0.5f) * cell;
      if (std::sqrt(x * x + z * z) > shore) continue;
      const uint32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      m.faces.insert(m.faces.end(), {a, c, d, a, d, b});
    }
  return m;
}

cVector3 lightAt(const skyLayout::sDirection& d, float distance) {
  return cVector3(d.x * distance, d.y * distance, d.z * distance);
}

bool writeEnvironments() {
  sEnvironmentFile valley;
  // Moonlight: the light stands where the sky picture paints the moon.
  valley.light = lightAt(skyLayout::valleyMoon(), 150);
  valley.killHeight = -1.4f;
  valley.hasWater = true;
  valley.waterSize = 40;
  valley.waveScale = 20;
  valley.waterHeight = -0.5f;
  valley.waveDelay = 2;
  valley.backdrop = mountainRing(0, 0, 300, -30, 100, 1, "levels\\mountains_night.tga", -12);
  valley.layeredBackdrop = skyDome(0, 0, 480, -30, "levels\\clouds_night.tga", "levels\\sky_night.tga");
  // The lake's bowl meets the water's height 18.3 from its middle.
  const uint8_t nightWater[3] = {14, 40, 70};
  valley.water = waterSheet(42, 14, 20, -0.5f, 32, 18.9f, nightWater);
  valley.fires.emplace_back(skyLayout::VALLEY_FIRE[0], skyLayout::VALLEY_FIRE[1], skyLayout::VALLEY_FIRE[2]);
  // Characters under the moon: dimmer and bluer than by day, still easy to tell apart.
  const uint8_t moonlight[3] = {150, 165, 215};
  for (int k = 0; k < 3; ++k) valley.lightColour[k] = moonlight[k];

  sEnvironmentFile ruins;
  ruins.light = lightAt(skyLayout::ruinsSun(), 120);
  ruins.killHeight = -10;
  ruins.backdrop = mountainRing(0, 0, 250, -30, 80, 5, "levels\\mountains_dusk.tga", -6);
  ruins.layeredBackdrop = skyDome(0, 0, 450, -30, "levels\\clouds_dusk.tga", "levels\\sky_dusk.tga");
  // The low sun's warm light.
  const uint8_t dusk[3] = {255, 210, 175};
  for (int k = 0; k < 3; ++k) ruins.lightColour[k] = dusk[k];

  // The island lies in a sea that reaches the mountains on the far shore.
  sEnvironmentFile intro;
  intro.light = lightAt(skyLayout::introMoon(), 120);
  intro.killHeight = -20;
  intro.hasWater = true;
  intro.waterSize = 200;
  intro.waveScale = 200;
  intro.waterHeight = -0.9f;
  intro.waveDelay = 3;
  intro.backdrop = mountainRing(0, 0, 200, -30, 60, 9, "levels\\mountains_night.tga", -3.5f);
  intro.layeredBackdrop = skyDome(0, 0, 420, -30, "levels\\clouds_night.tga", "levels\\sky_intro.tga");
  const uint8_t nightSea[3] = {12, 34, 64};
  intro.water = waterSheet(0, 0, 200, -0.9f, 48, 1000, nightSea);
  for (int k = 0; k < 3; ++k) intro.lightColour[k] = moonlight[k];

  return valley.save("levels\\valley.env") && ruins.save("levels\\ruins.env") && intro.save("levels\\intro.env");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s GAME_DIR\n", argv[0]);
    return 2;
  }
  std::error_code error;
  std::filesystem::current_path(argv[1], error);
  if (error) {
    std::fprintf(stderr, "cannot enter %s\n", argv[1]);
    return 1;
  }
  // No window: textures are only named, which is all the converted files keep of them.
  cTextureNames textures;
  cTextureSource::install(&textures);
  bool ok = true;
  for (const sCharacter& c : CHARACTERS) ok = convertCharacter(c) && ok;
  for (const char* level : LEVELS) ok = convertLevel(level) && ok;
  for (const char* prop : PROPS) ok = convertProp(prop) && ok;
  ok = writeEnvironments() && ok;
  cTextureSource::install(nullptr);
  destroyLogMgr();
  return ok ? 0 : 1;
}
