/*
 * Replays stored input files through the fuzz readers, with one parameterised test for each entry
 * of fuzzTargets(). The target's name is the test parameter: it finds the function to run and the
 * two data folders to read. All files of a target run in one test, so managers made by one input
 * stay for the next until TearDown calls fuzz::finish().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> targetNames() {
  size_t count = 0;
  const sFuzzTarget* targets = fuzzTargets(&count);
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back(targets[i].name);
  return names;
}

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  std::error_code ignored;
  // A missing folder gives an empty list instead of an exception, so a target without found inputs
  // needs no folder.
  if (!fs::is_directory(dir, ignored)) return files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // Directory order is unspecified; sorting makes the inputs run in the same order each time.
  std::sort(files.begin(), files.end());
  return files;
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each reader gets its seed files and every input a fuzzing run has found against it; in the
// sanitizer build a read past a buffer, undefined behaviour or a leak fails the test.
class FuzzRegressionTest : public cTempDirTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void TearDown() override {
    fuzz::finish();
    cTempDirTest::TearDown();
  }
};

TEST_P(FuzzRegressionTest, SeedsAndFoundInputsReadWithoutFault) {
  const sFuzzTarget* target = findFuzzTarget(GetParam());
  ASSERT_NE(target, nullptr);
  const fs::path data = MORROWGLEAM_FUZZ_DATA;
  const std::vector<fs::path> seeds = filesIn(data / "corpus" / GetParam());
  // Without this check a missing or misnamed seed folder would pass with nothing read.
  EXPECT_FALSE(seeds.empty()) << "every target has seeds";
  std::vector<fs::path> inputs = seeds;
  const std::vector<fs::path> found = filesIn(data / "regressions" / GetParam());
  inputs.insert(inputs.end(), found.begin(), found.end());
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    const std::string bytes = bytesOf(input);
    target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
}

// The name becomes part of the test name, where GoogleTest accepts letters, digits and
// underscores, so a target name has to keep to those.
INSTANTIATE_TEST_SUITE_P(Readers, FuzzRegressionTest, ::testing::ValuesIn(targetNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return "target_" + info.param; });

}  // namespace
