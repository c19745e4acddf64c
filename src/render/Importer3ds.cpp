/*
 * Reads a 3DS file, a tree of chunks that each carry an id and a length, into a model. load3DS
 * loads the whole file into memory, and the importer walks it by byte offsets: a container method
 * loops over the chunks in its range, hands the ids it knows to a handler and steps over the rest
 * by their length. Materials gather in a list as they are met and meshes look theirs up by name,
 * so a material must come before the objects that use it. A broken chunk makes its handler return
 * false, which passes up through the levels until load3DS empties the model.
 */
#include "render/Importer3ds.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "render/ByteReader.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/TextureSource.h"

namespace {

enum : uint16_t {
  CHUNK_MAIN = 0x4D4D,
  CHUNK_EDITOR = 0x3D3D,
  CHUNK_OBJECT = 0x4000,
  CHUNK_TRIANGLE_MESH = 0x4100,
  CHUNK_VERTEX_LIST = 0x4110,
  CHUNK_FACE_LIST = 0x4120,
  CHUNK_FACE_MATERIAL = 0x4130,
  CHUNK_TEXCOORDS = 0x4140,
  CHUNK_MATERIAL = 0xAFFF,
  CHUNK_MATERIAL_NAME = 0xA000,
  CHUNK_DIFFUSE = 0xA020,
  CHUNK_TEXTURE_MAP = 0xA200,
  CHUNK_MAP_FILE = 0xA300,
  CHUNK_COLOUR_FLOAT = 0x0010,
  CHUNK_COLOUR_24 = 0x0011,
  CHUNK_COLOUR_24_GAMMA = 0x0012,
  CHUNK_COLOUR_FLOAT_GAMMA = 0x0013,
};

// A 16-bit id followed by a 32-bit length.
constexpr size_t HEADER_BYTES = 6;
constexpr size_t MAX_NAME = 255;
// Chunks nest a handful deep in real files; a file nesting deeper is taken as broken rather than
// followed down until the stack runs out.
constexpr int MAX_DEPTH = 32;

// Offsets count from the start of the file, not from the parent chunk. Once header() has accepted
// a chunk, body <= end and end lies within the parent; an empty chunk has body equal to end.
struct cChunk {
  uint16_t id = 0;
  size_t body = 0;  // first byte after the header
  size_t end = 0;   // one past the last byte of the chunk
};

struct c3dsMaterial {
  std::string name;
  uint8_t colour[3] = {255, 255, 255};
  std::string textureFile;
  // Stays -1 unless material() asks the texture source for a file.
  int textureId = -1;
};

class c3dsImporter {
 public:
  // Keeps references to the bytes and the model, so both must outlive the importer.
  c3dsImporter(const std::vector<uint8_t>& data, std::string directory, cModel& model)
      : m_data(data), m_directory(std::move(directory)), m_model(model) {}

  // False when the file is not a 3DS file or breaks its own chunk lengths.
  bool run() {
    cChunk main;
    // The main chunk has to start at byte 0; bytes after its end are not looked at.
    if (!header(0, m_data.size(), main) || main.id != CHUNK_MAIN) return false;
    return sceneChunks(main.body, main.end, 0);
  }

 private:
  // Needs at <= limit, because the subtraction is unsigned and would wrap.
  bool header(size_t at, size_t limit, cChunk& chunk) const {
    if (limit - at < HEADER_BYTES) return false;
    cByteReader in(m_data.data() + at, HEADER_BYTES);
    uint32_t length;
    in.u16(chunk.id);
    in.u32(length);
    // The stored length includes the header. A length of 0 would keep the callers' loops on the
    // same spot for ever, and one past the limit would let a child reach outside its parent. With
    // at 100 and limit 150, a length of 50 passes and 51 is refused.
    if (length < HEADER_BYTES || length > limit - at) return false;
    chunk.body = at + HEADER_BYTES;
    chunk.end = at + length;
    return true;
  }

  cByteReader reader(size_t begin, size_t end) const { return cByteReader(m_data.data() + begin, end - begin); }

  // A zero-terminated name; a missing terminator ends the name at the end of its chunk.
  std::string readName(size_t& at, size_t end) const {
    std::string name;
    while (at < end && m_data[at] != 0) {
      // Characters past the limit are dropped but still stepped over, so `at` ends behind the
      // whole name and the next chunk is read from the right place.
      if (name.size() < MAX_NAME) name.push_back(static_cast<char>(m_data[at]));
      ++at;
    }
    if (at < end) ++at;
    return name;
  }

  // The main chunk and the editor chunk hold the same kinds of chunks.
  bool sceneChunks(size_t at, size_t end, int depth) {
    if (depth > MAX_DEPTH) return false;
    while (at < end) {
      cChunk chunk;
      // One to five leftover bytes cannot hold a header, so they make the file count as broken.
      if (!header(at, end, chunk)) return false;
      bool ok = true;
      if (chunk.id == CHUNK_EDITOR)
        ok = sceneChunks(chunk.body, chunk.end, depth + 1);
      else if (chunk.id == CHUNK_OBJECT)
        ok = object(chunk);
      else if (chunk.id == CHUNK_MATERIAL)
        ok = material(chunk);
      if (!ok) return false;
      at = chunk.end;
    }
    return true;
  }

  bool object(const cChunk& chunk) {
    size_t at = chunk.body;
    // The name is read only to move `at` to the first chunk behind it.
    readName(at, chunk.end);
    cMesh mesh;
    if (!objectChunks(at, chunk.end, mesh, 0)) return false;
    // Objects without geometry add no mesh but are no error.
    if (mesh.faceCount() == 0 || mesh.vertexCount() == 0) return true;
    // Some exporters write fewer coordinates than vertices; the vertices without one get (0, 0)
    // and the geometry stays.
    if (!mesh.texCoords.empty() && mesh.texCoords.size() < mesh.vertices.size()) {
      // Faces use their vertex numbers as coordinate numbers too, so the list must reach as far as
      // the vertices: with 8 vertices and 5 coordinates, entries 5 to 7 are filled in.
      std::vector<cTexCoord> coords = mesh.texCoords;
      coords.resize(mesh.vertices.size(), cTexCoord{0.0f, 0.0f});
      mesh.setTexCoords(std::move(coords));
    }
    // The check waits until the whole object is read, because a face list may come before the
    // vertices it points to.
    if (!mesh.indicesValid()) return false;
    m_model.addMesh(mesh);
    return true;
  }

  // One mesh is handed down through the nested levels, so the chunks inside the triangle mesh and
  // the face list fill it together. A second vertex or face list replaces the first.
  bool objectChunks(size_t at, size_t end, cMesh& mesh, int depth) {
    if (depth > MAX_DEPTH) return false;
    while (at < end) {
      cChunk chunk;
      if (!header(at, end, chunk)) return false;
      bool ok = true;
      switch (chunk.id) {
        case CHUNK_TRIANGLE_MESH:
          ok = objectChunks(chunk.body, chunk.end, mesh, depth + 1);
          break;
        case CHUNK_VERTEX_LIST:
          ok = vertexList(chunk, mesh);
          break;
        case CHUNK_FACE_LIST:
          // faceList() calls back into this method, so it needs the depth to keep the nesting
          // limit working.
          ok = faceList(chunk, mesh, depth);
          break;
        case CHUNK_FACE_MATERIAL:
          faceMaterial(chunk, mesh);
          break;
        case CHUNK_TEXCOORDS:
          ok = texCoordList(chunk, mesh);
          break;
        default:
          break;
      }
      if (!ok) return false;
      at = chunk.end;
    }
    return true;
  }

  bool vertexList(const cChunk& chunk, cMesh& mesh) const {
    cByteReader in = reader(chunk.body, chunk.end);
    uint16_t count;
    // Twelve bytes are the three floats of a vertex. The count is checked against the chunk before
    // the vector is sized by it.
    if (!in.u16(count) || !in.fits(count, 12)) return false;
    mesh.vertices.resize(count);
    for (cVector3& v : mesh.vertices) {
      float x, y, z;
      in.f32(x);
      in.f32(y);
      in.f32(z);
      // Turns z-up into y-up without mirroring, so faces keep their winding: (1, 2, 3) becomes (1,
      // 3, -2).
      v = cVector3(x, z, -y);
    }
    return in.ok();
  }

  // Eight bytes per face: three corners and a flags word, read only to move on. With 2 faces the
  // nested chunks start 2 + 16 = 18 bytes into the body.
  bool faceList(const cChunk& chunk, cMesh& mesh, int depth) {
    cByteReader in = reader(chunk.body, chunk.end);
    uint16_t count;
    if (!in.u16(count) || !in.fits(count, 8)) return false;
    mesh.faces.resize(static_cast<size_t>(count) * 3);
    for (size_t f = 0; f < count; ++f) {
      uint16_t corner[3], flags;
      in.u16(corner[0]);
      in.u16(corner[1]);
      in.u16(corner[2]);
      in.u16(flags);
      for (size_t k = 0; k < 3; ++k) mesh.faces[f * 3 + k] = corner[k];
    }
    mesh.faceTexCoords = mesh.faces;
    mesh.faceLayer2.clear();
    // The face material and smoothing chunks live inside the face list.
    return in.ok() && objectChunks(chunk.body + in.position(), chunk.end, mesh, depth + 1);
  }

  // The material goes to the whole mesh; the faces listed after the name are not read. With
  // several such chunks in an object the last known name wins, and an unknown name changes
  // nothing.
  void faceMaterial(const cChunk& chunk, cMesh& mesh) const {
    size_t at = chunk.body;
    const std::string name = readName(at, chunk.end);
    // With several materials of one name, the last one read counts.
    for (auto it = m_materials.rbegin(); it != m_materials.rend(); ++it) {
      if (it->name != name) continue;
      mesh.setMaterial(it->colour, it->textureId);
      return;
    }
  }

  bool texCoordList(const cChunk& chunk, cMesh& mesh) const {
    cByteReader in = reader(chunk.body, chunk.end);
    uint16_t count;
    // The count need not equal the vertex count; object() fills up a short list later.
    if (!in.u16(count) || !in.fits(count, 8)) return false;
    std::vector<cTexCoord> coords(count);
    for (cTexCoord& t : coords) {
      in.f32(t.u);
      in.f32(t.v);
    }
    mesh.setTexCoords(std::move(coords));
    return in.ok();
  }

  bool material(const cChunk& chunk) {
    c3dsMaterial m;
    if (!materialChunks(chunk.body, chunk.end, m, 0)) return false;
    // The directory is joined without a separator, so it has to end in one. Names of three
    // characters or fewer load nothing.
    if (m.textureFile.size() > 3) m.textureId = cTextureSource::current()->load((m_directory + m.textureFile).c_str());
    m_materials.push_back(std::move(m));
    return true;
  }

  bool materialChunks(size_t at, size_t end, c3dsMaterial& m, int depth) const {
    if (depth > MAX_DEPTH) return false;
    while (at < end) {
      cChunk chunk;
      if (!header(at, end, chunk)) return false;
      // readName() advances the offset it is given, so it gets a copy.
      size_t body = chunk.body;
      bool ok = true;
      switch (chunk.id) {
        case CHUNK_MATERIAL_NAME:
          m.name = readName(body, chunk.end);
          break;
        case CHUNK_DIFFUSE:
          ok = diffuse(chunk, m);
          break;
        case CHUNK_TEXTURE_MAP:
          // The file name sits one level down, inside the texture map chunk, and goes into the
          // same material.
          ok = materialChunks(chunk.body, chunk.end, m, depth + 1);
          break;
        case CHUNK_MAP_FILE:
          m.textureFile = readName(body, chunk.end);
          break;
        default:
          break;
      }
      if (!ok) return false;
      at = chunk.end;
    }
    return true;
  }

  // The diffuse colour is the first colour chunk inside; tools write bytes or floats.
  bool diffuse(const cChunk& chunk, c3dsMaterial& m) const {
    if (chunk.body == chunk.end) return true;
    cChunk colour;
    if (!header(chunk.body, chunk.end, colour)) return false;
    cByteReader in = reader(colour.body, colour.end);
    if (colour.id == CHUNK_COLOUR_24 || colour.id == CHUNK_COLOUR_24_GAMMA) {
      uint8_t rgb[3];
      // A colour chunk that is too short leaves the colour as it was and does not fail the file.
      if (in.bytes(rgb, 3)) std::copy(rgb, rgb + 3, m.colour);
    } else if (colour.id == CHUNK_COLOUR_FLOAT || colour.id == CHUNK_COLOUR_FLOAT_GAMMA) {
      float rgb[3];
      // Clamping first keeps the cast within a byte: 0.5 gives 127, the fraction cut off, and 1.7
      // gives 255.
      if (in.f32(rgb[0]) && in.f32(rgb[1]) && in.f32(rgb[2]))
        for (int i = 0; i < 3; ++i) m.colour[i] = static_cast<uint8_t>(std::clamp(rgb[i], 0.0f, 1.0f) * 255.0f);
    }
    return true;
  }

  const std::vector<uint8_t>& m_data;
  const std::string m_directory;
  cModel& m_model;
  // In file order; faceMaterial() searches it from the back.
  std::vector<c3dsMaterial> m_materials;
};

}  // namespace

int load3DS(const char* directory, const char* fileName, cModel* model) {
  const std::string dir = directory ? directory : "";
  const std::string name = fileName ? fileName : "";
  std::vector<uint8_t> data;
  // A null model ends in the same message as a file that cannot be read.
  if (!model || !cByteReader::readFile(dir + name, data)) {
    SDL_SetError("Couldn't find file \"%s\"", name.c_str());
    return -1;
  }
  c3dsImporter importer(data, dir, *model);
  if (!importer.run()) {
    // run() adds meshes as it goes, so a failure late in the file would otherwise leave the
    // earlier ones behind.
    model->clear();
    SDL_SetError("File \"%s\" is corrupt", name.c_str());
    return -1;
  }
  return 0;
}
