#include "render/ImporterObj.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "render/ByteReader.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/TextureSource.h"

namespace {

typedef std::string_view tText;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

tText trim(tText s) {
  while (!s.empty() && (isBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Takes the next blank-separated word off the front of the text.
tText nextWord(tText& s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  size_t j = i;
  while (j < s.size() && !isBlank(s[j])) ++j;
  const tText word = s.substr(i, j - i);
  s.remove_prefix(j);
  return word;
}

// Plain decimals ("-12.375") of up to 15 digits are exact as a double quotient of two exactly
// held integers; anything longer or with an exponent goes to the standard parser.
bool parseFloat(tText word, float& value) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  const char* p = word.data();
  const char* end = p + word.size();
  const bool negative = p < end && *p == '-';
  const char* q = negative ? p + 1 : p;
  uint64_t mantissa = 0;
  int digits = 0, decimals = 0;
  bool point = false;
  for (; q < end; ++q) {
    if (*q >= '0' && *q <= '9') {
      mantissa = mantissa * 10 + static_cast<uint64_t>(*q - '0');
      ++digits;
      decimals += point;
    } else if (*q == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (q == end && digits > 0 && digits <= 15) {
    static const double POWERS[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = static_cast<double>(mantissa) / POWERS[decimals];
    value = static_cast<float>(negative ? -v : v);
    return true;
  }
  const auto result = std::from_chars(p, end, value);
  return result.ec == std::errc() && result.ptr == end;
}

// A face index: an optional minus and decimal digits, at most 18 of them. Returns where it
// stopped, or null when there was no number.
const char* parseIndex(const char* p, const char* end, long& value) {
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* start = p;
  long v = 0;
  for (; p < end && *p >= '0' && *p <= '9' && p - start < 18; ++p) v = v * 10 + (*p - '0');
  if (p == start || (p < end && *p >= '0' && *p <= '9')) return nullptr;
  value = negative ? -v : v;
  return p;
}

float floatOr(tText word, float fallback) {
  float v;
  return parseFloat(word, v) ? v : fallback;
}

std::string directoryOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

uint8_t colourByte(float value) { return static_cast<uint8_t>(std::clamp(value * 256.0f, 0.0f, 255.0f)); }

void appendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | c >> 6));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | c >> 12));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | c >> 18));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The file as UTF-8 text: a view of the bytes themselves (after any UTF-8 byte-order mark), or,
// for the UTF-16 with a byte-order mark that some Windows tools write, the text turned into
// UTF-8 in `storage`. False for UTF-16 that breaks off inside a character.
bool decodeText(const std::vector<uint8_t>& bytes, std::string& storage, tText& text) {
  const size_t n = bytes.size();
  if (n >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    if (n % 2 != 0) return false;
    const bool little = bytes[0] == 0xFF;
    storage.clear();
    storage.reserve(n / 2);
    for (size_t i = 2; i < n; i += 2) {
      uint32_t c = little ? (bytes[i] | bytes[i + 1] << 8) : (bytes[i] << 8 | bytes[i + 1]);
      if (c >= 0xD800 && c < 0xDC00 && i + 3 < n) {
        const uint32_t low = little ? (bytes[i + 2] | bytes[i + 3] << 8) : (bytes[i + 2] << 8 | bytes[i + 3]);
        if (low >= 0xDC00 && low < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      appendUtf8(storage, c);
    }
    text = storage;
    return true;
  }
  const size_t start = n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  text = tText(reinterpret_cast<const char*>(bytes.data()) + start, n - start);
  return true;
}

// Calls `line` with every line of the text, its CR and LF ends removed.
template <typename tLine>
void forEachLine(tText text, tLine line) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* stop = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!stop) stop = end;
    if (!line(trim(tText(p, static_cast<size_t>(stop - p))))) return;
    p = stop + 1;
  }
}

struct sObjMaterial {
  uint8_t colour[3] = {255, 255, 255};
  std::string textureFile;  // data path, empty for none
  int textureId = -1;
  bool textureLoaded = false;
  float scaleU = 1.0f, scaleV = 1.0f;
};

bool isNumber(tText word) {
  float v;
  return parseFloat(word, v);
}

// The texture file of a map_Kd line after its options; "-s" sets the coordinate scale.
std::string mapFile(tText rest, sObjMaterial& material) {
  std::vector<tText> words;
  for (tText w = nextWord(rest); !w.empty(); w = nextWord(rest)) words.push_back(w);
  size_t i = 0;
  while (i < words.size() && words[i].size() > 1 && words[i][0] == '-' && !isNumber(words[i])) {
    const bool scale = words[i] == "-s";
    ++i;
    std::vector<float> numbers;
    while (i + 1 < words.size() && isNumber(words[i])) numbers.push_back(floatOr(words[i++], 0.0f));
    if (scale && !numbers.empty()) {
      material.scaleU = numbers[0];
      material.scaleV = numbers.size() > 1 ? numbers[1] : 1.0f;
    }
  }
  std::string file;
  for (; i < words.size(); ++i) {
    if (!file.empty()) file += ' ';
    file.append(words[i].data(), words[i].size());
  }
  return file;
}

// One MTL library, read once however many objects use it. The first material of a name wins.
typedef std::map<std::string, sObjMaterial, std::less<>> tLibrary;

tLibrary readLibrary(const std::string& path) {
  tLibrary library;
  std::vector<uint8_t> bytes;
  std::string storage;
  tText text;
  if (!cByteReader::readFile(path, bytes) || !decodeText(bytes, storage, text)) return library;
  const std::string directory = directoryOf(path);
  sObjMaterial* current = nullptr;
  forEachLine(text, [&](tText line) {
    const tText word = nextWord(line);
    const tText rest = trim(line);
    if (word == "newmtl") {
      const auto inserted = library.emplace(std::string(rest), sObjMaterial());
      current = inserted.second ? &inserted.first->second : nullptr;
    } else if (current && word == "Kd") {
      tText numbers = rest;
      for (int i = 0; i < 3; ++i) current->colour[i] = colourByte(floatOr(nextWord(numbers), 0.0f));
    } else if (current && word == "map_Kd") {
      const std::string file = mapFile(rest, *current);
      if (!file.empty()) current->textureFile = directory + file;
    }
    return true;
  });
  return library;
}

struct sCorner {
  long vertex;
  long texCoord;  // 0: the corner names none
};

// Vertices and texture coordinates count across the whole file; each mesh keeps only those its
// faces use, each once.
class cObjImporter {
 public:
  cObjImporter(const std::string& path, cModel& model) : m_directory(directoryOf(path)), m_model(model) {}

  bool line(tText text) {
    if (text.empty() || text[0] == '#') return true;
    const tText word = nextWord(text);
    if (word == "v") {
      float a = floatOr(nextWord(text), 0.0f), b = floatOr(nextWord(text), 0.0f), c = floatOr(nextWord(text), 0.0f);
      m_vertices.emplace_back(a, c, -b);
    } else if (word == "vt") {
      cTexCoord t;
      t.u = floatOr(nextWord(text), 0.0f);
      t.v = floatOr(nextWord(text), 0.0f);
      m_texCoords.push_back(t);
    } else if (word == "f") {
      return face(text);
    } else if (word == "usemtl") {
      const tText name = trim(text);
      if (!m_started || name != m_materialName) {
        if (!finishMesh()) return false;
        m_materialName.assign(name.data(), name.size());
      }
    } else if (word == "o") {
      // Objects stay meshes of their own (a level's light-map twin is matched to its model mesh
      // by mesh); groups and vertex lines do not split a mesh.
      return finishMesh();
    } else if (word == "mtllib") {
      const tText name = trim(text);
      useLibrary(m_directory + std::string(name));
    }
    return true;
  }

  // Turns the faces since the last material change into one mesh.
  bool finishMesh() {
    m_started = true;
    if (m_corners.empty()) return true;
    const long vertexTotal = static_cast<long>(m_vertices.size());
    const long texTotal = static_cast<long>(m_texCoords.size());
    bool anyTexCoord = false;
    for (const sCorner& c : m_corners) {
      if (c.vertex < 1 || c.vertex > vertexTotal || c.texCoord < 0 || c.texCoord > texTotal) return false;
      anyTexCoord |= c.texCoord > 0;
    }
    ++m_meshStamp;
    if (m_localVertex.size() < m_vertices.size()) m_localVertex.resize(m_vertices.size(), sLocal());
    if (m_localTex.size() < m_texCoords.size()) m_localTex.resize(m_texCoords.size(), sLocal());
    cMesh mesh;
    mesh.faces.reserve(m_corners.size());
    mesh.faceTexCoords.reserve(m_corners.size());
    std::vector<cTexCoord> texCoords;
    for (const sCorner& c : m_corners) {
      mesh.faces.push_back(local(m_localVertex, c.vertex - 1, mesh.vertices, m_vertices));
      uint32_t t = 0;
      if (anyTexCoord) {
        // A corner without its own coordinate uses the mesh's first one.
        const long index = c.texCoord > 0 ? c.texCoord : m_corners.front().texCoord > 0 ? m_corners.front().texCoord : 1;
        t = local(m_localTex, index - 1, texCoords, m_texCoords);
      }
      mesh.faceTexCoords.push_back(t);
    }
    const sObjMaterial& material = lookUp(m_materialName);
    mesh.setMaterial(material.colour, material.textureId);
    if (anyTexCoord) {
      for (cTexCoord& t : texCoords) {
        t.u *= material.scaleU;
        t.v *= material.scaleV;
      }
      mesh.setTexCoords(std::move(texCoords));
    }
    m_model.addMesh(std::move(mesh));
    m_corners.clear();
    return true;
  }

 private:
  struct sLocal {
    uint32_t stamp = 0;
    uint32_t index = 0;
  };

  template <typename tItem>
  uint32_t local(std::vector<sLocal>& table, long global, std::vector<tItem>& out, const std::vector<tItem>& all) {
    sLocal& entry = table[static_cast<size_t>(global)];
    if (entry.stamp != m_meshStamp) {
      entry.stamp = m_meshStamp;
      entry.index = static_cast<uint32_t>(out.size());
      out.push_back(all[static_cast<size_t>(global)]);
    }
    return entry.index;
  }

  void useLibrary(const std::string& path) {
    for (const auto& known : m_libraries)
      if (known.first == path) return;
    m_libraries.emplace_back(path, readLibrary(path));
  }

  // The material of that name from the libraries named so far (the latest first), its texture
  // loaded on first use; white and untextured when no library has it.
  const sObjMaterial& lookUp(const std::string& name) {
    for (auto it = m_libraries.rbegin(); it != m_libraries.rend(); ++it) {
      const auto found = it->second.find(name);
      if (found == it->second.end()) continue;
      sObjMaterial& m = found->second;
      if (!m.textureLoaded) {
        m.textureLoaded = true;
        if (!m.textureFile.empty()) m.textureId = cTextureSource::current()->load(m.textureFile.c_str());
      }
      return m;
    }
    return m_white;
  }

  // Corners are "v", "v/t", "v//n" or "v/t/n"; normals are computed later, so their indices are
  // not needed. Polygons become fans of triangles.
  bool face(tText text) {
    m_polygon.clear();
    for (tText word = nextWord(text); !word.empty(); word = nextWord(text)) {
      sCorner corner;
      if (!parseCorner(word, corner)) return false;
      m_polygon.push_back(corner);
    }
    if (m_polygon.size() < 3) return false;
    for (size_t i = 1; i + 1 < m_polygon.size(); ++i) {
      m_corners.push_back(m_polygon[0]);
      m_corners.push_back(m_polygon[i]);
      m_corners.push_back(m_polygon[i + 1]);
    }
    return true;
  }

  bool parseCorner(tText word, sCorner& corner) const {
    const char* p = word.data();
    const char* end = p + word.size();
    p = parseIndex(p, end, corner.vertex);
    if (!p || corner.vertex == 0) return false;
    corner.vertex = absoluteIndex(corner.vertex, m_vertices.size());
    corner.texCoord = 0;
    if (p < end && *p == '/' && p + 1 < end && p[1] != '/') {
      p = parseIndex(p + 1, end, corner.texCoord);
      if (!p || corner.texCoord == 0) return false;
      corner.texCoord = absoluteIndex(corner.texCoord, m_texCoords.size());
    }
    if (p < end && *p != '/') return false;
    return true;
  }

  // Negative indices count back from the last entry read so far; one that reaches before the
  // first entry becomes 0 or less and is refused when its mesh is made.
  static long absoluteIndex(long index, size_t count) {
    return index < 0 ? static_cast<long>(count) + 1 + index : index;
  }

  const std::string m_directory;
  cModel& m_model;
  std::vector<std::pair<std::string, tLibrary>> m_libraries;
  sObjMaterial m_white;
  std::string m_materialName;
  bool m_started = false;
  std::vector<cVector3> m_vertices;
  std::vector<cTexCoord> m_texCoords;
  std::vector<sCorner> m_corners;  // three per triangle of the current mesh
  std::vector<sCorner> m_polygon;
  std::vector<sLocal> m_localVertex, m_localTex;
  uint32_t m_meshStamp = 0;
};

}  // namespace

int loadOBJ(const char* path, cModel* model) {
  if (!model || !path) return -1;
  std::vector<uint8_t> bytes;
  if (!cByteReader::readFile(path, bytes)) return -1;
  std::string storage;
  tText text;
  if (!decodeText(bytes, storage, text)) {
    SDL_SetError("File \"%s\" is UTF-16 text cut off inside a character", path);
    return -1;
  }
  cObjImporter importer(path, *model);
  bool ok = true;
  forEachLine(text, [&](tText line) { return ok = importer.line(line); });
  if (ok) ok = importer.finishMesh();
  if (!ok) {
    model->clear();
    SDL_SetError("File \"%s\" is corrupt", path);
    return -1;
  }
  if (model->meshCount() == 0) {
    SDL_SetError("File \"%s\" holds no faces", path);
    return -1;
  }
  return 0;
}
