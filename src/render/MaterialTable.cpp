/*
 * Keeps the distinct materials of a model in three parallel vectors, where the same index means
 * the same material. build() walks the meshes and appends an entry when find() has none; resolve()
 * goes the other way and turns stored names back into texture ids. In a two-layer entry the first
 * two colour bytes hold the id of the second texture, so they are compared as part of the key and
 * not as a colour.
 */
#include "render/MaterialTable.h"

#include "render/Mesh.h"
#include "render/Model.h"
#include "render/TextureSource.h"

void cMaterialTable::append(const uint8_t colour[4], int textureId, bool isTwoLayer, std::string name) {
  cMaterial m;
  for (int i = 0; i < 4; ++i) m.colour[i] = colour[i];
  m.textureId = textureId;
  materials.push_back(m);
  names.push_back(std::move(name));
  twoLayer.push_back(isTwoLayer ? 1 : 0);
}

int cMaterialTable::find(const uint8_t colour[4], int textureId, bool isTwoLayer) const {
  for (size_t i = 0; i < materials.size(); ++i) {
    const cMaterial& m = materials[i];
    if (isTwoLayer) {
      if (twoLayer[i] && m.colour[0] == colour[0] && m.colour[1] == colour[1] && m.textureId == textureId)
        return static_cast<int>(i);
      continue;
    }
    if (twoLayer[i]) continue;
    // A colour match alone would hand a textured mesh an untextured material and lose its
    // texture in the file, so it counts only between untextured ones.
    const bool sameColour = m.colour[0] == colour[0] && m.colour[1] == colour[1] && m.colour[2] == colour[2];
    if (sameColour && m.textureId < 1 && textureId < 1) return static_cast<int>(i);
    // The colour is not compared here, so textured meshes that differ only in colour share the
    // first one's entry.
    if (m.textureId >= 0 && m.textureId == textureId) return static_cast<int>(i);
  }
  return -1;
}

int cMaterialTable::find(const cMesh& mesh) const { return find(mesh.colour, mesh.textureId, mesh.layers >= 2); }

void cMaterialTable::build(const cModel& model, const cTextureSource& textures) {
  for (const cMesh& mesh : model.meshes) {
    if (find(mesh) >= 0) continue;
    const bool isTwoLayer = mesh.layers >= 2;
    std::string name;
    if (mesh.textureId >= 0) {
      name = textures.name(mesh.textureId);
      if (isTwoLayer) name += "?" + textures.name(mesh.secondTexture());
    }
    append(mesh.colour, mesh.textureId, isTwoLayer, std::move(name));
  }
}

void cMaterialTable::resolve(cTextureSource& textures) {
  for (size_t i = 0; i < materials.size(); ++i) {
    cMaterial& m = materials[i];
    const std::string& name = names[i];
    if (name.empty()) {
      // Without a name the entry becomes untextured, whatever id it held before.
      m.textureId = -1;
      continue;
    }
    const size_t mark = name.find('?');
    // A two-layer entry whose name has no "?" is loaded as a single texture and keeps its colour
    // bytes.
    if (twoLayer[i] && mark != std::string::npos) {
      m.textureId = textures.load(name.substr(0, mark).c_str());
      // Two bytes cannot hold -1: a second texture that fails becomes GL's "no texture".
      int second = textures.load(name.substr(mark + 1).c_str());
      if (second < 0) second = 0;
      // Low byte first: id 300 is stored as 44 and 1.
      m.colour[0] = static_cast<uint8_t>(second % 256);
      m.colour[1] = static_cast<uint8_t>((second / 256) % 256);
    } else {
      m.textureId = textures.load(name.c_str());
    }
  }
}
