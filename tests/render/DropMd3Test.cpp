// drop_md3's options (size, output, height), its skin fallback, and the MD3 reader's bound on
// what surfaces may claim.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "render/AnimModel.h"
#include "render/AnimPart.h"
#include "render/Md3Convert.h"
#include "render/Md3TestFile.h"
#include "support/TempDir.h"

namespace {

class DropMd3Test : public cTempDirTest {
 protected:
  bool exists(const std::string& path) const { return std::filesystem::exists(m_dir + "/" + path); }

  // A character whose legs reach down to -24 in frame 0 and to -40 in frame 1 (MD3 units), with
  // the head 36 above the origin; the lower part's skin is written by each test.
  void writeSet() {
    cMd3TestFile lower;
    lower.frames = 2;
    lower.numTags = 1;
    cTestTag torso;
    torso.name = "tag_torso";
    torso.origin = {{0, 0, 4}};
    lower.tags = {torso, torso};
    cTestSurface legs = cMd3TestFile::triangle("l_legs", 2);
    legs.vertices[0] = {{0, 0, -24 * 64}};
    legs.vertices[3] = {{0, 0, -40 * 64}};
    lower.surfaces.push_back(legs);
    writeFile("chars/hero/hero_lower.md3", lower.buildString());

    cMd3TestFile upper;
    upper.numTags = 1;
    cTestTag head;
    head.name = "tag_head";
    head.origin = {{0, 0, 10}};
    upper.tags = {head};
    upper.surfaces.push_back(cMd3TestFile::triangle("u_torso", 1));
    writeFile("chars/hero/hero_upper.md3", upper.buildString());

    cMd3TestFile headFile;
    cTestSurface face = cMd3TestFile::triangle("h_head", 1);
    face.vertices[2] = {{0, 0, 22 * 64}};
    headFile.surfaces.push_back(face);
    writeFile("chars/hero/hero_head.md3", headFile.buildString());
    writeFile("chars/hero/upper_default.skin", "u_torso,models/players/hero/torso.tga\n");
    writeFile("chars/hero/head_default.skin", "h_head,models/players/hero/head.tga\n");
    writeFile("chars/hero/animation.cfg", "1 1 0 10 // LEGS_IDLE\n");
  }

  // The lowest vertex of the converted legs in a frame, as stored (MD3 axes, z up).
  float lowest(int frame) {
    cAnimModel raw;
    EXPECT_TRUE(raw.loadCFFRaw("chars\\hero", "out"));
    if (raw.lower.meshes.empty()) return 0.0f;
    const cAnimMesh& mesh = raw.lower.meshes[0];
    float low = 1e9f;
    for (int i = 0; i < mesh.verticesPerFrame; ++i) low = std::min(low, mesh.vertices[frame * mesh.verticesPerFrame + i].z);
    return low;
  }
};

TEST_F(DropMd3Test, SizesAndHeightsOutsideTheirRangeAreRefusedNamingIt) {
  writeSet();
  writeFile("chars/hero/lower_default.skin", "l_legs,legs.tga\n");
  struct sCase {
    const char* size;
    const char* height;
    const char* message;
  };
  const std::vector<sCase> cases = {
      {"1e39", nullptr, "Invalid size \"1e39\": give a number above 0 and at most 100000"},
      {"inf", nullptr, "Invalid size \"inf\": give a number above 0 and at most 100000"},
      {"nan", nullptr, "Invalid size \"nan\": give a number above 0 and at most 100000"},
      {"0", nullptr, "Invalid size \"0\": give a number above 0 and at most 100000"},
      {"-3", nullptr, "Invalid size \"-3\": give a number above 0 and at most 100000"},
      {"100001", nullptr, "Invalid size \"100001\": give a number above 0 and at most 100000"},
      {"12abc", nullptr, "Invalid size \"12abc\": give a number above 0 and at most 100000"},
      {"2", "1e39", "Invalid height \"1e39\": give \"feet\" or an offset from -100000 to 100000"},
      {"2", "up", "Invalid height \"up\": give \"feet\" or an offset from -100000 to 100000"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<std::string> params = {"chars\\hero", "hero", c.size, "chars\\hero\\out"};
    if (c.height) params.push_back(c.height);
    std::string message;
    EXPECT_EQ(dropMd3(params, message), -1);
    EXPECT_EQ(message, c.message);
    EXPECT_FALSE(exists("chars/hero/out_lower.cff"));
  }
}

TEST_F(DropMd3Test, FeetStandAtTheStandardHeightOrMoveByTheOffsetGiven) {
  writeSet();
  writeFile("chars/hero/lower_default.skin", "l_legs,legs.tga\n");
  // The largest extent is the legs' 40 in frame 1, so scaling to 2 makes one MD3 unit 1/20 of a
  // game unit.
  struct sCase {
    const char* height;
    float frame0;
    float frame1;
  };
  const std::vector<sCase> cases = {
      {nullptr, -24.0f / 20, -40.0f / 20},
      {"0.5", -24.0f / 20 + 0.5f, -40.0f / 20 + 0.5f},
      {"-1", -24.0f / 20 - 1, -40.0f / 20 - 1},
      // The idle frame (frame 1 by the animation list) stands its lowest vertex at the height.
      {"feet", MD3_FEET_HEIGHT + 16.0f / 20, MD3_FEET_HEIGHT},
      {"FEET", MD3_FEET_HEIGHT + 16.0f / 20, MD3_FEET_HEIGHT},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.height ? c.height : "none");
    std::vector<std::string> params = {"chars\\hero", "hero", "2", "chars\\hero\\out"};
    if (c.height) params.push_back(c.height);
    std::string message;
    ASSERT_EQ(dropMd3(params, message), 0) << message;
    EXPECT_NEAR(lowest(0), c.frame0, 1e-4f);
    EXPECT_NEAR(lowest(1), c.frame1, 1e-4f);
    // The upper body rides on the legs' tag, so it moves with them.
    cAnimModel raw;
    ASSERT_TRUE(raw.loadCFFRaw("chars\\hero", "out"));
    EXPECT_NEAR(raw.lower.tags[1].origin.z - lowest(1), (4.0f + 40.0f) / 20, 1e-4f);
  }
}

TEST_F(DropMd3Test, APartWithoutItsDefaultSkinTakesItsFirstSkinFileAndSaysWhich) {
  writeSet();
  writeFile("chars/hero/lower_red.skin", "l_legs,models/players/hero/red.tga\n");
  writeFile("chars/hero/lower_blue.skin", "l_legs,models/players/hero/blue.tga\n");
  writeFile("chars/hero/upper_red.skin", "u_torso,models/players/hero/wrong.tga\n");
  std::string message;
  ASSERT_EQ(dropMd3({"chars\\hero", "hero", "2", "chars\\hero\\out"}, message), 0) << message;
  EXPECT_NE(message.find("No lower_default.skin in chars\\hero: skin lower_blue.skin used for the lower part"),
            std::string::npos)
      << message;
  EXPECT_EQ(message.find("upper part"), std::string::npos) << message;
  EXPECT_NE(finishedLog().find("skin lower_blue.skin used for the lower part"), std::string::npos);
  cAnimModel raw;
  ASSERT_TRUE(raw.loadCFFRaw("chars\\hero", "out"));
  EXPECT_EQ(raw.lower.textureNames[0], "chars\\hero\\blue.tga");
  EXPECT_EQ(raw.upper.textureNames[0], "chars\\hero\\torso.tga");

  // With no skin of the part at all the default one is still asked for, and its absence named.
  std::filesystem::remove(m_dir + "/chars/hero/lower_red.skin");
  std::filesystem::remove(m_dir + "/chars/hero/lower_blue.skin");
  EXPECT_EQ(dropMd3({"chars\\hero", "hero"}, message), -1);
  EXPECT_EQ(message, "Cannot load the Lower skin: \"chars\\hero\\lower_default.skin\"");
}

void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// Many surface headers, each pointing (through its own offsets) at one shared block of
// triangles, coordinates and vertices.
std::string sharedBlockMd3(uint32_t surfaces, uint32_t vertices) {
  constexpr uint32_t HEADER = 108, FRAME = 56, SURFACE = 108;
  const uint32_t ofsSurfaces = HEADER + FRAME;
  const uint32_t block = ofsSurfaces + surfaces * SURFACE;
  std::string f = "IDP3";
  put32(f, 15);
  f.append(64, '\0');
  put32(f, 0);
  put32(f, 1);  // frames
  put32(f, 0);  // tags
  put32(f, surfaces);
  put32(f, 0);
  put32(f, HEADER);
  put32(f, ofsSurfaces);
  put32(f, ofsSurfaces);
  const size_t endField = f.size();
  put32(f, 0);
  f.append(FRAME, '\0');
  for (uint32_t s = 0; s < surfaces; ++s) {
    const uint32_t base = ofsSurfaces + s * SURFACE;
    f += "IDP3";
    std::string name = "s" + std::to_string(s);
    name.resize(64, '\0');
    f += name;
    put32(f, 0);
    put32(f, 1);
    put32(f, 0);
    put32(f, vertices);
    put32(f, 1);
    put32(f, block - base);                      // triangles
    put32(f, block - base);                      // shaders (none)
    put32(f, block - base + 12);                 // coordinates
    put32(f, block - base + 12 + 8 * vertices);  // vertices
    put32(f, SURFACE);                           // the next header follows at once
  }
  put32(f, 0), put32(f, 1), put32(f, 2);
  f.append(16 * static_cast<size_t>(vertices), '\0');
  for (int i = 0; i < 4; ++i) f[endField + i] = static_cast<char>(static_cast<uint32_t>(f.size()) >> (8 * i));
  return f;
}

TEST_F(DropMd3Test, SurfacesSharingOneDataBlockAreRefusedBeforeTheyAreCopied) {
  writeFile("shared.md3", sharedBlockMd3(300, 4000));
  cAnimPart part;
  EXPECT_FALSE(part.loadMD3("shared.md3"));
  EXPECT_EQ(std::string(SDL_GetError()), "shared.md3 is not valid!");
  EXPECT_TRUE(part.meshes.empty());
  // One surface over the same bytes is a well-formed file and reads.
  writeFile("single.md3", sharedBlockMd3(1, 4000));
  ASSERT_TRUE(part.loadMD3("single.md3")) << SDL_GetError();
  ASSERT_EQ(part.meshes.size(), 1u);
  EXPECT_EQ(part.meshes[0].verticesPerFrame, 4000);
}

}  // namespace
