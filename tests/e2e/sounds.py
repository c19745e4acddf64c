#!/usr/bin/env python3
"""Finds a sound effect in what the game played, for the whole-program tests.

The game's sound goes into OpenAL's wave writer. A test that wants to know whether an effect
was heard, and when, compares the capture with the effect's own wave file. The music plays
underneath, so loudness alone says little; the effect's waveform does: mixed at the capture's
own rate the effect lies in the capture sample for sample (times its gain), and nothing else
correlates with it. The search runs in two steps so that it stays quick without numpy: the
energy envelope of the effect points at the places worth a look, and the waveform's normalised
correlation around each of them decides.

An effect that starts in the same frame as a louder one is found after the louder one has been
taken out of the capture: wherever that one lies, its own waveform, scaled to fit, is subtracted.

An effect the game starts again on the same source before it has played out is cut short in
the capture; `--first SECONDS` compares only that much of the start of every effect named.

Usage:
  sounds.py find CAPTURE EFFECT.wav [MIN_SCORE] [--first SECONDS] [--minus OTHER.wav ...]
                                                  one line per occurrence: seconds and score
  sounds.py info CAPTURE                          rate, length and peak of a capture's first channel
"""

import array
import math
import operator
import struct
import sys

# A correlation above this is the effect itself; the music and the other effects stay well
# below it (a few hundredths to about 0.2), the effect over the valley music scores above 0.6.
DEFAULT_MIN_SCORE = 0.4
# Envelope frames per second: 5 ms, short against every effect, long against a sample.
FRAMES_PER_SECOND = 200
# A candidate from the envelope is searched this many envelope frames either side.
SEARCH_FRAMES = 3
# The envelope score a place needs to be looked at; low, as the music may swamp the envelope.
MIN_ENVELOPE_SCORE = 0.2
MAX_CANDIDATES = 60
# The first look at each offset takes every COARSE_STEP-th sample; the best REFINED_OFFSETS of
# those get the full correlation. At the right offset the thinned product is as telling as the
# whole one, elsewhere it is noise either way.
COARSE_STEP = 8
REFINED_OFFSETS = 4


class BadWave(Exception):
    pass


def read_wave(path):
    """(rate, samples of the first channel as floats in -1..1) of a 16-bit or float wave file.

    Reads the RIFF chunks itself: the wave writer stores its format in the extensible form,
    which the standard wave module of older Pythons refuses. A data chunk whose size was never
    written (the game did not close its device) runs to the end of the file."""
    with open(path, "rb") as f:
        blob = f.read()
    if len(blob) < 12 or blob[0:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise BadWave("%s is no wave file" % path)
    fmt = None
    data = None
    at = 12
    while at + 8 <= len(blob):
        tag, size = struct.unpack_from("<4sI", blob, at)
        body = at + 8
        if tag == b"fmt ":
            if size < 16:
                raise BadWave("%s has a short format chunk" % path)
            code, channels, rate, _, block, bits = struct.unpack_from("<HHIIHH", blob, body)
            if code == 0xFFFE and size >= 40:
                code = struct.unpack_from("<H", blob, body + 24)[0]
            fmt = (code, channels, rate, block, bits)
        elif tag == b"data":
            end = len(blob) if size == 0 or body + size > len(blob) else body + size
            data = blob[body:end]
            break
        at = body + size + (size & 1)
    if fmt is None or data is None:
        raise BadWave("%s lacks its format or its data" % path)
    code, channels, rate, block, bits = fmt
    if channels < 1 or block != channels * bits // 8:
        raise BadWave("%s has an odd layout" % path)
    if code == 1 and bits == 16:
        samples = array.array("h")
        scale = 1.0 / 32768.0
    elif code == 3 and bits == 32:
        samples = array.array("f")
        scale = 1.0
    else:
        raise BadWave("%s: format %d with %d bits is not read here" % (path, code, bits))
    data = data[: len(data) - len(data) % block]
    samples.frombytes(data)
    if sys.byteorder == "big":
        samples.byteswap()
    first = samples[0::channels] if channels > 1 else samples
    return rate, [s * scale for s in first]


def resample(samples, source_rate, rate):
    """Linear interpolation to another rate; enough for the envelope and a fair correlation."""
    if source_rate == rate or not samples:
        return samples
    step = source_rate / rate
    count = int((len(samples) - 1) / step) + 1
    out = []
    for i in range(count):
        x = i * step
        j = int(x)
        frac = x - j
        nxt = samples[j + 1] if j + 1 < len(samples) else samples[j]
        out.append(samples[j] + (nxt - samples[j]) * frac)
    return out


def trim_silence(samples, level=1e-4):
    first = next((i for i, s in enumerate(samples) if abs(s) > level), 0)
    last = next((i for i in range(len(samples) - 1, -1, -1) if abs(samples[i]) > level), len(samples) - 1)
    return samples[first : last + 1]


def energies(samples, frame):
    return [sum(map(operator.mul, samples[i : i + frame], samples[i : i + frame]))
            for i in range(0, len(samples) - frame + 1, frame)]


def centred(values):
    mean = sum(values) / len(values)
    out = [v - mean for v in values]
    return out, math.sqrt(sum(v * v for v in out))


def envelope_candidates(capture, effect, frame):
    """Envelope frames where the effect's energy shape fits best, best first."""
    cap = energies(capture, frame)
    shape, shape_norm = centred(energies(effect, frame))
    m = len(shape)
    if shape_norm == 0.0 or len(cap) < m:
        return []
    scores = []
    for k in range(len(cap) - m + 1):
        window, norm = centred(cap[k : k + m])
        scores.append(sum(map(operator.mul, window, shape)) / (norm * shape_norm) if norm > 0.0 else 0.0)
    peaks = [k for k in range(len(scores)) if scores[k] >= MIN_ENVELOPE_SCORE
             and (k == 0 or scores[k] >= scores[k - 1]) and (k + 1 == len(scores) or scores[k] > scores[k + 1])]
    peaks.sort(key=lambda k: -scores[k])
    return peaks[:MAX_CANDIDATES]


def find(capture, rate, effect):
    """[(seconds, score)] of every place the effect sits in the capture, in time order."""
    effect = trim_silence(effect)
    n = len(effect)
    effect_norm = math.sqrt(sum(map(operator.mul, effect, effect)))
    if n == 0 or effect_norm == 0.0 or len(capture) < n:
        return []
    frame = max(1, rate // FRAMES_PER_SECOND)
    # Running sums of squares give each window's norm without summing it again.
    squares = [0.0]
    for s in capture:
        squares.append(squares[-1] + s * s)
    sparse = effect[0::COARSE_STEP]
    best = {}
    for k in envelope_candidates(capture, effect, frame):
        start = max(0, (k - SEARCH_FRAMES) * frame)
        stop = min(len(capture) - n, (k + SEARCH_FRAMES) * frame)
        # Every COARSE_STEP-th sample ranks the offsets; the whole waveform scores the best few.
        rough = []
        for o in range(start, stop + 1):
            energy = squares[o + n] - squares[o]
            if energy > 0.0:
                rough.append((sum(map(operator.mul, capture[o : o + n : COARSE_STEP], sparse)) / math.sqrt(energy), o))
        rough.sort(reverse=True)
        top = (0.0, start)
        for _, o in rough[:REFINED_OFFSETS]:
            energy = squares[o + n] - squares[o]
            score = sum(map(operator.mul, capture[o : o + n], effect)) / (math.sqrt(energy) * effect_norm)
            if score > top[0]:
                top = (score, o)
        best[top[1]] = max(best.get(top[1], 0.0), top[0])
    # One occurrence can be found from neighbouring candidates; keep the best of those.
    found = []
    for offset in sorted(best, key=lambda o: -best[o]):
        if all(abs(offset - other) >= n // 2 for other, _ in found):
            found.append((offset, best[offset]))
    return sorted((offset / rate, score) for offset, score in found)


def take_out(capture, rate, effect, min_score):
    """Subtracts every occurrence of the effect, scaled by its least-squares gain there."""
    effect = trim_silence(effect)
    power = sum(map(operator.mul, effect, effect))
    if power == 0.0:
        return
    n = len(effect)
    for seconds, score in find(capture, rate, effect):
        if score < min_score:
            continue
        o = int(round(seconds * rate))
        gain = sum(map(operator.mul, capture[o : o + n], effect)) / power
        capture[o : o + n] = [c - gain * e for c, e in zip(capture[o : o + n], effect)]


def load_effect(path, rate, first=None):
    """The effect at the capture's rate, from its first sound on; only `first` seconds of it if given."""
    effect_rate, effect = read_wave(path)
    effect = trim_silence(resample(effect, effect_rate, rate))
    return effect[: max(1, int(first * rate))] if first is not None else effect


def main(argv):
    if len(argv) >= 4 and argv[1] == "find":
        args = argv[2:]
        others = args[args.index("--minus") + 1 :] if "--minus" in args else []
        args = args[: args.index("--minus")] if "--minus" in args else args
        first = None
        if "--first" in args:
            at = args.index("--first")
            try:
                first = float(args[at + 1])
            except (IndexError, ValueError):
                first = -1.0
            if not first > 0.0:
                print("sounds.py: --first wants a number of seconds above 0", file=sys.stderr)
                return 2
            args = args[:at] + args[at + 2 :]
        min_score = float(args[2]) if len(args) > 2 else DEFAULT_MIN_SCORE
        try:
            rate, capture = read_wave(args[0])
            effect = load_effect(args[1], rate, first)
            for other in others:
                take_out(capture, rate, load_effect(other, rate, first), DEFAULT_MIN_SCORE)
        except (OSError, BadWave) as reason:
            print("sounds.py: %s" % reason, file=sys.stderr)
            return 1
        for seconds, score in find(capture, rate, effect):
            if score >= min_score:
                print("%.3f %.3f" % (seconds, score))
        return 0
    if len(argv) == 3 and argv[1] == "info":
        try:
            rate, capture = read_wave(argv[2])
        except (OSError, BadWave) as reason:
            print("sounds.py: %s" % reason, file=sys.stderr)
            return 1
        print("rate %d seconds %.2f peak %.3f" % (rate, len(capture) / rate, max(map(abs, capture), default=0.0)))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
