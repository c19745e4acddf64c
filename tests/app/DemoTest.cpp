/*
 * Checks demo recording and the options and figures around it. SDL events are turned into stored
 * demo events and back, and must come out with the same fields; numbers beyond a field's range are
 * clamped. The rest covers where a demo's name leads, which command line switches go together, and
 * the timing figures of runs whose results can be worked out by hand.
 */
#include "app/Demo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/TimedemoStats.h"

namespace {

// SDL_Event is a union whose members begin with the type, so both names set the same byte. Zeroing
// it first gives the fields not set here a known value.
SDL_Event key(Uint8 type, int sym, int mod, int unicode) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = static_cast<SDLKey>(sym);
  e.key.keysym.mod = static_cast<SDLMod>(mod);
  e.key.keysym.unicode = static_cast<Uint16>(unicode);
  return e;
}

// The console routes by these fields; a demo must hand back exactly what it was given.
TEST(DemoEvents, EveryRoutedEventComesBackAsTheConsoleSawIt) {
  std::vector<SDL_Event> events;
  // The typed character differs from the key symbol, so losing either the modifier or the unicode
  // value would be noticed.
  events.push_back(key(SDL_KEYDOWN, SDLK_EQUALS, KMOD_LSHIFT, '+'));
  events.push_back(key(SDL_KEYUP, SDLK_w, 0, 0));
  SDL_Event motion;
  std::memset(&motion, 0, sizeof motion);
  motion.type = motion.motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 1023;
  motion.motion.y = 0;
  // Relative motion is signed, and a negative value shows that the sign survives the round trip.
  motion.motion.xrel = -300;
  motion.motion.yrel = 7;
  motion.motion.state = 1;
  events.push_back(motion);
  for (Uint8 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event button;
    std::memset(&button, 0, sizeof button);
    button.type = button.button.type = type;
    button.button.button = 5;
    button.button.x = 40;
    button.button.y = 700;
    events.push_back(button);
  }
  SDL_Event user;
  std::memset(&user, 0, sizeof user);
  user.type = user.user.type = SDL_USEREVENT;
  user.user.code = 0;
  events.push_back(user);

  for (const SDL_Event& in : events) {
    sDemoEvent stored;
    // The type is a Uint8, which a stream would print as a character, hence the cast.
    ASSERT_TRUE(demoEventFromSdl(in, &stored)) << static_cast<int>(in.type);
    const SDL_Event out = sdlEventFromDemo(stored);
    ASSERT_EQ(out.type, in.type);
    // Compares field by field according to the type, since each kind of event fills another part
    // of the union.
    switch (in.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        EXPECT_EQ(out.key.keysym.sym, in.key.keysym.sym);
        EXPECT_EQ(out.key.keysym.mod, in.key.keysym.mod);
        EXPECT_EQ(out.key.keysym.unicode, in.key.keysym.unicode);
        EXPECT_EQ(out.key.state, in.key.state);
        break;
      case SDL_MOUSEMOTION:
        EXPECT_EQ(out.motion.x, in.motion.x);
        EXPECT_EQ(out.motion.y, in.motion.y);
        EXPECT_EQ(out.motion.xrel, in.motion.xrel);
        EXPECT_EQ(out.motion.yrel, in.motion.yrel);
        EXPECT_EQ(out.motion.state, in.motion.state);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        EXPECT_EQ(out.button.button, in.button.button);
        EXPECT_EQ(out.button.x, in.button.x);
        EXPECT_EQ(out.button.y, in.button.y);
        break;
      // The user event is the one kind in the list without a case of its own.
      default:
        EXPECT_EQ(out.user.code, in.user.code);
    }
  }
  SDL_Event quit;
  std::memset(&quit, 0, sizeof quit);
  quit.type = SDL_QUIT;
  sDemoEvent stored;
  EXPECT_FALSE(demoEventFromSdl(quit, &stored)) << "a quit ends a recording and is not kept";
}

// Numbers from a file never wrap into other keys or positions.
TEST(DemoEvents, ValuesOutsideTheirFieldsAreClamped) {
  sDemoEvent e;
  e.kind = sDemoEvent::KEY_DOWN;
  // A key number out of range becomes 0, no key, rather than the nearest valid one.
  e.values[0] = 1 << 20;
  e.values[2] = -5;
  SDL_Event out = sdlEventFromDemo(e);
  EXPECT_EQ(out.key.keysym.sym, 0);
  EXPECT_EQ(out.key.keysym.unicode, 0);
  e.kind = sDemoEvent::MOUSE_MOTION;
  e.values[0] = 70000;
  e.values[1] = -1;
  e.values[2] = -40000;
  out = sdlEventFromDemo(e);
  // Cutting to 16 bits would have made 4464 of 70000, 65535 of -1 and 25536 of -40000; the nearest
  // end of the range is expected instead.
  EXPECT_EQ(out.motion.x, 0xFFFF);
  EXPECT_EQ(out.motion.y, 0);
  EXPECT_EQ(out.motion.xrel, -32768);
}

TEST(DemoPaths, BareNamesLiveInTheDemoFolder) {
  EXPECT_EQ(demoPath("valley"), "demos/valley.dem");
  EXPECT_EQ(demoPath("/tmp/x.dem"), "/tmp/x.dem");
  EXPECT_EQ(demoPath("mine.dem"), "mine.dem");
}

TEST(AppOptions, TheDemoSwitches) {
  // Refused are a switch with a missing or empty name, playing and recording together, and
  // --timedemo-json without --timedemo. An unknown switch is no error.
  const struct {
    std::vector<const char*> args;
    int result;
    const char* record;
    const char* play;
    const char* timed;
    const char* json;
    bool quit;
  } cases[] = {
      {{"game"}, 0, "", "", "", "", false},
      {{"game", "--record-demo", "a.dem"}, 0, "a.dem", "", "", "", false},
      {{"game", "--play-demo", "b.dem", "--quit-after-demo"}, 0, "", "b.dem", "", "", true},
      {{"game", "--timedemo", "c.dem", "--timedemo-json", "out.json"}, 0, "", "", "c.dem", "out.json", false},
      {{"game", "--play-demo"}, -1, "", "", "", "", false},
      {{"game", "--play-demo", ""}, -1, "", "", "", "", false},
      {{"game", "--fullscreen", "--play-demo", "d.dem"}, 0, "", "d.dem", "", "", false},
      {{"game", "--play-demo", "a", "--record-demo", "b"}, -1, "", "", "", "", false},
      {{"game", "--timedemo-json", "out.json"}, -1, "", "", "", "", false},
  };
  for (const auto& c : cases) {
    cAppOptions options;
    std::string error;
    const int result = parseAppOptions(static_cast<int>(c.args.size()), c.args.data(), &options, &error);
    EXPECT_EQ(result, c.result) << c.args.size() << " " << error;
    // After a failure just the error text is checked, not what the options hold.
    if (result != 0) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(options.recordDemo, c.record);
    EXPECT_EQ(options.playDemo, c.play);
    EXPECT_EQ(options.timedemo, c.timed);
    EXPECT_EQ(options.timedemoJson, c.json);
    EXPECT_EQ(options.quitAfterDemo, c.quit);
    // The unknown switch has to turn up in the ignored list, and that list must be empty in the
    // other accepted cases.
    const bool strange = c.args.size() > 1 && std::string(c.args[1]) == "--fullscreen";
    EXPECT_EQ(options.ignored, strange ? std::vector<std::string>{"--fullscreen"} : std::vector<std::string>());
  }
}

TEST(TimedemoStats, FiguresOfAKnownRun) {
  cTimedemoStats stats;
  // 199 frames of 5 ms and one of 25 ms: the slowest hundredth is two frames, 25 and 5.
  for (int i = 0; i < 199; ++i) stats.addFrame(5.0);
  stats.addFrame(25.0);
  // 199 * 5 + 25 = 1020 ms, so the average is 1020 / 200 = 5.1 ms, or 1000 / 5.1 = 196.08 fps. The
  // low figure averages the two slowest frames, (25 + 5) / 2 = 15 ms, which is 66.7 fps.
  const sTimedemoFigures f = stats.figures();
  EXPECT_EQ(f.frames, 200u);
  EXPECT_DOUBLE_EQ(f.seconds, 1.02);
  EXPECT_DOUBLE_EQ(f.averageMs, 5.1);
  EXPECT_NEAR(f.averageFps, 196.08, 0.01);
  EXPECT_DOUBLE_EQ(f.lowFps, 1000.0 / 15.0);
  EXPECT_DOUBLE_EQ(f.worstMs, 25.0);
  EXPECT_EQ(cTimedemoStats::describe("valley", f),
            "valley: 200 frames in 1.02 s, average 5.10 ms (196.1 fps), 1% low 66.7 fps, worst 25.00 ms");
  // The name holds a quote and a backslash, both of which JSON needs escaped; the C++ literal
  // below doubles the escapes once more.
  EXPECT_EQ(cTimedemoStats::json("va\"l\\ley", f),
            "{\"demo\":\"va\\\"l\\\\ley\",\"frames\":200,\"seconds\":1.0200,\"average_ms\":5.1000,"
            "\"average_fps\":196.08,\"low1_fps\":66.67,\"worst_ms\":25.0000}");
}

TEST(TimedemoStats, OneFrameIsItsOwnLowAndNoFramesGiveZeros) {
  cTimedemoStats one;
  one.addFrame(8.0);
  // A hundredth of one frame is less than a frame, yet at least one must count: 1000 / 8 = 125
  // fps.
  EXPECT_DOUBLE_EQ(one.figures().lowFps, 125.0);
  EXPECT_DOUBLE_EQ(one.figures().worstMs, 8.0);
  // With no frames there is nothing to divide by, and the average must come out as zero rather
  // than infinite or not a number.
  const sTimedemoFigures none = cTimedemoStats().figures();
  EXPECT_EQ(none.frames, 0u);
  EXPECT_DOUBLE_EQ(none.averageFps, 0.0);
}

}  // namespace
