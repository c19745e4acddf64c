// settings.cfl as the content step writes it, and the two hand-written lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ContentFiles.h"

namespace {

// Gives each test a fresh directory for the generator to write into and removes it afterwards, so
// the tests can plant files of their own and run side by side.
class cSettingsList : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array, and
    // the final name is read back from it.
    char pattern[] = "/tmp/mg-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
  // Both directories are quoted for the shell but the steps are not, so "settings sounds" arrives
  // as two arguments.
  int generate(const std::string& steps) { return runGenerator("'" + gameDir() + "' '" + dir + "' " + steps); }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  std::string dir;
};

// Bytes in one settings record. The last field checked below is a float at offset 210, which ends
// exactly at 214.
const size_t RECORD = 214;

TEST_F(cSettingsList, HoldsDefaultAndLatestWithTheDefaultControls) {
  ASSERT_EQ(generate("settings"), 0);
  const std::vector<uint8_t> b = readBytes(dir + "/settings.cfl");
  // The file is a 4-byte count, then all names in 10-byte slots, then all records in the same
  // order: 4 + 20 + 428 = 452 bytes for two entries.
  ASSERT_EQ(b.size(), 4 + 10 * 2 + RECORD * 2);
  EXPECT_EQ(le32(b, 0), 2u);
  // The literal is split because a hex escape takes in every hex digit that follows, and D, E, F
  // and A are such digits. The string is read up to its zero byte, so the name must end inside its
  // slot.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[4])),
            "\xa3"
            "DEFAULT");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[14])),
            "\xa3"
            "LATEST");
  const size_t first = 24, second = 24 + RECORD;
  EXPECT_TRUE(std::equal(b.begin() + first, b.begin() + second, b.begin() + second)) << "LATEST equals DEFAULT";

  // Key codes are 32-bit values, 16 slots for third person followed by 16 for first person.
  // Together they fill the first 128 bytes of the record, and the repeat values start right after
  // them.
  auto binding = [&](int slot) { return le32(b, first + 4 * slot); };
  struct sBinding {
    int command;
    uint32_t key;
  };
  // W A S D walk, E uses, Space jumps, mouse button 1 fires, the wheel zooms, Tab opens the inventory.
  const sBinding expected[] = {{0, 'w'}, {1, 's'}, {2, 'a'}, {3, 'd'}, {5, 'e'},
                               {6, 32},  {7, 1},   {10, 4},  {11, 5},  {12, 9}};
  for (const sBinding& e : expected) {
    EXPECT_EQ(binding(e.command), e.key) << "third person, command " << e.command;
    EXPECT_EQ(binding(e.command + 16), e.key) << "first person, command " << e.command;
  }
  EXPECT_NE(binding(20), 0u) << "a key switches the view";
  EXPECT_NE(binding(13), 0u);
  EXPECT_NE(binding(14), 0u);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(le32(b, first + 128 + 4 * c), 0u) << "walking repeats every frame";
  EXPECT_GT(le32(b, first + 128 + 4 * 5), 0u) << "use waits between repeats";
  EXPECT_EQ(b[first + 192], 0) << "mouse steers the third-person camera";
  EXPECT_EQ(b[first + 193], 0) << "mouse steers the first-person camera";
  const float sensitivity = leFloat(b, first + 196);
  EXPECT_GE(sensitivity, 0.0001f);
  EXPECT_LE(sensitivity, 0.01f);
  EXPECT_EQ(b[first + 200] & 1, 1) << "crosshair on";
  EXPECT_LE(b[first + 201], 3) << "crosshair type";
  EXPECT_GT(b[first + 205], 0) << "crosshair visible";
  EXPECT_FLOAT_EQ(leFloat(b, first + 206), 0.8f);
  EXPECT_FLOAT_EQ(leFloat(b, first + 210), 0.8f);
}

TEST_F(cSettingsList, NeverReplacesAnExistingFileAndNeverWritesPlayers) {
  // A well-formed file with one entry: count 1, a 10-byte name and a record filled with 7. The
  // explicit length 4 keeps the zero bytes, which would otherwise end the string early.
  const std::string mine =
      std::string("\x01\x00\x00\x00", 4) + "mine" + std::string(6, '\0') + std::string(RECORD, '\x07');
  const std::string players = std::string("\x00\x00\x00\x00", 4);
  write("settings.cfl", mine);
  write("players.cfl", players);
  // The run has to report success even though settings.cfl is already there.
  ASSERT_EQ(generate("settings sounds"), 0);
  const std::vector<uint8_t> settings = readBytes(dir + "/settings.cfl");
  EXPECT_EQ(std::string(settings.begin(), settings.end()), mine);
  const std::vector<uint8_t> saved = readBytes(dir + "/players.cfl");
  EXPECT_EQ(std::string(saved.begin(), saved.end()), players);
}

TEST_F(cSettingsList, ShippedDefaultEntryIsTheGeneratedOne) {
  ASSERT_EQ(generate("settings"), 0);
  const std::vector<uint8_t> fresh = readBytes(dir + "/settings.cfl");
  const std::vector<uint8_t> shipped = readBytes(gameDir() + "/settings.cfl");
  ASSERT_GE(shipped.size(), 4u);
  // The shipped file may hold any number of entries, so DEFAULT is searched for by name and its
  // position is not assumed.
  const uint32_t n = le32(shipped, 0);
  ASSERT_EQ(shipped.size(), 4 + 10 * n + RECORD * n);
  bool found = false;
  for (uint32_t i = 0; i < n; ++i) {
    if (std::string(reinterpret_cast<const char*>(&shipped[4 + 10 * i]), 8) !=
        "\xa3"
        "DEFAULT")
      continue;
    found = true;
    // Records begin after all n names. With n = 2 and i = 0 this is 24, the same offset DEFAULT
    // has in the fresh file.
    const size_t at = 4 + 10 * n + RECORD * i;
    EXPECT_TRUE(std::equal(shipped.begin() + at, shipped.begin() + at + RECORD, fresh.begin() + 24));
  }
  EXPECT_TRUE(found);
}

// Splits a file at white space. A missing file gives an empty list, which the caller's size check
// catches.
std::vector<std::string> words(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

TEST(KeyNames, SixteenCommandsThenANameForEveryKey) {
  const std::vector<std::string> w = words(gameDir() + "/keynames.cfl");
  ASSERT_GT(w.size(), 16u);
  std::set<std::string> commands;
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_LE(w[i].size(), 15u) << w[i];
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(w[i][0]))) << "command names are words";
    commands.insert(w[i]);
  }
  // The set drops duplicates, so 16 entries mean that all command names differ.
  EXPECT_EQ(commands.size(), 16u);
  ASSERT_EQ((w.size() - 16) % 2, 0u) << "pairs of a name and a code";
  std::map<int, std::string> byCode;
  std::set<std::string> names;
  for (size_t i = 16; i + 1 < w.size(); i += 2) {
    const int code = std::atoi(w[i + 1].c_str());
    // Converting back and comparing rejects anything but a plain number: "07" becomes 7 and then
    // "7", which differs.
    EXPECT_EQ(std::to_string(code), w[i + 1]);
    EXPECT_GE(code, 1);
    EXPECT_LE(code, 321);
    // A name must leave a blank in its 20-byte slot for bind to match it.
    EXPECT_LE(w[i].size(), 18u) << w[i];
    // emplace reports false when the code is already present, which exposes a duplicate that plain
    // assignment would overwrite.
    EXPECT_TRUE(byCode.emplace(code, w[i]).second) << "code " << code << " named twice";
    EXPECT_TRUE(names.insert(w[i]).second) << w[i] << " names two keys";
  }
  for (int c = 'a'; c <= 'z'; ++c) EXPECT_TRUE(byCode.count(c)) << static_cast<char>(c);
  for (int c = '0'; c <= '9'; ++c) EXPECT_TRUE(byCode.count(c));
  for (int c : {1, 2, 3, 4, 5, 8, 9, 13, 27, 32, 273, 274, 275, 276, 282, 293, 303, 304, 305, 306, 307, 308})
    EXPECT_TRUE(byCode.count(c)) << c;
}

TEST(Hierarchy, ThreeLevelsStartingWithTheHerosOwnKinds) {
  std::ifstream in(gameDir() + "/hierarchy.cfl");
  ASSERT_TRUE(in.good());
  std::string line;
  // Starting at -1 forces the first entry to depth 0. Later entries may go one level deeper at a
  // time but may climb back by any number.
  int previousDepth = -1;
  std::vector<std::pair<int, std::string>> entries;
  while (std::getline(in, line)) {
    EXPECT_LE(line.size(), 254u);
    const size_t tilde = line.find('~');
    // A tilde starts a comment, which is cut off before the line is taken apart. The length check
    // above still counts it.
    if (tilde != std::string::npos) line.erase(tilde);
    int depth = 0;
    std::string name;
    for (char c : line) {
      // Dashes count as depth only before the name starts; later ones belong to it. Blanks before
      // the name are skipped and the first one after it ends the scan, so "--hero x" gives depth 2
      // and "hero".
      if (c == '-' && name.empty()) {
        ++depth;
      } else if (c != ' ' && c != '\t') {
        name += c;
      } else if (!name.empty()) {
        break;
      }
    }
    // Blank and comment-only lines leave previousDepth alone, so they may stand between a parent
    // and its child.
    if (name.empty()) continue;
    EXPECT_LE(depth, 2) << name;
    EXPECT_LE(depth, previousDepth + 1) << name << " has no parent above it";
    previousDepth = depth;
    entries.emplace_back(depth, name);
  }
  ASSERT_GE(entries.size(), 3u);
  EXPECT_EQ(entries[0], std::make_pair(0, std::string("character")));
  EXPECT_EQ(entries[1], std::make_pair(1, std::string("human")));
  EXPECT_EQ(entries[2], std::make_pair(2, std::string("hero")));
}

}  // namespace
