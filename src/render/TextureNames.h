#ifndef MORROWGLEAM_RENDER_TEXTURENAMES_H
#define MORROWGLEAM_RENDER_TEXTURENAMES_H

#include <string>
#include <vector>

#include "render/TextureSource.h"

// Texture "loading" for model conversion without a window: each distinct name (compared without
// regard to case, as the renderer compares them) gets an id, and only the names are kept, which is
// all a CPM or octree file stores. A name is kept whether or not its picture exists, so a model
// converted before its pictures are in place still names them; the names whose picture the game
// would not find are remembered for the converter to report.
class cTextureNames : public cTextureSource {
 public:
  int load(const char* fileName) override;
  std::string name(int id) const override;
  // Names whose picture could not be found when they were first asked for, in that order.
  const std::vector<std::string>& missing() const { return m_missing; }

 private:
  std::vector<std::string> m_names;
  std::vector<std::string> m_missing;
};

#endif
