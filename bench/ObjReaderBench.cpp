// The OBJ reader beside assimp's on the same generated files: one object of 200,000 textured
// triangles, and 1000 to 4000 objects of 50 triangles, each with its own usemtl line into one
// material library.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "render/ImporterObj.h"
#include "render/Model.h"
#include "render/TextureNames.h"

#ifdef MORROWGLEAM_HAVE_PEERS
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

namespace {

// The folder name is fixed, so the generated files outlive the process and later runs find them
// again. Creating a folder that already exists is no error.
std::string benchDir() {
  const std::string dir = (std::filesystem::temp_directory_path() / "morrowgleam-obj-bench").string();
  std::filesystem::create_directories(dir);
  return dir;
}

// Writes mat0 to mat7. manyFile takes its material number modulo 8, so the two counts must change
// together. The red part is pasted together as text, 0.0 to 0.7, which holds only while m has one
// digit.
void writeLibrary(const std::string& dir) {
  std::ofstream out(dir + "/bench.mtl", std::ios::binary);
  for (int m = 0; m < 8; ++m)
    out << "newmtl mat" << m << "\nKa 0 0 0\nKd 0." << m << " 0.5 0.5\nKs 0 0 0\nmap_Kd tex" << m << ".png\n\n";
}

// A rippled sheet of side x side quads, two triangles each, as an exporter writes it: positions,
// coordinates and normals, then faces naming all three.
void appendSheet(std::string& text, int side, int& base, float offset) {
  char line[256];
  for (int y = 0; y <= side; ++y)
    for (int x = 0; x <= side; ++x) {
      std::snprintf(line, sizeof line, "v %.5f %.5f %.5f\nvt %.5f %.5f\nvn 0.0 0.0 1.0\n", x * 0.1f + offset, y * 0.1f,
                    0.05f * std::sin(x * 0.3f) * std::cos(y * 0.2f), x / float(side), y / float(side));
      text += line;
    }
  // A row has one vertex more than it has quads. With side 5 and base 1, w is 6 and the first quad
  // has corners 1, 2, 8 and 7, written as triangles 1 2 8 and 1 8 7.
  const int w = side + 1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // OBJ indices start at 1 and run on through the whole file. Each vertex wrote one position,
      // one coordinate and one normal, so a single index serves all three.
      const int i = base + y * w + x;
      std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\nf %d/%d/%d %d/%d/%d %d/%d/%d\n", i, i, i, i + 1,
                    i + 1, i + 1, i + w + 1, i + w + 1, i + w + 1, i, i, i, i + w + 1, i + w + 1, i + w + 1, i + w,
                    i + w, i + w);
      text += line;
    }
  // Moves past this sheet's vertices. A 5 x 5 sheet has 36, so the second object starts at 37;
  // without this its faces would name the first object's vertices.
  base += w * w;
}

// 316 x 316 quads: 199,712 triangles in one object.
std::string bigFile() {
  const std::string dir = benchDir();
  const std::string path = dir + "/big.obj";
  // Only the name is checked, so after a change to the generator the old file has to be deleted
  // before the new shape is measured.
  if (std::filesystem::exists(path)) return path;
  writeLibrary(dir);
  std::string text = "mtllib bench.mtl\no sheet\nusemtl mat0\n";
  int base = 1;
  appendSheet(text, 316, base, 0.0f);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// objects x (5 x 5 quads): 50 triangles an object, materials taken in turn.
std::string manyFile(int objects) {
  const std::string dir = benchDir();
  const std::string path = dir + "/many" + std::to_string(objects) + ".obj";
  if (std::filesystem::exists(path)) return path;
  writeLibrary(dir);
  std::string text = "mtllib bench.mtl\n";
  int base = 1;
  for (int o = 0; o < objects; ++o) {
    text += "o part" + std::to_string(o) + "\nusemtl mat" + std::to_string(o % 8) + "\n";
    // Each sheet is 0.5 wide and moves one unit along x per object, so no two overlap.
    appendSheet(text, 5, base, static_cast<float>(o));
  }
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The texture source is swapped for the whole loop and the previous one put back before names goes
// out of scope, so the installed pointer does not outlive its object. The model lives inside the
// loop, so its destruction is timed as well.
void loadOurs(benchmark::State& state, const std::string& path) {
  cTextureNames names;
  cTextureSource* previous = cTextureSource::install(&names);
  for (auto _ : state) {
    cModel model;
    if (loadOBJ(path.c_str(), &model) != 0) state.SkipWithError("OBJ load failed");
    benchmark::DoNotOptimize(model.faceTotal());
  }
  cTextureSource::install(previous);
}

void BM_ObjOurs200kTriangles(benchmark::State& state) { loadOurs(state, bigFile()); }
BENCHMARK(BM_ObjOurs200kTriangles)->Unit(benchmark::kMillisecond);

void BM_ObjOursObjects(benchmark::State& state) {
  loadOurs(state, manyFile(static_cast<int>(state.range(0))));
  // The flags turn the object count into elapsed time divided by iterations times objects, in
  // seconds: 1000 objects in 20 ms give 0.00002. If the figure rises from 1000 to 4000 objects,
  // the cost grows faster than the count.
  state.counters["per_object_us"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObjOursObjects)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

#ifdef MORROWGLEAM_HAVE_PEERS
// assimp with no post-processing: the least it does for a file.
void loadAssimp(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    // The importer owns the scene it returns and frees it when destroyed, so each pass pays for
    // teardown here too.
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene) state.SkipWithError("assimp load failed");
    benchmark::DoNotOptimize(scene);
  }
}

void BM_ObjAssimp200kTriangles(benchmark::State& state) { loadAssimp(state, bigFile()); }
BENCHMARK(BM_ObjAssimp200kTriangles)->Unit(benchmark::kMillisecond);

void BM_ObjAssimpObjects(benchmark::State& state) {
  loadAssimp(state, manyFile(static_cast<int>(state.range(0))));
  state.counters["per_object_us"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                  benchmark::Counter::kInvert);
}
BENCHMARK(BM_ObjAssimpObjects)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
