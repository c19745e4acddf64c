// Every configuration key the game reads is present in the shipped topics with the type it
// is read as, and the values fit play at 62.5 frames per second in an 800 x 600 window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ContentFiles.h"
#include "core/ConfigMgr.h"
#include "support/TempDir.h"

namespace {

// Selects the getter a key is read with: getInt, getFloat or getString.
enum class eType { INT, FLOAT, TEXT };

struct sKey {
  const char* topic;
  const char* key;
  eType type;
};

// Add a row here when the game starts to read a new key; animation names and menu rectangles have
// their own lists below.
const sKey KEYS[] = {
    {"window", "WINDOW_WIDTH", eType::INT},    {"window", "WINDOW_HEIGHT", eType::INT},
    {"window", "FULLSCREEN", eType::INT},      {"window", "WINDOW_TITLE", eType::TEXT},
    {"window", "WINDOW_ICON", eType::TEXT},    {"sound", "MASTER_DISTANCE_MOD", eType::FLOAT},
    {"character", "MAX_HP", eType::INT},       {"character", "REGENTIME", eType::INT},
    {"inventory", "STATS_X", eType::INT},      {"inventory", "STATS_Y", eType::INT},
    {"inventory", "SHOW_TIME", eType::INT},    {"inventory", "SHOW_INFO", eType::INT},
    {"inventory", "WIDTH", eType::INT},        {"movement", "GRAVITY", eType::FLOAT},
    {"movement", "WALK_SPEED", eType::FLOAT},  {"movement", "RUN_SPEED", eType::FLOAT},
    {"movement", "FRICTION", eType::FLOAT},    {"movement", "JUMP_SPEED", eType::FLOAT},
    {"movement", "SNAP_GROUND", eType::FLOAT}, {"movement", "SLOPE_BOUNCE", eType::FLOAT},
    {"movement", "ZOOM_SPEED", eType::FLOAT},  {"input", "MAX_HOLD", eType::INT},
    {"input", "CONSOLE_HEIGHT", eType::INT},   {"input", "CONSOLE_SCROLL_SPEED", eType::INT},
    {"input", "CMD_SHOWCONSOLE", eType::INT},  {"input", "CMD_SCROLLUP", eType::INT},
    {"input", "CMD_SCROLLDOWN", eType::INT},   {"camera", "FREE_SPEED", eType::FLOAT},
    {"camera", "MAX_DISTANCE", eType::FLOAT},  {"camera", "MIN_DISTANCE", eType::FLOAT},
    {"messages", "X_POSITION", eType::INT},    {"messages", "Y_POSITION", eType::INT},
    {"messages", "HEIGHT", eType::INT},
};

const char* const ANIMATIONS[] = {"IDLE",
                                  "WALK",
                                  "RUN",
                                  "JUMP",
                                  "JUMPDOWN",
                                  "CROUCH",
                                  "CROUCHIDLE",
                                  "CROUCHWALK",
                                  "STAND",
                                  "DEATH1",
                                  "FALL",
                                  "PISTOLSHOOT",
                                  "PISTOLRELOAD",
                                  "PISTOLDOWN",
                                  "PISTOLUP",
                                  "PISTOLHIT2",
                                  "BODYHIT1",
                                  "BODYHIT2",
                                  "CROSSBOWSHOOT",
                                  "CROSSBOWRELOAD",
                                  "CROSSBOWDOWN",
                                  "CROSSBOWUP",
                                  "CROSSBOWHIT",
                                  "SNIPERRIFLESHOOT",
                                  "SNIPERRIFLERELOAD",
                                  "SNIPERRIFLEDOWN",
                                  "SNIPERRIFLEUP",
                                  "SNIPERRIFLEHIT",
                                  "ROCKTHROW",
                                  "ROCKDOWN",
                                  "ROCKUP"};

// Each name stands for eight integer keys in the menu topic: four edges, plain and with the HL_
// prefix, such as QUIT_LEFT and HL_QUIT_LEFT. The 14 names make 112 keys.
const char* const BUTTONS[] = {"RETURN", "NEWGAME", "LOADGAME", "SETTINGS", "CREDITS", "QUIT", "AUDIO",
                               "VIDEO",  "INPUT",   "DEFAULT",  "OK",       "CANCEL",  "SAVE", "LOAD"};

class cShippedTopics : public cTempDirTest {
 protected:
  // Opens a topic at its first use and keeps it for the rest of the test, so repeated lookups do
  // not read the file again. The reference stays valid as long as the fixture, because entries are
  // never removed.
  cConfigFile& topic(const std::string& name) {
    auto it = files.find(name);
    if (it == files.end())
      it = files.emplace(name, std::make_unique<cConfigFile>(gameDir() + "/" + name + ".cfg")).first;
    return *it->second;
  }
  std::map<std::string, std::unique_ptr<cConfigFile>> files;
};

// The numeric getters are called for their side effect: a missing key or a wrong type shows up in
// the log, not in the value returned. The log may therefore be read only after the last lookup.
// Text values must also be non-empty.
TEST_F(cShippedTopics, EveryKeyIsThereWithTheTypeItIsReadAs) {
  for (const sKey& k : KEYS) {
    cConfigFile& f = topic(k.topic);
    if (k.type == eType::INT) f.getInt(k.key);
    if (k.type == eType::FLOAT) f.getFloat(k.key);
    if (k.type == eType::TEXT) {
      EXPECT_FALSE(f.getString(k.key).empty()) << k.key;
    }
  }
  for (const char* a : ANIMATIONS) {
    EXPECT_FALSE(topic("animation").getString(a).empty()) << a;
  }
  for (const char* b : BUTTONS) {
    for (const char* prefix : {"", "HL_"}) {
      for (const char* edge : {"_LEFT", "_RIGHT", "_TOP", "_BOTTOM"}) {
        topic("menu").getInt(std::string(prefix) + b + edge);
      }
    }
  }
  const std::string log = finishedLog();
  EXPECT_EQ(log.find("Failed to open config file"), std::string::npos) << log;
  EXPECT_EQ(log.find("Invalid value requested"), std::string::npos) << log;
  EXPECT_EQ(log.find("requested as"), std::string::npos) << log;
}

TEST_F(cShippedTopics, WindowedEightHundredBySixHundred) {
  EXPECT_EQ(topic("window").getInt("WINDOW_WIDTH"), 800);
  EXPECT_EQ(topic("window").getInt("WINDOW_HEIGHT"), 600);
  EXPECT_EQ(topic("window").getInt("FULLSCREEN"), 0);
}

TEST_F(cShippedTopics, MovementFeelsRightAtSixtyTwoAndAHalfFrames) {
  cConfigFile& m = topic("movement");
  const float fps = 62.5f, radius = 0.4f;  // the hero's capsule radius
  // Speeds are stored as distance per frame. Multiplied by 62.5 they become distance per second,
  // so the walking limits of 1.5 and 5 allow stored values between 0.024 and 0.08.
  const float walk = m.getFloat("WALK_SPEED") * fps, run = m.getFloat("RUN_SPEED") * fps;
  EXPECT_GT(walk, 1.5f);
  EXPECT_LT(walk, 5.0f);
  // The limit that follows works out at 0.2 * 0.4 * 1.5 = 0.12 per frame, or 7.5 per second.
  // Running must thus stay within one and a half times the speed allowed in the air.
  EXPECT_GT(run, walk * 1.5f);
  // Running in the air is capped at 0.2 radius per frame; a run should not feel slower in a jump.
  EXPECT_LE(m.getFloat("RUN_SPEED"), 0.2f * radius * 1.5f);
  // A jump as the collision step moves it: every frame the body is lifted, moved and probed down
  // by the lift plus the snap distance, which leaves 0.95 x (speed - snap) of upward travel.
  const float g = m.getFloat("GRAVITY"), snap = m.getFloat("SNAP_GROUND");
  // JUMP_SPEED counts in capsule radii per frame, so it is scaled by the radius to share a unit
  // with gravity and the snap distance.
  float v = radius * m.getFloat("JUMP_SPEED"), y = 0.0f, height = 0.0f;
  int frames = 0;
  // The body is tested after its first step because y starts at 0. A jump slower than the snap
  // distance sinks at once and leaves height 0, which fails below. The limit of 1000 frames ends
  // the loop when the values never bring the body down.
  do {
    y += 0.95f * (v - snap);
    height = std::max(height, y);
    // Gravity is taken off once per frame, and the fall is capped at 0.3 per frame, the radius
    // less 0.1.
    v = std::max(v - g, -(radius - 0.1f));
    ++frames;
  } while (y > 0.0f && frames < 1000);
  const float airTime = frames / fps;
  EXPECT_GT(height, 0.8f);
  EXPECT_LT(height, 2.0f);
  // With the next check this asks for a jump of more than 25 and fewer than 62.5 frames.
  EXPECT_GT(airTime, 0.4f);
  EXPECT_LT(airTime, 1.0f);
  // With a radius of 0.4 the snap distance has to stay below 0.3.
  EXPECT_GT(radius - m.getFloat("SNAP_GROUND"), 0.1f) << "the hero steps up low ledges";
  // Friction must lie strictly between 0 and 1; both ends are refused.
  EXPECT_GT(m.getFloat("FRICTION"), 0);
  EXPECT_LT(m.getFloat("FRICTION"), 1);
  EXPECT_LT(topic("camera").getFloat("MIN_DISTANCE"), topic("camera").getFloat("MAX_DISTANCE"));
}

TEST_F(cShippedTopics, ScreenPlacesFitTheWindow) {
  const int width = topic("window").getInt("WINDOW_WIDTH"), height = topic("window").getInt("WINDOW_HEIGHT");
  cConfigFile& inv = topic("inventory");
  // Integer division rounds the width down to a multiple of 10, then to whole columns of 100
  // pixels: 300 gives 3, while 299 gives 290 and so only 2.
  EXPECT_GE(inv.getInt("WIDTH") / 10 * 10 / 100, 3) << "at least three icon columns";
  EXPECT_LE(inv.getInt("WIDTH"), width);
  // Reserves 128 by 96 pixels to the right of and below the stats position.
  EXPECT_LE(inv.getInt("STATS_X") + 128, width);
  EXPECT_LE(inv.getInt("STATS_Y") + 96, height);
  cConfigFile& msg = topic("messages");
  // X_POSITION is a margin on both sides, and half of what lies between must exceed 100 pixels. In
  // a window 800 wide, the margin has to be under 300.
  EXPECT_GT((width - 2 * msg.getInt("X_POSITION")) / 2, 100);
  EXPECT_LE(msg.getInt("Y_POSITION"), height);
  // The message area reaches upwards from Y_POSITION by HEIGHT, and its top must stay below the
  // window's upper edge.
  EXPECT_GT(msg.getInt("Y_POSITION") - msg.getInt("HEIGHT"), 0);
  // The console height is counted in lines of 12 pixels, plus 18. A window 600 high has room for
  // 48 lines (594 pixels), but not for 49 (606).
  EXPECT_LE(topic("input").getInt("CONSOLE_HEIGHT") * 12 + 18, height);
  // Every button fits the picture, and its highlighted picture has the same size.
  cConfigFile& menu = topic("menu");
  for (const char* b : BUTTONS) {
    SCOPED_TRACE(b);
    const std::string n = b, hl = std::string("HL_") + b;
    const int w = menu.getInt(n + "_RIGHT") - menu.getInt(n + "_LEFT");
    const int h = menu.getInt(n + "_BOTTOM") - menu.getInt(n + "_TOP");
    // Only the sizes are compared, because the highlighted picture lies at its own place in the
    // image.
    EXPECT_EQ(menu.getInt(hl + "_RIGHT") - menu.getInt(hl + "_LEFT"), w);
    EXPECT_EQ(menu.getInt(hl + "_BOTTOM") - menu.getInt(hl + "_TOP"), h);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    EXPECT_LE(h, 30) << "settings items are 30 pixels apart";
    EXPECT_LE(menu.getInt(n + "_RIGHT"), 1024);
    EXPECT_LE(menu.getInt(n + "_BOTTOM"), 1024);
  }
}

}  // namespace
