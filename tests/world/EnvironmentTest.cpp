/*
 * Checks a level's environment: light, sky meshes, moving water, fires and the height below which
 * the player dies. Files are written with save or built byte by byte, then loaded into a fresh
 * object and compared, also after being cut short. What happens during play is driven through
 * update, which drifts the sky, steps the waves and checks the player's height. The environment
 * knows the game only through hooks, and sSession stands in for the game by answering them and
 * recording the calls. The wave functions are also tested alone, with numbers worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "render/CharacterLight.h"
#include "render/ModelTestSupport.h"
#include "render/Renderer.h"
#include "support/TempDir.h"
#include "world/Environment.h"

namespace {

// A square sheet from -s to s in x and z, n cells a side, at height y.
cMesh sheet(float s, int n, float y) {
  // Gives (n + 1) squared vertices and 2 n n triangles, so n = 4 makes the 25 vertices and 32
  // faces expected further down.
  cMesh mesh;
  for (int row = 0; row <= n; ++row)
    for (int col = 0; col <= n; ++col) mesh.vertices.push_back(cVector3(-s + 2 * s * col / n, y, -s + 2 * s * row / n));
  for (int row = 0; row < n; ++row) {
    for (int col = 0; col < n; ++col) {
      // The cell's corners: a and b on this row, c and d below them on the next. With n = 4, row 1
      // and column 2 give 7, 8, 12 and 13, and the two triangles share the edge from b to c.
      const uint32_t a = row * (n + 1) + col, b = a + 1, c = a + n + 1, d = c + 1;
      for (uint32_t i : {a, c, b, b, c, d}) mesh.faces.push_back(i);
    }
  }
  mesh.faceTexCoords = mesh.faces;
  // Maps -s to 0 and s to 1, one coordinate per vertex, which is why the faces can use the same
  // indices for both.
  for (const cVector3& v : mesh.vertices) mesh.texCoords.push_back(cTexCoord{(v.x + s) / (2 * s), (v.z + s) / (2 * s)});
  return mesh;
}

// Plays the game's side of the hooks. The lambdas keep a pointer to this object, so it must stay
// alive and in place for as long as the environment may call them.
struct sSession {
  bool hasPlayer = true;
  cVector3 player;
  std::vector<int> damage;
  int restarts = 0;
  bool levelSwitch = false;
  std::vector<cVector3> lights;

  void connect(cEnvironment& env) {
    env.hooks().setLight = [this](const cVector3& l) { lights.push_back(l); };
    env.hooks().playerPosition = [this](cVector3* p) {
      *p = player;
      // The return value says whether there is a player at all; the position alone cannot.
      return hasPlayer;
    };
    env.hooks().damagePlayer = [this](int amount) { damage.push_back(amount); };
    env.hooks().levelSwitchPending = [this] { return levelSwitch; };
    env.hooks().restartFromSave = [this] {
      ++restarts;
      // A restart leaves a level switch pending, and that is what keeps the environment from
      // asking again on the next update.
      levelSwitch = true;
    };
  }
};

class EnvironmentTest : public cTempDirTest {
 protected:
  void SetUp() override {
    cTempDirTest::SetUp();
    // Drowning takes this full amount, hence the 120 in the damage checks.
    writeFile("character.cfg", "MAX_HP 120\n");
  }
  void TearDown() override {
    cRenderer::destroy();
    cTempDirTest::TearDown();
  }

  // A lake level: sky, drifting clouds with a second layer, and water 4 units across.
  void writeLake(const char* file, uint8_t delay = 10) {
    cEnvironment env;
    env.lightPosition = cVector3(10, 50, -5);
    env.waterSize = 8;
    env.killHeight = -3.5f;
    env.hasWater = true;
    env.waveScale = 4;
    env.waterHeight = -1;
    env.waveDelay = delay;
    env.backdrop = sheet(100, 1, 30);
    env.backdrop.setMaterial(rgb, textures.load("img\\sky.tga"));
    env.layeredBackdrop = sheet(90, 2, 25);
    env.layeredBackdrop.layers = 2;
    env.layeredBackdrop.textureId = textures.load("img\\clouds.tga");
    env.layeredBackdrop.setSecondTexture(textures.load("img\\haze.tga"));
    // One second-layer coordinate per vertex, at twice the scale, so the far corner goes from 1 to
    // 2.
    for (const cTexCoord& t : env.layeredBackdrop.texCoords)
      env.layeredBackdrop.layer2Coords.push_back(cLayer2Coord{t.u * 2, t.v * 2, 0});
    env.layeredBackdrop.faceLayer2 = env.layeredBackdrop.faces;
    env.water = sheet(4, 4, -1);
    // A failed assertion here leaves only this helper; the calling test runs on and fails at its
    // own load.
    ASSERT_EQ(env.save(file), 0);
  }

  const uint8_t rgb[3] = {200, 210, 220};
  cFakeTextures textures;
};

TEST_F(EnvironmentTest, WhatTheWriterStoresLoadsBackAndTheLightGoesToTheSession) {
  writeLake("levels\\lake.env");
  // Forgets the names recorded while writing, so those checked below must come from load.
  textures.loaded.clear();
  cEnvironment env;
  sSession session;
  session.connect(env);
  ASSERT_EQ(env.load("levels\\lake.env"), 0);

  EXPECT_FLOAT_EQ(env.lightPosition.y, 50);
  ASSERT_EQ(session.lights.size(), 1u);
  EXPECT_FLOAT_EQ(session.lights[0].x, 10);
  EXPECT_FLOAT_EQ(session.lights[0].z, -5);
  EXPECT_FLOAT_EQ(env.waterSize, 8);
  EXPECT_FLOAT_EQ(env.killHeight, -3.5f);
  EXPECT_TRUE(env.hasWater);
  EXPECT_FLOAT_EQ(env.waveScale, 4);
  EXPECT_FLOAT_EQ(env.waterHeight, -1);
  EXPECT_EQ(env.waveDelay, 10);

  EXPECT_EQ(env.backdrop.vertexCount(), 4);
  EXPECT_EQ(textures.name(env.backdrop.textureId), "img\\sky.tga");
  EXPECT_EQ(env.layeredBackdrop.layers, 2);
  EXPECT_EQ(env.layeredBackdrop.vertexCount(), 9);
  EXPECT_EQ(env.layeredBackdrop.layer2Count(), 9);
  EXPECT_EQ(textures.name(env.layeredBackdrop.textureId), "img\\clouds.tga");
  EXPECT_EQ(textures.name(env.layeredBackdrop.secondTexture()), "img\\haze.tga");
  EXPECT_FLOAT_EQ(env.layeredBackdrop.layer2Coords[8].u, 2.0f);
  EXPECT_EQ(env.water.vertexCount(), 25);
  EXPECT_EQ(env.water.faceCount(), 32);

  // The two wave indices start at opposite ends of the 512-entry tables because they run in
  // opposite directions.
  EXPECT_EQ(env.waveIndexA(), 0);
  EXPECT_EQ(env.waveIndexB(), 511);
  EXPECT_EQ(env.waveCounter(), 0);
  // Four floats per vertex. This water was saved without a material of its own, so it gets the
  // built-in colour.
  ASSERT_EQ(env.waterColours().size(), 25u * 4);
  for (size_t v = 0; v < 25; ++v) {
    EXPECT_FLOAT_EQ(env.waterColours()[v * 4 + 0], 0.1f);
    EXPECT_FLOAT_EQ(env.waterColours()[v * 4 + 1], 0.4f);
    EXPECT_FLOAT_EQ(env.waterColours()[v * 4 + 2], 0.2f);
    EXPECT_FLOAT_EQ(env.waterColours()[v * 4 + 3], 0.6f);
  }
}

// A night lake: the water's material names its own dark colour, and fires burn in the level.
TEST_F(EnvironmentTest, FiresAndTheWatersOwnColourComeBackFromTheFile) {
  cEnvironment night;
  night.hasWater = true;
  night.waveScale = 4;
  night.waterHeight = -1;
  night.backdrop = sheet(100, 1, 30);
  night.layeredBackdrop = sheet(90, 1, 25);
  night.water = sheet(4, 4, -1);
  const uint8_t dark[3] = {14, 40, 70};
  night.water.setMaterial(dark, -1);
  night.fires = {cVector3(-16, 0.05f, -2.5f), cVector3(3, 1, 4)};
  ASSERT_EQ(night.save("levels\\night.env"), 0);

  cEnvironment env;
  ASSERT_EQ(env.load("levels\\night.env"), 0);
  ASSERT_EQ(env.fires.size(), 2u);
  EXPECT_FLOAT_EQ(env.fires[0].x, -16);
  EXPECT_FLOAT_EQ(env.fires[0].y, 0.05f);
  EXPECT_FLOAT_EQ(env.fires[1].z, 4);
  ASSERT_EQ(env.waterColours().size(), 25u * 4);
  EXPECT_FLOAT_EQ(env.waterColours()[0], 14 / 255.0f);
  EXPECT_FLOAT_EQ(env.waterColours()[1], 40 / 255.0f);
  EXPECT_FLOAT_EQ(env.waterColours()[2], 70 / 255.0f);
  EXPECT_FLOAT_EQ(env.waterColours()[3], 0.6f);
  // The waves lighten and darken the water's own colour, not the daylight green.
  env.waveStep();
  // The sheet rests at waterHeight -1, so adding 1 leaves the wave's own height. A quarter of it
  // is added to green and blue.
  const float h = env.water.vertices[0].y + 1;
  EXPECT_NEAR(env.waterColours()[1], 40 / 255.0f + 0.25f * h, 1e-5f);
  EXPECT_NEAR(env.waterColours()[2], 70 / 255.0f + 0.25f * h, 1e-5f);

  // A file cut short in its fires, or naming more than it may, loads without any.
  const std::string bytes = readFile("levels/night.env");
  // The fires end this file: a four-byte count and three floats, 12 bytes, for each of the two.
  const size_t fireBytes = 4 + 2 * 12;
  ASSERT_GT(bytes.size(), fireBytes);
  // Takes away exactly the second fire while the count still says 2. The first one is whole, but
  // the list is dropped altogether instead of being loaded in part; the meshes before it are
  // unaffected.
  writeFile("levels/cut.env", bytes.substr(0, bytes.size() - 12));
  ASSERT_EQ(env.load("levels\\cut.env"), 0);
  EXPECT_TRUE(env.fires.empty());
  EXPECT_EQ(env.water.vertexCount(), 25);
  // Replaces the fires with a bare count of 0x7fffffff, which must be turned down before room is
  // made for that many.
  writeFile("levels/many.env", bytes.substr(0, bytes.size() - fireBytes) + std::string("\xff\xff\xff\x7f"));
  ASSERT_EQ(env.load("levels\\many.env"), 0);
  EXPECT_TRUE(env.fires.empty());
}

// The light's colour follows the fires; a day file has none and lights the characters white.
TEST_F(EnvironmentTest, TheLightsColourComesBackAndLightsTheCharacters) {
  cEnvironment moonlit;
  moonlit.backdrop = sheet(100, 1, 30);
  moonlit.layeredBackdrop = sheet(90, 1, 25);
  const uint8_t moon[3] = {150, 165, 215};
  for (int k = 0; k < 3; ++k) moonlit.lightColour[k] = moon[k];
  ASSERT_EQ(moonlit.save("levels\\moon.env"), 0);
  cEnvironment day;
  day.backdrop = sheet(100, 1, 30);
  day.layeredBackdrop = sheet(90, 1, 25);
  ASSERT_EQ(day.save("levels\\day.env"), 0);
  const std::string moonBytes = readFile("levels/moon.env");
  // Without fires the count (0) still comes first, then the three bytes.
  EXPECT_EQ(moonBytes.size(), readFile("levels/day.env").size() + 4 + 3);

  struct sCase {
    const char* name;
    std::string bytes;
    uint8_t expected[3];
    bool row;
  };
  // "cut" keeps two of the three colour bytes, which is worth a warning. "count" ends right after
  // the zero fire count, so it simply has no colour and means white.
  const sCase cases[] = {
      {"moon", moonBytes, {150, 165, 215}, false},
      {"day", readFile("levels/day.env"), {255, 255, 255}, false},
      {"cut", moonBytes.substr(0, moonBytes.size() - 1), {255, 255, 255}, true},
      {"count", moonBytes.substr(0, moonBytes.size() - 3), {255, 255, 255}, false},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(std::string("levels/") + c.name + "_case.env", c.bytes);
    // Starts each case from the moon colour, so white afterwards shows that load set it and did
    // not just leave the light alone.
    characterLight::set(moon);
    cEnvironment env;
    ASSERT_EQ(env.load((std::string("levels\\") + c.name + "_case.env").c_str()), 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(env.lightColour[k], c.expected[k]);
      EXPECT_EQ(characterLight::current()[k], c.expected[k]);
    }
  }
  const std::string log = finishedLog();
  EXPECT_NE(log.find("Environment file levels\\cut_case.env ends inside its light colour; white light used"),
            std::string::npos);
  EXPECT_EQ(log.find("moon_case.env ends inside"), std::string::npos);
  // The character light is shared by the whole program, so it is put back for the tests that
  // follow.
  characterLight::reset();
}

TEST_F(EnvironmentTest, ReadsAHandBuiltFileWithoutWater) {
  cBytes b;
  // Light position first, then the kill height as the fifth float, and a zero byte for no water.
  // With that flag off, load expects two meshes instead of three.
  b.f32(1).f32(2).f32(3).f32(0).f32(-20).u8(0).f32(0).f32(0).u8(0);
  // One untextured material, then two meshes of one triangle each.
  b.u32(1).u8(10).u8(20).u8(30).u8(0).u8(0);
  for (int mesh = 0; mesh < 2; ++mesh) {
    b.u32(0).u32(3).u32(1).u32(0).u8(0).u32(0);
    b.f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(1).f32(0);
    b.u8(0);
    b.u32(0).u32(1).u32(2).u32(0).u32(0).u32(0);
  }
  writeFile("dry.env", std::string(b.data.begin(), b.data.end()));
  cEnvironment env;
  ASSERT_EQ(env.load("dry.env"), 0);
  EXPECT_FALSE(env.hasWater);
  EXPECT_FLOAT_EQ(env.killHeight, -20);
  EXPECT_FLOAT_EQ(env.lightPosition.z, 3);
  EXPECT_EQ(env.backdrop.faceCount(), 1);
  EXPECT_EQ(env.backdrop.colour[1], 20);
  EXPECT_EQ(env.layeredBackdrop.faceCount(), 1);
  EXPECT_EQ(env.water.vertexCount(), 0);

  // The same file cut inside its second mesh.
  writeFile("cut.env", std::string(b.data.begin(), b.data.end() - 10));
  // The cut falls in the second mesh's last 24 bytes, its face indices. Although the header and
  // the first mesh are whole, nothing of them may be kept: the kill height stays 7, the light hook
  // is not called and the backdrop is empty.
  cEnvironment cut;
  cut.killHeight = 7;
  sSession session;
  session.connect(cut);
  EXPECT_EQ(cut.load("cut.env"), -1);
  EXPECT_EQ(cut.backdrop.vertexCount(), 0);
  EXPECT_FLOAT_EQ(cut.killHeight, 7);
  EXPECT_TRUE(session.lights.empty());
  EXPECT_NE(finishedLog().find("cut.env is corrupt"), std::string::npos);
}

TEST_F(EnvironmentTest, AMissingFileEmptiesTheMeshesButKeepsTheKillHeight) {
  writeLake("lake.env");
  cEnvironment env;
  sSession session;
  session.connect(env);
  ASSERT_EQ(env.load("lake.env"), 0);
  EXPECT_EQ(env.load("nowhere.env"), -1);
  EXPECT_EQ(env.backdrop.vertexCount(), 0);
  EXPECT_EQ(env.layeredBackdrop.vertexCount(), 0);
  EXPECT_EQ(env.water.vertexCount(), 0);
  EXPECT_FALSE(env.hasWater);
  // Just the call from the first, successful load.
  EXPECT_EQ(session.lights.size(), 1u);
  // Below the old kill height with no water left: the player fell out of the world.
  session.player = cVector3(0, -3.6f, 0);
  env.update();
  EXPECT_EQ(session.restarts, 1);
  EXPECT_TRUE(session.damage.empty());
  EXPECT_NE(finishedLog().find("Failed to open environment file nowhere.env"), std::string::npos);
}

// Over 512 entries the first table makes six whole waves and the second eight (a period of 64), so
// an index can wrap from 511 to 0 without a jump in the water.
TEST_F(EnvironmentTest, WaveTablesHoldTheirTwoCosines) {
  cEnvironment env;
  for (int k : {0, 1, 42, 64, 100, 511}) {
    EXPECT_NEAR(env.waveTableA()[k], 0.2 * std::cos(k * 3.141592 / 42.666668), 1e-6) << k;
    EXPECT_NEAR(env.waveTableB()[k], 0.3 * std::cos(k * 3.141592 / 32), 1e-6) << k;
  }
}

// The counter starts at zero, so the first update moves the water at once. Ten updates then pass
// without a step, which puts the changes at 1, 12, 23 and 34.
TEST_F(EnvironmentTest, WithWaveDelayTenTheWaterMovesOnEveryEleventhUpdate) {
  writeLake("lake.env", 10);
  cEnvironment env;
  ASSERT_EQ(env.load("lake.env"), 0);
  std::vector<int> changes;
  for (int update = 1; update <= 34; ++update) {
    // A copy, because update changes the heights in place.
    const std::vector<cVector3> before = env.water.vertices;
    env.update();
    bool changed = false;
    for (size_t i = 0; i < before.size(); ++i) changed = changed || before[i].y != env.water.vertices[i].y;
    if (changed) changes.push_back(update);
  }
  EXPECT_EQ(changes, (std::vector<int>{1, 12, 23, 34}));
}

TEST_F(EnvironmentTest, FiveHundredTwelveStepsBringBothIndicesBack) {
  cEnvironment env;
  env.water = sheet(4, 2, 0);
  env.waveScale = 4;
  env.waveStep();
  EXPECT_EQ(env.waveIndexA(), 1);
  EXPECT_EQ(env.waveIndexB(), 510);
  // Starts at 1 since one step was taken above; 511 more make the full 512.
  for (int i = 1; i < 512; ++i) env.waveStep();
  EXPECT_EQ(env.waveIndexA(), 0);
  EXPECT_EQ(env.waveIndexB(), 511);
}

TEST(EnvironmentWaves, GridPositionsRunFromZeroToFiveHundredTwelve) {
  struct {
    float x, s;
    // The position is (x + s) * 256 / s, so x = 2 with s = 4 gives 6 * 64 = 384. Points off the
    // sheet are not clamped, as -8 giving -256 shows, while a value too large for an int gives 0.
    int position;
  } cases[] = {{-4, 4, 0}, {0, 4, 256}, {4, 4, 512}, {2, 4, 384}, {-2, 4, 128}, {-8, 4, -256}, {1e30f, 4, 0}};
  for (const auto& c : cases) EXPECT_EQ(environmentMesh::gridPosition(c.x, c.s), c.position) << c.x;
}

// The first table is read at the x position plus its index, the second at the x and z positions
// together plus its own, both wrapped to 512. At the corners the positions add up to 0 or 512, so
// they read the bare indices.
TEST(EnvironmentWaves, CornersOfTheSheetReadTheTablesAtTheIndices) {
  cEnvironment tables;
  const float* a = tables.waveTableA();
  const float* b = tables.waveTableB();
  const int ia = 37, ib = 300;
  const float s = 5, base = 2;
  cMesh mesh;
  // (-S, -S), (S, -S), (-S, S), (0, 0), and one outside the sheet.
  mesh.vertices = {cVector3(-s, 9, -s), cVector3(s, 9, -s), cVector3(-s, 9, s), cVector3(0, 9, 0),
                   cVector3(-2 * s, 9, -s)};
  std::vector<float> colours;
  environmentMesh::setVertexColour(mesh, colours, 0.1f, 0.4f, 0.2f, 0.6f);
  environmentMesh::applyWaves(mesh, colours, a, b, ia, ib, s, base);

  // The centre has x and z positions of 256, giving entries 293 and 300. The outer point has x at
  // -256 and z at 0, giving 293 and 44; adding 512 before the remainder keeps a negative sum from
  // becoming a negative index.
  const float expected[] = {a[ia] + b[ib], a[ia] + b[ib], a[ia] + b[ib], a[(256 + ia) % 512] + b[(512 + ib) % 512],
                            a[(-256 + ia + 512) % 512] + b[(-256 + ib + 512) % 512]};
  for (size_t k = 0; k < mesh.vertices.size(); ++k) {
    const float h = expected[k];
    // The starting height of 9 is gone: heights are set from the base and never added to the
    // previous ones.
    EXPECT_FLOAT_EQ(mesh.vertices[k].y, base + h) << k;
    EXPECT_FLOAT_EQ(colours[k * 4 + 0], 0.1f) << k;
    EXPECT_FLOAT_EQ(colours[k * 4 + 1], 0.25f * h + 0.4f) << k;
    // Blue swings around 0.5 although setVertexColour gave it 0.2; red and alpha keep what they
    // were given.
    EXPECT_FLOAT_EQ(colours[k * 4 + 2], 0.25f * h + 0.5f) << k;
    EXPECT_FLOAT_EQ(colours[k * 4 + 3], 0.6f) << k;
  }
}

// With water in the level, being below the kill height costs the full hit points on each update.
// Nothing is restarted here, and a hundredth above the limit does no harm.
TEST_F(EnvironmentTest, BelowTheKillHeightWaterDrownsEveryFrame) {
  writeLake("lake.env");
  cEnvironment env;
  sSession session;
  session.connect(env);
  ASSERT_EQ(env.load("lake.env"), 0);
  session.player = cVector3(1, -3.5f + 0.01f, 1);
  env.update();
  EXPECT_TRUE(session.damage.empty());
  session.player.y = -3.5f - 0.01f;
  env.update();
  env.update();
  EXPECT_EQ(session.damage, (std::vector<int>{120, 120}));
  EXPECT_EQ(session.restarts, 0);
}

// Without water the same fall asks for a restart. The pending level switch it causes blocks the
// next four updates, so five updates give one request.
TEST_F(EnvironmentTest, FallingOutOfADryLevelTellsTheGameOnce) {
  cEnvironment env;
  sSession session;
  session.connect(env);
  env.killHeight = -10;
  session.player = cVector3(0, -10.01f, 0);
  for (int i = 0; i < 5; ++i) env.update();
  EXPECT_EQ(session.restarts, 1);
  EXPECT_TRUE(session.damage.empty());

  session.hasPlayer = false;
  // Clears the pending switch, so that the missing player is the only thing left to prevent
  // another restart.
  session.levelSwitch = false;
  env.update();
  EXPECT_EQ(session.restarts, 1) << "no player, nobody to kill";
}

TEST_F(EnvironmentTest, TheLayeredBackdropDriftsInUWithoutWrapping) {
  cEnvironment env;
  env.layeredBackdrop = sheet(1, 1, 0);
  // Close enough to 1 that the drift must carry it across, which shows whether u is wrapped.
  env.layeredBackdrop.texCoords[3].u = 0.99999f;
  const std::vector<cTexCoord> start = env.layeredBackdrop.texCoords;
  const std::vector<cTexCoord> flatStart = env.backdrop.texCoords;
  for (int i = 0; i < 1000; ++i) env.update();
  for (size_t k = 0; k < start.size(); ++k) {
    // A drift of 0.02 in 1000 updates is 0.00002 each; the tolerance leaves room for the rounding
    // of a thousand small additions.
    EXPECT_NEAR(env.layeredBackdrop.texCoords[k].u, start[k].u + 0.02f, 1e-4) << k;
    EXPECT_FLOAT_EQ(env.layeredBackdrop.texCoords[k].v, start[k].v) << k;
  }
  EXPECT_GT(env.layeredBackdrop.texCoords[3].u, 1.0f);
}

}  // namespace
