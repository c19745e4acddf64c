/*
 * Checks the CFF part file from both ends: parts are written and read back, the written bytes are
 * inspected at their offsets, and damaged bytes are given to the decoder. Two ways of reading are
 * compared throughout: readCFF turns positions, normals and tags into the game frame, while
 * readCFFRaw leaves them as the file has them. The damage cases work on encoded bytes in memory,
 * so no file is needed for them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/AnimPart.h"
#include "render/CffByteReader.h"
#include "render/CffFile.h"
#include "render/Md3TestFile.h"
#include "support/TempDir.h"

namespace {

class CffFileTest : public cTempDirTest {};

void expectVector(const cVector3& v, float x, float y, float z) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

uint32_t u32At(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  // Puts the bytes together lowest first, whatever the host's own order. The cast to unsigned char
  // keeps a byte such as 0xFF from being sign-extended over the higher bits.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}

cMd3TestFile oneTagFile() {
  cMd3TestFile file;
  file.numTags = 1;
  cTestTag tag;
  tag.name = "tag_torso";
  tag.origin = {{1, -2, 0.5f}};
  file.tags.push_back(tag);
  cTestSurface s = cMd3TestFile::triangle("body", 1);
  // MD3 stores vertices as whole numbers of 1/64, so this is (1, -2, 0.5), the same point as the
  // tag origin above. Both must therefore come out equal after any turn.
  s.vertices[1] = {{64, -128, 32}};
  file.surfaces.push_back(s);
  return file;
}

TEST_F(CffFileTest, ReadTurnsIntoTheGameFrameAndRawKeepsTheFileFrame) {
  writeFile("part.md3", oneTagFile().buildString());
  cAnimPart md3;
  ASSERT_TRUE(md3.loadMD3("part.md3"));
  expectVector(md3.meshes[0].vertices[1], 1, -2, 0.5f);
  md3.textureNames[0] = "hero\\body.tga";
  ASSERT_TRUE(md3.writeCFF("part.cff"));

  cAnimPart game;
  ASSERT_TRUE(game.readCFF("part.cff"));
  // The turn takes (x, y, z) to (-y, z, -x), so (1, -2, 0.5) becomes (2, 0.5, -1). It is a pure
  // rotation and mirrors nothing.
  expectVector(game.meshes[0].vertices[1], 2, 0.5f, -1);
  expectVector(game.tags[0].origin, 2, 0.5f, -1);
  EXPECT_EQ(game.textureNames[0], "hero\\body.tga");

  cAnimPart raw;
  ASSERT_TRUE(raw.readCFFRaw("part.cff"));
  expectVector(raw.meshes[0].vertices[1], 1, -2, 0.5f);
  expectVector(raw.tags[0].origin, 1, -2, 0.5f);
  EXPECT_EQ(raw.meshes[0].normals, md3.meshes[0].normals);
  EXPECT_EQ(raw.meshes[0].texCoords, md3.meshes[0].texCoords);
  EXPECT_EQ(raw.meshes[0].faces, md3.meshes[0].faces);
  EXPECT_EQ(raw.tagBlockLength, md3.tagBlockLength);
  // Reading makes one attachment slot per tag, here one.
  EXPECT_EQ(raw.attachments.size(), 1u);
}

TEST_F(CffFileTest, TheTurnKeepsChildrenWhereTheTagPutThem) {
  // A child hung at a tag must land on the same spot whether the whole character is turned
  // before or after it is placed: normals and tag axes turn with the vertices.
  cAnimPart part;
  part.numFrames = 1;
  part.numTags = 1;
  part.tags.resize(1);
  part.attachments.assign(1, nullptr);
  cTagRecord& tag = part.tags[0];
  const float c = std::cos(0.6f), s = std::sin(0.6f);
  tag.axis[0] = cVector3(c, s, 0);
  tag.axis[1] = cVector3(-s, c, 0);
  tag.axis[2] = cVector3(0, 0, 1);
  tag.origin = cVector3(3, 4, 5);
  cAnimMesh mesh;
  mesh.verticesPerFrame = 3;
  mesh.vertices = {cVector3(0, 0, 0), cVector3(0, 1, 0), cVector3(1, 0, 0)};
  mesh.faces = {0, 1, 2};
  // The corners run clockwise seen from +z, so their plain cross product points to -z; with true
  // the normal comes out as +z, which the last check relies on.
  mesh.computeFrameNormals(true);
  part.meshes.push_back(mesh);
  part.textureNames.push_back("");
  ASSERT_TRUE(part.writeCFF("turn.cff"));
  cAnimPart game;
  ASSERT_TRUE(game.readCFF("turn.cff"));

  const cVector3 child(0.5f, -1.5f, 2.0f);
  const cVector3 placed = tag.axis[0] * child.x + tag.axis[1] * child.y + tag.axis[2] * child.z + tag.origin;
  const cVector3 expected = cCffFile::toGameFrame(placed);
  const cVector3 turnedChild = cCffFile::toGameFrame(child);
  const cTagRecord& g = game.tags[0];
  // Turning each axis as a vector is not enough for this to match. The child's coordinates are
  // turned as well, so the axes must also change places and signs to fit the new x, y and z.
  const cVector3 got = g.axis[0] * turnedChild.x + g.axis[1] * turnedChild.y + g.axis[2] * turnedChild.z + g.origin;
  EXPECT_NEAR(got.x, expected.x, 1e-5f);
  EXPECT_NEAR(got.y, expected.y, 1e-5f);
  EXPECT_NEAR(got.z, expected.z, 1e-5f);
  // The triangle faced +z (MD3 up); in the game frame up is +y.
  expectVector(game.meshes[0].normals[0], 0, 1, 0);
}

TEST_F(CffFileTest, TenFramesOfAHundredVertices) {
  cAnimPart part;
  part.numFrames = 10;
  cAnimMesh mesh;
  mesh.verticesPerFrame = 100;
  mesh.vertices.resize(1000);
  for (int i = 0; i < 1000; ++i) mesh.vertices[i] = cVector3(static_cast<float>(i), 0, 0);
  mesh.normals.resize(1000);
  // Two floats for each of the 100 vertices: texture coordinates are held once and shared by the
  // frames, while vertices and normals are held for all ten.
  mesh.texCoords.resize(200);
  mesh.faces = {0, 1, 99};
  part.meshes.push_back(mesh);
  part.textureNames.push_back("t.tga");
  cAnimationRecord walk;
  walk.setName("LEGS_WALK");
  walk.firstFrame = 2;
  walk.endFrame = 9;
  walk.fps = 15;
  part.addAnimation(walk);
  ASSERT_TRUE(part.writeCFF("ten.cff"));

  const std::string bytes = readFile("ten.cff");
  EXPECT_EQ(u32At(bytes, 0), 1u);   // meshes
  EXPECT_EQ(u32At(bytes, 8), 10u);  // frames
  EXPECT_EQ(u32At(bytes, 12), 1u);  // animations
  // With one animation and no tags, the mesh record starts right after the header and the
  // animation record.
  const size_t meshRecord = cCffFile::HEADER_SIZE + cAnimationRecord::FILE_SIZE;
  EXPECT_EQ(u32At(bytes, meshRecord), 1000u);
  EXPECT_EQ(u32At(bytes, meshRecord + 4), 1000u);
  EXPECT_EQ(u32At(bytes, meshRecord + 8), 100u);
  EXPECT_EQ(u32At(bytes, meshRecord + 12), 1u);
  // The 16 bytes are the four counts checked above. Vertices and normals take 1000 x 3 x 4 = 12000
  // bytes each, texture coordinates 200 x 4 = 800, and the single face 3 x 4 = 12.
  EXPECT_EQ(bytes.size(), meshRecord + 16 + 512 + 12000 + 12000 + 800 + 12);

  cAnimPart back;
  ASSERT_TRUE(back.readCFFRaw("ten.cff"));
  EXPECT_EQ(back.meshes[0].verticesPerFrame, 100);
  EXPECT_EQ(back.meshes[0].frameCount(), 10);
  EXPECT_FLOAT_EQ(back.meshes[0].vertices[999].x, 999.0f);
  ASSERT_EQ(back.animations.size(), 1u);
  EXPECT_STREQ(back.animations[0].name, "LEGS_WALK");
  EXPECT_EQ(back.animations[0].endFrame, 9);
  EXPECT_EQ(back.animations[0].nameHash, animationNameHash("LEGS_WALK"));
}

TEST_F(CffFileTest, StoredHashIsNotTrusted) {
  cAnimPart part;
  part.numFrames = 1;
  cAnimationRecord idle;
  idle.setName("BOTH_DEATH1");
  part.animations.push_back(idle);
  // Set after setName, so the record holds a hash that does not belong to its name.
  part.animations[0].nameHash = 12345;
  ASSERT_TRUE(part.writeCFF("hash.cff"));
  cAnimPart back;
  ASSERT_TRUE(back.readCFF("hash.cff"));
  // B + O*1 + T*2 + H*3 + _*4 + D*5 + E*6 + A*7 + T*8 + H*9 + 1*10
  const int32_t expected =
      66 + 79 * 1 + 84 * 2 + 72 * 3 + 95 * 4 + 68 * 5 + 69 * 6 + 65 * 7 + 84 * 8 + 72 * 9 + 49 * 10;
  // The first character counts as it is and each later one times its position, which gives 3928
  // here, not the 12345 that was set.
  EXPECT_EQ(back.animations[0].nameHash, expected);
}

TEST_F(CffFileTest, MissingFileIsFalse) {
  cAnimPart part;
  EXPECT_FALSE(part.readCFF("none.cff"));
  EXPECT_FALSE(part.readCFFRaw("none.cff"));
}

TEST_F(CffFileTest, BrokenFilesAreRefusedWithoutReadingPastThem) {
  cAnimPart part;
  part.numFrames = 2;
  cAnimMesh mesh;
  mesh.verticesPerFrame = 3;
  mesh.vertices.resize(6);
  mesh.normals.resize(6);
  mesh.texCoords.resize(6);
  mesh.faces = {0, 1, 2};
  part.meshes.push_back(mesh);
  part.textureNames.push_back("");
  const std::vector<unsigned char> good = cCffFile::encode(part);
  cAnimPart back;
  // Besides proving the bytes good, this fills back with a mesh, so the first broken case also
  // shows that a refused decode empties its target.
  ASSERT_TRUE(cCffFile::decode(back, good, true));

  struct cCase {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const size_t meshRecord = cCffFile::HEADER_SIZE;
  // Each case spoils one 32-bit field of the good bytes. The mesh count 0x40000000 times a record
  // size divisible by four wraps to 0 in 32 bits, so a size check done in 32 bits would let it
  // through. The last case turns the final face index from 2 into 3: there are six vertices in
  // all, but only three to a frame, so 3 is already out of range.
  const cCase cases[] = {{"no frames", 8, 0},
                         {"tag count disagrees", 16, 5},
                         {"huge mesh count", 0, 0x40000000},
                         {"huge animation count", 12, 0x7fffffff},
                         {"vertex count past the end", meshRecord, 100000},
                         {"face index past a frame", good.size() - 4, 3}};
  for (const cCase& c : cases) {
    std::vector<unsigned char> bad = good;
    cMd3TestFile::patch(bad, c.at, static_cast<int32_t>(c.value));
    EXPECT_FALSE(cCffFile::decode(back, bad, true)) << c.what;
    EXPECT_TRUE(back.meshes.empty()) << c.what;
  }
  // The missing byte belongs to the last face index. The flag is false here, so the refusal must
  // hold for both of its values.
  std::vector<unsigned char> cut(good.begin(), good.end() - 1);
  EXPECT_FALSE(cCffFile::decode(back, cut, false));
}

}  // namespace
