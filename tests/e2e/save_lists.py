#!/usr/bin/env python3
"""The game's two saved lists, players.cfl and settings.cfl, as the save tests look at them.

  save_lists.py seed DIR HEROES           give DIR saved heroes and a named settings entry "seed"
  save_lists.py hero DIR NAME LEVEL SPAWN add (or replace) a saved hero who starts at SPAWN of LEVEL
  save_lists.py snapshot DIR OUT          read both lists strictly and keep them in OUT (JSON)
  save_lists.py check DIR BEFORE NAME...  both lists still read whole and hold every entry of
                                          BEFORE unchanged, except the settings entries NAME...
                                          which may have new values; no damaged copy anywhere;
                                          prints for each list whether it is as before
  save_lists.py killer DIR PID N MICROS READY [LIST]
                                          waits for the N-th opening of a ".cfl.tmp" file in
                                          DIR (the start of the game's N-th save; with LIST,
                                          its N-th save of that list), spins MICROS
                                          microseconds more and kills PID with SIGKILL; prints
                                          which file was being saved. The file READY is made
                                          once it watches.

Every check exits 0 when it holds and 1 with the reason on stderr. The formats are read here
from their description, independently of the game's own reader.
"""

import ctypes
import json
import os
import select
import signal
import struct
import sys
import time

SETTINGS_NAME_FIELD = 10
SETTINGS_RECORD = 214
TEXT_BUFFER = 128
# The check word's factors, as the players.cfl format fixes them.
LEVEL_FACTOR, SETTINGS_FACTOR, SPAWN_FACTOR = 7, 13, 31
RESERVED = b"\xa3"


class Broken(Exception):
    pass


def signed(text, index):
    if index >= len(text):
        return 0
    b = text[index]
    return b - 256 if b > 127 else b


def check_word(level, settings, spawn):
    return (signed(level, 2) * LEVEL_FACTOR + signed(settings, 0) * SETTINGS_FACTOR +
            signed(spawn, 1) * SPAWN_FACTOR) & 0xFFFFFFFF


def player_record(name, level=b"testlevel.xml", spawn=b"hut", settings=b"\xa3LATEST"):
    body = struct.pack("<II", 0, 0)
    for text in (name, spawn, level, settings):
        body += text + b"\0"
    body += struct.pack("<I", check_word(level, settings, spawn))
    return struct.pack("<I", 4 + len(body)) + body


def read_players(path):
    data = open(path, "rb").read()
    if len(data) < 4:
        raise Broken("%s has %d bytes, not even its count" % (path, len(data)))
    (count,) = struct.unpack_from("<I", data, 0)
    at, names = 4, []
    for i in range(count):
        end = data.find(b"\0", at)
        if end < 0 or end - at >= TEXT_BUFFER:
            raise Broken("%s: name %d of %d has no end" % (path, i, count))
        names.append(data[at:end])
        at = end + 1
    entries = {}
    for name in names:
        if at + 4 > len(data):
            raise Broken("%s: the record of %r is missing" % (path, name))
        (size,) = struct.unpack_from("<I", data, at)
        if size < 4 or at + size > len(data):
            raise Broken("%s: the record of %r runs past the end" % (path, name))
        record = data[at:at + size]
        parse_player_record(path, name, record)
        entries[name.hex()] = record.hex()
        at += size
    if at != len(data):
        raise Broken("%s: %d bytes after the last record" % (path, len(data) - at))
    return entries


def parse_player_record(path, name, record):
    at = 4
    count, _selected = struct.unpack_from("<II", record, at)
    at += 8
    for _ in range(count):
        end = record.find(b"\0", at)
        if end < 0:
            raise Broken("%s: an item name of %r has no end" % (path, name))
        at = end + 1 + 4
    texts = []
    for _ in range(4):
        end = record.find(b"\0", at)
        if end < 0 or end - at >= TEXT_BUFFER:
            raise Broken("%s: a text of %r has no end" % (path, name))
        texts.append(record[at:end])
        at = end + 1
    if at + 4 != len(record):
        raise Broken("%s: the record of %r does not end with its check word" % (path, name))
    (word,) = struct.unpack_from("<I", record, at)
    player, spawn, level, settings = texts
    if player != name or word != check_word(level, settings, spawn):
        raise Broken("%s: the record of %r is not its own or fails its check" % (path, name))


def read_settings(path):
    data = open(path, "rb").read()
    if len(data) < 4:
        raise Broken("%s has %d bytes, not even its count" % (path, len(data)))
    (count,) = struct.unpack_from("<I", data, 0)
    if len(data) != 4 + count * (SETTINGS_NAME_FIELD + SETTINGS_RECORD):
        raise Broken("%s: %d bytes for %d entries" % (path, len(data), count))
    entries = {}
    for i in range(count):
        field = data[4 + SETTINGS_NAME_FIELD * i:4 + SETTINGS_NAME_FIELD * (i + 1)]
        if b"\0" not in field:
            raise Broken("%s: name %d has no end" % (path, i))
        start = 4 + SETTINGS_NAME_FIELD * count + SETTINGS_RECORD * i
        entries[field.split(b"\0")[0].hex()] = data[start:start + SETTINGS_RECORD].hex()
    return entries


def snapshot(directory):
    return {"players": read_players(os.path.join(directory, "players.cfl")),
            "settings": read_settings(os.path.join(directory, "settings.cfl"))}


def seed(directory, heroes):
    settings_path = os.path.join(directory, "settings.cfl")
    settings = read_settings(settings_path)
    default = (RESERVED + b"DEFAULT").hex()
    if default not in settings:
        raise Broken("the shipped settings.cfl has no DEFAULT entry")
    settings[b"seed".hex()] = settings[default]
    out = struct.pack("<I", len(settings))
    for name in settings:
        out += bytes.fromhex(name).ljust(SETTINGS_NAME_FIELD, b"\0")
    for record in settings.values():
        out += bytes.fromhex(record)
    open(settings_path, "wb").write(out)
    names = [b"hero%02d" % i for i in range(heroes)]
    out = struct.pack("<I", len(names)) + b"".join(n + b"\0" for n in names)
    out += b"".join(player_record(n) for n in names)
    open(os.path.join(directory, "players.cfl"), "wb").write(out)


def add_hero(directory, name, level, spawn):
    path = os.path.join(directory, "players.cfl")
    entries = read_players(path) if os.path.exists(path) else {}
    entries[name.hex()] = player_record(name, level, spawn).hex()
    out = struct.pack("<I", len(entries)) + b"".join(bytes.fromhex(n) + b"\0" for n in entries)
    out += b"".join(bytes.fromhex(r) for r in entries.values())
    open(path, "wb").write(out)


def check(directory, before_path, may_change):
    before = json.load(open(before_path))
    after = snapshot(directory)
    for kind in ("players", "settings"):
        for name, record in before[kind].items():
            shown = bytes.fromhex(name).decode("latin-1")
            if name not in after[kind]:
                raise Broken("%s lost the entry %r" % (kind, shown))
            if after[kind][name] != record and not (kind == "settings" and shown in may_change):
                raise Broken("%s changed the entry %r" % (kind, shown))
    damaged = [f for f in os.listdir(directory) if ".damaged-" in f]
    if damaged:
        raise Broken("the game found a damaged list: %s" % ", ".join(damaged))
    for kind in ("players", "settings"):
        print("%s.cfl %s" % (kind, "same" if after[kind] == before[kind] else "new"))
    return after


IN_OPEN = 0x20


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def killer(directory, pid, wanted, micros, ready, only=None):
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init()
    if fd < 0 or libc.inotify_add_watch(fd, directory.encode(), IN_OPEN) < 0:
        raise Broken("inotify: %s" % os.strerror(ctypes.get_errno()))
    open(ready, "w").close()
    seen = 0
    while True:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if not ready:
            if not alive(pid):
                print("no save %d: the game ended first" % wanted)
                return
            continue
        data = os.read(fd, 65536)
        at = 0
        while at < len(data):
            _wd, mask, _cookie, length = struct.unpack_from("iIII", data, at)
            name = data[at + 16:at + 16 + length].rstrip(b"\0").decode("latin-1")
            at += 16 + length
            if not mask & IN_OPEN or not name.endswith(".cfl.tmp"):
                continue
            if only and name != only + ".tmp":
                continue
            seen += 1
            if seen < wanted:
                continue
            end = time.perf_counter_ns() + micros * 1000
            while time.perf_counter_ns() < end:
                pass
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                print("gone before save %d of %s" % (seen, name[:-4]))
                return
            print("killed %d us into save %d of %s" % (micros, seen, name[:-4]))
            return


def main(argv):
    try:
        command = argv[1]
        if command == "seed":
            seed(argv[2], int(argv[3]))
        elif command == "hero":
            add_hero(argv[2], argv[3].encode(), argv[4].encode(), argv[5].encode())
        elif command == "snapshot":
            json.dump(snapshot(argv[2]), open(argv[3], "w"))
        elif command == "check":
            check(argv[2], argv[3], set(argv[4:]))
        elif command == "killer":
            killer(argv[2], int(argv[3]), int(argv[4]), int(argv[5]), argv[6], argv[7] if len(argv) > 7 else None)
        else:
            raise Broken("unknown command %s" % command)
    except (Broken, OSError, struct.error) as e:
        print("save_lists: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
