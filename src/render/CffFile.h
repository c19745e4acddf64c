#ifndef MORROWGLEAM_RENDER_CFFFILE_H
#define MORROWGLEAM_RENDER_CFFFILE_H

#include <string>
#include <vector>

#include "math/Vector3.h"

class cAnimPart;
struct cTagRecord;

// The game's own file of one animated part: counts, tags, animation records and meshes, one
// field after another, little-endian, no offsets.
class cCffFile {
 public:
  static constexpr int HEADER_SIZE = 24;
  static constexpr int TEXTURE_NAME_LENGTH = 512;

  static bool write(const cAnimPart& part, const std::string& fileName);
  static std::vector<unsigned char> encode(const cAnimPart& part);
  // False for a missing file and for one whose counts do not fit it or index past its vertices.
  static bool read(cAnimPart& part, const std::string& fileName, bool toGameFrame);
  static bool decode(cAnimPart& part, const std::vector<unsigned char>& bytes, bool toGameFrame);

  // MD3 files are z-up; the game is y-up and faces -z: (x, y, z) becomes (-y, z, -x).
  static cVector3 toGameFrame(const cVector3& v) { return cVector3(-v.y, v.z, -v.x); }
  // The same turn for a tag, so that children still hang the same way after it.
  static void tagToGameFrame(cTagRecord& tag);
};

#endif
