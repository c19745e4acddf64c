#ifndef MORROWGLEAM_RENDER_MD3READER_H
#define MORROWGLEAM_RENDER_MD3READER_H

#include <string>
#include <vector>

class cAnimPart;

// MD3 version 15, as character exporters write it. The reader takes the whole file from memory
// and refuses any header whose offsets or counts reach outside it.
class cMd3Reader {
 public:
  static constexpr int HEADER_SIZE = 108;
  static constexpr int SURFACE_HEADER_SIZE = 108;
  static constexpr int VERSION = 15;
  static constexpr float COORDINATE_SCALE = 1.0f / 64.0f;

  // False with the SDL error string set ("... is not valid!"); the part is then left cleared.
  static bool read(const std::vector<unsigned char>& bytes, const std::string& fileName, cAnimPart& part);
};

#endif
