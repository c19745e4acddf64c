/*
 * Checks how cAnimPart turns MD3 and skin files into meshes, tags, normals and texture names. Most
 * MD3 tests describe a model in a cMd3TestFile, write its bytes to disk through the fixture's load
 * helper and compare the fields of the loaded part. The parameterized group damages one valid file
 * in a different way per case and expects the same refusal each time. The skin and texture tests
 * treat textureNames and meshes as parallel lists, one entry per kept surface. Failed loads are
 * checked through the return value and SDL's error string.
 */
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

#include "render/AnimPart.h"
#include "render/CffByteReader.h"
#include "render/Md3Reader.h"
#include "render/Md3TestFile.h"
#include "support/TempDir.h"

namespace {

class Md3ImportTest : public cTempDirTest {
 protected:
  // The name written and the name loaded must stay the same. The loader's result is passed on so
  // that a test can stop at ASSERT_TRUE before it indexes into an empty mesh list.
  bool load(const cMd3TestFile& file, cAnimPart& part) {
    writeFile("model.md3", file.buildString());
    return part.loadMD3("model.md3");
  }
};

void expectVector(const cVector3& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST_F(Md3ImportTest, VerticesAreSixtyFourthsAndTextureTIsNegated) {
  cMd3TestFile file;
  cTestSurface s = cMd3TestFile::triangle("body", 1);
  // Divided by 64 these become 1, -2 and 0.5, which covers a whole, a negative and a fractional
  // result.
  s.vertices[1] = {{64, -128, 32}};
  // These are s, t pairs. Vertex 0 has t 0.5 and vertex 1 has t 0.75, which come back negated at
  // the odd indices 1 and 3, while s keeps its sign.
  s.st = {0.25f, 0.5f, 1, 0.75f, 0, 1};
  file.surfaces.push_back(s);
  cAnimPart part;
  ASSERT_TRUE(load(file, part));
  ASSERT_EQ(part.meshes.size(), 1u);
  const cAnimMesh& mesh = part.meshes[0];
  EXPECT_EQ(mesh.name, "body");
  EXPECT_EQ(mesh.verticesPerFrame, 3);
  expectVector(mesh.vertices[1], 1.0f, -2.0f, 0.5f);
  EXPECT_FLOAT_EQ(mesh.texCoords[0], 0.25f);
  EXPECT_FLOAT_EQ(mesh.texCoords[1], -0.5f);
  EXPECT_FLOAT_EQ(mesh.texCoords[3], -0.75f);
  EXPECT_EQ(mesh.faces, (std::vector<uint32_t>{0, 1, 2}));
}

TEST_F(Md3ImportTest, TagsAreReadFrameMajorWithTheBlockLength) {
  cMd3TestFile file;
  file.frames = 2;
  file.numTags = 2;
  for (int f = 0; f < 2; ++f) {
    cTestTag a;
    a.name = "tag_head";
    a.origin = {{1.0f * f, 2, 3}};
    cTestTag b;
    b.name = "tag_weapon";
    b.origin = {{10.0f + f, 0, 0}};
    // Pushing both tags inside the frame loop gives the order head, weapon for frame 0, then head,
    // weapon for frame 1. The builder writes the list as it stands, so the order has to be right
    // here.
    file.tags.push_back(a);
    file.tags.push_back(b);
  }
  file.surfaces.push_back(cMd3TestFile::triangle("body", 2));
  cAnimPart part;
  ASSERT_TRUE(load(file, part));
  EXPECT_EQ(part.numFrames, 2);
  EXPECT_EQ(part.numTags, 2);
  // The length spans the tags of both frames: 2 * 2 records of 64 name bytes plus 12 floats, 112
  // bytes each, make 448.
  EXPECT_EQ(part.tagBlockLength, 4 * 112);
  ASSERT_EQ(part.tags.size(), 4u);
  EXPECT_STREQ(part.tags[3].name, "tag_weapon");
  // A tag's index is frame * numTags + tag, so frame 1 starts at 2. Its head has x = 1.0 * 1 and
  // its weapon, at index 3, has x = 10 + 1.
  expectVector(part.tags[2].origin, 1, 2, 3);
  expectVector(part.tags[3].origin, 11, 0, 0);
  // Attachments are counted per tag and not per frame, so four tag records still give two.
  EXPECT_EQ(part.attachments.size(), 2u);
  EXPECT_EQ(part.meshes[0].vertices.size(), 6u);
}

TEST_F(Md3ImportTest, NormalsAreWorkedOutPerFrameAndSmoothedByPosition) {
  // Two triangles of one square that do not share vertex indices; frame 1 stands the square up.
  // Seen from where their normals point, MD3 triangles wind clockwise.
  cMd3TestFile file;
  file.frames = 2;
  cTestSurface s;
  s.name = "square";
  s.vertsPerFrame = 6;
  // The first row is frame 0, flat in the z = 0 plane, and the second is frame 1 in the y = 0
  // plane. Vertices 0 and 3 share a position, and so do 2 and 4.
  s.vertices = {{{0, 0, 0}}, {{64, 0, 0}}, {{64, 64, 0}}, {{0, 0, 0}}, {{64, 64, 0}}, {{0, 64, 0}},
                {{0, 0, 0}}, {{64, 0, 0}}, {{64, 0, 64}}, {{0, 0, 0}}, {{64, 0, 64}}, {{0, 0, 64}}};
  s.triangles = {0, 1, 2, 3, 4, 5};
  s.st.assign(12, 0.0f);
  file.surfaces.push_back(s);
  cAnimPart part;
  ASSERT_TRUE(load(file, part));
  const cAnimMesh& mesh = part.meshes[0];
  ASSERT_EQ(mesh.normals.size(), 12u);
  // Edges (1, 0, 0) and (1, 1, 0) have the cross product (0, 0, 1), which the clockwise winding
  // flips to (0, 0, -1). In frame 1 the edges (1, 0, 0) and (1, 0, 1) give (0, -1, 0), flipped to
  // (0, 1, 0).
  for (int v = 0; v < 6; ++v) expectVector(mesh.normals[v], 0, 0, -1);
  for (int v = 6; v < 12; ++v) expectVector(mesh.normals[v], 0, 1, 0);
}

TEST_F(Md3ImportTest, SmoothingAddsEachFaceOnceAtAPosition) {
  // A corner shared by a flat face and a face tilted 90 degrees gets the normalised sum.
  cMd3TestFile file;
  cTestSurface s;
  s.name = "fold";
  s.vertsPerFrame = 5;
  s.vertices = {{{0, 0, 0}}, {{64, 0, 0}}, {{0, 64, 0}}, {{0, 0, 0}}, {{0, 0, 64}}};
  // The first face has the normal (0, 0, -1) and the second (0, -1, 0). Their sum (0, -1, -1) has
  // length sqrt(2), so both parts become -sqrt(0.5), about -0.707.
  s.triangles = {0, 1, 2, 3, 4, 1};
  s.st.assign(10, 0.0f);
  file.surfaces.push_back(s);
  cAnimPart part;
  ASSERT_TRUE(load(file, part));
  const cAnimMesh& mesh = part.meshes[0];
  const float h = std::sqrt(0.5f);
  // Vertex 0 and vertex 3 sit at the origin: both faces meet there.
  expectVector(mesh.normals[0], 0, -h, -h);
  expectVector(mesh.normals[3], 0, -h, -h);
  // Both faces use vertex 1 through the same index, and it must get the same sum as the pair at
  // the origin. Counting one face twice would tilt the normal towards that face.
  expectVector(mesh.normals[1], 0, -h, -h);
  expectVector(mesh.normals[2], 0, 0, -1);
  expectVector(mesh.normals[4], 0, -1, 0);
}

TEST_F(Md3ImportTest, SurfacesWithoutVerticesAreSkipped) {
  cMd3TestFile file;
  // Its record still takes 176 bytes, a header and a shader entry, which the reader has to step
  // over to reach the next surface.
  cTestSurface empty;
  empty.name = "helper";
  file.surfaces.push_back(empty);
  file.surfaces.push_back(cMd3TestFile::triangle("body", 1));
  cAnimPart part;
  ASSERT_TRUE(load(file, part));
  ASSERT_EQ(part.meshes.size(), 1u);
  EXPECT_EQ(part.meshes[0].name, "body");
  // The skipped surface must not leave a texture name behind, or the names would no longer line up
  // with the meshes.
  EXPECT_EQ(part.textureNames.size(), 1u);
}

TEST_F(Md3ImportTest, MissingFileSetsTheErrorString) {
  cAnimPart part;
  EXPECT_FALSE(part.loadMD3("nothere.md3"));
  EXPECT_STREQ(SDL_GetError(), "Did not find nothere.md3!");
}

// One way of damaging a file. The text in what is both the failure message and the source of the
// test's name, and breakIt edits the finished bytes in place.
struct cBrokenCase {
  const char* what;
  void (*breakIt)(cMd3TestFile& file, std::vector<unsigned char>& bytes);
};

class Md3BrokenHeaderTest : public Md3ImportTest, public ::testing::WithParamInterface<cBrokenCase> {};

TEST_P(Md3BrokenHeaderTest, IsRefusedAsNotValid) {
  cMd3TestFile file;
  file.numTags = 1;
  cTestTag tag;
  tag.name = "tag_torso";
  file.tags.push_back(tag);
  file.surfaces.push_back(cMd3TestFile::triangle("body", 1));
  // The bytes are built before the damage is done, so the case's own edit is the sole difference
  // from a consistent file.
  std::vector<unsigned char> bytes = file.build();
  GetParam().breakIt(file, bytes);
  writeFile("broken.md3", std::string(bytes.begin(), bytes.end()));
  cAnimPart part;
  EXPECT_FALSE(part.loadMD3("broken.md3")) << GetParam().what;
  EXPECT_THAT(SDL_GetError(), ::testing::HasSubstr("is not valid!"));
  EXPECT_THAT(SDL_GetError(), ::testing::HasSubstr("broken.md3"));
  // A refused file must leave no meshes in the part, even when the damage sits deep inside the
  // surface.
  EXPECT_TRUE(part.meshes.empty());
}

// The sum is 276: the file header, one frame and one tag. Giving the test above more frames or
// tags moves the surface, and patches relative to this offset would then hit other bytes.
const size_t SURFACE = 108 + 56 + 112;  // where the only surface starts

// Within the surface header, 72 is the frame count, 80 the vertex count and 84 the triangle count.
// The index at 108 + 68 + 8 is the third one of the triangle, and it becomes 3 where three
// vertices allow 0 to 2. The lambdas capture nothing, which lets them convert to the plain
// function pointer in cBrokenCase.
INSTANTIATE_TEST_SUITE_P(
    Cases, Md3BrokenHeaderTest,
    ::testing::Values(
        cBrokenCase{"magic", [](cMd3TestFile&, std::vector<unsigned char>& b) { b[3] = '2'; }},
        cBrokenCase{"version", [](cMd3TestFile&, std::vector<unsigned char>& b) { cMd3TestFile::patch(b, 4, 14); }},
        cBrokenCase{"no frames",
                    [](cMd3TestFile&, std::vector<unsigned char>& b) {
                      // Zero frames take no space, so a check against the file size alone would
                      // let them through.
                      cMd3TestFile::patch(b, cMd3TestFile::FRAMES_FIELD, 0);
                    }},
        cBrokenCase{"tags past the end",
                    [](cMd3TestFile&, std::vector<unsigned char>& b) {
                      // So many tags of 112 bytes need about 11 MB, while the whole file has 512
                      // bytes.
                      cMd3TestFile::patch(b, cMd3TestFile::TAGS_FIELD, 100000);
                    }},
        cBrokenCase{
            "negative tag count",
            [](cMd3TestFile&, std::vector<unsigned char>& b) { cMd3TestFile::patch(b, cMd3TestFile::TAGS_FIELD, -1); }},
        cBrokenCase{
            "surface offset past the end",
            [](cMd3TestFile&,
               std::vector<unsigned char>& b) { cMd3TestFile::patch(b, cMd3TestFile::OFS_SURFACES_FIELD, 1 << 30); }},
        cBrokenCase{"more surfaces than the file holds",
                    [](cMd3TestFile&,
                       std::vector<unsigned char>& b) { cMd3TestFile::patch(b, cMd3TestFile::SURFACES_FIELD, 2); }},
        cBrokenCase{
            "huge triangle count",
            [](cMd3TestFile&, std::vector<unsigned char>& b) { cMd3TestFile::patch(b, SURFACE + 84, 0x7fffffff); }},
        cBrokenCase{"vertex count past the end",
                    [](cMd3TestFile&, std::vector<unsigned char>& b) { cMd3TestFile::patch(b, SURFACE + 80, 5000); }},
        cBrokenCase{
            "triangle index past the vertices",
            [](cMd3TestFile&, std::vector<unsigned char>& b) { cMd3TestFile::patch(b, SURFACE + 108 + 68 + 8, 3); }},
        cBrokenCase{"surface frames disagree",
                    [](cMd3TestFile&, std::vector<unsigned char>& b) { cMd3TestFile::patch(b, SURFACE + 72, 2); }},
        cBrokenCase{"truncated", [](cMd3TestFile&, std::vector<unsigned char>& b) { b.resize(b.size() - 4); }},
        cBrokenCase{"shorter than a header", [](cMd3TestFile&, std::vector<unsigned char>& b) { b.resize(50); }}),
    [](const ::testing::TestParamInfo<cBrokenCase>& info) {
      // GoogleTest takes letters, digits and underscores in these names and needs them to be
      // unique, so "no frames" becomes no_frames.
      std::string name = info.param.what;
      for (char& c : name) {
        // The cast matters because isalnum has undefined behaviour for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST_F(Md3ImportTest, SkinFromAnotherExporter) {
  cMd3TestFile file;
  file.surfaces.push_back(cMd3TestFile::triangle("h_head", 1));
  file.surfaces.push_back(cMd3TestFile::triangle("h_eyes", 1));
  file.surfaces.push_back(cMd3TestFile::triangle("torso", 1));
  file.surfaces.push_back(cMd3TestFile::triangle("h_hair", 1));
  cAnimPart part;
  ASSERT_TRUE(load(file, part));
  // The rows mix tags without a texture, trailing commas, both kinds of slash, a bare file name, a
  // full path and CRLF line ends.
  writeFile("head_default.skin",
            "tag_head,\r\n"
            "tag_torso,\r\n"
            "h_head,models/players/other/head.tga,\r\n"
            "h_eyes,eyes.TGA\r\n"
            "torso,C:\\work\\art\\torso.tga\r\n"
            "h_hair,\r\n");
  // The first argument is the folder put before each texture. The folders inside the skin are
  // dropped and the file name keeps its case, so eyes.TGA stays as written.
  ASSERT_TRUE(part.loadSkin("chars\\hero", "head_default.skin"));
  EXPECT_EQ(part.textureNames[0], "chars\\hero\\head.tga");
  EXPECT_EQ(part.textureNames[1], "chars\\hero\\eyes.TGA");
  EXPECT_EQ(part.textureNames[2], "chars\\hero\\torso.tga");
  EXPECT_EQ(part.textureNames[3], "");
}

TEST_F(Md3ImportTest, MissingSkinSetsTheErrorString) {
  cAnimPart part;
  EXPECT_FALSE(part.loadSkin("dir", "dir\\lower_default.skin"));
  EXPECT_STREQ(SDL_GetError(), "Could not load skin: dir\\lower_default.skin");
}

TEST_F(Md3ImportTest, TexturesAreFoundWithoutCaseAndAMissingOneIsLoggedOnce) {
  cAnimPart part;
  part.meshes.resize(3);
  // The list is filled by hand, one name per mesh, so no MD3 file is needed.
  part.textureNames = {"Chars\\Hero\\body.tga", "chars\\hero\\gone.tga", "chars\\hero\\gone.tga"};
  writeFile("chars/hero/BODY.TGA", "picture");
  std::vector<std::string> asked;
  std::vector<std::string> reported;
  part.loadTextures(
      [&asked](const std::string& name) {
        asked.push_back(name);
        return 7;
      },
      reported);
  // The callback gets the name as the part spells it, not as the disk does. The missing texture is
  // never asked for, and its two meshes get -1.
  EXPECT_EQ(asked, (std::vector<std::string>{"Chars\\Hero\\body.tga"}));
  EXPECT_EQ(part.meshes[0].textureId, 7);
  EXPECT_EQ(part.meshes[1].textureId, -1);
  EXPECT_EQ(part.meshes[2].textureId, -1);
  const std::string log = finishedLog();
  size_t rows = 0;
  // Counts each place where the name occurs, stepping on by one character so that the search moves
  // past the last hit.
  for (size_t at = log.find("gone.tga"); at != std::string::npos; at = log.find("gone.tga", at + 1)) ++rows;
  EXPECT_EQ(rows, 1u);
}

}  // namespace
