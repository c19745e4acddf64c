// The command-line converters keep the texture names of a model whose pictures are not there
// yet, and say which pictures they did not find.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/BuildPaths.h"
#include "support/TempDir.h"

namespace {

// Each test writes its source files and then runs the built tools on them by relative path,
// judging them by exit status, printed text and written bytes.
class ConverterToolsTest : public cTempDirTest {
 protected:
  // Runs a tool of this build in the test directory; its standard output.
  std::string run(const std::string& tool, const std::string& arguments, int& status) {
    // Error output is joined to standard output, so a message is found whichever of the two a tool
    // prints it to.
    const std::string command = buildDir() + "/tools/" + tool + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    // The status is left as the caller set it; the test starts it at -1, so a tool that could not
    // be started fails the check for 0.
    if (!pipe) return out;
    char block[4096];
    // Reads until the tool closes its end, so that it never blocks on a full pipe before pclose
    // waits for it.
    for (size_t n; (n = fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
    status = pclose(pipe);
    return out;
  }

  void writeProp() {
    // wall.png is named here but never written, while roof.tga exists with bytes that are no
    // picture: only the first may be reported as not found.
    writeFile("props/hut.mtl", "newmtl Wall\nmap_Kd wall.png\nnewmtl Roof\nmap_Kd roof.tga\n");
    writeFile("props/roof.tga", "present, though not a picture");
    std::string obj = "mtllib hut.mtl\n";
    for (int i = 0; i < 30; ++i) obj += "v " + std::to_string(i) + " 0 " + std::to_string(i % 3) + "\n";
    obj += "usemtl Wall\n";
    for (int i = 1; i + 2 <= 30; i += 2) obj += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
    // Gives the second material a face too, so both materials are in use.
    obj += "usemtl Roof\nf 1 2 3\n";
    writeFile("props/hut.obj", obj);
  }
};

TEST_F(ConverterToolsTest, BothConvertersKeepMissingTextureNamesAndReportThem) {
  writeProp();
  struct sCase {
    const char* tool;
    const char* arguments;
    const char* output;
  };
  for (const sCase& c : {sCase{"convertmodel", "props/hut.obj props/hut.cpm", "props/hut.cpm"},
                         sCase{"dropoctree", "props/hut.obj props/hut.oct 10 2 1 0", "props/hut.oct"}}) {
    SCOPED_TRACE(c.tool);
    int status = -1;
    const std::string out = run(c.tool, c.arguments, status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("Texture props/wall.png not found; its name is kept"), std::string::npos) << out;
    EXPECT_EQ(out.find("roof.tga not found"), std::string::npos) << out;
    const std::string written = readFile(c.output);
    // The zero is part of the search, so the name must be stored whole and ended. It also carries
    // the folder props/, which the material file does not mention.
    EXPECT_NE(written.find(std::string("props/wall.png") + '\0'), std::string::npos);
    EXPECT_NE(written.find(std::string("props/roof.tga") + '\0'), std::string::npos);
  }
}

}  // namespace
