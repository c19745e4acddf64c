#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The shipped game in a scratch folder: build/game is found next to the benchmark program, and
// everything but the files a run writes is linked in.
std::filesystem::path prepareGameCopy() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  self[n > 0 ? n : 0] = '\0';
  const std::filesystem::path game = std::filesystem::path(self).parent_path().parent_path() / "game";
  if (!std::filesystem::exists(game / "demos" / "valley.dem")) return std::filesystem::path();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("morrowgleam-bench-demo-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (const auto& entry : std::filesystem::directory_iterator(game)) {
    const std::string name = entry.path().filename().string();
    if (name == "players.cfl" || name == "morrowgleam.html" || name == "s_mdl") continue;
    if (name == "settings.cfl")
      std::filesystem::copy_file(entry.path(), dir / name);
    else
      std::filesystem::create_symlink(entry.path(), dir / name);
  }
  return dir;
}

// One number of the figures line, by its key.
double figure(const std::string& json, const std::string& key) {
  const size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return -1.0;
  return std::strtod(json.c_str() + at + key.size() + 3, nullptr);
}

// The valley walk as the game itself plays it with --timedemo: every frame drawn as fast as
// the machine goes, the game's own figures reported beside the wall time of the run.
void BM_TimedemoValley(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display (run under scripts/with-display)");
    return;
  }
  const std::filesystem::path dir = prepareGameCopy();
  if (dir.empty()) {
    state.SkipWithError("build/game has no demos/valley.dem");
    return;
  }
  for (auto _ : state) {
    std::filesystem::remove(dir / "figures.json");
    const std::string command = "cd '" + dir.string() +
                                "' && ALSOFT_DRIVERS=null ./morrowgleam --timedemo demos/valley.dem "
                                "--timedemo-json figures.json --quit-after-demo >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the game did not play the demo");
      break;
    }
    std::ifstream in(dir / "figures.json");
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    const double seconds = figure(json, "seconds");
    if (seconds <= 0.0) {
      state.SkipWithError("the game wrote no figures");
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["frames"] = figure(json, "frames");
    state.counters["average_ms"] = figure(json, "average_ms");
    state.counters["average_fps"] = figure(json, "average_fps");
    state.counters["low1_fps"] = figure(json, "low1_fps");
    state.counters["worst_ms"] = figure(json, "worst_ms");
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TimedemoValley)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
