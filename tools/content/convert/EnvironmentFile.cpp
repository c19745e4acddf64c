/*
 * Turns a level environment into one flat byte stream and stores it. bytes() writes the header,
 * then the materials together, then the meshes, then optional fires and light colour; save() puts
 * that result on disk. There are no tags between the sections, so the order and width of the
 * writes are the format.
 */
#include "EnvironmentFile.h"

#include "render/ByteWriter.h"

namespace {

// With two layers both paths share one string, joined by "?": "a.tga" and "b.tga" become
// "a.tga?b.tga", 11 characters, stored with length 12 because the closing zero counts. The length
// is a single byte, so a joined name may have at most 254 characters.
void writeMaterial(cByteWriter& out, const sEnvironmentMesh& m) {
  out.bytes(m.colour, 3);
  out.u8(m.layers() == 2 ? 1 : 0);
  std::string name = m.texture;
  if (m.layers() == 2) name += "?" + m.secondTexture;
  if (name.empty()) {
    out.u8(0);
    return;
  }
  out.u8(static_cast<uint8_t>(name.size() + 1));
  out.bytes(name.c_str(), name.size() + 1);
}

void writeMesh(cByteWriter& out, const sEnvironmentMesh& m, uint32_t material) {
  const uint32_t vertexCount = static_cast<uint32_t>(m.vertices.size());
  const uint32_t faceCount = static_cast<uint32_t>(m.faces.size() / 3);
  const uint32_t texCount = static_cast<uint32_t>(m.texCoords.size() / 2);
  const uint8_t layers = m.layers();
  out.u32(material);
  out.u32(vertexCount);
  out.u32(faceCount);
  out.u32(texCount);
  out.u8(layers);
  out.u32(layers == 2 ? static_cast<uint32_t>(m.layer2.size() / 2) : 0);
  for (const cVector3& v : m.vertices) {
    out.f32(v.x);
    out.f32(v.y);
    out.f32(v.z);
  }
  if (layers == 2) {
    // Second-layer coordinates go out as three floats, the last one 0. This block stands where a
    // mesh with fewer layers has its single zero byte.
    for (size_t i = 0; i + 1 < m.layer2.size(); i += 2) {
      out.f32(m.layer2[i]);
      out.f32(m.layer2[i + 1]);
      out.f32(0);
    }
  } else {
    out.u8(0);  // no normals: nothing in the environment is shaded
  }
  for (float t : m.texCoords) out.f32(t);
  for (uint32_t i : m.faces) out.u32(i);
  // Corners use the coordinates of their vertex, in both layers.
  for (uint32_t i : m.faces) out.u32(texCount ? i : 0);
  if (layers == 2)
    for (uint32_t i : m.faces) out.u32(i);
}

}  // namespace

std::vector<uint8_t> sEnvironmentFile::bytes() const {
  cByteWriter out;
  out.f32(light.x);
  out.f32(light.y);
  out.f32(light.z);
  out.f32(waterSize);
  out.f32(killHeight);
  out.u8(hasWater ? 1 : 0);
  out.f32(waveScale);
  out.f32(waterHeight);
  out.u8(waveDelay);
  // A mesh's position in this list is also its material number, so both loops below must walk the
  // same list.
  std::vector<const sEnvironmentMesh*> meshes = {&backdrop, &layeredBackdrop};
  if (hasWater) meshes.push_back(&water);
  out.u32(static_cast<uint32_t>(meshes.size()));
  for (const sEnvironmentMesh* m : meshes) writeMaterial(out, *m);
  for (size_t i = 0; i < meshes.size(); ++i) writeMesh(out, *meshes[i], static_cast<uint32_t>(i));
  const bool white = lightColour[0] == 255 && lightColour[1] == 255 && lightColour[2] == 255;
  if (!fires.empty() || !white) {
    out.u32(static_cast<uint32_t>(fires.size()));
    for (const cVector3& at : fires) {
      out.f32(at.x);
      out.f32(at.y);
      out.f32(at.z);
    }
  }
  if (!white)
    for (uint8_t c : lightColour) out.u8(c);
  return out.data();
}

bool sEnvironmentFile::save(const std::string& path) const {
  cByteWriter out;
  const std::vector<uint8_t> b = bytes();
  out.bytes(b.data(), b.size());
  return out.save(path);
}
