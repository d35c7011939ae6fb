#!/usr/bin/python3
"""Draws the images of the default data pack.

    make_images.py OUTPUT_DIR

writes OUTPUT_DIR/back.bmp (640x480, 24-bit, the title background) and the clock
buttons OUTPUT_DIR/{start,pause,reset}{,_hover}.png (80x24 RGBA).

Everything is drawn here from numbers: no source artwork, no image library. The
output is byte-identical from run to run (fixed pseudo-random seed, no timestamps,
zlib at a fixed level).
"""

import math
import os
import struct
import sys
import zlib


# --- file writers ----------------------------------------------------------------


def write_bmp24(path, width, height, rgb_rows):
    """rgb_rows: height rows (top first) of width (r, g, b) int tuples."""
    row_bytes = width * 3
    pad = (4 - row_bytes % 4) % 4
    image_size = (row_bytes + pad) * height
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + image_size, 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, image_size,
                       2835, 2835, 0, 0)
    body = bytearray()
    for row in reversed(rgb_rows):  # BMP stores the bottom row first
        for r, g, b in row:
            body += bytes((b, g, r))
        body += b"\0" * pad
    with open(path, "wb") as f:
        f.write(header + info + bytes(body))


def write_png_rgba(path, width, height, rgba_rows):
    """rgba_rows: height rows of width (r, g, b, a) int tuples."""
    raw = bytearray()
    for row in rgba_rows:
        raw.append(0)  # filter: none
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
           chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


# --- helpers ----------------------------------------------------------------------


class Lcg:
    """A tiny fixed pseudo-random source, so the dither is the same on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):  # in [0, 1)
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) / float(1 << 24)


def clamp8(v):
    return 0 if v < 0 else 255 if v > 255 else int(v)


def smoothstep(e0, e1, x):
    t = (x - e0) / (e1 - e0)
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return t * t * (3 - 2 * t)


# --- the title background -----------------------------------------------------------

W, H = 640, 480
HORIZON = 338  # the arena floor starts below the menu


def draw_background():
    # Layers as floating-point planes, composited at the end.
    r = [0.0] * (W * H)
    g = [0.0] * (W * H)
    b = [0.0] * (W * H)

    # Deep navy at the top fading to near black, with a faint lift behind the title.
    for y in range(H):
        t = y / (H - 1)
        base_r = 10 * (1 - t) + 2 * t
        base_g = 18 * (1 - t) + 3 * t
        base_b = 52 * (1 - t) + 9 * t
        for x in range(W):
            dx = (x - 320) / 300.0
            dy = (y - 170) / 190.0
            lift = math.exp(-(dx * dx + dy * dy) * 1.6)
            i = y * W + x
            r[i] = base_r + 6 * lift
            g[i] = base_g + 12 * lift
            b[i] = base_b + 26 * lift

    def add(x, y, cr, cg, cb, a):
        if 0 <= x < W and 0 <= y < H and a > 0:
            i = y * W + x
            r[i] += cr * a
            g[i] += cg * a
            b[i] += cb * a

    # The arena floor: a perspective grid that fades toward the horizon.
    line = (40, 80, 150)
    depth = H - HORIZON
    for y in range(HORIZON + 1, H):
        fade = smoothstep(HORIZON, H, y) * 0.55
        # Rays from the vanishing point, spaced 80 px apart at the bottom edge.
        for k in range(-12, 13):
            xb = 320 + k * 80
            x = 320 + (xb - 320) * (y - HORIZON) / depth
            x0 = math.floor(x)
            frac = x - x0
            add(x0, y, *line, fade * (1 - frac))
            add(x0 + 1, y, *line, fade * frac)
    # Cross lines, closer together toward the horizon.
    for k in range(1, 12):
        y = HORIZON + depth / (1 + 0.45 * k)
        if y <= HORIZON + 1:
            continue
        y0 = math.floor(y)
        frac = y - y0
        fade = smoothstep(HORIZON, H, y) * 0.55
        for x in range(W):
            add(x, y0, *line, fade * (1 - frac))
            add(x, y0 + 1, *line, fade * frac)
    # The horizon itself: a thin soft line.
    for x in range(W):
        edge = 1 - abs(x - 320) / 320.0
        add(x, HORIZON, 50, 90, 170, 0.25 * edge)

    # The two sides of the field: a faint red glow low on the left, blue on the right.
    for y in range(HORIZON - 60, H):
        for x in range(W):
            dl = ((x - 40) / 260.0) ** 2 + ((y - 470) / 150.0) ** 2
            dr = ((x - 600) / 260.0) ** 2 + ((y - 470) / 150.0) ** 2
            if dl < 1:
                add(x, y, 90, 14, 0, (1 - dl) ** 2 * 0.5)
            if dr < 1:
                add(x, y, 0, 34, 90, (1 - dr) ** 2 * 0.5)

    # Soft round lights near the corners, clear of the title and the menu.
    lights = [(70, 70, 46, 0.10), (150, 40, 22, 0.08), (560, 90, 52, 0.09),
              (500, 30, 18, 0.07), (40, 230, 30, 0.06), (610, 250, 26, 0.06),
              (205, 110, 12, 0.06), (455, 160, 14, 0.05)]
    for cx, cy, rad, a in lights:
        for y in range(cy - rad - 2, cy + rad + 3):
            for x in range(cx - rad - 2, cx + rad + 3):
                d = math.hypot(x - cx, y - cy)
                cover = 1 - smoothstep(rad - 1.5, rad + 1.0, d)
                inner = 0.6 + 0.4 * (d / rad if rad else 0)
                add(x, y, 120, 160, 255, cover * a * inner)

    # Composite with a little dither against banding.
    rng = Lcg(20240611)
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            i = y * W + x
            d = rng.next() - 0.5
            row.append((clamp8(r[i] + d + 0.5), clamp8(g[i] + d + 0.5),
                        clamp8(b[i] + d + 0.5)))
        rows.append(row)
    return rows


# --- the clock buttons ----------------------------------------------------------------

BW, BH = 80, 24
RADIUS = 6.0

# Our own 5x7 pixel letters, drawn at twice their size.
GLYPHS = {
    "S": [".###.", "#...#", "#....", ".###.", "....#", "#...#", ".###."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
}
SCALE = 2
GAP = 2  # pixels between letters


def rounded_rect_coverage(x, y):
    """Coverage (0..1) of pixel (x, y) by the button's rounded rectangle, 4x4 samples."""
    hits = 0
    for sy in range(4):
        for sx in range(4):
            px = x + (sx + 0.5) / 4
            py = y + (sy + 0.5) / 4
            cx = min(max(px, RADIUS), BW - RADIUS)
            cy = min(max(py, RADIUS), BH - RADIUS)
            if (px - cx) ** 2 + (py - cy) ** 2 <= RADIUS * RADIUS:
                hits += 1
    return hits / 16.0


def label_mask(text):
    width = len(text) * 5 * SCALE + (len(text) - 1) * GAP
    height = 7 * SCALE
    x0 = (BW - width) // 2
    y0 = (BH - height) // 2
    mask = set()
    for n, ch in enumerate(text):
        gx = x0 + n * (5 * SCALE + GAP)
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == "#":
                    for dy in range(SCALE):
                        for dx in range(SCALE):
                            mask.add((gx + col * SCALE + dx, y0 + row * SCALE + dy))
    return mask


def mix(c1, c2, t):
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def draw_button(text, base, hover):
    if hover:
        base = mix(base, (255, 255, 255), 0.35)
    top = mix(base, (255, 255, 255), 0.22)
    bottom = mix(base, (0, 0, 0), 0.30)
    border = mix(base, (0, 0, 0), 0.55)
    glyph = label_mask(text)
    shadow = {(x + 1, y + 1) for x, y in glyph}
    rows = []
    for y in range(BH):
        row = []
        for x in range(BW):
            cover = rounded_rect_coverage(x, y)
            if cover == 0:
                row.append((0, 0, 0, 0))
                continue
            colour = mix(top, bottom, y / (BH - 1))
            # A one-pixel darker rim, then a light line under the top edge.
            inner = rounded_rect_coverage_inset(x, y)
            if inner < 1:
                colour = mix(border, colour, inner)
            elif y == 2:
                colour = mix(colour, (255, 255, 255), 0.25)
            if (x, y) in shadow and (x, y) not in glyph:
                colour = mix(colour, (0, 0, 0), 0.45)
            if (x, y) in glyph:
                colour = (255, 255, 255)
            row.append(tuple(clamp8(c + 0.5) for c in colour) + (clamp8(255 * cover + 0.5),))
        rows.append(row)
    return rows


def rounded_rect_coverage_inset(x, y):
    """Coverage by the rectangle shrunk by one pixel: 1 inside the rim."""
    hits = 0
    r = RADIUS - 1
    for sy in range(4):
        for sx in range(4):
            px = x + (sx + 0.5) / 4
            py = y + (sy + 0.5) / 4
            cx = min(max(px, 1 + r), BW - 1 - r)
            cy = min(max(py, 1 + r), BH - 1 - r)
            if (px - cx) ** 2 + (py - cy) ** 2 <= r * r:
                hits += 1
    return hits / 16.0


BUTTONS = [
    ("start", "START", (34, 150, 72)),   # green: go
    ("pause", "PAUSE", (206, 132, 18)),  # amber: hold
    ("reset", "RESET", (82, 96, 122)),   # slate: neutral
]


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_images.py OUTPUT_DIR\n")
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    write_bmp24(os.path.join(out, "back.bmp"), W, H, draw_background())
    for name, text, colour in BUTTONS:
        for hover in (False, True):
            suffix = "_hover" if hover else ""
            write_png_rgba(os.path.join(out, name + suffix + ".png"), BW, BH,
                           draw_button(text, colour, hover))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
