#include "Md3Writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "FileWriter.h"

namespace {

constexpr int HEADER_SIZE = 108;
constexpr int FRAME_SIZE = 56;
constexpr int TAG_SIZE = 112;
constexpr int SURFACE_HEADER_SIZE = 108;
constexpr int SHADER_SIZE = 68;

int16_t packCoordinate(float value) {
  const long v = std::lround(value * 64.0f);
  return static_cast<int16_t>(std::max(-32767L, std::min(32767L, v)));
}

void writeVector(cByteWriter& out, sV3 v) {
  out.f32(v.x);
  out.f32(v.y);
  out.f32(v.z);
}

void writeFrames(cByteWriter& out, int frameCount, const std::vector<sMd3Surface>& surfaces) {
  for (int f = 0; f < frameCount; ++f) {
    sV3 lo = v3(1e9f, 1e9f, 1e9f), hi = v3(-1e9f, -1e9f, -1e9f);
    for (const sMd3Surface& s : surfaces) {
      const int n = s.vertexCount();
      for (int v = 0; v < n; ++v) {
        const sV3 p = s.positions[static_cast<size_t>(f) * n + v];
        lo = v3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = v3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
      }
    }
    writeVector(out, lo);
    writeVector(out, hi);
    writeVector(out, v3(0, 0, 0));
    out.f32(std::max(length(lo), length(hi)));
    char label[16];
    std::snprintf(label, sizeof label, "frame%d", f);
    out.fixedText(label, 16);
  }
}

void writeSurface(cByteWriter& out, int frameCount, const sMd3Surface& s) {
  const int verts = s.vertexCount();
  const int tris = static_cast<int>(s.triangles.size() / 3);
  const int ofsShaders = SURFACE_HEADER_SIZE;
  const int ofsTris = ofsShaders + SHADER_SIZE;
  const int ofsSt = ofsTris + tris * 12;
  const int ofsXyz = ofsSt + verts * 8;
  const int ofsEnd = ofsXyz + verts * frameCount * 8;
  out.raw("IDP3", 4);
  out.fixedText(s.name, 64);
  out.u32(0);
  out.i32(frameCount);
  out.i32(1);
  out.i32(verts);
  out.i32(tris);
  out.i32(ofsTris);
  out.i32(ofsShaders);
  out.i32(ofsSt);
  out.i32(ofsXyz);
  out.i32(ofsEnd);
  out.fixedText(s.shader, 64);
  out.i32(0);
  for (uint32_t i : s.triangles) out.u32(i);
  for (float f : s.st) out.f32(f);
  for (const sV3& p : s.positions) {
    out.u16(static_cast<uint16_t>(packCoordinate(p.x)));
    out.u16(static_cast<uint16_t>(packCoordinate(p.y)));
    out.u16(static_cast<uint16_t>(packCoordinate(p.z)));
    out.u16(0);
  }
}

}  // namespace

bool writeMd3(const std::string& path, const std::string& name, int frameCount, const std::vector<sMd3Tag>& tags,
              const std::vector<sMd3Surface>& surfaces) {
  const int tagsPerFrame = frameCount > 0 ? static_cast<int>(tags.size()) / frameCount : 0;
  for (const sMd3Surface& s : surfaces)
    if (s.positions.size() != static_cast<size_t>(frameCount) * s.vertexCount()) {
      std::fprintf(stderr, "%s: surface %s has positions for the wrong number of frames\n", path.c_str(),
                   s.name.c_str());
      return false;
    }
  cByteWriter out;
  const int ofsFrames = HEADER_SIZE;
  const int ofsTags = ofsFrames + frameCount * FRAME_SIZE;
  const int ofsSurfaces = ofsTags + static_cast<int>(tags.size()) * TAG_SIZE;
  int ofsEnd = ofsSurfaces;
  for (const sMd3Surface& s : surfaces)
    ofsEnd += SURFACE_HEADER_SIZE + SHADER_SIZE + static_cast<int>(s.triangles.size()) * 4 + s.vertexCount() * 8 +
              s.vertexCount() * frameCount * 8;
  out.raw("IDP3", 4);
  out.i32(15);
  out.fixedText(name, 64);
  out.u32(0);
  out.i32(frameCount);
  out.i32(tagsPerFrame);
  out.i32(static_cast<int>(surfaces.size()));
  out.i32(0);
  out.i32(ofsFrames);
  out.i32(ofsTags);
  out.i32(ofsSurfaces);
  out.i32(ofsEnd);
  writeFrames(out, frameCount, surfaces);
  for (const sMd3Tag& t : tags) {
    out.fixedText(t.name, 64);
    writeVector(out, t.place.o);
    for (int axis = 0; axis < 3; ++axis) writeVector(out, t.place.column(axis));
  }
  for (const sMd3Surface& s : surfaces) writeSurface(out, frameCount, s);
  return writeFile(path, out.data());
}
