/*
 * Measures the 3DS and OBJ importers on about 100,000 triangles each, and the computing of normals
 * and edge neighbours on a mesh of half that size. All three take their geometry from one
 * generator of rippled sheets. The importer benchmarks first write it to a file in a temporary
 * folder, then load that file into a new model on each pass, so freeing the model is timed as
 * well.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "render/Importer3ds.h"
#include "render/ImporterObj.h"
#include "render/Mesh.h"
#include "render/Model.h"

namespace {

// A rippled square sheet of side x side quads (two triangles each).
void sheet(int side, std::vector<cVector3>& points, std::vector<uint32_t>& corners) {
  points.clear();
  corners.clear();
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x)
      points.emplace_back(x * 0.1f, y * 0.1f, 0.05f * std::sin(x * 0.3f) * std::cos(y * 0.2f));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // A row has side + 1 points, one more than its quads, so the point above i is i + w. With
      // side = 112, the first quad uses 0, 1, 114 and 113.
      const uint32_t i = static_cast<uint32_t>(y * (side + 1) + x);
      const uint32_t w = static_cast<uint32_t>(side + 1);
      corners.insert(corners.end(), {i, i + 1, i + w + 1, i, i + w + 1, i + w});
    }
}

// Writes little-endian 3DS chunks into a growing buffer. open() puts down the id and a zero length
// and returns where the chunk starts; close() fills in the length once the contents are known.
// Since the length reaches to the buffer's present end, inner chunks must be closed before outer
// ones, and before anything that follows them is written.
struct cChunkWriter {
  std::vector<uint8_t> bytes;
  void u16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void f32(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    u32(b);
  }
  size_t open(uint16_t id) {
    u16(id);
    u32(0);
    return bytes.size() - 6;
  }
  void close(size_t at) {
    // Includes the six bytes of id and length, as 3DS requires. The face list, for example, comes
    // to 6 + 2 + 25,088 x 8 = 200,712 bytes.
    const uint32_t length = static_cast<uint32_t>(bytes.size() - at);
    for (int k = 0; k < 4; ++k) bytes[at + 2 + k] = static_cast<uint8_t>(length >> (8 * k));
  }
};

// About 100,000 triangles in four objects (3DS counts are 16-bit).
std::string write3ds(const std::string& dir) {
  std::vector<cVector3> points;
  std::vector<uint32_t> corners;
  sheet(112, points, corners);  // 25,088 triangles per object
  cChunkWriter w;
  const size_t main = w.open(0x4D4D);
  const size_t editor = w.open(0x3D3D);
  for (int object = 0; object < 4; ++object) {
    const size_t obj = w.open(0x4000);
    // The object's name, one letter from a to d, with its closing zero.
    w.bytes.push_back('a' + object);
    w.bytes.push_back(0);
    const size_t mesh = w.open(0x4100);
    const size_t verts = w.open(0x4110);
    // 113 x 113 = 12,769 points, well within 16 bits. A larger sheet must keep both this count and
    // the face count below 65,536.
    w.u16(static_cast<uint16_t>(points.size()));
    for (const cVector3& p : points) {
      w.f32(p.x);
      w.f32(p.y + object);
      w.f32(p.z);
    }
    w.close(verts);
    const size_t faces = w.open(0x4120);
    w.u16(static_cast<uint16_t>(corners.size() / 3));
    for (size_t i = 0; i < corners.size(); i += 3) {
      w.u16(static_cast<uint16_t>(corners[i]));
      w.u16(static_cast<uint16_t>(corners[i + 1]));
      w.u16(static_cast<uint16_t>(corners[i + 2]));
      // Every face record ends with a 16-bit flags word after its three corners.
      w.u16(0);
    }
    w.close(faces);
    w.close(mesh);
    w.close(obj);
  }
  w.close(editor);
  w.close(main);
  const std::string path = dir + "/big.3ds";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(w.bytes.data()), w.bytes.size());
  return path;
}

std::string writeObj(const std::string& dir) {
  std::vector<cVector3> points;
  std::vector<uint32_t> corners;
  sheet(224, points, corners);  // 100,352 triangles
  std::string text = "o sheet\n";
  char line[128];
  for (const cVector3& p : points) {
    snprintf(line, sizeof line, "v %.4f %.4f %.4f\n", p.x, p.y, p.z);
    text += line;
  }
  for (size_t i = 0; i < corners.size(); i += 3) {
    // OBJ counts vertices from 1, while the sheet's corners count from 0.
    snprintf(line, sizeof line, "f %u %u %u\n", corners[i] + 1, corners[i + 1] + 1, corners[i + 2] + 1);
    text += line;
  }
  const std::string path = dir + "/big.obj";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string benchDir() {
  // The folder's name is fixed, so a later run overwrites the files of an earlier one.
  const std::string dir = (std::filesystem::temp_directory_path() / "morrowgleam-model-bench").string();
  std::filesystem::create_directories(dir);
  return dir;
}

void BM_Load3ds100kTriangles(benchmark::State& state) {
  const std::string dir = benchDir();
  write3ds(dir);
  for (auto _ : state) {
    cModel model;
    // The importer takes the folder, with its closing slash, and the file name separately, so the
    // path returned by write3ds is not needed here.
    if (load3DS((dir + "/").c_str(), "big.3ds", &model) != 0) state.SkipWithError("3DS load failed");
    benchmark::DoNotOptimize(model.faceTotal());
  }
}
BENCHMARK(BM_Load3ds100kTriangles)->Unit(benchmark::kMillisecond);

void BM_LoadObj100kTriangles(benchmark::State& state) {
  const std::string path = writeObj(benchDir());
  for (auto _ : state) {
    cModel model;
    if (loadOBJ(path.c_str(), &model) != 0) state.SkipWithError("OBJ load failed");
    benchmark::DoNotOptimize(model.faceTotal());
  }
}
BENCHMARK(BM_LoadObj100kTriangles)->Unit(benchmark::kMillisecond);

void BM_NormalsAndNeighbours50kTriangles(benchmark::State& state) {
  cMesh mesh;
  // Fills the mesh's own arrays directly. It is built once, and each pass computes its normals and
  // neighbours anew on the same mesh.
  sheet(159, mesh.vertices, mesh.faces);  // 50,562 triangles
  for (auto _ : state) {
    mesh.computeNormals();
    mesh.computeEdgeNeighbours();
    benchmark::DoNotOptimize(mesh.edgeNeighbours.data());
  }
}
BENCHMARK(BM_NormalsAndNeighbours50kTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
