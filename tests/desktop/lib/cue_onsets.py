"""Finds each sound the program played in a recording of the output it played into.

usage: cue_onsets.py RECORDING SOUND-LOG CUES-DIR [--times TIMES]

RECORDING is raw 16-bit stereo at 44.1 kHz (what reached a sound server's output);
SOUND-LOG the program's log of sound actions ("<ms> <action> <path>"); CUES-DIR holds
each played sound as the kit decodes it, named by its path with "/" as "_" plus ".raw".
The first sound played is looked for in the whole recording; each later one near where
the log puts it after the first, by matched filtering with its own samples (sounds
started at the same moment together), and must be within one audio buffer of the line
through the others (which allows for an output whose clock drifts). Prints one
line per sound: its log time after the first, where it was heard after the first, the
difference in frames, and how well it matched (0-1). Exits 1 when a sound is not heard, or heard more than one buffer away from where the
log puts it.
"""
import sys

import numpy as np

RATE = 44100
SEARCH = RATE // 4  # frames either side of where the log puts a sound
PROBE = RATE // 4   # the first quarter second of a sound is what is looked for
BUFFER = 1024       # the frames of one audio buffer of the kit's
TOGETHER_MS = 50    # sounds started this close are looked for as one


def mono(path):
    data = np.fromfile(path, dtype="<i2").astype(np.float64)
    return data[: len(data) // 2 * 2].reshape(-1, 2).sum(axis=1)


def best_match(recording, cue, start, end):
    """Where in recording[start:end] the cue begins, and the normalised correlation."""
    start = max(0, start)
    end = min(len(recording) - len(cue), end)
    if end <= start:
        return None, 0.0
    span = recording[start : end + len(cue)]
    n = 1
    while n < len(span) + len(cue):
        n *= 2
    corr = np.fft.irfft(np.fft.rfft(span, n) * np.conj(np.fft.rfft(cue, n)), n)[: end - start]
    energy = np.concatenate(([0.0], np.cumsum(span * span)))
    window = energy[len(cue) : len(cue) + end - start] - energy[: end - start]
    norm = np.sqrt(np.maximum(window, 1e-9) * float(np.dot(cue, cue)))
    score = corr / norm
    at = int(np.argmax(score))
    return start + at, float(score[at])


def capture_clock(times_path):
    """From a recorder's "<frames so far> <seconds when read> <latency, s>" lines, the
    monotonic time at which any frame reached the output: each block's last frame was
    captured its latency before it was read (a null output's monitor gets a block when
    the server mixes it)."""
    marks = np.loadtxt(times_path, ndmin=2)
    frames, captured = marks[:, 0] - 1, marks[:, 1] - marks[:, 2]
    return lambda frame: float(np.interp(frame, frames, captured))


def after_call(heard_at, frame, ms):
    if heard_at is None:
        return ""
    heard_ms = heard_at(frame) * 1000.0 % 2**32
    return f"; heard {heard_ms - ms:.1f} ms after the play call"


def main():
    recording_path, log_path, cues_dir = sys.argv[1:4]
    # --times FILE: the recording's capture times, to say how long after its play call
    # each sound was heard (the log's milliseconds are the same monotonic clock's).
    heard_at = capture_clock(sys.argv[5]) if sys.argv[4:5] == ["--times"] else None
    recording = mono(recording_path)
    plays = []
    with open(log_path, "rb") as log:
        for line in log:
            parts = line.decode("latin-1").rstrip("\n").split(" ", 2)
            if len(parts) == 3 and parts[1] == "play":
                plays.append((int(parts[0]), parts[2]))
    if not plays:
        print("no sound was played")
        return 1
    # Sounds started together (the whistle and the music, a few milliseconds apart when
    # the first opens the device) are heard together.
    starts = []
    for ms, path in plays:
        if starts and ms - starts[-1][0] <= TOGETHER_MS:
            starts[-1][1].append((ms - starts[-1][0], path))
        else:
            starts.append((ms, [(0, path)]))
    first_ms, first_at = plays[0][0], None
    missing = 0
    found = []  # (ms after the first, frames off where the log puts it, line)
    for ms, paths in starts:
        cue = np.zeros(PROBE)
        for after_ms, one in paths:
            skip = after_ms * RATE // 1000
            samples = mono(f"{cues_dir}/{one.replace('/', '_')}.raw")[: PROBE - skip]
            cue[skip : skip + len(samples)] += samples
        path = " + ".join(one for _, one in paths)
        if first_at is None:
            at, score = best_match(recording, cue, 0, len(recording))
            if at is None or score < 0.5:
                print(f"{path}: the first sound is not in the recording (match {score:.2f})")
                return 1
            first_at = at
            found.append((0, 0, f"0 ms {path}: heard at frame {at} (match {score:.2f})"
                                f"{after_call(heard_at, at, ms)}"))
            continue
        expected = first_at + (ms - first_ms) * RATE // 1000
        at, score = best_match(recording, cue, expected - SEARCH, expected + SEARCH)
        if at is None or score < 0.5:
            print(f"{ms - first_ms} ms {path}: not heard (match {score:.2f})")
            missing += 1
            continue
        found.append((ms - first_ms, at - expected,
                      f"{ms - first_ms} ms {path}: {at - expected:+d} frames (match {score:.2f})"
                      f"{after_call(heard_at, at, ms)}"))
    # The output's clock may run a little apart from the program's (PipeWire's null
    # output drifts by about a millisecond a second): each sound is set against a line
    # through the others. The first sound opens the stream, which may add its start-up:
    # it is shown, not judged.
    later = found[1:]
    if len(later) >= 2:
        slope, offset = np.polyfit([f[0] for f in later], [f[1] for f in later], 1)
    else:
        slope, offset = 0.0, float(later[0][1]) if later else 0.0
    for i, (ms, off, line) in enumerate(found):
        residual = off - (offset + slope * ms)
        verdict = ""
        if i > 0 and abs(residual) > BUFFER + RATE // 1000:  # the log counts whole ms
            verdict = " (more than one buffer off)"
            missing += 1
        print(f"{line}; {residual:+.0f} frames off the others' line{verdict}")
    return 1 if missing else 0


sys.exit(main())
