/*
 * Times three stages of an animated character: converting its MD3 parts, loading the converted
 * result and preparing its shadows. A synthetic lower body, upper body and head, with skins and an
 * animation list, go into a scratch folder that becomes the working directory, so the relative
 * names used below resolve there. That folder is made once per process and shared. The load and
 * shadow benchmarks run the conversion themselves before their timed loops, so each can be run
 * alone through a filter.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/render/Md3TestFile.h"
#include "render/AnimInstance.h"
#include "render/AnimModel.h"
#include "render/Md3Convert.h"

namespace {

constexpr int FRAMES = 250;

// A closed tube of rings x segments vertices that sways from frame to frame, like a limb.
cTestSurface swayingTube(const std::string& name, int rings, int segments, float height, float radius) {
  cTestSurface s;
  s.name = name;
  s.vertsPerFrame = rings * segments;
  for (int f = 0; f < FRAMES; ++f) {
    const float sway = 0.3f * std::sin(f * 0.15f);
    for (int r = 0; r < rings; ++r) {
      // Goes from 0 at the bottom ring to 1 at the top, so the foot of the tube stays put while
      // the top sways most. The division needs at least two rings.
      const float along = static_cast<float>(r) / (rings - 1);
      for (int k = 0; k < segments; ++k) {
        const float a = 6.2831853f * k / segments;
        const float x = radius * std::cos(a) + sway * along * height;
        const float y = radius * std::sin(a);
        const float z = along * height;
        // MD3 keeps positions as 16-bit integers in steps of 1/64: a height of 20 becomes 1280,
        // and coordinates must stay below 512 in size.
        s.vertices.push_back(
            {{static_cast<int16_t>(x * 64), static_cast<int16_t>(y * 64), static_cast<int16_t>(z * 64)}});
      }
    }
  }
  for (int r = 0; r + 1 < rings; ++r) {
    for (int k = 0; k < segments; ++k) {
      // The modulo joins the last segment back to the first: with 24 segments, k = 23 in ring 0
      // gives a = 23, b = 0, c = 47, d = 24.
      const uint32_t a = r * segments + k, b = r * segments + (k + 1) % segments;
      const uint32_t c = a + segments, d = b + segments;
      s.triangles.insert(s.triangles.end(), {a, c, b, b, c, d});
    }
  }
  for (int v = 0; v < s.vertsPerFrame; ++v) s.st.insert(s.st.end(), {0.5f, 0.5f});
  return s;
}

void tags(cMd3TestFile& file, const std::vector<std::string>& names, float z) {
  file.numTags = static_cast<int>(names.size());
  // Tags are laid out frame by frame, with the names in the same order each time: 2 x 250 = 500
  // entries for the upper body.
  for (int f = 0; f < FRAMES; ++f) {
    for (const std::string& n : names) {
      cTestTag t;
      t.name = n;
      t.origin = {{0.1f * std::sin(f * 0.1f), 0, z}};
      file.tags.push_back(t);
    }
  }
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A 250-frame character (about 1760 vertices and 3300 triangles a frame) in a folder of its own.
class cBenchCharacter {
 public:
  cBenchCharacter() {
    std::string pattern = (std::filesystem::temp_directory_path() / "morrowgleam-animbench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    m_dir = pattern;
    if (chdir(m_dir.c_str()) != 0) std::abort();
    std::filesystem::create_directories("hero");
    cMd3TestFile lower;
    lower.frames = FRAMES;
    tags(lower, {"tag_torso"}, 20);
    lower.surfaces.push_back(swayingTube("l_legs", 24, 24, 20, 4));
    lower.surfaces.push_back(swayingTube("l_feet", 8, 16, 3, 5));
    writeFile("hero/hero_lower.md3", lower.buildString());
    cMd3TestFile upper;
    upper.frames = FRAMES;
    tags(upper, {"tag_head", "tag_weapon"}, 16);
    upper.surfaces.push_back(swayingTube("u_torso", 20, 24, 16, 6));
    upper.surfaces.push_back(swayingTube("u_arms", 16, 16, 14, 2));
    writeFile("hero/hero_upper.md3", upper.buildString());
    cMd3TestFile head;
    head.frames = FRAMES;
    tags(head, {"tag_head"}, 0);
    head.surfaces.push_back(swayingTube("h_head", 16, 20, 8, 4));
    writeFile("hero/hero_head.md3", head.buildString());
    writeFile("hero/lower_default.skin", "l_legs,models/hero/legs.tga\r\nl_feet,models/hero/legs.tga\r\n");
    writeFile("hero/upper_default.skin", "u_torso,models/hero/torso.tga\r\nu_arms,models/hero/torso.tga\r\n");
    writeFile("hero/head_default.skin", "h_head,models/hero/head.tga\r\n");
    // A row holds first frame, frame count, looping frames and frames per second: the death plays
    // frames 0 to 29 at 20 a second, the dead pose is frame 30.
    writeFile("hero/animation.cfg", "0 30 0 20 // BOTH_DEATH1\n30 1 0 20 // BOTH_DEAD1\n");
  }
  ~cBenchCharacter() {
    std::error_code ignored;
    // Leaves the folder before deleting it, so the process does not sit in a removed directory.
    // The error code keeps remove_all from reporting a failure by throwing out of the destructor.
    if (chdir("/") == 0) std::filesystem::remove_all(m_dir, ignored);
  }

 private:
  std::string m_dir;
};

cBenchCharacter& character() {
  // Built on the first call and destroyed at program exit, which is when the scratch folder goes.
  static cBenchCharacter c;
  return c;
}

void BM_ConvertCharacter250Frames(benchmark::State& state) {
  character();
  std::string message;
  for (auto _ : state) {
    if (dropMd3({"hero", "hero", "60", "hero\\hero"}, message) != 0) state.SkipWithError(message.c_str());
  }
}
BENCHMARK(BM_ConvertCharacter250Frames)->Unit(benchmark::kMillisecond);

void BM_LoadCharacterCff250Frames(benchmark::State& state) {
  character();
  std::string message;
  if (dropMd3({"hero", "hero", "60", "hero\\hero"}, message) != 0) state.SkipWithError(message.c_str());
  const bool raw = state.range(0) == 1;
  for (auto _ : state) {
    // A fresh model for each pass, so freeing it is part of the measured time.
    cAnimModel model;
    const bool ok = raw ? model.loadCFFRaw("hero", "hero") : model.loadCFF("hero", "hero");
    if (!ok) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(model.partCount);
  }
}
BENCHMARK(BM_LoadCharacterCff250Frames)->Arg(1)->Arg(0)->ArgNames({"raw"})->Unit(benchmark::kMillisecond);

// Edge neighbours and every frame's face planes: what the session pays once per new character.
void BM_PrepareShadows250Frames(benchmark::State& state) {
  character();
  std::string message;
  if (dropMd3({"hero", "hero", "60", "hero\\hero"}, message) != 0) state.SkipWithError(message.c_str());
  auto model = std::make_shared<cAnimModel>();
  if (!model->loadCFFRaw("hero", "hero")) state.SkipWithError("load failed");
  cAnimInstance instance(model);
  for (auto _ : state) instance.prepareShadows(cVector3(0, 50, 0));
}
BENCHMARK(BM_PrepareShadows250Frames)->Unit(benchmark::kMillisecond);

}  // namespace
