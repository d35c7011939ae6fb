#!/usr/bin/env bash
# Makes the small sound files the kit's sound tests decode: sine tones written as WAV
# by Debian's Python, then encoded to MP3 with lame. The outputs are committed; run
# this again only to change them.
#   tone440_stereo.wav    0.5 s, 440 Hz, 44100 Hz stereo 16-bit
#   tone440.mp3           the same, MP3 (44100 Hz stereo)
#   tone880_mono22k.wav   0.2 s, 880 Hz, 22050 Hz mono 8-bit (resampled on load)
#   tone880_mono22k.mp3   the same, MP3 (22050 Hz mono)
#   tone440_truncated.mp3 the first half of tone440.mp3
set -euo pipefail
cd "$(dirname "$0")"

/usr/bin/python3 - <<'PY'
import math, struct, wave

def write(name, seconds, freq, rate, channels, width):
    frames = int(seconds * rate)
    with wave.open(name, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        data = bytearray()
        for i in range(frames):
            v = 0.5 * math.sin(2 * math.pi * freq * i / rate)
            for _ in range(channels):
                if width == 2:
                    data += struct.pack("<h", int(v * 32767))
                else:
                    data += struct.pack("<B", int(128 + v * 127))
        w.writeframes(bytes(data))

write("tone440_stereo.wav", 0.5, 440, 44100, 2, 2)
write("tone880_mono22k.wav", 0.2, 880, 22050, 1, 1)
PY

lame --quiet -b 128 tone440_stereo.wav tone440.mp3
# lame reads 8-bit WAV; mono 22050 Hz stays MPEG-2 at that rate. 64 kbit/s leaves the
# first frame room for the tag that records the encoder delay (gapless length).
lame --quiet -m m -b 64 tone880_mono22k.wav tone880_mono22k.mp3
size=$(stat -c %s tone440.mp3)
head -c $((size / 2)) tone440.mp3 >tone440_truncated.mp3
