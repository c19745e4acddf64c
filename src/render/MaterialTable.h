#ifndef MORROWGLEAM_RENDER_MATERIALTABLE_H
#define MORROWGLEAM_RENDER_MATERIALTABLE_H

#include <cstdint>
#include <string>
#include <vector>

class cMesh;
class cModel;
class cTextureSource;

struct cMaterial {
  uint8_t colour[4] = {0, 0, 0, 0};
  int textureId = -1;
};

// The distinct materials of a model while a CPM file is written or read. Files store texture
// file names, never GL names: a two-layer material's name is both file names joined by "?".
class cMaterialTable {
 public:
  std::vector<cMaterial> materials;
  // Empty for a material without texture.
  std::vector<std::string> names;
  std::vector<uint8_t> twoLayer;

  size_t size() const { return materials.size(); }
  void append(const uint8_t colour[4], int textureId, bool isTwoLayer, std::string name);

  // The first matching entry, or -1. A one-layer key matches a one-layer entry of the same
  // texture, or of the same colour when neither has a texture; a two-layer key matches a
  // two-layer entry with the same two textures.
  int find(const uint8_t colour[4], int textureId, bool isTwoLayer) const;
  int find(const cMesh& mesh) const;

  // One entry per distinct mesh material, named by the texture source.
  void build(const cModel& model, const cTextureSource& textures);
  // Loads the named textures of every entry; a texture that fails leaves -1.
  void resolve(cTextureSource& textures);
};

#endif
