#include "render/Md3Reader.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

#include "render/AnimPart.h"
#include "render/CffByteReader.h"

namespace {

struct cSurfaceHeader {
  std::string name;
  int32_t numFrames, numShaders, numVerts, numTris;
  int32_t ofsTris, ofsShaders, ofsSt, ofsXyz, ofsEnd;
};

bool invalid(const std::string& fileName, cAnimPart& part) {
  part.clear();
  SDL_SetError("%s is not valid!", fileName.c_str());
  return false;
}

void readTag(cCffByteReader& in, cTagRecord& tag) {
  const std::string name = in.text(cTagRecord::NAME_LENGTH);
  tag.setName(name);
  tag.origin.x = in.f32();
  tag.origin.y = in.f32();
  tag.origin.z = in.f32();
  for (cVector3& row : tag.axis) {
    row.x = in.f32();
    row.y = in.f32();
    row.z = in.f32();
  }
}

cSurfaceHeader readSurfaceHeader(cCffByteReader& in) {
  cSurfaceHeader h;
  in.u32();  // the surface's own ident; exporters disagree on it and nothing depends on it
  h.name = in.text(64);
  in.u32();  // flags
  h.numFrames = in.i32();
  h.numShaders = in.i32();
  h.numVerts = in.i32();
  h.numTris = in.i32();
  h.ofsTris = in.i32();
  h.ofsShaders = in.i32();
  h.ofsSt = in.i32();
  h.ofsXyz = in.i32();
  h.ofsEnd = in.i32();
  return h;
}

bool headerSane(const cSurfaceHeader& h, int frames) {
  return h.numFrames == frames && h.numShaders >= 0 && h.numVerts >= 0 && h.numTris >= 0 && h.ofsTris >= 0 &&
         h.ofsSt >= 0 && h.ofsXyz >= 0 && h.ofsEnd > 0;
}

// Triangles, texture coordinates and all frames of vertices of one surface at base.
bool readSurfaceBody(cCffByteReader& in, uint64_t base, const cSurfaceHeader& h, cAnimMesh& mesh) {
  mesh.name = h.name;
  mesh.verticesPerFrame = h.numVerts;
  if (!in.seek(base + h.ofsTris) || !in.fits(h.numTris, 12)) return false;
  mesh.faces.resize(3 * static_cast<size_t>(h.numTris));
  for (uint32_t& index : mesh.faces) {
    index = in.u32();
    if (index >= static_cast<uint32_t>(h.numVerts)) return false;
  }
  if (!in.seek(base + h.ofsSt) || !in.fits(h.numVerts, 8)) return false;
  mesh.texCoords.resize(2 * static_cast<size_t>(h.numVerts));
  for (size_t i = 0; i < mesh.texCoords.size(); i += 2) {
    mesh.texCoords[i] = in.f32();
    mesh.texCoords[i + 1] = -in.f32();
  }
  const uint64_t count = static_cast<uint64_t>(h.numFrames) * static_cast<uint64_t>(h.numVerts);
  if (!in.seek(base + h.ofsXyz) || !in.fits(count, 8)) return false;
  mesh.vertices.resize(count);
  for (cVector3& v : mesh.vertices) {
    v.x = in.i16() * cMd3Reader::COORDINATE_SCALE;
    v.y = in.i16() * cMd3Reader::COORDINATE_SCALE;
    v.z = in.i16() * cMd3Reader::COORDINATE_SCALE;
    in.i16();  // the packed normal; normals are worked out from the triangles instead
  }
  return in.ok();
}

}  // namespace

bool cMd3Reader::read(const std::vector<unsigned char>& bytes, const std::string& fileName, cAnimPart& part) {
  part.clear();
  cCffByteReader in(bytes);
  char magic[4] = {0};
  in.raw(magic, 4);
  const int32_t version = in.i32();
  in.text(64);
  in.u32();  // flags
  const int32_t numFrames = in.i32();
  const int32_t numTags = in.i32();
  const int32_t numSurfaces = in.i32();
  in.i32();  // skins: textures come from the .skin file
  in.i32();  // frame records: bounds and radius, not used
  const int32_t ofsTags = in.i32();
  const int32_t ofsSurfaces = in.i32();
  in.i32();  // end offset
  if (!in.ok() || std::memcmp(magic, "IDP3", 4) != 0 || version != VERSION) return invalid(fileName, part);
  if (numFrames < 1 || numTags < 0 || numSurfaces < 0 || ofsTags < 0 || ofsSurfaces < 0) return invalid(fileName, part);

  const uint64_t tagCount = static_cast<uint64_t>(numFrames) * static_cast<uint64_t>(numTags);
  if (!in.seek(ofsTags) || !in.fits(tagCount, cTagRecord::FILE_SIZE)) return invalid(fileName, part);
  part.numFrames = numFrames;
  part.numTags = numTags;
  part.tagBlockLength = ofsSurfaces - ofsTags;
  part.tags.resize(tagCount);
  for (cTagRecord& tag : part.tags) readTag(in, tag);
  part.attachments.assign(numTags, nullptr);

  uint64_t base = static_cast<uint64_t>(ofsSurfaces);
  // Surfaces of a well-formed file keep their data apart, so together they claim no more bytes than the
  // file has; headers that all point at one block would otherwise each be given its own copy.
  uint64_t claimed = 0;
  for (int32_t s = 0; s < numSurfaces; ++s) {
    if (!in.seek(base) || !in.fits(1, SURFACE_HEADER_SIZE)) return invalid(fileName, part);
    const cSurfaceHeader h = readSurfaceHeader(in);
    if (!headerSane(h, numFrames)) return invalid(fileName, part);
    claimed += static_cast<uint64_t>(h.numTris) * 12 + static_cast<uint64_t>(h.numVerts) * 8 +
               static_cast<uint64_t>(h.numFrames) * static_cast<uint64_t>(h.numVerts) * 8;
    if (claimed > bytes.size()) return invalid(fileName, part);
    // Exporters leave empty surfaces behind (hidden helpers); they have nothing to draw.
    if (h.numVerts > 0) {
      cAnimMesh mesh;
      if (!readSurfaceBody(in, base, h, mesh)) return invalid(fileName, part);
      mesh.computeFrameNormals(true);
      part.meshes.push_back(std::move(mesh));
    }
    base += static_cast<uint64_t>(h.ofsEnd);
  }
  part.textureNames.assign(part.meshes.size(), std::string());
  return true;
}

bool cAnimPart::loadMD3(const std::string& fileName) {
  std::vector<unsigned char> bytes;
  if (!cCffByteReader::readFile(fileName, bytes)) {
    clear();
    SDL_SetError("Did not find %s!", fileName.c_str());
    return false;
  }
  return cMd3Reader::read(bytes, fileName, *this);
}
