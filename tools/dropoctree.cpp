// Builds a level octree from a model without opening a window: the dropOctree console command
// for the content pipeline and for level authors at a terminal.
#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/LogMgr.h"
#include "platform/Platform.h"
#include "render/Octree.h"
#include "render/TextureSource.h"

namespace {

// With no window there is no texture registry; the octree file only needs the names back, so
// textures are numbered by name (without regard to case) and never loaded.
class cNamedTextures : public cTextureSource {
 public:
  int load(const char* fileName) override {
    for (size_t i = 0; i < m_names.size(); ++i)
      if (strcasecmp(m_names[i].c_str(), fileName) == 0) return static_cast<int>(i) + 1;
    FILE* f = platform::openDataFile(fileName, "rb");
    if (!f) {
      cLogMgr::instance()->error("Texture %s not found", fileName);
      return -1;
    }
    fclose(f);
    m_names.push_back(fileName);
    return static_cast<int>(m_names.size());
  }
  std::string name(int id) const override {
    if (id < 1 || id > static_cast<int>(m_names.size())) return std::string();
    return m_names[static_cast<size_t>(id) - 1];
  }

 private:
  std::vector<std::string> m_names;
};

}  // namespace

int main(int argc, char** argv) {
  cNamedTextures textures;
  cTextureSource::install(&textures);
  const std::vector<std::string> params(argv + 1, argv + argc);
  const int result = dropOctree(params, [](const char* line) { std::printf("%s\n", line); });
  cTextureSource::install(nullptr);
  destroyLogMgr();
  return result == 0 ? 0 : 1;
}
