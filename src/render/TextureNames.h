#ifndef MORROWGLEAM_RENDER_TEXTURENAMES_H
#define MORROWGLEAM_RENDER_TEXTURENAMES_H

#include <string>
#include <vector>

#include "render/TextureSource.h"

// Texture "loading" for model conversion without a window: each distinct name (compared without
// regard to case, as the renderer compares them) gets an id, and only the names are kept, which is
// all a CPM file stores.
class cTextureNames : public cTextureSource {
 public:
  int load(const char* fileName) override;
  std::string name(int id) const override;

 private:
  std::vector<std::string> m_names;
};

#endif
