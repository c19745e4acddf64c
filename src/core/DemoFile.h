#ifndef MORROWGLEAM_CORE_DEMOFILE_H
#define MORROWGLEAM_CORE_DEMOFILE_H

#include <cstdint>
#include <string>
#include <vector>

// One input event as the console routed it. The fields are the SDL event's, by kind:
//   KEY_DOWN, KEY_UP   sym, mod, unicode
//   MOUSE_MOTION       x, y, xrel, yrel, button state
//   BUTTON_DOWN, _UP   button, x, y
//   QUIT               -
//   USER               code
struct sDemoEvent {
  enum eKind : uint8_t { KEY_DOWN, KEY_UP, MOUSE_MOTION, BUTTON_DOWN, BUTTON_UP, QUIT, USER, KIND_COUNT };
  static constexpr int VALUE_COUNT = 5;

  eKind kind = QUIT;
  int32_t values[VALUE_COUNT] = {};

  bool operator==(const sDemoEvent& other) const;
};

struct sDemoFrame {
  uint32_t frameTime = 0;
  std::vector<sDemoEvent> events;
};

// Where a recording started: enough to start the same session again.
struct sDemoStart {
  std::string levelFile;
  std::string spawnPoint;
  std::string playerName;
  // The saved-game record and the settings record in force, as their files store them.
  std::string savedGame;
  std::string settings;
  // The random generator's seed at the first frame.
  uint32_t seed = 0;
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  // Key codes held when the recording started.
  std::vector<int32_t> heldKeys;
};

// A recorded game: its start and, per frame, the frame time the game used and the events routed.
//
// The file is text, so a demo can sit beside the levels it plays:
//   MORROWGLEAM DEMO <version>
//   chunk <name> <length>      followed by <length> bytes and a newline, for each chunk
//   check <8 hex digits>       FNV-1a of every byte before this line
// The "start" chunk holds "key value" lines; texts are percent-escaped and records hex-coded.
// The "frames" chunk holds a line per frame: the frame time, then one token per event.
// Chunks a reader does not know are skipped, so a later game can add some without a new version.
class cDemoFile {
 public:
  static constexpr int32_t VERSION = 1;
  // A longer file is refused before it is read.
  static constexpr size_t MAX_FILE_BYTES = 64u << 20;

  sDemoStart start;
  std::vector<sDemoFrame> frames;

  std::string encode() const;
  // 0, or -1 with the reason in *reason; *out is only changed on success.
  static int32_t decode(const std::string& bytes, cDemoFile* out, std::string* reason);

  // Written beside the target, synced and renamed over it. 0 or -1.
  int32_t write(const std::string& path) const;
  int32_t read(const std::string& path, std::string* reason);

  // FNV-1a, 32 bits.
  static uint32_t checkWord(const char* bytes, size_t length);
};

#endif
