#!/usr/bin/env python3
"""Steers the running game like a player, for the whole-program tests.

The game copies each frame's debug lines into the file named by MORROWGLEAM_DEBUG_LINES (the
game state, the player's and the camera's position and direction, the level and the health).
This program reads that file, turns the third-person camera with mouse moves and walks with the
forward key until the player stands where it was sent. Keys and mouse go through xdotool to the
window named by WINDOW_ID on $DISPLAY.

Usage (every command exits 0 when it got there, 1 when it gave up, with the reason on stderr):
  drive.py walk X Z [TOLERANCE] [SECONDS]     walk to the point (x, z)
  drive.py route X1 Z1 X2 Z2 ...              walk through the points in turn
  drive.py face X Z                           turn the camera towards the point
  drive.py push X Z [SECONDS]                 walk towards the point until something stops the hero
  drive.py wait-state N [SECONDS]             wait until the game state is N
  drive.py wait-level NAME [SECONDS]          wait until the level file is NAME
  drive.py jump [SECONDS]                     jump on the spot: the hero must rise and land again
  drive.py aim X Z [SECONDS]                  face the point, and turn the hero too with short steps
  drive.py fire [TIMES] [STATE]               press fire (mouse button 1) and let each action end;
                                              with STATE, the last shot must bring that state
  drive.py wait-frames N [SECONDS]            wait until the game has drawn N more frames
  drive.py show                               print what the file says now
  drive.py where                              print the state and the player's x y z
  drive.py wait-view first|third [SECONDS]    wait until the camera is in that view
  drive.py walk-until-dead X Z [SECONDS]      walk towards the point until the health is gone;
                                              prints where the player died
  drive.py wait-near X Z [TOLERANCE] [SECONDS] wait until the player stands near the point
"""

import math
import os
import re
import subprocess
import sys
import time

FORWARD_KEY = "w"
# Held with the forward key: the hero runs, as a player crossing the valley would.
RUN_KEY = "Shift_L"
# Mouse pixels per radian of camera yaw at the shipped sensitivity; corrected as it goes.
START_GAIN = 80.0
# Frames between two looks while steering: 80 ms at the game's full rate.
STEP_FRAMES = 5
# Every wait below is given in seconds at the game's full rate. The game steps its world once a
# frame, so on a slow machine the same walk takes more seconds but the same frames: a wait gives
# up only once it has lasted its seconds and the game has drawn as many frames as it would have
# in them, or once it has lasted SLOW_LIMIT times its seconds whatever the game drew.
GAME_FPS = 62.5
SLOW_LIMIT = 10.0
# Past its seconds a wait goes on only while the game is drawing: one that has drawn nothing for
# this long (it is showing a still picture, or has ended) is not waited for. A machine loaded far
# past its cores has been seen to take over five seconds for one frame.
STALE_SECONDS = 15.0

NUMBER = r"(-?[0-9.]+)"
VECTOR = r"\(" + NUMBER + "," + NUMBER + "," + NUMBER + r"\)"
PLAYER_LINE = re.compile(r"^Player position " + VECTOR + " direction " + VECTOR)
CAMERA_LINE = re.compile(r"^Camera position " + VECTOR + " direction " + VECTOR)
LEVEL_LINE = re.compile(r"^Level (\S*) health (-?\d+) of (-?\d+)")


class GaveUp(Exception):
    pass


def lines_path():
    path = os.environ.get("MORROWGLEAM_DEBUG_LINES")
    if not path:
        raise GaveUp("MORROWGLEAM_DEBUG_LINES is not set")
    return path


def frame_stamp():
    """What changes each time the game writes its debug lines: once a frame."""
    try:
        st = os.stat(lines_path())
    except OSError:
        return None
    return (st.st_ino, st.st_mtime_ns, st.st_size)


class Budget:
    """How long a wait may go on; see GAME_FPS. Frames are counted by looking at the debug
    lines' file: frames drawn between two looks count as one, which only makes a wait longer."""

    def __init__(self, seconds):
        self.seconds = seconds
        self.start = time.monotonic()
        self.frames = 0
        self.stamp = frame_stamp()
        self.drawn_at = self.start

    def count(self, frames):
        """Frames known to have been drawn, by a wait that counted them itself."""
        self.frames += frames
        self.stamp = frame_stamp()
        self.drawn_at = time.monotonic()

    def left(self):
        now = time.monotonic()
        stamp = frame_stamp()
        if stamp is not None and stamp != self.stamp:
            self.stamp = stamp
            self.frames += 1
            self.drawn_at = now
        elapsed = now - self.start
        if elapsed < self.seconds:
            return True
        return (now - self.drawn_at < STALE_SECONDS and elapsed < self.seconds * SLOW_LIMIT
                and self.frames < self.seconds * GAME_FPS)


def read_frame():
    """The last frame the game wrote, as a dict; None while there is none."""
    try:
        with open(lines_path()) as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    frame = {}
    for line in lines:
        if re.fullmatch(r"-?\d+", line) and "state" not in frame:
            frame["state"] = int(line)
        elif m := PLAYER_LINE.match(line):
            v = [float(x) for x in m.groups()]
            frame["pos"], frame["dir"] = v[:3], v[3:]
        elif m := CAMERA_LINE.match(line):
            v = [float(x) for x in m.groups()]
            frame["cam"], frame["camdir"] = v[:3], v[3:]
        elif m := LEVEL_LINE.match(line):
            frame["level"], frame["health"] = m.group(1), int(m.group(2))
    return frame if "state" in frame else None


def wait_frame(seconds=10.0, want=lambda f: True):
    budget = Budget(seconds)
    while budget.left():
        frame = read_frame()
        if frame and want(frame):
            return frame
        time.sleep(0.05)
    raise GaveUp("the game wrote no frame that fits within %.0f s (last: %r)" % (seconds, read_frame()))


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def window():
    wid = os.environ.get("WINDOW_ID")
    if not wid:
        raise GaveUp("WINDOW_ID is not set")
    return wid


def window_centre():
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window()], check=True,
                         capture_output=True, text=True).stdout
    size = dict(line.split("=", 1) for line in out.split())
    return int(size["WIDTH"]) // 2, int(size["HEIGHT"]) // 2


def yaw(v):
    return math.atan2(v[0], -v[2])


def wrap(angle):
    while angle > math.pi:
        angle -= 2 * math.pi
    while angle < -math.pi:
        angle += 2 * math.pi
    return angle


class Driver:
    def __init__(self):
        self.cx, self.cy = window_centre()
        self.gain = START_GAIN
        self.forward_down = False

    def forward(self, down):
        if down != self.forward_down:
            action = "keydown" if down else "keyup"
            xdotool(action, RUN_KEY, action, FORWARD_KEY)
            self.forward_down = down

    def nudge(self, pixels):
        """One frame of mouse motion to the right (positive) or left; the game warps the
        pointer back to the centre every frame it plays."""
        pixels = max(-120, min(120, int(round(pixels))))
        if pixels:
            xdotool("mousemove", "--window", window(), str(self.cx + pixels), str(self.cy))

    def heading_error(self, frame, x, z):
        pos = frame["pos"]
        want = math.atan2(x - pos[0], -(z - pos[2]))
        return wrap(want - yaw(frame["camdir"]))

    def turn_towards(self, x, z, tolerance=0.12, seconds=8.0):
        budget = Budget(seconds)
        while budget.left():
            frame = wait_frame(want=lambda f: f["state"] == 0 and "pos" in f)
            error = self.heading_error(frame, x, z)
            if abs(error) < tolerance:
                return frame
            before = yaw(frame["camdir"])
            self.nudge(error * self.gain)
            frames_seen(STEP_FRAMES)
            budget.count(STEP_FRAMES)
            after = wait_frame(want=lambda f: f["state"] == 0 and "camdir" in f)
            turned = wrap(yaw(after["camdir"]) - before)
            # Learns the direction and size of a pixel's turn from what the camera did.
            if abs(turned) > 0.02:
                measured = error * self.gain / turned
                if measured > 0:
                    self.gain = 0.5 * self.gain + 0.5 * min(400.0, max(20.0, measured))
                elif abs(turned) > 0.1:
                    self.gain = -self.gain
        raise GaveUp("could not turn towards (%.1f, %.1f)" % (x, z))

    def walk(self, x, z, tolerance=1.0, seconds=60.0, stop_when_blocked=False, stop_when=None):
        budget = Budget(seconds)
        # Looks in a row at which the hero had not moved.
        stuck_looks = 0
        unstuck = 0
        last = None
        try:
            while budget.left():
                frame = wait_frame(want=lambda f: "pos" in f)
                if stop_when is not None and stop_when(frame):
                    return frame
                if frame["state"] != 0:
                    self.forward(False)
                    raise GaveUp("the game left play (state %d) on the way to (%.1f, %.1f)"
                                 % (frame["state"], x, z))
                pos = frame["pos"]
                distance = math.hypot(x - pos[0], z - pos[2])
                if distance < tolerance:
                    return frame
                error = self.heading_error(frame, x, z)
                if abs(error) > 0.5:
                    self.forward(False)
                    self.turn_towards(x, z)
                    continue
                self.nudge(error * self.gain * 0.5)
                self.forward(True)
                frames_seen(STEP_FRAMES)
                budget.count(STEP_FRAMES)
                if last is not None and math.hypot(pos[0] - last[0], pos[2] - last[2]) < 0.02:
                    stuck_looks += 1
                    # About 0.6 s and 1.5 s of the game's frames.
                    if stop_when_blocked and stuck_looks > 7:
                        return frame
                    if stuck_looks > 18:
                        # Something is in the way: hop, or step aside, then go on.
                        self.forward(False)
                        if unstuck % 2 == 0:
                            xdotool("key", "space")
                        else:
                            xdotool("keydown", "d")
                            try:
                                frames_seen(30)
                            finally:
                                xdotool("keyup", "d")
                        unstuck += 1
                        stuck_looks = 0
                else:
                    stuck_looks = 0
                last = pos
            raise GaveUp("did not reach (%.1f, %.1f) within %.0f s: at %r" % (x, z, seconds, read_frame()))
        finally:
            self.forward(False)


def camera_distance(frame):
    cam, pos = frame["cam"], frame["pos"]
    return math.dist(cam, pos)


def wait_view(view, seconds):
    """In first-person view the camera sits in the hero's head, in third-person view a few
    units behind him."""
    if view == "first":
        want = lambda f: "cam" in f and "pos" in f and camera_distance(f) < 1.0
    elif view == "third":
        want = lambda f: "cam" in f and "pos" in f and camera_distance(f) > 1.5
    else:
        raise GaveUp("no view named " + view)
    wait_frame(seconds, want)


def jump(seconds=10.0, rise=0.3, landed=0.05):
    """Presses the jump key once with the hero standing still, then watches his height: it has
    to climb by at least `rise` and come back to where it started. Prints the height reached."""
    def still(f):
        return f["state"] == 0 and "pos" in f
    ground = None
    budget = Budget(seconds)
    while budget.left():
        frame = wait_frame(want=still)
        frames_seen(6)
        again = wait_frame(want=still)
        if abs(again["pos"][1] - frame["pos"][1]) < 0.005:
            ground = again["pos"][1]
            break
    if ground is None:
        raise GaveUp("the hero never stood still before the jump")
    # Held for a few frames, so that a slow frame sees it; he is in the air long before it
    # could count again.
    xdotool("keydown", "space")
    try:
        frames_seen(3)
    finally:
        xdotool("keyup", "space")
    top = ground
    while budget.left():
        frame = wait_frame(want=lambda f: "pos" in f)
        y = frame["pos"][1]
        top = max(top, y)
        if top > ground + rise and abs(y - ground) < landed:
            print("jumped %.2f high from %.2f" % (top - ground, ground))
            return frame
        time.sleep(0.01)
    raise GaveUp("no jump seen: from %.2f up to %.2f, now %r" % (ground, top, read_frame()))


def frames_seen(count, seconds=30.0, until=None):
    """Waits until the game has written its debug lines `count` more times, one write a frame,
    or until `until(frame)` holds for one of them (then returns that frame). A frame missed
    between two looks only makes the wait longer."""
    start = time.monotonic()
    drawn_at = start
    last = None
    seen = -1
    while True:
        now = time.monotonic()
        elapsed = now - start
        if elapsed > seconds and (now - drawn_at >= STALE_SECONDS or elapsed > seconds * SLOW_LIMIT
                                  or seen >= seconds * GAME_FPS):
            break
        stamp = frame_stamp()
        if stamp is not None and stamp != last:
            last = stamp
            drawn_at = now
            seen += 1
            if until is not None:
                frame = read_frame()
                if frame and until(frame):
                    return frame
            if seen >= count:
                return None
        time.sleep(0.003)
    raise GaveUp("the game drew %d of %d frames within %.0f s" % (max(seen, 0), count, seconds))


def aim(x, z, tolerance=0.02, seconds=30.0):
    """In third person the hero faces where he last walked, which is where the camera looked.
    Turns the camera to the point, then steps forward for a few frames until the hero's own
    facing agrees; each step takes him a little nearer, so the camera is turned again first."""
    driver = Driver()
    budget = Budget(seconds)
    while budget.left():
        frame = driver.turn_towards(x, z, tolerance=tolerance * 0.75)
        pos = frame["pos"]
        want = math.atan2(x - pos[0], -(z - pos[2]))
        if abs(wrap(want - yaw(frame["dir"]))) < tolerance:
            return frame
        driver.forward(True)
        try:
            frames_seen(3)
        finally:
            driver.forward(False)
        frames_seen(3)
    raise GaveUp("could not aim at (%.1f, %.1f): %r" % (x, z, read_frame()))


# The button is held for a few frames so that a slow frame cannot miss it, and let go before the
# action ends so that it fires once; the wait after it outlasts the longest action of the
# catalogue (26 frames; the pistol's takes 12).
FIRE_HOLD_FRAMES = 3
FIRE_ACTION_FRAMES = 24


def fire(times=1, answer=None, seconds=20.0):
    """Fires `times` shots. With `answer`, the game must go into that state after the last shot
    (within `seconds`) and not before it: a state that lasts only a few frames is caught too,
    since every frame is looked at."""
    left_play = lambda f: f["state"] != 0
    for shot in range(1, times + 1):
        frame = wait_frame(want=lambda f: "state" in f)
        if frame["state"] != 0:
            raise GaveUp("the game left play (state %d) before shot %d" % (frame["state"], shot))
        xdotool("mousedown", "1")
        try:
            frame = frames_seen(FIRE_HOLD_FRAMES, until=left_play)
        finally:
            xdotool("mouseup", "1")
        frame = frame or frames_seen(FIRE_ACTION_FRAMES, until=left_play)
        if frame and shot < times:
            raise GaveUp("the game left play (state %d) after shot %d of %d" % (frame["state"], shot, times))
        if answer is not None and shot == times:
            if not frame:
                try:
                    frame = frames_seen(1 << 30, seconds, until=left_play)
                except GaveUp:
                    frame = None
            if not frame or frame["state"] != answer:
                raise GaveUp("after shot %d the game went to %r, not to state %d"
                             % (shot, frame and frame["state"], answer))
            print("state %d after shot %d" % (answer, shot))


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    command, args = argv[1], argv[2:]
    try:
        if command == "show":
            print(read_frame())
        elif command == "wait-state":
            wait_frame(float(args[1]) if len(args) > 1 else 20.0, lambda f: f["state"] == int(args[0]))
        elif command == "where":
            frame = wait_frame(10.0, lambda f: "pos" in f)
            print("%d %.2f %.2f %.2f" % (frame["state"], *frame["pos"]))
        elif command == "wait-view":
            wait_view(args[0], float(args[1]) if len(args) > 1 else 10.0)
        elif command == "walk-until-dead":
            seconds = float(args[2]) if len(args) > 2 else 60.0
            frame = Driver().walk(float(args[0]), float(args[1]), 0.3, seconds,
                                  stop_when=lambda f: f.get("health", 1) <= 0)
            if frame.get("health", 1) > 0:
                raise GaveUp("reached (%s, %s) alive: %r" % (args[0], args[1], frame))
            print("%.2f %.2f %.2f" % tuple(frame["pos"]))
        elif command == "wait-near":
            x, z = float(args[0]), float(args[1])
            tolerance = float(args[2]) if len(args) > 2 else 1.0
            wait_frame(float(args[3]) if len(args) > 3 else 20.0,
                       lambda f: "pos" in f and math.hypot(f["pos"][0] - x, f["pos"][2] - z) < tolerance)
        elif command == "wait-level":
            wait_frame(float(args[1]) if len(args) > 1 else 30.0, lambda f: f.get("level") == args[0])
        elif command == "aim":
            aim(float(args[0]), float(args[1]), seconds=float(args[2]) if len(args) > 2 else 30.0)
        elif command == "fire":
            fire(int(args[0]) if args else 1, int(args[1]) if len(args) > 1 else None)
        elif command == "wait-frames":
            frames_seen(int(args[0]), float(args[1]) if len(args) > 1 else 30.0)
        elif command == "jump":
            jump(float(args[0]) if args else 10.0)
        elif command == "face":
            Driver().turn_towards(float(args[0]), float(args[1]), tolerance=0.06)
        elif command == "walk":
            tolerance = float(args[2]) if len(args) > 2 else 1.0
            seconds = float(args[3]) if len(args) > 3 else 60.0
            Driver().walk(float(args[0]), float(args[1]), tolerance, seconds)
        elif command == "push":
            seconds = float(args[2]) if len(args) > 2 else 15.0
            Driver().walk(float(args[0]), float(args[1]), 0.05, seconds, stop_when_blocked=True)
        elif command == "route":
            driver = Driver()
            points = [float(a) for a in args]
            for i in range(0, len(points) - 1, 2):
                driver.walk(points[i], points[i + 1], 1.2)
        else:
            print("unknown command " + command, file=sys.stderr)
            return 2
    except GaveUp as reason:
        print("drive.py %s: %s" % (" ".join(argv[1:]), reason), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
