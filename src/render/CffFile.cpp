/*
 * Converts an animated part to and from its binary file. Encoding builds the whole file in memory
 * before it is written; decoding reads the fields back in the same order, so a change to one side
 * needs the same change in the other. Counts are checked against the bytes left before arrays are
 * sized by them. With the turn to the game frame requested, vertices, normals and tags are all
 * turned, so they stay consistent with each other. The file methods of cAnimPart at the end only
 * forward here.
 */
#include "render/CffFile.h"

#include <cstdio>
#include <cstring>

#include "platform/Platform.h"
#include "render/AnimPart.h"
#include "render/CffByteReader.h"

namespace {

// Collects the output bytes; the byte order comes from shifts, so it does not depend on the
// machine.
class cCffWriter {
 public:
  std::vector<unsigned char> bytes;

  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    u32(bits);
  }
  void vec(const cVector3& v) {
    f32(v.x);
    f32(v.y);
    f32(v.z);
  }
  // Zero-terminated and zero-padded to width.
  void text(const char* s, size_t width) {
    // Stopping at width - 1 leaves room for at least one zero, so a longer name is cut. A null
    // pointer gives a field of zeros.
    const size_t n = s ? strnlen(s, width - 1) : 0;
    bytes.insert(bytes.end(), s, s + n);
    bytes.insert(bytes.end(), width - n, 0);
  }
};

cVector3 readVector(cCffByteReader& in) {
  cVector3 v;
  v.x = in.f32();
  v.y = in.f32();
  v.z = in.f32();
  return v;
}

// The inverse of toGameFrame: (1, 2, 3) goes to (-2, 3, -1) there and comes back as (1, 2, 3)
// here. The two must be changed together.
cVector3 fromGameFrame(const cVector3& v) { return cVector3(-v.z, -v.x, v.y); }

// Reads one mesh whose counts come first. numFrames must be above zero, which decode checks,
// because it is used as a divisor.
bool readMesh(cCffByteReader& in, int numFrames, bool toGame, cAnimMesh& mesh, std::string& textureName) {
  const uint32_t vertexCount = in.u32();
  const uint32_t normalCount = in.u32();
  const uint32_t texCoordCount = in.u32();
  const uint32_t faceCount = in.u32();
  textureName = in.text(cCffFile::TEXTURE_NAME_LENGTH);
  // Vertices and normals take three 4-byte floats, texture coordinates two, and faces three 4-byte
  // indices. Each array is tested alone, so together they may still be too long; the final ok test
  // catches that.
  if (!in.fits(vertexCount, 12) || !in.fits(normalCount, 12) || !in.fits(texCoordCount, 8) || !in.fits(faceCount, 12))
    return false;
  mesh.vertices.resize(vertexCount);
  for (cVector3& v : mesh.vertices) v = toGame ? cCffFile::toGameFrame(readVector(in)) : readVector(in);
  mesh.normals.resize(normalCount);
  for (cVector3& n : mesh.normals) n = toGame ? cCffFile::toGameFrame(readVector(in)) : readVector(in);
  mesh.texCoords.resize(2 * static_cast<size_t>(texCoordCount));
  for (float& c : mesh.texCoords) c = in.f32();
  // The vertex array holds all frames: 300 vertices over 10 frames give 30 per frame. Face indices
  // count within one frame, so the same faces serve each of them.
  mesh.verticesPerFrame = static_cast<int>(vertexCount / static_cast<uint32_t>(numFrames));
  mesh.faces.resize(3 * static_cast<size_t>(faceCount));
  for (uint32_t& index : mesh.faces) {
    index = in.u32();
    // An index of verticesPerFrame or more would reach out of its own frame, and in the last frame
    // past the array.
    if (index >= static_cast<uint32_t>(mesh.verticesPerFrame)) return false;
  }
  // Reads past the end yield zeros, which can pass the index test, so a truncated mesh is noticed
  // here.
  return in.ok();
}

}  // namespace

void cCffFile::tagToGameFrame(cTagRecord& tag) {
  tag.origin = toGameFrame(tag.origin);
  // The rotation R of the file frame becomes C R C^-1 in the game frame (C the turn above).
  const cVector3 unit[3] = {cVector3(1, 0, 0), cVector3(0, 1, 0), cVector3(0, 0, 1)};
  // The results wait in a separate array because each new column may draw on any of the old axes.
  cVector3 column[3];
  for (int j = 0; j < 3; ++j) {
    // Column j is what the turned rotation does to game axis j: take the axis back to the file
    // frame, rotate it there, then turn the result forward. For j = 0, w is (0, -1, 0); an
    // identity tag gives (0, -1, 0) again, which turns into (1, 0, 0), so identity stays identity.
    const cVector3 w = fromGameFrame(unit[j]);
    column[j] = toGameFrame(tag.axis[0] * w.x + tag.axis[1] * w.y + tag.axis[2] * w.z);
  }
  for (int j = 0; j < 3; ++j) tag.axis[j] = column[j];
}

// Coordinates go out just as the part holds them, with no axis turn. The six header fields must
// stay in the order decode reads them.
std::vector<unsigned char> cCffFile::encode(const cAnimPart& part) {
  cCffWriter out;
  out.u32(static_cast<uint32_t>(part.meshes.size()));
  out.u32(static_cast<uint32_t>(part.numTags));
  out.u32(static_cast<uint32_t>(part.numFrames));
  out.u32(static_cast<uint32_t>(part.animations.size()));
  out.u32(static_cast<uint32_t>(part.tags.size()));
  out.i32(part.tagBlockLength);
  for (const cTagRecord& tag : part.tags) {
    out.text(tag.name, cTagRecord::NAME_LENGTH);
    out.vec(tag.origin);
    for (const cVector3& row : tag.axis) out.vec(row);
  }
  for (const cAnimationRecord& a : part.animations) {
    out.text(a.name, cAnimationRecord::NAME_LENGTH);
    out.i32(a.nameHash);
    out.i32(a.firstFrame);
    out.i32(a.endFrame);
    out.i32(a.loopFrames);
    out.i32(a.fps);
  }
  for (size_t m = 0; m < part.meshes.size(); ++m) {
    const cAnimMesh& mesh = part.meshes[m];
    out.u32(static_cast<uint32_t>(mesh.vertices.size()));
    out.u32(static_cast<uint32_t>(mesh.normals.size()));
    out.u32(static_cast<uint32_t>(mesh.texCoords.size() / 2));
    out.u32(static_cast<uint32_t>(mesh.faces.size() / 3));
    // A mesh without a texture name still gets the full-width field, filled with zeros, because
    // the reader expects a fixed size.
    out.text(m < part.textureNames.size() ? part.textureNames[m].c_str() : "", TEXTURE_NAME_LENGTH);
    for (const cVector3& v : mesh.vertices) out.vec(v);
    for (const cVector3& n : mesh.normals) out.vec(n);
    for (size_t i = 0; i + 1 < mesh.texCoords.size(); i += 2) {
      out.f32(mesh.texCoords[i]);
      out.f32(mesh.texCoords[i + 1]);
    }
    for (uint32_t index : mesh.faces) out.u32(index);
  }
  return out.bytes;
}

bool cCffFile::write(const cAnimPart& part, const std::string& fileName) {
  const std::vector<unsigned char> bytes = encode(part);
  platform::makeParentDirectories(fileName);
  FILE* f = platform::openDataFile(fileName, "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

// Replaces whatever the part held. On failure the part is left cleared, never half filled.
bool cCffFile::decode(cAnimPart& part, const std::vector<unsigned char>& bytes, bool toGame) {
  part.clear();
  cCffByteReader in(bytes);
  const uint32_t meshCount = in.u32();
  const uint32_t numTags = in.u32();
  const uint32_t numFrames = in.u32();
  const uint32_t animationCount = in.u32();
  const uint32_t tagCount = in.u32();
  const int32_t tagBlockLength = in.i32();
  // There must be one tag record per tag and frame: 10 frames of 3 tags need a tagCount of 30. The
  // product is taken in 64 bits so that it cannot wrap to a matching value, and the INT32_MAX
  // limits keep the casts to int below exact.
  if (!in.ok() || numFrames == 0 || numFrames > INT32_MAX || numTags > INT32_MAX ||
      static_cast<uint64_t>(numFrames) * numTags != tagCount || !in.fits(tagCount, cTagRecord::FILE_SIZE) ||
      !in.fits(animationCount, cAnimationRecord::FILE_SIZE))
    return false;
  part.numFrames = static_cast<int>(numFrames);
  part.numTags = static_cast<int>(numTags);
  part.tagBlockLength = tagBlockLength;
  part.tags.resize(tagCount);
  for (cTagRecord& tag : part.tags) {
    tag.setName(in.text(cTagRecord::NAME_LENGTH));
    tag.origin = readVector(in);
    for (cVector3& row : tag.axis) row = readVector(in);
    if (toGame) tagToGameFrame(tag);
  }
  // Attachments belong to a tag, not to a frame of it, so there are numTags slots, all empty at
  // first.
  part.attachments.assign(numTags, nullptr);
  for (uint32_t i = 0; i < animationCount; ++i) {
    cAnimationRecord a;
    a.setName(in.text(cAnimationRecord::NAME_LENGTH));
    a.nameHash = in.i32();
    a.firstFrame = in.i32();
    a.endFrame = in.i32();
    a.loopFrames = in.i32();
    a.fps = in.i32();
    part.addAnimation(a);
  }
  // Every mesh record is at least its counts and name, which bounds the count before allocating.
  if (!in.fits(meshCount, 16 + TEXTURE_NAME_LENGTH)) {
    // Running out of bytes in the animation records ends here as well, since fits answers false
    // once the reader has failed.
    part.clear();
    return false;
  }
  for (uint32_t m = 0; m < meshCount; ++m) {
    cAnimMesh mesh;
    std::string textureName;
    if (!readMesh(in, part.numFrames, toGame, mesh, textureName)) {
      part.clear();
      return false;
    }
    part.meshes.push_back(std::move(mesh));
    part.textureNames.push_back(textureName);
  }
  // Bytes left over after the last mesh are ignored.
  return true;
}

bool cCffFile::read(cAnimPart& part, const std::string& fileName, bool toGame) {
  std::vector<unsigned char> bytes;
  if (!cCffByteReader::readFile(fileName, bytes)) {
    part.clear();
    return false;
  }
  return decode(part, bytes, toGame);
}

bool cAnimPart::writeCFF(const std::string& fileName) const { return cCffFile::write(*this, fileName); }
bool cAnimPart::readCFF(const std::string& fileName) { return cCffFile::read(*this, fileName, true); }
bool cAnimPart::readCFFRaw(const std::string& fileName) { return cCffFile::read(*this, fileName, false); }
