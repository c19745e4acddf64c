#ifndef MORROWGLEAM_RENDER_TEXTURESOURCE_H
#define MORROWGLEAM_RENDER_TEXTURESOURCE_H

#include <string>

// Where the model code gets its textures: the renderer's registry in the game. The model files
// only store texture file names, so reading and writing them needs nothing else, and a stand-in
// can take the renderer's place where no window is open (the converters, the tests).
class cTextureSource {
 public:
  virtual ~cTextureSource() = default;
  // Texture id for a data path, shared by name without regard to case; -1 when it fails.
  virtual int load(const char* fileName);
  // The file name the texture was loaded from; empty for an unknown id.
  virtual std::string name(int id) const;

  // The source in use; the renderer's registry unless another was installed.
  static cTextureSource* current();
  // Installs a source (null puts the renderer's back) and returns the one it replaces.
  static cTextureSource* install(cTextureSource* source);
};

#endif
