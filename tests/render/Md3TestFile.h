/*
 * Describes an MD3 model in plain structs and turns it into the bytes of a file. A test fills in
 * frames, tags and surfaces, then calls build for the bytes or buildString for text to write to
 * disk. The counts and lists are written without being compared, so the caller keeps them in step:
 * tags holds frames * numTags entries, and each surface has vertices for the same number of
 * frames. To get a damaged file, a test changes the built bytes with patch and the field offsets.
 */
#ifndef MORROWGLEAM_TESTS_RENDER_MD3TESTFILE_H
#define MORROWGLEAM_TESTS_RENDER_MD3TESTFILE_H

// Builds MD3 files byte by byte, the way an exporter lays them out, so the importer is tested on
// files it did not write itself.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct cTestSurface {
  std::string name;
  int vertsPerFrame = 0;
  // frames * vertsPerFrame positions in MD3 units (1/64).
  std::vector<std::array<int16_t, 3>> vertices;
  // Three vertex indices per triangle, counted from the surface's own first vertex and shared by
  // all frames.
  std::vector<uint32_t> triangles;
  // Two floats per vertex.
  std::vector<float> st;
};

struct cTestTag {
  std::string name;
  std::array<float, 3> origin{{0, 0, 0}};
  // Three rows of three floats; the default is the identity, meaning no rotation.
  std::array<float, 9> axis{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
};

class cMd3TestFile {
 public:
  int frames = 1;
  int numTags = 0;
  // frames * numTags, frame-major.
  std::vector<cTestTag> tags;
  std::vector<cTestSurface> surfaces;
  char magic[4] = {'I', 'D', 'P', '3'};
  int32_t version = 15;

  // Offsets of the header fields, for tests that break a file on purpose.
  static constexpr size_t FRAMES_FIELD = 76;
  static constexpr size_t TAGS_FIELD = 80;
  static constexpr size_t SURFACES_FIELD = 84;
  static constexpr size_t OFS_TAGS_FIELD = 96;
  static constexpr size_t OFS_SURFACES_FIELD = 100;

  std::vector<unsigned char> build() const {
    std::vector<unsigned char> out;
    out.insert(out.end(), magic, magic + 4);
    i32(out, version);
    text(out, "character", 64);
    i32(out, 0);
    i32(out, frames);
    i32(out, numTags);
    i32(out, static_cast<int32_t>(surfaces.size()));
    i32(out, 0);
    // Four magic bytes, the version, 64 name bytes and nine more 32-bit fields add up to 108.
    const int32_t ofsFrames = 108;
    // A frame takes ten floats and 16 name bytes, 56 in all, so two frames put the tags at 108 +
    // 112 = 220.
    const int32_t ofsTags = ofsFrames + 56 * frames;
    // Uses the length of the list and not frames * numTags, so the surface offset stays right for
    // the bytes really written.
    const int32_t ofsSurfaces = ofsTags + 112 * static_cast<int32_t>(tags.size());
    i32(out, ofsFrames);
    i32(out, ofsTags);
    i32(out, ofsSurfaces);
    // The file size is not known until the surfaces are out, so its place is remembered, filled
    // with zero and patched at the end.
    const size_t eofField = out.size();
    i32(out, 0);
    for (int f = 0; f < frames; ++f) {
      for (int i = 0; i < 10; ++i) f32(out, 0.0f);
      text(out, "frame", 16);
    }
    for (const cTestTag& tag : tags) {
      text(out, tag.name, 64);
      for (float v : tag.origin) f32(out, v);
      for (float v : tag.axis) f32(out, v);
    }
    for (const cTestSurface& s : surfaces) surface(out, s);
    patch(out, eofField, static_cast<int32_t>(out.size()));
    return out;
  }

  std::string buildString() const {
    const std::vector<unsigned char> b = build();
    return std::string(b.begin(), b.end());
  }

  // Overwrites four existing bytes, lowest byte first, so at + 3 must lie inside the buffer. The
  // unsigned cast gives negative values a defined pattern: -1 becomes four 0xff bytes.
  static void patch(std::vector<unsigned char>& out, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i));
  }

  // One triangle per frame: a convenient part that needs nothing else.
  static cTestSurface triangle(const std::string& name, int frames, int16_t lift = 0) {
    cTestSurface s;
    s.name = name;
    s.vertsPerFrame = 3;
    for (int f = 0; f < frames; ++f) {
      // Each frame lies 64 units, or 1.0 after import, above the one before. The sum must fit in
      // 16 bits, which with no lift allows up to 512 frames.
      const int16_t z = static_cast<int16_t>(lift + 64 * f);
      s.vertices.push_back({{0, 0, z}});
      s.vertices.push_back({{64, 0, z}});
      s.vertices.push_back({{0, 64, z}});
    }
    s.triangles = {0, 1, 2};
    s.st = {0, 0, 1, 0, 0, 1};
    return s;
  }

 private:
  static void i32(std::vector<unsigned char>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  static void i16(std::vector<unsigned char>& out, int16_t v) {
    out.push_back(static_cast<unsigned char>(v & 0xff));
    out.push_back(static_cast<unsigned char>((static_cast<uint16_t>(v) >> 8) & 0xff));
  }
  static void f32(std::vector<unsigned char>& out, float f) {
    uint32_t bits;
    // Copies the bit pattern, since a cast would convert the number instead.
    std::memcpy(&bits, &f, 4);
    i32(out, static_cast<int32_t>(bits));
  }
  // Pads with zeros up to width and cuts longer text, so a name that fills the field has no
  // terminator.
  static void text(std::vector<unsigned char>& out, const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) out.push_back(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
  }

  // Offsets count from the start of the surface, not of the file. For a single-frame triangle the
  // indices start at 176, the texture coordinates at 188, the positions at 212, and the surface
  // ends at 236. The blocks below must be written in this same order.
  void surface(std::vector<unsigned char>& out, const cTestSurface& s) const {
    const int32_t numTris = static_cast<int32_t>(s.triangles.size() / 3);
    const int32_t ofsShaders = 108;
    const int32_t ofsTris = ofsShaders + 68;
    const int32_t ofsSt = ofsTris + 12 * numTris;
    const int32_t ofsXyz = ofsSt + 8 * s.vertsPerFrame;
    const int32_t ofsEnd = ofsXyz + 8 * static_cast<int32_t>(s.vertices.size());
    out.insert(out.end(), magic, magic + 4);
    text(out, s.name, 64);
    i32(out, 0);
    i32(out, frames);
    i32(out, 1);
    i32(out, s.vertsPerFrame);
    i32(out, numTris);
    i32(out, ofsTris);
    i32(out, ofsShaders);
    i32(out, ofsSt);
    i32(out, ofsXyz);
    i32(out, ofsEnd);
    text(out, "textures/unused", 64);
    i32(out, 0);
    for (uint32_t t : s.triangles) i32(out, static_cast<int32_t>(t));
    for (float v : s.st) f32(out, v);
    for (const auto& v : s.vertices) {
      i16(out, v[0]);
      i16(out, v[1]);
      i16(out, v[2]);
      // A vertex record is 8 bytes; the fourth 16-bit slot after the position is left at zero.
      i16(out, 0);
    }
  }
};

#endif
