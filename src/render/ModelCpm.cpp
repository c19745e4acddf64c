// The CPM file of cModel and its plain-text listing.
#include <fstream>
#include <string>

#include "core/LogMgr.h"
#include "platform/Platform.h"
#include "render/ByteReader.h"
#include "render/ByteWriter.h"
#include "render/CpmRecords.h"
#include "render/MaterialTable.h"
#include "render/Model.h"
#include "render/TextureSource.h"

namespace {

// The name's length byte counts the terminating zero.
constexpr size_t MAX_NAME_LENGTH = 254;
// materialIndex, three counts, layers, layer2Count.
constexpr uint64_t MESH_HEADER_BYTES = 4 * 4 + 1 + 4;

}  // namespace

// Writes the material count, then for each material three colour bytes, the two-layer flag, a
// length byte and the name with its zero. An eight-letter name is stored as length 9 followed by
// nine bytes. fileName serves the log message only.
void writeCpmMaterials(cByteWriter& out, const cMaterialTable& table, const char* fileName) {
  out.u32(static_cast<uint32_t>(table.size()));
  for (size_t i = 0; i < table.size(); ++i) {
    out.bytes(table.materials[i].colour, 3);
    out.u8(table.twoLayer[i]);
    std::string name = table.names[i];
    // 254 characters plus the zero make 255, the largest value the length byte can hold. The cut
    // is made on a copy, so the table keeps the full name.
    if (name.size() > MAX_NAME_LENGTH) {
      cLogMgr::instance()->error("Texture name %s is too long for model file %s, cut to %d characters", name.c_str(),
                                 fileName, static_cast<int>(MAX_NAME_LENGTH));
      name.resize(MAX_NAME_LENGTH);
    }
    if (name.empty()) {
      out.u8(0);
      continue;
    }
    out.u8(static_cast<uint8_t>(name.size() + 1));
    out.bytes(name.c_str(), name.size() + 1);
  }
}

namespace {

// Pads with zeros when the array is shorter than count. The reader takes exactly three indices per
// face, so a short array would shift everything after it.
void writeIndices(cByteWriter& out, const std::vector<uint32_t>& indices, size_t count) {
  for (size_t i = 0; i < count; ++i) out.u32(i < indices.size() ? indices[i] : 0);
}

}  // namespace

// Writes one mesh in the order readCpmMesh() expects: header, vertices, layer-2 coordinates or
// normals, texture coordinates, then the index arrays. Any change to this order or to the
// conditions has to be made in both functions, and it affects octree files too, whose leaves use
// the same record.
void writeCpmMesh(cByteWriter& out, const cMesh& mesh, int materialIndex) {
  // A material that was not found is written as index 0, because the field is unsigned.
  out.u32(static_cast<uint32_t>(materialIndex < 0 ? 0 : materialIndex));
  out.u32(static_cast<uint32_t>(mesh.vertexCount()));
  out.u32(static_cast<uint32_t>(mesh.faceCount()));
  out.u32(static_cast<uint32_t>(mesh.texCoordCount()));
  out.u8(mesh.layers);
  const bool twoLayer = mesh.layers >= 2;
  out.u32(twoLayer ? static_cast<uint32_t>(mesh.layer2Count()) : 0);
  for (const cVector3& v : mesh.vertices) {
    out.f32(v.x);
    out.f32(v.y);
    out.f32(v.z);
  }
  if (twoLayer) {
    for (const cLayer2Coord& c : mesh.layer2Coords) {
      out.f32(c.u);
      out.f32(c.v);
      out.f32(c.w);
    }
  } else if (!mesh.normals.empty() && mesh.normals.size() == mesh.vertices.size()) {
    // The flag is followed by normals without a count of their own; the reader takes one per
    // vertex. That is why normals whose number differs from the vertices are left out and flagged
    // 0.
    out.u8(1);
    for (const cVector3& n : mesh.normals) {
      out.f32(n.x);
      out.f32(n.y);
      out.f32(n.z);
    }
  } else {
    out.u8(0);
  }
  for (const cTexCoord& t : mesh.texCoords) {
    out.f32(t.u);
    out.f32(t.v);
  }
  // Taken from whole triangles, so one or two stray indices at the end of faces are not written.
  const size_t corners = static_cast<size_t>(mesh.faceCount()) * 3;
  writeIndices(out, mesh.faces, corners);
  writeIndices(out, mesh.faceTexCoords, corners);
  // The header does not announce this array; the reader decides by the same test on layers.
  if (mesh.layers == 2) writeIndices(out, mesh.faceLayer2, corners);
}

namespace {

bool readVectors(cByteReader& in, uint32_t count, std::vector<cVector3>& out) {
  // The count comes from the file, so it is checked against the input before resize() reserves
  // memory for it. Twelve bytes are three floats.
  if (!in.fits(count, 12)) return false;
  out.resize(count);
  for (cVector3& v : out)
    if (!in.f32(v.x) || !in.f32(v.y) || !in.f32(v.z)) return false;
  return true;
}

bool readIndices(cByteReader& in, uint32_t faceCount, std::vector<uint32_t>& out) {
  // Twelve bytes are the three 32-bit indices of one face.
  if (!in.fits(faceCount, 12)) return false;
  out.resize(static_cast<size_t>(faceCount) * 3);
  for (uint32_t& i : out)
    if (!in.u32(i)) return false;
  return true;
}

}  // namespace

bool readCpmMaterials(cByteReader& in, cMaterialTable& table) {
  uint32_t count;
  // colour, two-layer flag and name length: five bytes at the least.
  if (!in.u32(count) || !in.fits(count, 5)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // The file holds three colour bytes; the fourth stays 0.
    uint8_t colour[4] = {0, 0, 0, 0};
    uint8_t twoLayer, nameLength;
    if (!in.bytes(colour, 3) || !in.u8(twoLayer) || !in.u8(nameLength)) return false;
    // The length counts the terminating zero; 0 and 1 both mean no name, and no name bytes
    // follow either.
    std::string name;
    if (nameLength > 1) {
      // A length byte reaches at most 255, so the buffer holds any name.
      char buffer[256];
      if (!in.bytes(buffer, nameLength)) return false;
      // Ends the name inside the buffer even when the file's last name byte is not zero.
      buffer[nameLength - 1] = '\0';
      name = buffer;
    }
    // The texture id stays -1 until the table is resolved against a texture source.
    table.append(colour, -1, twoLayer != 0, std::move(name));
  }
  return true;
}

// Fills a fresh mesh from one record and returns false on short input, a material index outside
// the table or an index outside its array. On false the mesh may be partly filled and the callers
// do not keep it.
bool readCpmMesh(cByteReader& in, const cMaterialTable& table, cMesh& mesh) {
  uint32_t materialIndex, vertexCount, faceCount, texCoordCount, layer2Count;
  uint8_t layers;
  if (!in.u32(materialIndex) || !in.u32(vertexCount) || !in.u32(faceCount) || !in.u32(texCoordCount) ||
      !in.u8(layers) || !in.u32(layer2Count))
    return false;
  if (materialIndex >= table.size()) return false;
  const cMaterial& material = table.materials[materialIndex];
  // Colour and texture id are copied here, not looked up later, so the table must be resolved
  // before meshes that are to be drawn are read.
  for (int i = 0; i < 4; ++i) mesh.colour[i] = material.colour[i];
  mesh.textureId = material.textureId;
  mesh.layers = layers;

  if (!readVectors(in, vertexCount, mesh.vertices)) return false;
  if (layers >= 2) {
    if (!in.fits(layer2Count, 12)) return false;
    mesh.layer2Coords.resize(layer2Count);
    for (cLayer2Coord& c : mesh.layer2Coords)
      if (!in.f32(c.u) || !in.f32(c.v) || !in.f32(c.w)) return false;
  } else {
    uint8_t hasNormals;
    if (!in.u8(hasNormals)) return false;
    // Only the value 1 announces normals; after any other value the texture coordinates follow
    // directly.
    if (hasNormals == 1 && !readVectors(in, vertexCount, mesh.normals)) return false;
  }
  if (!in.fits(texCoordCount, 8)) return false;
  mesh.texCoords.resize(texCoordCount);
  for (cTexCoord& t : mesh.texCoords)
    if (!in.f32(t.u) || !in.f32(t.v)) return false;
  if (!readIndices(in, faceCount, mesh.faces) || !readIndices(in, faceCount, mesh.faceTexCoords)) return false;
  if (layers == 2 && !readIndices(in, faceCount, mesh.faceLayer2)) return false;
  // Corners that name vertices or coordinates the mesh does not have would be drawn from
  // beyond its arrays.
  return mesh.indicesValid();
}


int cModel::writeCPM(const char* fileName) const {
  cMaterialTable table;
  // Mesh records name their material by index, so the table has to be complete before the first
  // one is written.
  table.build(*this, *cTextureSource::current());
  cByteWriter out;
  writeCpmMaterials(out, table, fileName);
  out.u32(static_cast<uint32_t>(meshes.size()));
  for (const cMesh& mesh : meshes) writeCpmMesh(out, mesh, table.find(mesh));
  if (!out.save(fileName)) {
    cLogMgr::instance()->error("Failed to write model file %s", fileName);
    return -1;
  }
  return 0;
}

int cModel::readCPM(const char* fileName) {
  clear();
  std::vector<uint8_t> bytes;
  if (!cByteReader::readFile(fileName, bytes)) {
    cLogMgr::instance()->error("Failed to load model file %s", fileName);
    return -1;
  }
  cByteReader in(bytes);
  cMaterialTable table;
  bool ok = readCpmMaterials(in, table);
  uint32_t count = 0;
  if (ok) {
    // Comes before the mesh loop because each mesh takes its texture id from the table as it is
    // read.
    table.resolve(*cTextureSource::current());
    ok = in.u32(count) && in.fits(count, MESH_HEADER_BYTES);
  }
  for (uint32_t i = 0; ok && i < count; ++i) {
    cMesh mesh;
    ok = readCpmMesh(in, table, mesh);
    if (ok) meshes.push_back(std::move(mesh));
  }
  if (!ok) {
    // All or nothing: one bad mesh also drops the good ones read before it.
    clear();
    cLogMgr::instance()->error("Model file %s is corrupt", fileName);
    return -1;
  }
  return 0;
}

// Writes one line per item, led by a short tag and the object and item numbers. Face lines carry
// three vertex indices, and three texture-coordinate indices more when the mesh is textured.
int cModel::writeText(const char* fileName) const {
  cMaterialTable table;
  table.build(*this, *cTextureSource::current());
  platform::makeParentDirectories(fileName);
  std::ofstream out(platform::resolveDataPath(fileName), std::ios::binary | std::ios::trunc);
  if (!out) {
    cLogMgr::instance()->error("Failed to write model file %s", fileName);
    return -1;
  }
  out << "~ Brindlecast file version 1.0\n";
  out << "~ Plain listing of a static model: materials, then objects with vertices and faces\n";
  out << "~ File " << fileName << "\n";
  out << "~ " << meshes.size() << " Objects\n";
  out << "~ " << table.size() << " Materials\n\n";
  for (size_t i = 0; i < table.size(); ++i) {
    const uint8_t* c = table.materials[i].colour;
    out << "mc " << i << "  " << int(c[0]) << " " << int(c[1]) << " " << int(c[2]) << "\n";
    if (!table.names[i].empty()) out << "mt " << i << "  " << table.names[i] << "\n";
    out << "\n";
  }
  out << "\n";
  for (size_t k = 0; k < meshes.size(); ++k) {
    const cMesh& mesh = meshes[k];
    out << "~ Object " << k << "\n\n";
    out << "om " << k << "  " << table.find(mesh) << "\n\n";
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
      const cVector3& v = mesh.vertices[i];
      out << "ov " << k << " " << i << "  " << v.x << " " << v.y << " " << v.z << "\n";
    }
    out << "\n";
    const bool textured = mesh.textured();
    if (textured) {
      for (size_t j = 0; j < mesh.texCoords.size(); ++j)
        out << "otc " << k << " " << j << "  " << mesh.texCoords[j].u << "  " << mesh.texCoords[j].v << "\n";
      out << "\n";
    }
    for (int f = 0; f < mesh.faceCount(); ++f) {
      // Entries 0 to 2 are vertex indices and 3 to 5 texture-coordinate indices; the layer-2
      // indices in 6 to 8 are not listed.
      const std::array<uint32_t, 9> face = mesh.getFace(f);
      out << "of " << k << " " << f << "  " << face[0] << " " << face[1] << " " << face[2];
      if (textured) out << " " << face[3] << " " << face[4] << " " << face[5];
      out << "\n";
    }
    out << "\n";
  }
  // Closing flushes the buffered text, so a write that fails at the very end still shows in the
  // stream state tested next.
  out.close();
  if (!out) {
    cLogMgr::instance()->error("Failed to write model file %s", fileName);
    return -1;
  }
  return 0;
}
