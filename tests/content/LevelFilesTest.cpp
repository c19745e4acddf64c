// The converted levels and characters in the game directory: environment files against their
// format (header, then a CPM material table and mesh records the engine's CPM reader accepts),
// collision files that hold the ground under the spawn points, and the animation lists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ContentFiles.h"
#include "math/CollisionWorld.h"
#include "render/Model.h"
#include "render/Octree.h"
#include "render/TextureNames.h"
#include "script/LevelChecker.h"

namespace {

struct sEnvCase {
  const char* file;
  float killHeight;
  bool water;
  size_t meshes;
};

const sEnvCase ENV_CASES[] = {{"valley", -1.4f, true, 3}, {"ruins", -10, false, 2}, {"intro", -20, true, 3}};

// After the 30-byte header an environment file is a CPM file without its mesh count: puts it
// back and lets the engine's reader take it.
bool readEnvironmentMeshes(const std::vector<uint8_t>& b, const sEnvCase& c, cModel& model) {
  const size_t header = 30;
  size_t at = header;
  const uint32_t materials = le32(b, at);
  at += 4;
  for (uint32_t i = 0; i < materials && at < b.size(); ++i) {
    at += 4;
    at += b[at] + 1;
  }
  if (at > b.size()) return false;
  std::vector<uint8_t> cpm(b.begin() + header, b.begin() + at);
  const uint32_t count = static_cast<uint32_t>(c.meshes);
  for (int k = 0; k < 4; ++k) cpm.push_back(static_cast<uint8_t>(count >> (8 * k)));
  cpm.insert(cpm.end(), b.begin() + at, b.end());
  // A file of each test's own: ctest runs the tests of this file side by side.
  const std::string path = std::string(::testing::TempDir()) + c.file + "_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_env.cpm";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(cpm.data()), cpm.size());
  return model.readCPM(path.c_str()) == 0 && model.meshCount() == static_cast<int>(c.meshes);
}

TEST(GeneratedEnvironments, HeaderAndMeshesFollowTheFormat) {
  cTextureNames names;
  cTextureSource::install(&names);
  for (const sEnvCase& c : ENV_CASES) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> b = readBytes(gameDir() + "/levels/" + c.file + ".env");
    ASSERT_GT(b.size(), 30u);
    EXPECT_GT(leFloat(b, 4), -49.0f) << "a light the game turns on";
    EXPECT_FLOAT_EQ(leFloat(b, 16), c.killHeight);
    EXPECT_EQ(b[20], c.water ? 1 : 0);
    cModel model;
    ASSERT_TRUE(readEnvironmentMeshes(b, c, model));
    // The sky dome carries two layers (clouds and sky); the mountain ring one.
    EXPECT_EQ(model.meshes[0].layers, 1);
    EXPECT_EQ(model.meshes[1].layers, 2);
    EXPECT_EQ(model.meshes[0].texCoordCount(), model.meshes[0].vertexCount());
    EXPECT_EQ(model.meshes[1].layer2Count(), model.meshes[1].vertexCount());
    if (c.water) {
      EXPECT_EQ(model.meshes[2].layers, 0);
      EXPECT_FLOAT_EQ(model.meshes[2].maxY(), leFloat(b, 25));
    }
  }
  cTextureSource::install(nullptr);
}

// The game draws with back-face culling on (the intro all the time), so a backdrop shows only
// where its triangles wind counter-clockwise as seen from inside the level, and the water only
// where they do so seen from above.
TEST(GeneratedEnvironments, BackdropsFaceInwardsAndTheWaterUpwards) {
  cTextureNames names;
  cTextureSource::install(&names);
  const cVector3 eyes[] = {cVector3(0, 5, 0), cVector3(40, 2, 30), cVector3(-60, 18, 60), cVector3(0, 60, 110)};
  for (const sEnvCase& c : ENV_CASES) {
    SCOPED_TRACE(c.file);
    cModel model;
    ASSERT_TRUE(readEnvironmentMeshes(readBytes(gameDir() + "/levels/" + c.file + ".env"), c, model));
    for (size_t m = 0; m < c.meshes; ++m) {
      const cMesh& mesh = model.meshes[m];
      int facing = 0, away = 0;
      for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3) {
        const cVector3& a = mesh.vertices[mesh.faces[f]];
        const cVector3 n =
            cVector3::cross(mesh.vertices[mesh.faces[f + 1]] - a, mesh.vertices[mesh.faces[f + 2]] - a);
        if (cVector3::length(n) < 1e-3f) continue;  // the dome's zenith fan has degenerate corners
        if (m == 2) {
          (n.y > 0 ? facing : away) += 1;
          continue;
        }
        for (const cVector3& eye : eyes) (cVector3::dot(n, eye - a) > 0 ? facing : away) += 1;
      }
      EXPECT_GT(facing, 0) << "mesh " << m;
      EXPECT_EQ(away, 0) << "mesh " << m << " has triangles facing away from the viewer";
    }
  }
  cTextureSource::install(nullptr);
}

// Where the level scripts put the player: the ground must be right below.
TEST(GeneratedLevels, CollisionGroundUnderEverySpawnPoint) {
  struct sSpawn {
    const char* level;
    cVector3 at;
    float groundY;
  };
  const sSpawn SPAWNS[] = {{"valley", cVector3(-10, 1.35f, 3.2f), 0.0f},   {"valley", cVector3(0.3f, 4.35f, -56.3f), 3.0f},
                           {"valley", cVector3(30, 1.5f, -14), 0.2f},       {"ruins", cVector3(0.3f, 1.3f, 29.7f), 0.0f},
                           {"ruins", cVector3(0.3f, 2.8f, -27.3f), 1.5f},         {"intro", cVector3(0.3f, 5.0f, -4.3f), 3.75f}};
  for (const sSpawn& s : SPAWNS) {
    SCOPED_TRACE(s.level);
    cOctree collision;
    ASSERT_EQ(collision.load((gameDir() + "/levels/" + s.level + "_collision.oct").c_str(), false), 0);
    const cSegment down(s.at, s.at + cVector3(0, -10, 0));
    cSegment segment = down;
    segment.update();
    const float t = traceSegment(segment, collision);
    EXPECT_LT(t, 1.0f);
    EXPECT_NEAR(s.at.y - t * 10, s.groundY, 0.35f);
  }
}

TEST(GeneratedCharacters, AnimationListPutsTorsoOnLineSixAndLegsOnLineThirteen) {
  for (const char* dir : {"mainchar_noweapon", "models/villager", "models/guard", "models/creature"}) {
    SCOPED_TRACE(dir);
    std::ifstream in(gameDir() + "/" + dir + "/animation.cfg");
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (!line.empty() && line[0] >= '0' && line[0] <= '9') lines.push_back(line);
    ASSERT_GE(lines.size(), 14u);
    ASSERT_LE(lines.size(), 32u);
    EXPECT_NE(lines[6].find("TORSO_"), std::string::npos) << lines[6];
    EXPECT_NE(lines[13].find("LEGS_"), std::string::npos) << lines[13];
    for (size_t i = 0; i < 6; ++i) EXPECT_NE(lines[i].find("BOTH_"), std::string::npos) << lines[i];
  }
}

// Every level the game ships passes the level checker without a single problem: what the
// checker knows to be a mistake never reaches a player.
TEST(ShippedLevels, TheLevelCheckerFindsNothing) {
  std::vector<std::string> levels;
  for (const auto& entry : std::filesystem::directory_iterator(gameDir())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".xml" && name != "objects.xml") levels.push_back(entry.path().string());
  }
  ASSERT_GE(levels.size(), 3u) << "the valley, the ruins and the intro";
  for (const std::string& level : levels) {
    std::ostringstream out, err;
    cLevelChecker checker;
    EXPECT_EQ(checker.run({level}, out, err), cLevelChecker::EXIT_CLEAN) << out.str() << err.str();
    EXPECT_NE(out.str().find(": 0 problems, the level loads"), std::string::npos) << out.str();
  }
}

}  // namespace
