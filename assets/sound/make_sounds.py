#!/usr/bin/python3
"""Synthesizes the sounds of the default data pack and encodes them to MP3.

    make_sounds.py OUTPUT_DIR WORK_DIR [LAME]

writes OUTPUT_DIR/system/{start,menu_4,enter,start_count,menu_3,whistle}.mp3 and
OUTPUT_DIR/{bgm,victory}.mp3. The intermediate 16-bit mono WAV files (44100 Hz) go
to WORK_DIR. LAME is the encoder to run (default: "lame" on PATH).

Everything is made from numbers here: oscillators, envelopes and a fixed-seed noise
source, in plain Python (no numpy). Runs are byte-identical: same arithmetic, same
seed, and lame with fixed options (no replay-gain analysis, constant bit rate).
"""

import array
import functools
import math
import os
import struct
import subprocess
import sys

SR = 44100
TWO_PI = 2.0 * math.pi

# Peak levels (linear): the cues around -3 dBFS, the music quieter than the cues.
CUE_PEAK = 0.70
MUSIC_PEAK = 0.50


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


def seconds(n):
    return int(round(n * SR))


class Noise:
    """White noise in [-1, 1) from a fixed linear congruential generator."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def take(self, n):
        out = []
        s = self.state
        for _ in range(n):
            s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
            out.append((s >> 8) / 8388608.0 - 1.0)
        self.state = s
        return out


# --- building blocks ----------------------------------------------------------------


@functools.lru_cache(maxsize=None)
def envelope(n, attack, release, decay=0.0, floor=0.0):
    """Linear attack over `attack` samples, then an exponential fall toward `floor`
    with rate `decay` (per second), and a linear release to zero over the last
    `release` samples. Starts and ends at exactly zero. Cached: a shared tuple."""
    k = math.exp(-decay / SR) if decay > 0 else 1.0
    out = [0.0] * n
    level = 1.0
    for i in range(n):
        if i < attack:
            a = i / attack
        else:
            a = floor + (1.0 - floor) * level
            level *= k
        if i >= n - release:
            a *= (n - i) / release
        out[i] = a
    if n:
        out[0] = 0.0
    return tuple(out)


TABLE_BITS = 13
TABLE_N = 1 << TABLE_BITS
TABLE_MASK = TABLE_N - 1


def wavetable(partials):
    """One period made of harmonics {number: amplitude}, peak 1."""
    t = [sum(a * math.sin(TWO_PI * h * i / TABLE_N) for h, a in partials.items())
         for i in range(TABLE_N)]
    peak = max(abs(v) for v in t)
    return [v / peak for v in t]


def table_osc(table, freq, env, gain=1.0):
    inc = freq * TABLE_N / SR
    return [table[int(i * inc) & TABLE_MASK] * e * gain for i, e in enumerate(env)]


def sine_osc(freq, env, gain=1.0, phase=0.0):
    w = TWO_PI * freq / SR
    return [math.sin(w * i + phase) * e * gain for i, e in enumerate(env)]


def mix_into(buf, start, wave, gain=1.0):
    """Adds wave into buf at start; whatever falls outside buf is dropped."""
    if start < 0:
        wave = wave[-start:]
        start = 0
    end = min(len(buf), start + len(wave))
    if end <= start:
        return
    seg = buf[start:end]
    if gain == 1.0:
        buf[start:end] = [a + b for a, b in zip(seg, wave)]
    else:
        buf[start:end] = [a + b * gain for a, b in zip(seg, wave)]


def normalise(buf, peak):
    top = max(abs(v) for v in buf)
    if top == 0:
        return buf
    g = peak / top
    return [v * g for v in buf]


def one_pole_lowpass(x, cutoff):
    a = 1.0 - math.exp(-TWO_PI * cutoff / SR)
    out = []
    y = 0.0
    for v in x:
        y += a * (v - y)
        out.append(y)
    return out


def resonator(x, freq, q):
    """Two-pole band-pass around freq."""
    r = 1.0 - math.pi * freq / (q * SR)
    c = 2.0 * r * math.cos(TWO_PI * freq / SR)
    gain = (1.0 - r * r) * 0.5
    y1 = y2 = 0.0
    out = []
    for v in x:
        y = gain * v + c * y1 - r * r * y2
        y2, y1 = y1, y
        out.append(y)
    return out


# --- system sounds ----------------------------------------------------------------


def bell(freq, n, decay):
    """A soft bell: a few partials, the higher ones dying sooner."""
    out = [0.0] * n
    for ratio, amp, speed in ((1.0, 1.0, 1.0), (2.0, 0.35, 1.8), (3.01, 0.15, 2.6),
                              (4.2, 0.08, 3.5)):
        env = envelope(n, seconds(0.004), seconds(0.03), decay * speed)
        mix_into(out, 0, sine_osc(freq * ratio, env, amp))
    return out


def make_start():
    # Start-up chime: four rising bell notes that ring together, about one second.
    n = seconds(1.05)
    out = [0.0] * n
    for k, m in enumerate((72, 76, 79, 84)):
        at = seconds(0.11 * k)
        mix_into(out, at, bell(midi_hz(m), n - at, 4.5), 1.0 - 0.1 * k)
    return normalise(out, CUE_PEAK)


def make_menu_move():
    # Hover blip: a quick upward chirp, 80 ms.
    n = seconds(0.08)
    env = envelope(n, seconds(0.002), seconds(0.02), 30.0)
    out = []
    phase = 0.0
    for i in range(n):
        f = 1400.0 + 500.0 * i / n
        phase += TWO_PI * f / SR
        out.append(math.sin(phase) * env[i])
    return normalise(out, CUE_PEAK * 0.8)


def make_enter():
    # Confirm: two bright notes, a fourth apart, 0.3 s in all.
    n = seconds(0.30)
    out = [0.0] * n
    mix_into(out, 0, bell(midi_hz(83), seconds(0.09), 12.0), 0.8)
    at = seconds(0.07)
    mix_into(out, at, bell(midi_hz(88), n - at, 9.0))
    return normalise(out, CUE_PEAK)


def make_count():
    # Countdown pip: a clean 880 Hz tone, 0.2 s.
    n = seconds(0.20)
    env = envelope(n, seconds(0.003), seconds(0.04), 6.0, 0.3)
    out = sine_osc(880.0, env)
    mix_into(out, 0, sine_osc(1760.0, env, 0.12))
    return normalise(out, CUE_PEAK)


def make_warning():
    # Warning: a buzzy two-tone (E6 and G6) with a fast pulse, 0.3 s. Square-ish
    # and higher than the countdown pip, so the two are not mistaken for each other.
    n = seconds(0.30)
    env = envelope(n, seconds(0.004), seconds(0.05), 1.5, 0.7)
    square = wavetable({1: 1.0, 3: 1 / 3.0, 5: 1 / 5.0, 7: 1 / 7.0, 9: 1 / 9.0})
    out = table_osc(square, midi_hz(88), env, 0.6)
    mix_into(out, 0, table_osc(square, midi_hz(91), env, 0.5))
    pulse = [0.75 + 0.25 * math.cos(TWO_PI * 16.0 * i / SR) for i in range(n)]
    out = [v * p for v, p in zip(out, pulse)]
    out = one_pole_lowpass(out, 5000.0)
    return normalise(out, CUE_PEAK)


def make_whistle():
    # Referee whistle: a ~3 kHz tone warbled by the pea (a fast trill in pitch and
    # loudness) over a breath of band-passed noise, about one second.
    n = seconds(1.0)
    env = envelope(n, seconds(0.025), seconds(0.07))
    noise = resonator(Noise(7).take(n), 3100.0, 6.0)
    noise = normalise(noise, 1.0)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / SR
        trill = math.sin(TWO_PI * 27.0 * t)
        rise = 1.0 - math.exp(-t / 0.03)  # the pitch settles as the breath builds
        f = 2700.0 + 300.0 * rise + 130.0 * trill
        phase += TWO_PI * f / SR
        tone = math.sin(phase) + 0.18 * math.sin(2 * phase)
        amp = 0.72 + 0.28 * trill
        out.append(env[i] * (tone * amp + 0.22 * noise[i] * (0.8 + 0.2 * trill)))
    return normalise(out, CUE_PEAK)


# --- music ----------------------------------------------------------------------------

BEAT = 21000  # samples: 126 beats per minute, exactly
BAR = 4 * BEAT
EIGHTH = BEAT // 2

# (bass note, three chord tones) per chord.
CHORDS = {
    "C": (48, (60, 64, 67)),
    "G": (43, (59, 62, 67)),
    "Am": (45, (57, 60, 64)),
    "F": (41, (57, 60, 65)),
    "Dm": (50, (57, 62, 65)),
    "Em": (40, (59, 64, 67)),
}
PROGRESSION = ["C", "G", "Am", "F", "C", "G", "Am", "F",
               "Dm", "Em", "F", "G", "C", "G", "F", "G"]
# Melody per bar: (start, length) in eighths, MIDI note.
MELODY = [
    [(0, 2, 76), (2, 2, 79), (4, 1, 76), (5, 1, 74), (6, 2, 72)],
    [(0, 3, 74), (3, 1, 71), (4, 4, 67)],
    [(0, 2, 72), (2, 2, 76), (4, 2, 81), (6, 2, 79)],
    [(0, 2, 77), (2, 1, 76), (3, 1, 74), (4, 4, 72)],
    [(0, 2, 76), (2, 2, 79), (4, 2, 84), (6, 1, 83), (7, 1, 81)],
    [(0, 3, 79), (3, 1, 74), (4, 2, 71), (6, 2, 74)],
    [(0, 2, 76), (2, 2, 72), (4, 2, 69), (6, 2, 72)],
    [(0, 6, 72)],
    [(0, 2, 77), (2, 1, 76), (3, 1, 74), (4, 2, 69), (6, 2, 74)],
    [(0, 2, 79), (2, 2, 76), (4, 2, 71), (6, 2, 76)],
    [(0, 3, 81), (3, 1, 79), (4, 2, 77), (6, 2, 72)],
    [(0, 2, 74), (2, 2, 79), (4, 4, 83)],
    [(0, 2, 84), (2, 2, 79), (4, 2, 76), (6, 2, 79)],
    [(0, 3, 83), (3, 1, 81), (4, 4, 79)],
    [(0, 2, 81), (2, 2, 77), (4, 2, 72), (6, 2, 77)],
    [(0, 3, 79), (3, 1, 77), (4, 2, 74), (6, 1, 71)],
]
ARPEGGIO = [0, 1, 2, 3, 2, 1, 2, 1]  # indices into the chord tones plus the octave


class Instruments:
    """Each note is synthesized once and reused wherever it repeats."""

    def __init__(self):
        self.cache = {}
        self.mellow = wavetable({1: 1.0, 2: 0.25, 3: 0.08})
        self.bright = wavetable({1: 1.0, 2: 0.5, 3: 0.3, 4: 0.18, 5: 0.1, 6: 0.05})
        self.lead = wavetable({1: 1.0, 2: 0.12, 3: 1 / 9.0, 5: 1 / 25.0, 7: 1 / 49.0})
        self.pad = wavetable({1: 1.0, 2: 0.2, 4: 0.05})
        self.bass = wavetable({1: 1.0, 2: 0.35, 3: 0.12})

    def _cached(self, key, make):
        wave = self.cache.get(key)
        if wave is None:
            wave = make()
            self.cache[key] = wave
        return wave

    def pluck(self, m):
        def make():
            n = seconds(0.42)
            f = midi_hz(m)
            body = table_osc(self.mellow, f, envelope(n, 40, seconds(0.04), 5.0))
            mix_into(body, 0, table_osc(self.bright, f, envelope(n, 40, seconds(0.04), 18.0)),
                     0.5)
            return body
        return self._cached(("pluck", m), make)

    def lead_note(self, m, eighths):
        def make():
            n = eighths * EIGHTH + seconds(0.05)
            env = envelope(n, seconds(0.012), seconds(0.06), 5.0, 0.55)
            return table_osc(self.lead, midi_hz(m), env)
        return self._cached(("lead", m, eighths), make)

    def pad_tone(self, m, beats, detune):
        def make():
            n = beats * BEAT + seconds(0.12)
            env = envelope(n, seconds(0.08), seconds(0.15), 0.6, 0.6)
            return table_osc(self.pad, midi_hz(m) * (1.0 + detune), env)
        return self._cached(("pad", m, beats, detune), make)

    def bass_note(self, m, eighths):
        def make():
            n = eighths * EIGHTH - seconds(0.01)
            return table_osc(self.bass, midi_hz(m), envelope(n, seconds(0.006), seconds(0.03),
                                                               2.5, 0.4))
        return self._cached(("bass", m, eighths), make)

    def kick(self):
        def make():
            n = seconds(0.22)
            env = envelope(n, seconds(0.002), seconds(0.03), 14.0)
            out = []
            phase = 0.0
            for i in range(n):
                f = 45.0 + 85.0 * math.exp(-i / (0.03 * SR))
                phase += TWO_PI * f / SR
                out.append(math.sin(phase) * env[i])
            return out
        return self._cached("kick", make)

    def snare(self):
        def make():
            n = seconds(0.16)
            env = envelope(n, seconds(0.001), seconds(0.02), 22.0)
            noise = resonator(Noise(11).take(n), 1800.0, 0.9)
            noise = normalise(noise, 1.0)
            tone = sine_osc(190.0, envelope(n, seconds(0.001), seconds(0.02), 35.0))
            return [e * v * 0.8 + t * 0.5 for e, v, t in zip(env, noise, tone)]
        return self._cached("snare", make)

    def hat(self):
        def make():
            n = seconds(0.045)
            raw = Noise(23).take(n + 1)
            high = [raw[i + 1] - raw[i] for i in range(n)]  # first difference: hiss
            env = envelope(n, seconds(0.001), seconds(0.01), 60.0)
            return [h * e * 0.5 for h, e in zip(high, env)]
        return self._cached("hat", make)


def make_bgm():
    inst = Instruments()
    bars = len(PROGRESSION)
    total = bars * BAR
    # Room for tails, checked below: nothing may ring past the loop's end.
    buf = [0.0] * (total + seconds(1.0))

    for b, name in enumerate(PROGRESSION):
        at = b * BAR
        last = b == bars - 1  # the turnaround bar falls silent just before the loop point
        root, tones = CHORDS[name]
        arp_tones = list(tones) + [tones[0] + 12]

        for k, m in enumerate(tones):
            # Slightly detuned so the chord breathes a little.
            mix_into(buf, at, inst.pad_tone(m, 3 if last else 4, 0.0015 * (k - 1)), 0.10)
        for k, idx in enumerate(ARPEGGIO[:6] if last else ARPEGGIO):
            mix_into(buf, at + k * EIGHTH, inst.pluck(arp_tones[idx]), 0.13)
        bass_line = [(0, 3, root), (3, 1, root), (4, 2, root + 12), (6, 2, root + 7)]
        if last:
            bass_line = [(0, 3, root), (3, 1, root), (4, 2, root + 12)]
        for start, length, m in bass_line:
            mix_into(buf, at + start * EIGHTH, inst.bass_note(m, length), 0.30)
        for start, length, m in MELODY[b]:
            mix_into(buf, at + start * EIGHTH, inst.lead_note(m, length), 0.20)

        for beat in range(4):
            t = at + beat * BEAT
            if beat in (0, 2):
                mix_into(buf, t, inst.kick(), 0.42)
            else:
                mix_into(buf, t, inst.snare(), 0.16)
            if not (last and beat == 3):
                mix_into(buf, t, inst.hat(), 0.05)
                mix_into(buf, t + EIGHTH, inst.hat(), 0.09)
        if b % 4 == 3 and not last:
            mix_into(buf, at + 7 * EIGHTH, inst.kick(), 0.30)

    tail = max(abs(v) for v in buf[total:])
    if tail > 1e-9:
        raise SystemExit("bgm: a note rings past the loop point (%g)" % tail)
    buf = buf[:total]
    return normalise(buf, MUSIC_PEAK)


def make_victory():
    # Fanfare: a brass-like call (three pick-ups, a leap, a rising arpeggio) landing on
    # a held C major chord over timpani-like hits, about three seconds.
    inst_brass = wavetable({k: 1.0 / k for k in range(1, 11)})
    n = seconds(3.2)
    out = [0.0] * n

    def brass(m, start, dur, gain):
        length = seconds(dur)
        env = envelope(length, seconds(0.02), seconds(0.08), 1.2, 0.75)
        wave = table_osc(inst_brass, midi_hz(m), env)
        wave = one_pole_lowpass(wave, 2600.0)
        mix_into(out, seconds(start), wave, gain)

    def timpani(m, start, gain):
        length = seconds(0.6)
        env = envelope(length, seconds(0.003), seconds(0.05), 6.0)
        wave = sine_osc(midi_hz(m), env)
        mix_into(wave, 0, sine_osc(midi_hz(m) * 1.5, env, 0.3))
        mix_into(out, seconds(start), wave, gain)

    calls = [(67, 0.00, 0.13), (67, 0.15, 0.13), (67, 0.30, 0.13), (72, 0.45, 0.45),
             (76, 0.95, 0.18), (79, 1.15, 0.18)]
    for m, start, dur in calls:
        brass(m, start, dur, 0.5)
    for m in (60, 64, 67, 72):
        brass(m, 1.35, 1.8, 0.3)
    brass(84, 1.35, 1.8, 0.25)
    for start in (0.0, 0.45, 1.35):
        timpani(36, start, 0.7)
    timpani(43, 1.15, 0.5)
    return normalise(out, CUE_PEAK)


# --- output ---------------------------------------------------------------------------


def write_wav(path, samples):
    if max(abs(v) for v in samples) > 1.0:
        raise SystemExit("%s: samples out of range" % path)
    # Rounded to nearest by flooring a positive number (faster than round()).
    pcm = array.array("h", [int(v * 32767.0 + 32768.5) - 32768 for v in samples])
    if sys.byteorder != "little":
        pcm.byteswap()
    data = pcm.tobytes()
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ",
                         16, 1, 1, SR, SR * 2, 2, 16, b"data", len(data))
    with open(path, "wb") as f:
        f.write(header + data)


SOUNDS = [
    ("system/start", make_start, 128),
    ("system/menu_4", make_menu_move, 128),
    ("system/enter", make_enter, 128),
    ("system/start_count", make_count, 128),
    ("system/menu_3", make_warning, 128),
    ("system/whistle", make_whistle, 128),
    ("bgm", make_bgm, 128),
    ("victory", make_victory, 128),
]


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write("usage: make_sounds.py OUTPUT_DIR WORK_DIR [LAME]\n")
        return 2
    out_dir, work_dir = argv[1], argv[2]
    lame = argv[3] if len(argv) == 4 else "lame"
    os.makedirs(os.path.join(out_dir, "system"), exist_ok=True)
    os.makedirs(work_dir, exist_ok=True)
    encoders = []
    for name, make, kbps in SOUNDS:
        wav = os.path.join(work_dir, name.replace("/", "_") + ".wav")
        write_wav(wav, make())
        mp3 = os.path.join(out_dir, name + ".mp3")
        # Constant bit rate, no replay-gain scan, mono at 44.1 kHz: the same bytes
        # every time. The LAME tag stays, so decoders can trim the encoder delay.
        cmd = [lame, "--quiet", "--noreplaygain", "--cbr", "-b", str(kbps), "-q", "2",
               "-m", "m", "--resample", "44.1", wav, mp3]
        encoders.append((name, subprocess.Popen(cmd)))
    failed = [name for name, p in encoders if p.wait() != 0]
    if failed:
        sys.stderr.write("lame failed for: %s\n" % ", ".join(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
