#!/usr/bin/python3
"""Writes the window icon the kit sets at run time as a Windows icon file.

    make_ico.py WINDOW_ICON_DATA_CPP OUTPUT_ICO

Reads the ARGB arrays of kit/src/sdl/window_icon_data.cpp (made by make_icon.py), so the
icon Explorer and the task bar show is the very one the window gets, and writes one
32-bit image per size (16x16, 32x32, 48x48) with its alpha and a transparency mask.
"""

import re
import struct
import sys


def read_icons(source):
    icons = []
    for match in re.finditer(r"kIcon(\d+)\[(\d+)\]\s*=\s*\{([^}]*)\}", source):
        size, count = int(match.group(1)), int(match.group(2))
        pixels = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{8})", match.group(3))]
        if count != size * size or len(pixels) != count:
            raise ValueError("kIcon%d holds %d pixels, not %d" % (size, len(pixels), size * size))
        icons.append((size, pixels))
    if not icons:
        raise ValueError("no icon arrays found")
    return icons


def icon_image(size, argb):
    """A BMP-style icon image: header, colour rows, mask rows, both bottom-up."""
    mask_stride = ((size + 31) // 32) * 4
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):
        row = argb[y * size:(y + 1) * size]
        for p in row:
            colour += struct.pack("<I", p)  # B, G, R, A
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if (p >> 24) == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colour) + len(mask),
                         0, 0, 0, 0)
    return header + bytes(colour) + bytes(mask)


def ico_file(icons):
    images = [icon_image(size, argb) for size, argb in icons]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for (size, _), image in zip(icons, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    for image in images:
        out += image
    return bytes(out)


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: make_ico.py WINDOW_ICON_DATA_CPP OUTPUT_ICO\n")
        return 2
    with open(argv[1], encoding="utf-8") as f:
        icons = read_icons(f.read())
    with open(argv[2], "wb") as f:
        f.write(ico_file(icons))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
