#include "render/ImporterObj.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "render/ByteReader.h"
#include "render/Mesh.h"
#include "render/Model.h"
#include "render/TextureSource.h"

namespace {

// The text split into lines, without their CR or LF ends.
std::vector<std::string> readLines(const std::string& path, bool& opened) {
  std::vector<uint8_t> bytes;
  opened = cByteReader::readFile(path, bytes);
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (b != '\r') {
      line.push_back(static_cast<char>(b));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

// Splits "word rest" at the first blank.
void splitWord(const std::string& line, std::string& word, std::string& rest) {
  const std::string t = trim(line);
  const size_t blank = t.find_first_of(" \t");
  word = t.substr(0, blank);
  rest = blank == std::string::npos ? std::string() : trim(t.substr(blank));
}

std::string directoryOf(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

uint8_t colourByte(float value) { return static_cast<uint8_t>(std::clamp(value * 256.0f, 0.0f, 255.0f)); }

bool isNumber(const std::string& word) {
  if (word.empty()) return false;
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return end && *end == '\0';
}

struct cObjMaterial {
  uint8_t colour[3] = {255, 255, 255};
  int textureId = -1;
  float scaleU = 1.0f, scaleV = 1.0f;
};

// The texture file of a map_Kd line after its options; "-s" sets the coordinate scale.
std::string mapFile(const std::string& rest, cObjMaterial& material) {
  std::istringstream in(rest);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  size_t i = 0;
  while (i < words.size() && words[i].size() > 1 && words[i][0] == '-' && !isNumber(words[i])) {
    const bool scale = words[i] == "-s";
    ++i;
    std::vector<float> numbers;
    while (i < words.size() && isNumber(words[i]) && i + 1 < words.size())
      numbers.push_back(std::strtof(words[i++].c_str(), nullptr));
    if (scale && !numbers.empty()) {
      material.scaleU = numbers[0];
      material.scaleV = numbers.size() > 1 ? numbers[1] : 1.0f;
    }
  }
  std::string file;
  for (; i < words.size(); ++i) file += (file.empty() ? "" : " ") + words[i];
  return file;
}

cObjMaterial lookUpMaterial(const std::string& libraryPath, const std::string& name) {
  cObjMaterial material;
  bool opened;
  const std::vector<std::string> lines = readLines(libraryPath, opened);
  if (!opened) return material;
  bool found = false;
  for (const std::string& line : lines) {
    std::string word, rest;
    splitWord(line, word, rest);
    if (word == "newmtl") {
      if (found) break;
      found = rest == name;
    } else if (found && word == "Kd") {
      std::istringstream in(rest);
      float rgb[3] = {0.0f, 0.0f, 0.0f};
      in >> rgb[0] >> rgb[1] >> rgb[2];
      for (int i = 0; i < 3; ++i) material.colour[i] = colourByte(rgb[i]);
    } else if (found && word == "map_Kd") {
      const std::string file = mapFile(rest, material);
      if (!file.empty())
        material.textureId = cTextureSource::current()->load((directoryOf(libraryPath) + file).c_str());
    }
  }
  return material;
}

struct cCorner {
  long vertex = 0;
  long texCoord = 0;
};

class cObjImporter {
 public:
  cObjImporter(const std::string& path, cModel& model) : m_directory(directoryOf(path)), m_model(model) {}

  bool line(const std::string& text) {
    std::string word, rest;
    splitWord(text, word, rest);
    if (word.empty()) return true;
    if (word == "f") return face(rest);
    if (word == "mtllib") {
      m_libraryPath = m_directory + rest;
    } else if (word == "usemtl") {
      m_materialName = rest;
    } else if (word[0] == 'v') {
      if (m_facesSeen && !finishObject()) return false;
      std::istringstream in(rest);
      if (word == "v") {
        float a = 0.0f, b = 0.0f, c = 0.0f;
        in >> a >> b >> c;
        m_vertices.emplace_back(a, c, -b);
      } else if (word == "vt") {
        cTexCoord t;
        in >> t.u >> t.v;
        m_texCoords.push_back(t);
      }
    }
    return true;
  }

  bool finishObject() {
    cMesh mesh;
    mesh.faces.reserve(m_faces.size() * 3);
    for (const cCorner& corner : m_faces) {
      const long v = corner.vertex - m_vertexBase;
      if (v < 0 || v >= static_cast<long>(m_vertices.size())) return false;
      mesh.faces.push_back(static_cast<uint32_t>(v));
      long t = 0;
      if (!m_texCoords.empty()) {
        t = corner.texCoord - m_texCoordBase;
        if (t < 0 || t >= static_cast<long>(m_texCoords.size())) return false;
      }
      mesh.faceTexCoords.push_back(static_cast<uint32_t>(t));
    }
    const cObjMaterial material = lookUpMaterial(m_libraryPath, m_materialName);
    mesh.setMaterial(material.colour, material.textureId);
    mesh.vertices = m_vertices;
    if (!m_texCoords.empty()) {
      std::vector<cTexCoord> scaled = m_texCoords;
      for (cTexCoord& t : scaled) {
        t.u *= material.scaleU;
        t.v *= material.scaleV;
      }
      mesh.setTexCoords(std::move(scaled));
    }
    m_model.addMesh(mesh);
    m_vertexBase += static_cast<long>(m_vertices.size());
    m_texCoordBase += static_cast<long>(m_texCoords.size());
    m_vertices.clear();
    m_texCoords.clear();
    m_faces.clear();
    m_facesSeen = false;
    m_materialName.clear();
    return true;
  }

 private:
  // Corners are "v", "v/t", "v//n" or "v/t/n"; normals are computed later, so their indices are
  // not needed. Polygons become fans of triangles.
  bool face(const std::string& rest) {
    std::istringstream in(rest);
    std::vector<cCorner> corners;
    for (std::string word; in >> word;) {
      cCorner corner;
      if (!parseCorner(word, corner)) return false;
      corners.push_back(corner);
    }
    if (corners.size() < 3) return false;
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
      m_faces.push_back(corners[0]);
      m_faces.push_back(corners[i]);
      m_faces.push_back(corners[i + 1]);
    }
    m_facesSeen = true;
    return true;
  }

  bool parseCorner(const std::string& word, cCorner& corner) const {
    const char* text = word.c_str();
    char* end = nullptr;
    corner.vertex = std::strtol(text, &end, 10);
    if (end == text) return false;
    corner.vertex = absoluteIndex(corner.vertex, m_vertexBase, m_vertices.size());
    if (*end == '/' && end[1] != '/' && end[1] != '\0') {
      const char* t = end + 1;
      corner.texCoord = std::strtol(t, &end, 10);
      if (end == t) return false;
      corner.texCoord = absoluteIndex(corner.texCoord, m_texCoordBase, m_texCoords.size());
    } else {
      // A corner without its own coordinate uses the object's first one.
      corner.texCoord = m_texCoordBase;
    }
    return true;
  }

  // Negative indices count back from the last entry read so far.
  static long absoluteIndex(long index, long base, size_t count) {
    return index < 0 ? base + static_cast<long>(count) + index : index;
  }

  const std::string m_directory;
  cModel& m_model;
  std::string m_libraryPath;
  std::string m_materialName;
  std::vector<cVector3> m_vertices;
  std::vector<cTexCoord> m_texCoords;
  std::vector<cCorner> m_faces;  // three corners per triangle
  long m_vertexBase = 1;
  long m_texCoordBase = 1;
  bool m_facesSeen = false;
};

}  // namespace

int loadOBJ(const char* path, cModel* model) {
  if (!model || !path) return -1;
  bool opened;
  const std::vector<std::string> lines = readLines(path, opened);
  if (!opened) return -1;
  cObjImporter importer(path, *model);
  bool ok = true;
  for (size_t i = 0; ok && i < lines.size(); ++i) ok = importer.line(lines[i]);
  if (ok) ok = importer.finishObject();
  if (!ok) {
    model->clear();
    SDL_SetError("File \"%s\" is corrupt", path);
    return -1;
  }
  return 0;
}
