// Pictures and models: TGA, BMP, PNG, JPEG and SGI pictures, CPM, 3DS, OBJ with MTL, MD3 with
// skins, CFF and animation lists.
#include <cstring>
#include <vector>

#include "../FuzzTargets.h"
#include "render/AnimModel.h"
#include "render/AnimPart.h"
#include "render/CffFile.h"
#include "render/Image.h"
#include "render/Importer3ds.h"
#include "render/ImporterObj.h"
#include "render/Md3Reader.h"
#include "render/Model.h"

namespace fuzz {

void image(const uint8_t* data, size_t size) {
  static const char* const NAMES[] = {"input.tga", "input.bmp", "input.png", "input.jpg", "input.rgb"};
  // The count passed to choose has to match the entries of NAMES, because the choice is used as an
  // index into it.
  const sSplit split = choose(data, size, 5);
  writeFile(NAMES[split.choice], split.data, split.size);
  cImage picture;
  picture.load(NAMES[split.choice]);
}

void cpm(const uint8_t* data, size_t size) {
  writeFile("input.cpm", data, size);
  cModel model;
  model.readCPM("input.cpm");
}

void model3ds(const uint8_t* data, size_t size) {
  writeFile("input.3ds", data, size);
  cModel model;
  load3DS("", "input.3ds", &model);
}

// The OBJ text, then a zero byte, then the text of its material library "input.mtl".
void obj(const uint8_t* data, size_t size) {
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  // Only the first zero divides the input: for the five bytes a, b, 0, c, d objSize is 2 and the
  // library gets 5 - 2 - 1 = 2 bytes, c and d.
  const size_t objSize = zero ? static_cast<size_t>(zero - data) : size;
  writeFile("input.obj", data, objSize);
  // Without a zero the library is still written, but empty, so an earlier input's materials don't
  // carry over.
  if (zero)
    writeFile("input.mtl", zero + 1, size - objSize - 1);
  else
    writeFile("input.mtl", nullptr, 0);
  cModel model;
  loadOBJ("input.obj", &model);
}

void md3(const uint8_t* data, size_t size) {
  const sSplit split = choose(data, size, 2);
  cAnimPart part;
  if (split.choice == 0) {
    const std::vector<unsigned char> bytes(split.data, split.data + split.size);
    cMd3Reader::read(bytes, "input.md3", part);
    return;
  }
  writeFile("input.skin", split.data, split.size);
  // No model is read on this path, so the part is given three default meshes before the skin is
  // loaded.
  part.meshes.resize(3);
  part.loadSkin("", "input.skin");
}

void cff(const uint8_t* data, size_t size) {
  const sSplit split = choose(data, size, 3);
  // Choices 0 and 1 decode from memory, with decode's last argument true and false; choice 2 is
  // read from a file as an animation list.
  if (split.choice < 2) {
    const std::vector<unsigned char> bytes(split.data, split.data + split.size);
    cAnimPart part;
    cCffFile::decode(part, bytes, split.choice == 0);
    return;
  }
  writeFile("animation.cfg", split.data, split.size);
  cAnimModel model;
  model.loadAnimations("animation.cfg");
}

}  // namespace fuzz
