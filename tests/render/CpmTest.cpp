/*
 * Checks the CPM model file and the text listing of a model. Models are built in memory, written,
 * and compared with bytes put together field by field, or read back and compared with the source;
 * hand-made and cut files test what the reader refuses. Files hold texture names, not lasting ids,
 * so the reader asks the texture source for each name again and ids may differ between writing and
 * reading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/ByteReader.h"
#include "render/MaterialTable.h"
#include "render/Model.h"
#include "render/ModelTestSupport.h"
#include "render/TextureNames.h"
#include "support/TempDir.h"

namespace {

class CpmTest : public cTempDirTest {
 protected:
  // A failed read is reported here, but the test goes on with whatever bytes there are, because a
  // fatal gtest assertion cannot be used in a function that returns a value.
  std::vector<uint8_t> fileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(cByteReader::readFile(path, bytes));
    return bytes;
  }

  cFakeTextures m_textures;
};

cMesh texturedTriangle(int texture) {
  cMesh mesh;
  mesh.vertices = {{1.5f, -2, 0.25f}, {4, 5, 6}, {-7, 8, 9}};
  mesh.texCoords = {{0, 1}, {0.5f, 0.5f}, {1, 0}};
  mesh.faces = {0, 1, 2};
  // The order is the reverse of the vertex indices, so a writer or reader that mixed up the two
  // index lists would be caught.
  mesh.faceTexCoords = {2, 1, 0};
  const uint8_t grey[3] = {9, 9, 9};
  mesh.setMaterial(grey, texture);
  return mesh;
}

TEST_F(CpmTest, WrittenBytesAreTheFieldsOneAfterAnother) {
  const int wood = m_textures.load("img\\wood.tga");
  cModel model;
  cMesh mesh = texturedTriangle(wood);
  mesh.normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  model.addMesh(mesh);
  cMesh flat;
  flat.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, -1}};
  flat.faces = {0, 1, 2};
  const uint8_t rgb[3] = {10, 20, 30};
  flat.setMaterial(rgb, -1);
  model.addMesh(flat);
  ASSERT_EQ(model.writeCPM("s_mdl\\byte.cpm"), 0);

  // The expected bytes in file order: the material table, the mesh count, then each mesh with its
  // counts followed by its data.
  cBytes want;
  want.u32(2);
  // A material is four colour bytes, a flag byte only when set to 1 for two layers, and the name
  // length with its zero: 12 characters and the end make 13.
  want.u8(9).u8(9).u8(9).u8(0).u8(13).cstr("img\\wood.tga");
  want.u8(10).u8(20).u8(30).u8(0).u8(0);
  want.u32(2);
  // The counts are material 0, 3 vertices, 1 face, 3 texture coordinates, 1 layer and no
  // second-layer coordinates.
  want.u32(0).u32(3).u32(1).u32(3).u8(1).u32(0);
  want.f32(1.5f).f32(-2).f32(0.25f).f32(4).f32(5).f32(6).f32(-7).f32(8).f32(9);
  // The byte 1 announces normals, one per vertex; the flat mesh below has 0 there and goes
  // straight on to its faces.
  want.u8(1).f32(0).f32(0).f32(1).f32(0).f32(1).f32(0).f32(1).f32(0).f32(0);
  want.f32(0).f32(1).f32(0.5f).f32(0.5f).f32(1).f32(0);
  want.u32(0).u32(1).u32(2);
  want.u32(2).u32(1).u32(0);
  want.u32(1).u32(3).u32(1).u32(0).u8(0).u32(0);
  want.f32(0).f32(0).f32(0).f32(1).f32(0).f32(0).f32(0).f32(0).f32(-1);
  want.u8(0);
  want.u32(0).u32(1).u32(2);
  // The flat mesh has no texture indices, yet three zeros are written, so a face always takes six
  // indices in the file.
  want.u32(0).u32(0).u32(0);
  EXPECT_EQ(fileBytes("s_mdl/byte.cpm"), want.data);
}

TEST_F(CpmTest, NormalsSurviveTheRoundTrip) {
  cModel model;
  cMesh cube = makeCube(true);
  cube.computeNormals();
  model.addMesh(cube);
  ASSERT_EQ(model.writeCPM("cube.cpm"), 0);

  cModel back;
  ASSERT_EQ(back.readCPM("cube.cpm"), 0);
  ASSERT_EQ(back.meshCount(), 1);
  const cMesh& m = back.meshes[0];
  // Exact comparison is right here, because 32-bit floats are stored without rounding.
  EXPECT_EQ(m.vertices, cube.vertices);
  EXPECT_EQ(m.normals, cube.normals);
  EXPECT_EQ(m.faces, cube.faces);
  EXPECT_EQ(m.faceTexCoords, cube.faceTexCoords);
  EXPECT_EQ(m.layers, 0);
  EXPECT_EQ(m.textureId, -1);
}

TEST_F(CpmTest, TwoLayerMeshWritesNoNormalFlagAndLoadsBothTextures) {
  const int base = m_textures.load("lvl\\stone.tga");
  const int light = m_textures.load("lvl\\light.tga");
  cModel model;
  cMesh mesh = texturedTriangle(base);
  mesh.layers = 2;
  // The second texture's id is kept in the first two colour bytes, low byte first, which is why
  // the expected material starts with light, 0 and only then the grey 9.
  mesh.setSecondTexture(light);
  mesh.layer2Coords = {{0.25f, 0.5f, 0}, {0.75f, 0.5f, 0}};
  // One index per face corner into layer2Coords, so two coordinates serve three corners.
  mesh.faceLayer2 = {1, 0, 1};
  model.addMesh(mesh);
  ASSERT_EQ(model.writeCPM("two.cpm"), 0);

  // Both names share one string, joined by a question mark, with the base texture first.
  const std::string name = "lvl\\stone.tga?lvl\\light.tga";
  cBytes want;
  want.u32(1).u8(static_cast<uint8_t>(light)).u8(0).u8(9).u8(1).u8(static_cast<uint8_t>(name.size() + 1)).cstr(name);
  want.u32(1).u32(0).u32(3).u32(1).u32(3).u8(2).u32(2);
  want.f32(1.5f).f32(-2).f32(0.25f).f32(4).f32(5).f32(6).f32(-7).f32(8).f32(9);
  // The second-layer coordinates follow the vertices directly: no flag byte.
  want.f32(0.25f).f32(0.5f).f32(0).f32(0.75f).f32(0.5f).f32(0);
  want.f32(0).f32(1).f32(0.5f).f32(0.5f).f32(1).f32(0);
  want.u32(0).u32(1).u32(2).u32(2).u32(1).u32(0).u32(1).u32(0).u32(1);
  EXPECT_EQ(fileBytes("two.cpm"), want.data);

  // A fresh registry hands out other ids; the file's names find the textures again.
  m_textures.loaded = {"other.tga", "img\\x.tga", "y.tga"};
  cModel back;
  ASSERT_EQ(back.readCPM("two.cpm"), 0);
  const cMesh& m = back.meshes[0];
  EXPECT_EQ(m.layers, 2);
  // Three names are already loaded, so the next new ones get 4 and 5, the base texture being asked
  // for before the second layer.
  EXPECT_EQ(m.textureId, 4);
  EXPECT_EQ(m.secondTexture(), 5);
  EXPECT_EQ(m.faceLayer2, mesh.faceLayer2);
  EXPECT_FLOAT_EQ(m.layer2Coords[1].u, 0.75f);
  EXPECT_TRUE(m.normals.empty());
}

TEST_F(CpmTest, MaterialsAreSharedByTextureAndKeptApartByColour) {
  const int wood = m_textures.load("wood.tga");
  cModel model;
  model.addMesh(texturedTriangle(wood));
  cMesh sameTexture = texturedTriangle(wood);
  // The colour differs but the texture is the same, and the texture decides: this mesh still
  // shares material 0.
  sameTexture.colour[0] = 200;
  model.addMesh(sameTexture);
  // The two colours differ by 1 in blue only, which is enough to keep untextured materials apart.
  const uint8_t a[3] = {10, 20, 30}, b[3] = {10, 20, 31};
  cMesh first = makeCube(true), second = makeCube(true), third = makeCube(true);
  first.setMaterial(a, -1);
  second.setMaterial(b, -1);
  third.setMaterial(a, -1);
  model.addMesh(first);
  model.addMesh(second);
  model.addMesh(third);

  cMaterialTable table;
  table.build(model, m_textures);
  // Five meshes need three materials: the wood texture, colour a and colour b.
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.names[0], "wood.tga");
  EXPECT_EQ(table.find(model.meshes[1]), 0);
  EXPECT_EQ(table.find(model.meshes[2]), 1);
  EXPECT_EQ(table.find(model.meshes[3]), 2);
  EXPECT_EQ(table.find(model.meshes[4]), 1);

  ASSERT_EQ(model.writeCPM("shared.cpm"), 0);
  cModel back;
  ASSERT_EQ(back.readCPM("shared.cpm"), 0);
  ASSERT_EQ(back.meshCount(), 5);
  EXPECT_EQ(back.meshes[1].textureId, back.meshes[0].textureId);
  EXPECT_EQ(back.meshes[3].colour[2], 31);
  EXPECT_EQ(back.meshes[4].colour[2], 30);
}

TEST_F(CpmTest, TexturedMeshIsNotFiledUnderAnUntexturedMaterialOfItsColour) {
  const int wood = m_textures.load("wood.tga");
  cModel model;
  cMesh flat = makeCube(true);
  const uint8_t grey[3] = {9, 9, 9};
  flat.setMaterial(grey, -1);
  // The untextured mesh goes in first with the triangle's own grey, so a search by colour alone
  // would find its material for the textured mesh as well.
  model.addMesh(flat);
  model.addMesh(texturedTriangle(wood));
  ASSERT_EQ(model.writeCPM("mixed.cpm"), 0);
  cModel back;
  ASSERT_EQ(back.readCPM("mixed.cpm"), 0);
  EXPECT_EQ(back.meshes[0].textureId, -1);
  EXPECT_EQ(back.meshes[1].textureId, wood);
  EXPECT_EQ(back.meshes[1].layers, 1);
}

TEST_F(CpmTest, MissingTextureLeavesMinusOne) {
  // From here the fake source finds only textures whose file exists. The first name is found
  // although its case differs from the file's.
  m_textures.requireFiles = true;
  writeFile("img/here.tga", "x");
  cMaterialTable table;
  const uint8_t c[4] = {1, 2, 3, 0};
  table.append(c, -1, false, "img\\HERE.tga");
  table.append(c, -1, false, "img\\gone.tga");
  table.append(c, -1, true, "img\\here.tga?img\\gone.tga");
  table.append(c, 5, false, "");
  table.resolve(m_textures);
  EXPECT_GE(table.materials[0].textureId, 1);
  EXPECT_EQ(table.materials[1].textureId, -1);
  EXPECT_EQ(table.materials[2].textureId, table.materials[0].textureId);
  // A missing second texture leaves id 0 in the two colour bytes, replacing the 1 and 2 given,
  // while the base texture is still found.
  EXPECT_EQ(table.materials[2].colour[0], 0);
  EXPECT_EQ(table.materials[2].colour[1], 0);
  // An id passed to append does not survive resolve: the 5 becomes -1.
  EXPECT_EQ(table.materials[3].textureId, -1);
}

TEST_F(CpmTest, TruncatedFilesAreRefusedAtEveryLength) {
  const int wood = m_textures.load("wood.tga");
  cModel model;
  cMesh mesh = texturedTriangle(wood);
  mesh.normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
  model.addMesh(mesh);
  ASSERT_EQ(model.writeCPM("whole.cpm"), 0);
  const std::string whole = readFile("whole.cpm");
  // Runs from the empty file to one byte short of the whole, so the cut falls once inside or at
  // the edge of every field.
  for (size_t length = 0; length < whole.size(); ++length) {
    writeFile("cut.cpm", whole.substr(0, length));
    cModel back;
    EXPECT_EQ(back.readCPM("cut.cpm"), -1) << "cut at " << length;
    // A refused file must leave no half-read meshes behind.
    EXPECT_EQ(back.meshCount(), 0);
  }
  EXPECT_NE(finishedLog().find("Model file cut.cpm is corrupt"), std::string::npos);
}

TEST_F(CpmTest, LyingCountsAndIndicesAreRefused) {
  struct cCase {
    const char* what;
    cBytes bytes;
  };
  // Builds one unnamed material and one mesh record with the given material index and counts,
  // without texture coordinates. The cases append the mesh data themselves.
  const auto header = [](uint32_t materialIndex, uint32_t vertices, uint32_t faces) {
    cBytes b;
    b.u32(1).u8(1).u8(2).u8(3).u8(0).u8(0).u32(1);
    b.u32(materialIndex).u32(vertices).u32(faces).u32(0).u8(0).u32(0);
    return b;
  };
  std::vector<cCase> cases;
  cases.push_back({"material count", cBytes().u32(0xFFFFFFFFu)});
  cases.push_back({"mesh count", cBytes().u32(0).u32(0x7FFFFFFFu)});
  // 0x40000000 vertices of 12 bytes come to exactly 0 in 32-bit arithmetic, so the size has to be
  // checked without wrapping.
  cases.push_back({"vertex count", header(0, 0x40000000u, 0)});
  {
    cBytes b = header(0, 3, 1);
    for (int i = 0; i < 9; ++i) b.f32(0);
    // Index 3 is the first one out of range for three vertices.
    b.u8(0).u32(0).u32(1).u32(3).u32(0).u32(0).u32(0);
    cases.push_back({"vertex index", b});
  }
  {
    // The file holds one material, so index 1 is just past the table.
    cBytes b = header(1, 3, 1);
    for (int i = 0; i < 9; ++i) b.f32(0);
    b.u8(0).u32(0).u32(1).u32(2).u32(0).u32(0).u32(0);
    cases.push_back({"material index", b});
  }
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("lie.cpm", c.bytes.str());
    cModel back;
    EXPECT_EQ(back.readCPM("lie.cpm"), -1);
  }
  // The same bytes with honest values read.
  cBytes good = header(0, 3, 1);
  for (int i = 0; i < 9; ++i) good.f32(0);
  // Differs from the vertex index case only in the 2 that was a 3, so that refusal came from this
  // value alone. Texture indices of 0 are accepted even though the mesh has no texture
  // coordinates.
  good.u8(0).u32(0).u32(1).u32(2).u32(0).u32(0).u32(0);
  writeFile("good.cpm", good.str());
  cModel back;
  EXPECT_EQ(back.readCPM("good.cpm"), 0);
  ASSERT_EQ(back.meshCount(), 1);
  EXPECT_EQ(back.meshes[0].colour[1], 2);
}

TEST_F(CpmTest, TextListingNamesMaterialsVerticesAndFaces) {
  const int wood = m_textures.load("wood.tga");
  cModel model;
  model.addMesh(texturedTriangle(wood));
  ASSERT_EQ(model.writeText("dump.txt"), 0);
  const std::string want =
      "~ Brindlecast file version 1.0\n"
      "~ Plain listing of a static model: materials, then objects with vertices and faces\n"
      "~ File dump.txt\n"
      "~ 1 Objects\n"
      "~ 1 Materials\n\n"
      "mc 0  9 9 9\n"
      "mt 0  wood.tga\n"
      "\n"
      "\n"
      "~ Object 0\n\n"
      "om 0  0\n\n"
      "ov 0 0  1.5 -2 0.25\n"
      "ov 0 1  4 5 6\n"
      "ov 0 2  -7 8 9\n"
      "\n"
      "otc 0 0  0  1\n"
      "otc 0 1  0.5  0.5\n"
      "otc 0 2  1  0\n"
      "\n"
      "of 0 0  0 1 2 2 1 0\n"
      "\n";
  // The whole text is compared, so spacing and blank lines count too. The face row gives the
  // object, the face, three vertex indices and then three texture indices, here 0 1 2 and 2 1 0.
  EXPECT_EQ(readFile("dump.txt"), want);
}

// Conversion without a window keeps the texture names, which is all the file needs.
TEST_F(CpmTest, TextureNamesSurviveAConversionWithoutWindow) {
  cModel model;
  cMesh mesh = texturedTriangle(-1);
  {
    cTextureNames names;
    // install hands back the source that was in use, which must be kept to put it back later.
    cTextureSource* previous = cTextureSource::install(&names);
    mesh.setMaterial(mesh.colour, names.load("models\\Crate.tga"));
    // Names that differ only in case get the same id, and the first spelling is the one written to
    // the file.
    EXPECT_EQ(names.load("MODELS\\crate.TGA"), mesh.textureId);
    model.addMesh(mesh);
    cMesh other = texturedTriangle(names.load("models\\lid.tga"));
    model.addMesh(other);
    ASSERT_EQ(model.writeCPM("converted.cpm"), 0);
    // Has to happen before the block ends: names is a local object, and the installed pointer
    // would otherwise outlive it.
    cTextureSource::install(previous);
  }
  cModel back;
  ASSERT_EQ(back.readCPM("converted.cpm"), 0);
  // The reader asks the fixture's source for each name once, in table order, which makes the
  // second one id 2.
  EXPECT_EQ(m_textures.requests, (std::vector<std::string>{"models\\Crate.tga", "models\\lid.tga"}));
  EXPECT_EQ(back.meshes[1].textureId, 2);
}

}  // namespace

namespace {

// Material name lengths as files from other writers hold them: 0 and 1 both mean no name and
// are followed by no name bytes; a longer length is followed by that many bytes with the zero.
TEST_F(CpmTest, NameLengthOneIsNoNameWithNoBytesAfterIt) {
  struct sCase {
    const char* what;
    cBytes names;
    int texture;  // of the second material, which names the mesh's texture
  };
  const std::vector<sCase> cases = {
      {"length 0 then a name", cBytes().u8(0).u8(9).u8(9).u8(9).u8(0).u8(6).cstr("a.tga"), 1},
      {"length 1 then a name", cBytes().u8(1).u8(9).u8(9).u8(9).u8(0).u8(6).cstr("a.tga"), 1},
      {"length 1 twice", cBytes().u8(1).u8(9).u8(9).u8(9).u8(0).u8(1), -1},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.what);
    cBytes b;
    // Each case's bytes start at the name length of the first material and end with the whole
    // second material.
    b.u32(2).u8(1).u8(2).u8(3).u8(0).append(c.names);
    b.u32(1).u32(1).u32(3).u32(1).u32(0).u8(0).u32(0);
    // The coordinates count up from 0 to 8, so the last vertex must be (6, 7, 8). A reader that
    // took one name byte too many or too few would shift every later field and miss it.
    for (int i = 0; i < 9; ++i) b.f32(float(i));
    b.u8(0).u32(0).u32(1).u32(2).u32(0).u32(0).u32(0);
    writeFile("names.cpm", b.str());
    cModel back;
    ASSERT_EQ(back.readCPM("names.cpm"), 0);
    ASSERT_EQ(back.meshCount(), 1);
    EXPECT_EQ(back.meshes[0].vertices[2], cVector3(6, 7, 8));
    EXPECT_EQ(back.meshes[0].textureId, c.texture);
  }
}

}  // namespace
