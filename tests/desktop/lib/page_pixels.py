"""What a screenshot of a web page shows, read from its pixels (Debian's python3-pil).

The clock is read as a person reads it: each digit cell of the seven-segment clock
(the unlit "88:88" drawn dim beneath the lit digits) is cut out, and each of its seven
segments counts as lit when it is bright.
"""

from PIL import Image

# Segment centres as fractions of a digit cell's box (x, y): the font's segments.
SEGMENTS = {
    "a": (0.50, 0.045),
    "b": (0.93, 0.27),
    "c": (0.93, 0.73),
    "d": (0.50, 0.955),
    "e": (0.07, 0.73),
    "f": (0.07, 0.27),
    "g": (0.50, 0.50),
}
DIGITS = {
    "abcdef": "0", "bc": "1", "abdeg": "2", "abcdg": "3", "bcfg": "4", "acdfg": "5",
    "acdefg": "6", "abc": "7", "abcdefg": "8", "abcdfg": "9",
    # Some seven-segment faces draw 7 with the upper left bar, 6 and 9 without tails.
    "abcf": "7", "cdefg": "6", "abcfg": "9",
}


class PixelError(Exception):
    pass


def load(path):
    return Image.open(path).convert("RGBA")


def luma(pixel):
    r, g, b = pixel[:3]
    return (299 * r + 587 * g + 114 * b) // 1000


def read_clock(image, box):
    """The MM:SS text of the seven-segment clock inside box (x, y, w, h)."""
    x0, y0 = max(0, int(box[0])), max(0, int(box[1]))
    x1 = min(image.width, int(box[0] + box[2] + 0.999))
    y1 = min(image.height, int(box[1] + box[3] + 0.999))
    px = image.load()
    # Columns and rows with any segment, lit or unlit (the unlit ones are level 12 on
    # a black ground).
    def inked(x, y):
        return luma(px[x, y]) >= 6
    columns = [any(inked(x, y) for y in range(y0, y1)) for x in range(x0, x1)]
    runs, start = [], None
    for i, on in enumerate(columns + [False]):
        if on and start is None:
            start = i
        elif not on and start is not None:
            runs.append((x0 + start, x0 + i))
            start = None
    widest = max((b - a for a, b in runs), default=0)
    cells = [r for r in runs if r[1] - r[0] > widest * 0.6]
    colons = [r for r in runs if r not in cells and r[1] - r[0] > 1]
    if len(cells) != 4 or len(colons) != 1 or not (cells[1][1] <= colons[0][0] < cells[2][0]):
        raise PixelError("no 88:88 layout of digit cells in the clock (runs %s)" % runs)
    text = ""
    for i, (a, b) in enumerate(cells):
        rows = [y for y in range(y0, y1) if any(inked(x, y) for x in range(a, b))]
        top, bottom = rows[0], rows[-1] + 1
        lit = ""
        for name, (fx, fy) in SEGMENTS.items():
            cx = int(a + fx * (b - a))
            cy = int(top + fy * (bottom - top))
            level = max(luma(px[x, y]) for x in range(cx - 1, cx + 2) for y in range(cy - 1, cy + 2))
            if level >= 120:
                lit += name
            elif level > 60:
                raise PixelError("segment %s of digit %d is neither lit nor unlit (level %d)"
                                 % (name, i + 1, level))
        if lit not in DIGITS:
            raise PixelError("digit %d shows segments '%s', no digit" % (i + 1, lit))
        text += DIGITS[lit]
        if i == 1:
            text += ":"
    return text


def count_near(image, box, colour, tolerance=12):
    """Pixels in box (x, y, w, h) within tolerance of colour (r, g, b) in every channel."""
    x0, y0, w, h = (int(v) for v in box)
    px = image.load()
    n = 0
    for y in range(max(0, y0), min(image.height, y0 + h)):
        for x in range(max(0, x0), min(image.width, x0 + w)):
            p = px[x, y]
            if p[3] == 255 and all(abs(p[c] - colour[c]) <= tolerance for c in range(3)):
                n += 1
    return n


def rows_with_light(image, box, level=120):
    """Rows of box (x, y, w, h) that hold a pixel at least level bright."""
    x0, y0, w, h = (int(v) for v in box)
    px = image.load()
    return sum(1 for y in range(y0, y0 + h)
               if any(luma(px[x, y]) >= level for x in range(x0, x0 + w)))


def fraction_near(image, box, colour, tolerance=12):
    area = max(1, int(box[2]) * int(box[3]))
    return count_near(image, box, colour, tolerance) / area


def opaque_box(image):
    """Bounding box (x0, y0, x1, y1) of the pixels that are not fully transparent."""
    return image.getchannel("A").point(lambda a: 255 if a > 0 else 0).getbbox()


def alpha_counts(image, box):
    """(transparent, opaque, partly) pixel counts of box (x0, y0, x1, y1)."""
    alpha = image.getchannel("A").crop(box)
    hist = alpha.histogram()
    return hist[0], hist[255], sum(hist[1:255])
