/*
 * Writes small OBJ and MTL texts to disk, loads them through cModel and checks the meshes that
 * come out. The cases cover how file-wide indices become indices within a mesh, where one mesh
 * ends and the next begins, and which material, colour and texture a mesh gets. Texture requests
 * made during a load are collected in the fixture's m_textures, so tests can check their paths and
 * order. Refused files must return -1, leave no meshes and set an SDL error that gives the reason.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/ImporterObj.h"
#include "render/Model.h"
#include "render/ModelTestSupport.h"
#include "support/TempDir.h"

namespace {

class ImportObjTest : public cTempDirTest {
 protected:
  cFakeTextures m_textures;
};

TEST_F(ImportObjTest, ObjectsCountIndicesAcrossTheFileAndTakeTheirMaterials) {
  // Texture files must now exist to get an id, so the textureId check further down also proves
  // that TEX\CRATE.TGA was matched to tex/crate.tga.
  m_textures.requireFiles = true;
  writeFile("props/tex/crate.tga", "x");
  // Lines end in CR LF, so names and numbers must be read without the CR. The texture name comes
  // after the -s option and its three numbers, and material After follows it to show that a later
  // entry does not leak into Crate.
  writeFile("props/crates.mtl",
            "# made by hand\r\n"
            "newmtl Plain\r\n"
            "Kd 0.5 0.25 0\r\n"
            "\r\n"
            "newmtl Crate\r\n"
            "Ka 0 0 0\r\n"
            "Kd 1.0 1.0 1.0\r\n"
            "map_Kd -s 2 3 1 TEX\\CRATE.TGA\r\n"
            "newmtl After\r\n"
            "Kd 0.1 0.1 0.1\r\n");
  writeFile("props/crates.obj",
            "# two objects\r\n"
            "mtllib crates.mtl\r\n"
            "o First\r\n"
            "v 1 2 3\r\n"
            "v 4 5 6\r\n"
            "v 7 8 9\r\n"
            "vt 0.5 0.25\r\n"
            "vt 1 1\r\n"
            "vt 0 1\r\n"
            "vn 0 0 1\r\n"
            "g crate\r\n"
            "usemtl Crate\r\n"
            "s 1\r\n"
            "f 1/1 2/2 3/3\r\n"
            "o Second\r\n"
            "v 0 0 0\r\n"
            "v 1 0 0\r\n"
            "v 1 1 0\r\n"
            "v 0 1 0\r\n"
            "usemtl Plain\r\n"
            "f 4 5 6\r\n"
            "f 4 6 7\r\n");

  cModel model;
  ASSERT_EQ(model.load("props\\crates.obj", false), 0) << SDL_GetError();
  ASSERT_EQ(model.meshCount(), 2);

  const cMesh& first = model.meshes[0];
  EXPECT_EQ(first.vertices[0], cVector3(1, 3, -2));
  EXPECT_EQ(first.faces, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(first.faceTexCoords, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(first.colour[0], 255);
  EXPECT_EQ(first.layers, 1);
  ASSERT_EQ(m_textures.requests.size(), 1u);
  EXPECT_EQ(m_textures.requests[0], "props\\TEX\\CRATE.TGA");
  EXPECT_EQ(first.textureId, 1);  // found on disk without regard to case
  ASSERT_EQ(first.texCoordCount(), 3);
  // The -s 2 3 1 scale is applied to the coordinates themselves: (0.5, 0.25) becomes (0.5 * 2,
  // 0.25 * 3) = (1, 0.75).
  EXPECT_FLOAT_EQ(first.texCoords[0].u, 1.0f);
  EXPECT_FLOAT_EQ(first.texCoords[0].v, 0.75f);

  const cMesh& second = model.meshes[1];
  // The faces say 4 5 6 and 4 6 7, counted from 1 across the file. Within this mesh they start
  // again at 0.
  EXPECT_EQ(second.faces, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  // Colours are scaled to 255 and rounded: 0.5 gives 127.5 and so 128, and 0.25 gives 63.75 and so
  // 64.
  EXPECT_EQ(second.colour[0], 128);
  EXPECT_EQ(second.colour[1], 64);
  EXPECT_EQ(second.colour[2], 0);
  EXPECT_EQ(second.layers, 0);
  // The file does have vt lines, but no face of this object refers to them, so the mesh holds no
  // coordinates.
  EXPECT_EQ(second.texCoordCount(), 0);
}

TEST_F(ImportObjTest, MissingLibraryOrMaterialGivesWhite) {
  writeFile("a.obj", "mtllib nowhere.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Any\nf 1 2 3\n");
  // Other is black, so a white mesh shows that a missing material is not replaced by one that
  // happens to be in the library.
  writeFile("b.mtl", "newmtl Other\nKd 0 0 0\n");
  writeFile("b.obj", "mtllib b.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Missing\nf 1 2 3\n");
  for (const char* path : {"a.obj", "b.obj"}) {
    SCOPED_TRACE(path);
    cModel model;
    ASSERT_EQ(model.load(path, false), 0);
    ASSERT_EQ(model.meshCount(), 1);
    EXPECT_EQ(model.meshes[0].colour[0], 255);
    EXPECT_EQ(model.meshes[0].colour[1], 255);
    EXPECT_EQ(model.meshes[0].textureId, -1);
  }
}

// A polygon is cut into a fan around its first corner: 1 2 3 4 becomes 0 1 2 and 0 2 3. Negative
// indices count back from the latest vertex, so with four vertices -4, -2 and -1 are 0, 2 and 3.
// Corners without a texture index take coordinate 0 when other faces of the mesh have one.
TEST_F(ImportObjTest, PolygonsAndCornersWithNormalIndices) {
  writeFile("quad.obj",
            "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
            "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
            "vn 0 0 1\n"
            "f 1/1/1 2/2/1 3/3/1 4/4/1\n"
            "f -4//1 -2//1 -1//1\n");
  cModel model;
  ASSERT_EQ(model.load("quad.obj", false), 0) << SDL_GetError();
  ASSERT_EQ(model.meshCount(), 1);
  const cMesh& mesh = model.meshes[0];
  EXPECT_EQ(mesh.faces, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 2, 3}));
  EXPECT_EQ(mesh.faceTexCoords, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 0, 0}));
}

TEST_F(ImportObjTest, FacesOutsideTheVertexListAreRefused) {
  // In order: an index past the end, one past the end in a longer file, a negative index reaching
  // before the first vertex, a missing texture coordinate, index 0 although counting starts at 1,
  // a face of two corners, and a corner that is no number.
  const char* files[] = {
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n",
      // Indices count across the file, but never past the vertices it has.
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nv 0 0 1\nf 1 5 4\n",
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n",
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/2\n",
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n",
      "v 0 0 0\nv 1 0 0\nf 1 2\n",
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 x 3\n",
  };
  for (const char* text : files) {
    SCOPED_TRACE(text);
    writeFile("bad.obj", text);
    cModel model;
    EXPECT_EQ(model.load("bad.obj", false), -1);
    EXPECT_EQ(std::string(SDL_GetError()), "File \"bad.obj\" is corrupt");
    EXPECT_EQ(model.meshCount(), 0);
  }
}

TEST_F(ImportObjTest, MissingFileOrModelFailsQuietly) {
  cModel model;
  // A marker text: it must survive the call, because loadOBJ itself reports a missing file by its
  // result alone and leaves the SDL error as it was.
  SDL_SetError("untouched");
  EXPECT_EQ(loadOBJ("absent.obj", &model), -1);
  EXPECT_EQ(std::string(SDL_GetError()), "untouched");
  writeFile("x.obj", "v 0 0 0\n");
  EXPECT_EQ(loadOBJ("x.obj", nullptr), -1);
}

// Puts a byte-order mark in front and widens each char with a zero byte: 'v' becomes 76 00 in
// little-endian and 00 76 in big-endian. This is right for ASCII text alone.
std::string utf16(const std::string& text, bool little) {
  std::string out = little ? std::string("\xFF\xFE", 2) : std::string("\xFE\xFF", 2);
  for (char c : text) {
    out.push_back(little ? c : '\0');
    out.push_back(little ? '\0' : c);
  }
  return out;
}

struct sMeshShape {
  size_t faces;     // triangles
  size_t vertices;  // vertices the mesh holds
  uint8_t red;      // first colour byte, telling the materials apart
};

struct sObjCase {
  const char* name;
  std::string text;
  std::vector<sMeshShape> meshes;
};

// The red values load as 128, 64 and 0, and a mesh without a known material has 255, so the first
// colour byte is enough to tell the four apart.
const char* const MATERIALS = "newmtl Body\nKd 0.5 0.5 0.5\nnewmtl Eye\nKd 0.25 0 0\nnewmtl Leg\nKd 0 1 0\n";

// A strip of triangles whose vertex lines and face lines alternate, as some exporters write them.
std::string interleavedStrip(int triangles) {
  // Two vertices come first and each triangle adds one more, so 40 triangles share 42 vertices.
  // Triangle i uses vertices i + 1 to i + 3, the last of which was written on the line just before
  // it.
  std::string text = "v 0 0 0\nv 1 0 0\n";
  for (int i = 0; i < triangles; ++i) {
    text += "v " + std::to_string(i) + " 1 " + std::to_string(i % 2) + "\n";
    text += "f " + std::to_string(i + 1) + " " + std::to_string(i + 2) + " " + std::to_string(i + 3) + "\n";
  }
  return text;
}

TEST_F(ImportObjTest, OneMeshPerMaterialRunWithItsVerticesSharedWhateverTheGroups) {
  // The fifth vertex is used by no face, so a mesh that copied the whole list would show up by its
  // vertex count.
  const std::string quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 5 5 5\n";
  // Body comes back after Eye and must start a third mesh instead of joining the first. The first
  // two faces share an edge, so their mesh holds 4 vertices, not 6.
  const std::string spider = "mtllib m.mtl\n" + quad +
                             "g spider\nusemtl Body\nf 1 2 3\nf 1 3 4\nusemtl Eye\nf 2 3 4\n"
                             "usemtl Body\nf 1 2 4\n";
  // A change of material or an o line starts a new mesh; a g line does not. Object b names no
  // material and keeps Leg. In "f 6 1 -3" six vertices have been read, so -3 means vertex 4. Where
  // no library is named, Body is unknown and white, yet it still gets a mesh of its own.
  const std::vector<sObjCase> cases = {
      {"several materials in one group", spider, {{2, 4, 128}, {1, 3, 64}, {1, 3, 128}}},
      {"groups of one material", "mtllib m.mtl\n" + quad + "g one\nusemtl Leg\nf 1 2 3\ng two\nusemtl Leg\nf 1 3 4\n",
       {{2, 4, 0}}},
      {"objects keep their meshes and their material",
       "mtllib m.mtl\n" + quad + "o a\nusemtl Leg\nf 1 2 3\nf 1 3 4\no b\nf 3 4 1\no c\nusemtl Eye\nf 1 2 3\n",
       {{2, 4, 0}, {1, 3, 0}, {1, 3, 64}}},
      {"vertex and face lines interleaved", interleavedStrip(40), {{40, 42, 255}}},
      {"later faces reach back to earlier vertices",
       "mtllib m.mtl\n" + quad + "usemtl Eye\nf 1 2 3\nv 9 9 9\nusemtl Leg\nf 6 1 -3\n", {{1, 3, 64}, {1, 3, 0}}},
      {"faces before any material", quad + "f 1 2 3\nusemtl Body\nf 1 2 4\n", {{1, 3, 255}, {1, 3, 255}}},
      {"UTF-16 little-endian", utf16(spider, true), {{2, 4, 128}, {1, 3, 64}, {1, 3, 128}}},
      {"UTF-16 big-endian", utf16(spider, false), {{2, 4, 128}, {1, 3, 64}, {1, 3, 128}}},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + spider, {{2, 4, 128}, {1, 3, 64}, {1, 3, 128}}},
  };
  writeFile("m.mtl", MATERIALS);
  for (const sObjCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("case.obj", c.text);
    cModel model;
    ASSERT_EQ(model.load("case.obj", false), 0) << SDL_GetError();
    ASSERT_EQ(model.meshes.size(), c.meshes.size());
    for (size_t i = 0; i < c.meshes.size(); ++i) {
      const cMesh& mesh = model.meshes[i];
      EXPECT_EQ(mesh.faces.size(), c.meshes[i].faces * 3) << "mesh " << i;
      EXPECT_EQ(mesh.vertices.size(), c.meshes[i].vertices) << "mesh " << i;
      EXPECT_EQ(mesh.colour[0], c.meshes[i].red) << "mesh " << i;
      for (uint32_t index : mesh.faces) EXPECT_LT(index, mesh.vertices.size());
    }
  }
}

TEST_F(ImportObjTest, SharedVerticesKeepTheirPositionsAndCoordinates) {
  // The first vertex and the first coordinate are unused, so file index 2 becomes 0 in the mesh.
  // Mesh vertex 2 is therefore file vertex 4, (1, 1, 0), which is turned into (1, 0, -1).
  writeFile("quad.obj",
            "v 9 9 9\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
            "vt 0.5 0.5\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
            "f 2/2 3/3 4/4\nf 2/2 4/4 5/5\n");
  cModel model;
  ASSERT_EQ(model.load("quad.obj", false), 0) << SDL_GetError();
  ASSERT_EQ(model.meshCount(), 1);
  const cMesh& mesh = model.meshes[0];
  EXPECT_EQ(mesh.faces, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(mesh.faceTexCoords, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  ASSERT_EQ(mesh.vertices.size(), 4u);
  EXPECT_EQ(mesh.vertices[2], cVector3(1, 0, -1));
  ASSERT_EQ(mesh.texCoordCount(), 4);
  EXPECT_FLOAT_EQ(mesh.texCoords[3].u, 0.0f);
  EXPECT_FLOAT_EQ(mesh.texCoords[3].v, 1.0f);
}

TEST_F(ImportObjTest, ALibraryIsReadOnceAndEachTextureAskedForOnce) {
  writeFile("lib.mtl", "newmtl Skin\nmap_Kd skin.png\nnewmtl Other\nmap_Kd other.png\n");
  std::string text = "mtllib lib.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
  // Part 0 uses Other, so other.png is asked for first although Skin comes first in the library.
  // The 50 meshes must cause just two requests, and mesh 1 gets the second id.
  for (int i = 0; i < 50; ++i) text += "o part" + std::to_string(i) + "\nusemtl " + (i % 2 ? "Skin" : "Other") + "\nf 1 2 3\n";
  writeFile("many.obj", text);
  cModel model;
  ASSERT_EQ(model.load("many.obj", false), 0) << SDL_GetError();
  EXPECT_EQ(model.meshCount(), 50);
  EXPECT_EQ(m_textures.requests, (std::vector<std::string>{"other.png", "skin.png"}));
  EXPECT_EQ(model.meshes[1].textureId, 2);
}

TEST_F(ImportObjTest, FilesWithoutFacesOrWithBrokenTextAreRefusedWithTheirReason) {
  struct sCase {
    const char* name;
    std::string text;
    const char* error;
  };
  // The last case adds one byte after whole two-byte characters, leaving half a character, and
  // this must be reported as such instead of as a file without faces.
  const std::vector<sCase> cases = {
      {"vertices only", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "File \"bad.obj\" holds no faces"},
      {"empty file", "", "File \"bad.obj\" holds no faces"},
      {"UTF-16 without faces", utf16("v 0 0 0\n", true), "File \"bad.obj\" holds no faces"},
      {"UTF-16 cut inside a character", utf16("v 0 0 0\n", true) + "v",
       "File \"bad.obj\" is UTF-16 text cut off inside a character"},
  };
  for (const sCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile("bad.obj", c.text);
    cModel model;
    EXPECT_EQ(model.load("bad.obj", false), -1);
    EXPECT_EQ(std::string(SDL_GetError()), c.error);
    EXPECT_EQ(model.meshCount(), 0);
  }
}

TEST_F(ImportObjTest, NumbersInEveryWrittenFormReadAsTheirValue) {
  struct sCase {
    const char* text;
    float value;
  };
  const std::vector<sCase> cases = {{"1", 1.0f},         {"-0.125", -0.125f},     {"+3.5", 3.5f},
                                    {".5", 0.5f},        {"5.", 5.0f},            {"1e2", 100.0f},
                                    {"-2.5E-1", -0.25f}, {"0.1", 0.1f},           {"123456.789", 123456.789f},
                                    {"3.14159265358979323846", 3.14159265f}, {"0.0000001", 1e-7f}};
  std::string text;
  for (const sCase& c : cases) text += std::string("v ") + c.text + " 0 0\n";
  text += "f 1 2 3\n";
  // A mesh keeps just the vertices its faces use, in order of first use. These faces bring in the
  // fourth and later vertices one at a time, so vertex i of the mesh matches case i.
  for (size_t i = 3; i < cases.size(); ++i) text += "f 1 2 " + std::to_string(i + 1) + "\n";
  writeFile("numbers.obj", text);
  cModel model;
  ASSERT_EQ(model.load("numbers.obj", false), 0) << SDL_GetError();
  ASSERT_EQ(model.meshCount(), 1);
  ASSERT_EQ(model.meshes[0].vertices.size(), cases.size());
  // The number is in x because the turn to y-up leaves x alone, while y and z change places and
  // sign.
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_FLOAT_EQ(model.meshes[0].vertices[i].x, cases[i].value) << cases[i].text;
}

}  // namespace
