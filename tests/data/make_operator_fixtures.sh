#!/usr/bin/env bash
# Makes the small files the tests of the operator's own files load under wrong names.
# The outputs are committed; run this again only to change them. Each picture is
# 16 x 16: red top-left, blue top-right, green bottom half.
#   picture.jpg              baseline JPEG (ImageMagick)
#   picture_progressive.jpg  progressive JPEG (ImageMagick)
#   picture_rle8.bmp         256-colour BMP, run-length coded as ImageMagick writes it
#   picture_rle4.bmp         16-colour BMP, RLE4: runs, an absolute run, row and file ends
#   tone440_short.ogg        0.5 s, 440 Hz, 44100 Hz stereo (oggenc, from tone440_stereo.wav)
#   tone660_long.ogg         6 s, 660 Hz, 22050 Hz mono: longer than a sound's head
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

convert -size 8x8 xc:'#FF0000' -size 8x8 xc:'#0000FF' +append \
  -size 16x8 xc:'#00FF00' -append "$tmp/picture.png"
convert "$tmp/picture.png" -quality 90 -strip picture.jpg
convert "$tmp/picture.png" -quality 90 -strip -interlace Plane picture_progressive.jpg
convert "$tmp/picture.png" -type Palette -compress RLE BMP3:picture_rle8.bmp

/usr/bin/python3 - <<'PY'
import struct

# RLE4, bottom-up. Palette: 0 red, 1 blue, 2 green.
rows = []
for y in range(16):
    if y < 8:  # bottom half: one run of 16 green pixels
        rows.append(bytes([16, 0x22]))
    elif y == 15:  # top row: 8 red pixels as an absolute run, then a run of blue
        rows.append(bytes([0, 8, 0x00, 0x00, 0x00, 0x00, 8, 0x11]))
    else:
        rows.append(bytes([8, 0x00, 8, 0x11]))
data = b"".join(r + b"\x00\x00" for r in rows[:-1]) + rows[-1] + b"\x00\x01"
palette = bytes([0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0]) + bytes(4 * 13)
offset = 14 + 40 + len(palette)
info = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 4, 2, len(data), 2835, 2835, 16, 0)
head = b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
open("picture_rle4.bmp", "wb").write(head + info + palette + data)

PY
/usr/bin/python3 -c "
import math, struct, wave
with wave.open('$tmp/long.wav', 'wb') as w:
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(22050)
    w.writeframes(b''.join(struct.pack('<h', int(0.5 * 32767 * math.sin(2 * math.pi * 660 * i / 22050))) for i in range(6 * 22050)))
"
oggenc -Q -q 0 -o tone440_short.ogg tone440_stereo.wav
oggenc -Q -q -1 -o tone660_long.ogg "$tmp/long.wav"
