/*
 * Builds 3DS files in memory from nested chunks and checks what cModel makes of them. vertexList
 * and faceList make the parts of a mesh, object wraps them under a name, material describes a
 * surface, and file puts the result into the main chunk. A child has to be complete before its
 * parent is built, because the parent's length counts it. The fixture's load then writes the bytes
 * and reads them back; accepted files are judged by their meshes, refused ones by -1 and the SDL
 * error text.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "render/Importer3ds.h"
#include "render/Model.h"
#include "render/ModelTestSupport.h"
#include "support/TempDir.h"

namespace {

// A chunk: its id, its length counting the six header bytes, then the body.
cBytes chunk(uint16_t id, const cBytes& body) {
  cBytes c;
  c.u16(id).u32(static_cast<uint32_t>(body.data.size() + 6)).append(body);
  return c;
}

cBytes vertexList(std::initializer_list<cVector3> points) {
  cBytes b;
  b.u16(static_cast<uint16_t>(points.size()));
  for (const cVector3& p : points) b.f32(p.x).f32(p.y).f32(p.z);
  return chunk(0x4110, b);
}

// A face is three corner indices and a flags word, so the 7 goes in after every third corner.
// Sub-chunks follow the faces inside the same chunk and count towards its length.
cBytes faceList(std::initializer_list<uint16_t> corners, const cBytes& subChunks = cBytes()) {
  cBytes b;
  b.u16(static_cast<uint16_t>(corners.size() / 3));
  size_t k = 0;
  for (uint16_t c : corners) {
    b.u16(c);
    if (++k % 3 == 0) b.u16(7);
  }
  return chunk(0x4120, b.append(subChunks));
}

cBytes object(const std::string& name, const cBytes& meshChunks) {
  return chunk(0x4000, cBytes().cstr(name).append(chunk(0x4100, meshChunks)));
}

cBytes material(const std::string& name, uint8_t r, uint8_t g, uint8_t b, const std::string& texture) {
  cBytes body = chunk(0xA000, cBytes().cstr(name));
  body.append(chunk(0xA010, cBytes().append(chunk(0x0011, cBytes().u8(1).u8(1).u8(1)))));  // ambient, unused
  // The diffuse colour is given twice, as 0x0011 with the real values and then as 0x0012 in black.
  // The barrel is expected to keep 90 and 30, so the second must not replace the first.
  body.append(chunk(
      0xA020,
      cBytes().append(chunk(0x0011, cBytes().u8(r).u8(g).u8(b))).append(chunk(0x0012, cBytes().u8(0).u8(0).u8(0)))));
  if (!texture.empty())
    body.append(
        chunk(0xA200, cBytes().append(chunk(0x0030, cBytes().u16(100))).append(chunk(0xA300, cBytes().cstr(texture)))));
  return chunk(0xAFFF, body);
}

cBytes file(const cBytes& editorChunks) {
  cBytes main = chunk(0x0002, cBytes().u32(3));
  main.append(chunk(0x3D3D, chunk(0x3D3E, cBytes().u32(3)).append(editorChunks)));
  main.append(chunk(0xB000, cBytes().u32(0xDEADBEEF)));  // keyframer data, not read
  return chunk(0x4D4D, main);
}

class Import3dsTest : public cTempDirTest {
 protected:
  // Writes to the same path on each call, which is why the errors of refused files name thing.3ds.
  int load(const cBytes& bytes, cModel& model) {
    writeFile("3ds/thing.3ds", bytes.str());
    return model.load("3ds\\thing.3ds", false);
  }
  cFakeTextures m_textures;
};

TEST_F(Import3dsTest, ObjectsBecomeYUpMeshesWithTheirMaterial) {
  cBytes texCoords = chunk(0x4140, cBytes().u16(3).f32(0).f32(0).f32(1).f32(0).f32(0).f32(1));
  cBytes editor;
  editor.append(material("Red", 255, 0, 0, ""));
  editor.append(material("Wood", 90, 60, 30, "WOOD.TGA"));
  editor.append(object("Barrel", vertexList({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})
                                     .append(chunk(0x4160, cBytes().u32(0).u32(0)))  // local axes, skipped
                                     .append(faceList({0, 1, 2}, chunk(0x4130, cBytes().cstr("Wood").u16(1).u16(0))
                                                                     .append(chunk(0x4150, cBytes().u32(1)))))
                                     .append(texCoords)));
  // Red lists zero faces here, yet the lid must still come out red: naming the material is enough.
  editor.append(object("Lid", vertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}})
                                  .append(faceList({0, 1, 2, 1, 3, 2}, chunk(0x4130, cBytes().cstr("Red").u16(0))))));

  cModel model;
  ASSERT_EQ(load(file(editor), model), 0) << SDL_GetError();
  ASSERT_EQ(model.meshCount(), 2);
  const cMesh& barrel = model.meshes[0];
  // The height is z in the file and y in the model, so (x, y, z) becomes (x, z, -y), and (1, 2, 3)
  // gives (1, 3, -2).
  EXPECT_EQ(barrel.vertices[0], cVector3(1, 3, -2));
  EXPECT_EQ(barrel.vertices[2], cVector3(7, 9, -8));
  EXPECT_EQ(barrel.faces, (std::vector<uint32_t>{0, 1, 2}));
  // 3DS texture coordinates belong to vertices, so one set of indices serves both lists.
  EXPECT_EQ(barrel.faceTexCoords, barrel.faces);
  ASSERT_EQ(barrel.texCoordCount(), 3);
  EXPECT_FLOAT_EQ(barrel.texCoords[1].u, 1.0f);
  EXPECT_EQ(barrel.layers, 1);
  EXPECT_EQ(barrel.colour[0], 90);
  EXPECT_EQ(barrel.colour[2], 30);
  // The texture is looked for beside the model, with the name as the file has it.
  ASSERT_EQ(m_textures.requests.size(), 1u);
  EXPECT_EQ(m_textures.requests[0], "3ds\\WOOD.TGA");
  EXPECT_EQ(barrel.textureId, 1);

  const cMesh& lid = model.meshes[1];
  EXPECT_EQ(lid.faceCount(), 2);
  EXPECT_EQ(lid.layers, 0);
  EXPECT_EQ(lid.colour[0], 255);
  EXPECT_EQ(lid.colour[1], 0);
  EXPECT_EQ(lid.textureId, -1);
}

// An object with vertices but no faces, and one with an empty mesh chunk, are passed over without
// failing the load, so the third object becomes mesh 0.
TEST_F(Import3dsTest, ObjectWithoutFacesAddsNoMesh) {
  cBytes editor;
  editor.append(object("Empty", vertexList({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}).append(faceList({}))));
  editor.append(object("Dummy", cBytes()));
  editor.append(object("Real", vertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).append(faceList({0, 1, 2}))));
  cModel model;
  ASSERT_EQ(load(file(editor), model), 0);
  ASSERT_EQ(model.meshCount(), 1);
  EXPECT_EQ(model.meshes[0].vertices[1], cVector3(1, 0, 0));
}

TEST_F(Import3dsTest, MissingAndForeignFilesSetTheSdlError) {
  cModel model;
  EXPECT_EQ(model.load("3ds\\none.3ds", false), -1);
  EXPECT_EQ(std::string(SDL_GetError()), "Couldn't find file \"none.3ds\"");

  // The upper-case extension must still reach this importer. The error gives the file name without
  // its folder.
  writeFile("3ds/text.3DS", "hello, this is no model");
  EXPECT_EQ(model.load("3ds\\text.3DS", false), -1);
  EXPECT_EQ(std::string(SDL_GetError()), "File \"text.3DS\" is corrupt");

  writeFile("3ds/empty.3ds", "");
  EXPECT_EQ(model.load("3ds\\empty.3ds", false), -1);
  EXPECT_EQ(std::string(SDL_GetError()), "File \"empty.3ds\" is corrupt");
}

TEST_F(Import3dsTest, BrokenChunksEndTheReadAsCorrupt) {
  const cBytes good = object("A", vertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).append(faceList({0, 1, 2})));
  struct cCase {
    const char* what;
    cBytes bytes;
  };
  std::vector<cCase> cases;
  {
    // A vertex list that claims more points than its chunk holds.
    cBytes lying = chunk(0x4110, cBytes().u16(500).f32(0).f32(0).f32(0));
    // 500 points would need 6000 bytes, but the chunk carries 12.
    cases.push_back({"vertex count", file(object("B", lying))});
  }
  {
    cBytes inner = chunk(0x4100, vertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    // The mesh chunk says it is longer than the object around it.
    inner.data[2] = 0xFF;
    // Byte 2 is the low byte of the length, raised here from 50 to 255, far beyond the end of the
    // object.
    cases.push_back({"child past parent", file(chunk(0x4000, cBytes().cstr("C").append(inner)))});
  }
  cases.push_back(
      {"face index", file(object("D", vertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).append(faceList({0, 1, 3}))))});
  {
    cBytes truncated = file(good);
    // The last 20 bytes are the 10-byte keyframer chunk and the 10-byte body of the face list, so
    // the enclosing lengths now point past the end of the file.
    truncated.data.resize(truncated.data.size() - 20);
    cases.push_back({"file cut short", truncated});
  }
  // A length counts its own six header bytes, so 2 is impossible, and a reader stepping by it
  // would land inside the same header.
  cases.push_back({"length below header", file(cBytes().u16(0x1234).u32(2))});
  {
    cBytes deep = good;
    // The lengths of these 100 nested chunks are all consistent; the depth is what is out of
    // order.
    for (int i = 0; i < 100; ++i) deep = chunk(0x3D3D, deep);
    cases.push_back({"nesting", chunk(0x4D4D, deep)});
  }
  cModel model;
  for (const cCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.bytes, model), -1);
    EXPECT_EQ(std::string(SDL_GetError()), "File \"thing.3ds\" is corrupt");
    EXPECT_EQ(model.meshCount(), 0);
  }
  // The same model went through the refused loads above, so this also shows that a failure does
  // not spoil it for a later good file.
  ASSERT_EQ(load(file(good), model), 0);
  EXPECT_EQ(model.meshCount(), 1);
}

TEST_F(Import3dsTest, FewerTextureCoordinatesThanVerticesKeepTheGeometry) {
  cBytes coords;
  coords.u16(2).f32(0.25f).f32(0.5f).f32(1).f32(1);
  // The faces reach vertex 3, but the file has coordinates for vertices 0 and 1 alone. The list
  // must be filled up with zeros to four entries, or the shared indices would point past its end.
  const cBytes mesh = vertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}})
                          .append(faceList({0, 1, 2, 1, 3, 2}))
                          .append(chunk(0x4140, coords));
  cModel model;
  ASSERT_EQ(load(file(object("short", mesh)), model), 0) << SDL_GetError();
  ASSERT_EQ(model.meshCount(), 1);
  const cMesh& m = model.meshes[0];
  EXPECT_EQ(m.vertexCount(), 4);
  EXPECT_EQ(m.faceCount(), 2);
  ASSERT_EQ(m.texCoordCount(), 4);
  EXPECT_FLOAT_EQ(m.texCoords[0].u, 0.25f);
  EXPECT_FLOAT_EQ(m.texCoords[1].v, 1.0f);
  EXPECT_FLOAT_EQ(m.texCoords[3].u, 0.0f);
  EXPECT_TRUE(m.indicesValid());
}

}  // namespace
