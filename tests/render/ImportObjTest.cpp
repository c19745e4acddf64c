#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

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
  m_textures.requireFiles = true;
  writeFile("props/tex/crate.tga", "x");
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
  EXPECT_FLOAT_EQ(first.texCoords[0].u, 1.0f);
  EXPECT_FLOAT_EQ(first.texCoords[0].v, 0.75f);

  const cMesh& second = model.meshes[1];
  EXPECT_EQ(second.faces, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(second.colour[0], 128);
  EXPECT_EQ(second.colour[1], 64);
  EXPECT_EQ(second.colour[2], 0);
  EXPECT_EQ(second.layers, 0);
  EXPECT_EQ(second.texCoordCount(), 0);
}

TEST_F(ImportObjTest, MissingLibraryOrMaterialGivesWhite) {
  writeFile("a.obj", "mtllib nowhere.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Any\nf 1 2 3\n");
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
  const char* files[] = {
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n",
      // The second object may not reach back into the first one's vertices.
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nv 0 0 1\nv 1 0 1\nv 0 1 1\nf 1 5 6\n",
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
  SDL_SetError("untouched");
  EXPECT_EQ(loadOBJ("absent.obj", &model), -1);
  EXPECT_EQ(std::string(SDL_GetError()), "untouched");
  writeFile("x.obj", "v 0 0 0\n");
  EXPECT_EQ(loadOBJ("x.obj", nullptr), -1);
}

}  // namespace
