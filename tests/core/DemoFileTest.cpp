/*
 * Checks that a recorded demo survives encoding and decoding unchanged, and that damaged bytes are
 * refused with a reason. sampleDemo builds one demo full of awkward values; the tests encode it,
 * then decode the result as it is, altered or cut short. The format ends in a check word over all
 * the bytes before it, so a test that edits a file and wants to reach a later check must pass it
 * through resealed first. The last test takes the same demo through files on disk.
 */
#include "core/DemoFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "support/TempDir.h"

namespace {

// Values not given are 0, so events of kinds with fewer values still compare equal after a round
// trip. The array holds five values, so VALUE_COUNT must not be above 5.
sDemoEvent event(sDemoEvent::eKind kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0, int32_t e = 0) {
  sDemoEvent out;
  out.kind = kind;
  const int32_t values[] = {a, b, c, d, e};
  for (int i = 0; i < sDemoEvent::VALUE_COUNT; ++i) out.values[i] = values[i];
  return out;
}

// Fills the fields with values at the edge of what the format must carry: bytes that need
// escaping, zero bytes, the largest unsigned numbers and both ends of int32_t.
cDemoFile sampleDemo() {
  cDemoFile demo;
  demo.start.levelFile = "levels\\valley.xml";
  demo.start.spawnPoint = "by the hut";  // blanks must survive
  demo.start.playerName = std::string("Mira 100% \xE4\n", 12);
  // The explicit length keeps the leading zero byte, and the literal is split so that the letters
  // "abc" are not read as more hex digits of \x7F.
  demo.start.savedGame = std::string("\x00\x01\xFF\x7F" "abc", 7);
  demo.start.settings = std::string(214, '\0');
  demo.start.settings[3] = '\x80';
  demo.start.seed = UINT32_MAX;
  demo.start.windowWidth = 1024;
  demo.start.windowHeight = 768;
  demo.start.heldKeys = {119, 304};
  // A frame with no time and no events must still come back as a frame.
  sDemoFrame first;
  first.frameTime = 0;
  demo.frames.push_back(first);
  sDemoFrame busy;
  busy.frameTime = 17;
  busy.events = {event(sDemoEvent::KEY_DOWN, 119, 1, 119),
                 event(sDemoEvent::KEY_UP, 119, 0, 0),
                 event(sDemoEvent::MOUSE_MOTION, 512, 384, -3, INT32_MIN, 1),
                 event(sDemoEvent::BUTTON_DOWN, 1, 10, 20),
                 event(sDemoEvent::BUTTON_UP, 1, 10, 20),
                 event(sDemoEvent::USER, INT32_MAX),
                 event(sDemoEvent::QUIT)};
  demo.frames.push_back(busy);
  sDemoFrame slow;
  slow.frameTime = UINT32_MAX;
  demo.frames.push_back(slow);
  return demo;
}

// A demo's bytes with a new check word, for files that are well formed but unusual.
std::string resealed(const std::string& bytes) {
  // Searching from the end finds the check line itself even if "check " occurs earlier in the
  // data. Whatever word stood there is dropped, which is why the cases below can simply write
  // "check 0".
  const size_t check = bytes.rfind("check ");
  std::string body = bytes.substr(0, check);
  char line[32];
  std::snprintf(line, sizeof line, "check %08x\n", cDemoFile::checkWord(body.data(), body.size()));
  return body + line;
}

// The ASSERT on the frame count leaves this function before the loop could index past a shorter
// list; it does not stop the calling test.
void expectSame(const cDemoFile& a, const cDemoFile& b) {
  EXPECT_EQ(a.start.levelFile, b.start.levelFile);
  EXPECT_EQ(a.start.spawnPoint, b.start.spawnPoint);
  EXPECT_EQ(a.start.playerName, b.start.playerName);
  EXPECT_EQ(a.start.savedGame, b.start.savedGame);
  EXPECT_EQ(a.start.settings, b.start.settings);
  EXPECT_EQ(a.start.seed, b.start.seed);
  EXPECT_EQ(a.start.windowWidth, b.start.windowWidth);
  EXPECT_EQ(a.start.windowHeight, b.start.windowHeight);
  EXPECT_EQ(a.start.heldKeys, b.start.heldKeys);
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (size_t i = 0; i < a.frames.size(); ++i) {
    EXPECT_EQ(a.frames[i].frameTime, b.frames[i].frameTime) << "frame " << i;
    EXPECT_EQ(a.frames[i].events, b.frames[i].events) << "frame " << i;
  }
}

TEST(DemoFile, EverythingRecordedComesBackAsItWas) {
  const cDemoFile demo = sampleDemo();
  const std::string bytes = demo.encode();
  cDemoFile back;
  std::string reason;
  ASSERT_EQ(cDemoFile::decode(bytes, &back, &reason), 0) << reason;
  expectSame(demo, back);
  // The file is text a repository can hold: no zero bytes, no control characters but newlines.
  for (char c : bytes) EXPECT_TRUE(c == '\n' || (c >= ' ' && c < 0x7F)) << static_cast<int>(c);
}

TEST(DemoFile, DamagedOrForeignFilesAreRefusedWithAReason) {
  const std::string good = sampleDemo().encode();
  std::string flipped = good;
  // Turns the second frame's time from 17 into 97. The file keeps its length and stays well
  // formed, so the check word alone can reveal the change.
  flipped[good.find("17 d119")] = '9';
  std::string newer = good;
  newer.replace(newer.find("DEMO 1"), 6, "DEMO 2");
  // Chunk lengths in these cases must be right, or another check would fire first: "level a" with
  // its newline is 8 bytes, and "16 e2147483648" with its newline is 15. That value is one more
  // than INT32_MAX.
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a demo"},
      {"another file", "<level/>\n", "not a demo"},
      {"newer version", resealed(newer), "newer game (version 2"},
      {"version zero", resealed("MORROWGLEAM DEMO 0\ncheck 00000000\n"), "version"},
      {"a changed frame time", flipped, "check word does not match"},
      {"no check word", good.substr(0, good.rfind("check ")), "before its check word"},
      {"bytes after the check word", good + "x", "check word is damaged"},
      {"a chunk longer than the file", resealed("MORROWGLEAM DEMO 1\nchunk start 99999\nlevel a\ncheck 0\n"),
       "longer than the file"},
      {"a huge chunk length", resealed("MORROWGLEAM DEMO 1\nchunk start 99999999999999999999\ncheck 0\n"),
       "heading is damaged"},
      {"no frames", resealed("MORROWGLEAM DEMO 1\nchunk start 8\nlevel a\n\ncheck 0\n"), "lacks"},
      {"an unknown event", resealed("MORROWGLEAM DEMO 1\nchunk start 8\nlevel a\n\nchunk frames 6\n16 x1\n\ncheck 0\n"),
       "event is damaged"},
      {"an event short of values",
       resealed("MORROWGLEAM DEMO 1\nchunk start 8\nlevel a\n\nchunk frames 8\n16 d1,2\n\ncheck 0\n"),
       "event is damaged"},
      {"a value out of range",
       resealed("MORROWGLEAM DEMO 1\nchunk start 8\nlevel a\n\nchunk frames 15\n16 e2147483648\n\ncheck 0\n"),
       "event is damaged"},
      {"a negative frame time", resealed("MORROWGLEAM DEMO 1\nchunk start 8\nlevel a\n\nchunk frames 3\n-1\n\ncheck 0\n"),
       "frame time"},
      {"a broken escape", resealed("MORROWGLEAM DEMO 1\nchunk start 10\nlevel a%4\n\nchunk frames 0\n\ncheck 0\n"),
       "level name"},
      {"odd hex", resealed("MORROWGLEAM DEMO 1\nchunk start 18\nlevel a\nsaved 123\n\nchunk frames 0\n\ncheck 0\n"),
       "saved game"},
  };
  for (const auto& c : cases) {
    // The target starts out filled and marked, to show that a refused file leaves it alone instead
    // of half overwritten.
    cDemoFile out = sampleDemo();
    out.start.levelFile = "untouched";
    std::string reason;
    EXPECT_EQ(cDemoFile::decode(c.bytes, &out, &reason), -1) << c.what;
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    EXPECT_EQ(out.start.levelFile, "untouched") << c.what;
  }
}

// Runs from the empty file up to one that lacks just its last byte, the newline after the check
// word.
TEST(DemoFile, EveryCutOfAGoodFileIsRefused) {
  const std::string good = sampleDemo().encode();
  for (size_t length = 0; length < good.size(); ++length) {
    cDemoFile out;
    std::string reason;
    EXPECT_EQ(cDemoFile::decode(good.substr(0, length), &out, &reason), -1) << "cut at " << length;
  }
}

TEST(DemoFile, ChunksOfALaterGameAreSkipped) {
  std::string bytes = sampleDemo().encode();
  // The length counts the 11 characters of "free flight" but not the newline that closes the
  // chunk. The new bytes change the check word, hence the resealing below.
  bytes.insert(bytes.find("chunk frames"), "chunk camera 11\nfree flight\n");
  cDemoFile out;
  std::string reason;
  ASSERT_EQ(cDemoFile::decode(resealed(bytes), &out, &reason), 0) << reason;
  expectSame(sampleDemo(), out);
}

class DemoFileOnDisk : public cTempDirTest {};

TEST_F(DemoFileOnDisk, WritingReplacesTheFileWhole) {
  const cDemoFile demo = sampleDemo();
  // The old file has different content, so reading back the demo proves it was replaced.
  writeFile("walk.dem", "old");
  ASSERT_EQ(demo.write("walk.dem"), 0);
  cDemoFile back;
  std::string reason;
  ASSERT_EQ(back.read("walk.dem", &reason), 0) << reason;
  expectSame(demo, back);
  EXPECT_EQ(std::fopen("walk.dem.tmp", "r"), nullptr) << "no temporary file is left";
  EXPECT_EQ(back.read("missing.dem", &reason), -1);
  EXPECT_NE(reason.find("cannot be opened"), std::string::npos);
  // A folder that does not exist makes the write fail and is not created on the way.
  EXPECT_EQ(demo.write("no-such-folder/walk.dem"), -1);
}

}  // namespace
