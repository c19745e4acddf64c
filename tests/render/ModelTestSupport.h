#ifndef MORROWGLEAM_TESTS_RENDER_MODELTESTSUPPORT_H
#define MORROWGLEAM_TESTS_RENDER_MODELTESTSUPPORT_H

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "render/Mesh.h"
#include "render/TextureSource.h"

// Stands in for the renderer's texture registry: names are shared without regard to case, a
// texture "loads" (when requireFiles is set) only if its file exists as the renderer finds data
// files, ids count up from 1, and every request is remembered.
class cFakeTextures : public cTextureSource {
 public:
  cFakeTextures() { m_previous = cTextureSource::install(this); }
  ~cFakeTextures() override { cTextureSource::install(m_previous); }

  int load(const char* fileName) override {
    requests.push_back(fileName);
    for (size_t i = 0; i < loaded.size(); ++i)
      if (strcasecmp(loaded[i].c_str(), fileName) == 0) return static_cast<int>(i) + 1;
    if (requireFiles) {
      FILE* f = platform::openDataFile(fileName, "rb");
      if (!f) return -1;
      fclose(f);
    }
    loaded.push_back(fileName);
    return static_cast<int>(loaded.size());
  }

  std::string name(int id) const override {
    if (id < 1 || id > static_cast<int>(loaded.size())) return std::string();
    return loaded[static_cast<size_t>(id) - 1];
  }

  bool requireFiles = false;
  std::vector<std::string> requests;
  std::vector<std::string> loaded;

 private:
  cTextureSource* m_previous;
};

// Little-endian bytes laid out by hand, the way the file formats describe them.
class cBytes {
 public:
  cBytes& u8(uint8_t v) {
    data.push_back(v);
    return *this;
  }
  cBytes& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
  cBytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
  cBytes& f32(float f) {
    uint32_t bits;
    static_assert(sizeof bits == sizeof f, "IEEE single floats");
    __builtin_memcpy(&bits, &f, sizeof bits);
    return u32(bits);
  }
  cBytes& text(const std::string& s) {
    data.insert(data.end(), s.begin(), s.end());
    return *this;
  }
  cBytes& cstr(const std::string& s) { return text(s).u8(0); }
  cBytes& append(const cBytes& other) {
    data.insert(data.end(), other.data.begin(), other.data.end());
    return *this;
  }
  std::string str() const { return std::string(data.begin(), data.end()); }

  std::vector<uint8_t> data;
};

// A cube of twelve outward-facing (counter-clockwise) triangles; with shared corners it has 8
// vertices, else 24 (four per side), at the same 8 positions either way.
inline cMesh makeCube(bool shareCorners) {
  const cVector3 corner[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  // Every side is split along the diagonal through corners 0, 2, 5 and 7, so that each corner
  // meets its three sides alike and its smooth normal points along the cube's diagonal.
  const uint32_t tri[36] = {0, 3, 2, 0, 2, 1, 4, 5, 7, 5, 6, 7, 0, 1, 5, 0, 5, 4,
                            3, 7, 2, 7, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 5, 2, 6, 5};
  cMesh mesh;
  if (shareCorners) {
    mesh.vertices.assign(corner, corner + 8);
    mesh.faces.assign(tri, tri + 36);
  } else {
    for (uint32_t side = 0; side < 6; ++side) {
      std::vector<uint32_t> used;
      for (uint32_t k = 0; k < 6; ++k) {
        const uint32_t c = tri[side * 6 + k];
        size_t local = 0;
        while (local < used.size() && used[local] != c) ++local;
        if (local == used.size()) {
          used.push_back(c);
          mesh.vertices.push_back(corner[c]);
        }
        mesh.faces.push_back(static_cast<uint32_t>(side * 4 + local));
      }
    }
  }
  mesh.faceTexCoords = mesh.faces;
  return mesh;
}

#endif
