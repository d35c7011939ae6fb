#!/usr/bin/python3
"""Derives the two private fonts of the default data pack from Debian's free fonts.

    make_fonts.py OUTPUT_DIR GOTHIC_SOURCE SEGMENT_SOURCE GOTHIC_COPYRIGHT \
                  SEGMENT_COPYRIGHT APACHE_LICENSE README

writes into OUTPUT_DIR:
  bokutachi.otf          family "ぼくたちのゴシック", from Motoya L Maruberi (Apache-2.0)
  7barP.ttf              family "7barP", from DSEG7 Classic Regular (SIL OFL 1.1)
  LICENSE-bokutachi.txt  Debian's copyright file and the Apache License 2.0 text
  LICENSE-7barP.txt      Debian's copyright file, which holds the whole OFL text
  README.md              what each font was derived from and what was changed

Only the naming is changed (the glyphs are untouched): the program looks the faces
up by these family names, and the OFL does not allow a modified DSEG font to keep
its Reserved Font Name "DSEG". The font's own timestamps are fixed so that every
build gives the same bytes.
"""

import shutil
import sys

from fontTools.ttLib import TTFont

# 2024-01-01T00:00:00Z in the font epoch (seconds since 1904-01-01).
FIXED_TIMESTAMP = 3786825600

WINDOWS = (3, 1)  # platform, encoding: Windows, Unicode BMP
ENGLISH = 0x409
JAPANESE = 0x411

GOTHIC_FAMILY = "ぼくたちのゴシック"
GOTHIC_POSTSCRIPT = "Bokutachi-Gothic"
SEGMENT_FAMILY = "7barP"
SEGMENT_POSTSCRIPT = "7barP"

# Name IDs that present the font to users: family, subfamily, unique id, full name,
# version, PostScript name, typographic family and subfamily, WWS names, sample text.
PRESENTED = {1, 2, 3, 4, 5, 6, 16, 17, 18, 19, 21, 22}


def rename(font, family, postscript, version, description, families_by_lang):
    name = font["name"]
    kept = [r for r in name.names
            if (r.platformID, r.platEncID) == WINDOWS and r.nameID not in PRESENTED]
    name.names = kept
    for lang, fam in families_by_lang.items():
        name.setName(fam, 1, *WINDOWS, lang)
        name.setName("Regular", 2, *WINDOWS, lang)
        name.setName(fam, 4, *WINDOWS, lang)
    name.setName("%s;%s" % (postscript, version), 3, *WINDOWS, ENGLISH)
    name.setName("Version " + version, 5, *WINDOWS, ENGLISH)
    name.setName(postscript, 6, *WINDOWS, ENGLISH)
    name.setName(description, 10, *WINDOWS, ENGLISH)
    name.names.sort(key=lambda r: (r.platformID, r.platEncID, r.langID, r.nameID))

    head = font["head"]
    head.created = FIXED_TIMESTAMP
    head.modified = FIXED_TIMESTAMP


def check_names(font, banned):
    for r in font["name"].names:
        if r.nameID in PRESENTED:
            text = r.toUnicode()
            for word in banned:
                if word.lower() in text.lower():
                    raise SystemExit("name %d still says %r" % (r.nameID, text))


def make_gothic(source, target):
    font = TTFont(source, recalcTimestamp=False, lazy=True)
    rename(font, GOTHIC_FAMILY, GOTHIC_POSTSCRIPT, "1.01",
           "Motoya L Maruberi 3 mono (Motoya Co., Ltd., Apache License 2.0), "
           "renamed for Quillmoor; glyphs unchanged.",
           # The English record carries the Japanese name too: the program asks for
           # the face by exactly this name whatever the system's language.
           {ENGLISH: GOTHIC_FAMILY, JAPANESE: GOTHIC_FAMILY})
    check_names(font, ["Motoya", "モトヤ"])
    cmap = font.getBestCmap()
    for ch in "ぼくたちのゴシックタイマー設定終了0123456789:":
        if ord(ch) not in cmap:
            raise SystemExit("gothic source lacks %r" % ch)
    font.save(target, reorderTables=True)


# DSEG7's digits are about 0.8 em wide; the clock draws "88:88" at 200 px with 20 px
# spacing into a 560 px band, which needs them at about half an em.
SEGMENT_WIDTH_SCALE = 0.6


def condense(font, scale):
    """Narrows every glyph and its advance horizontally by scale."""
    glyf = font["glyf"]
    hmtx = font["hmtx"]
    for name in font.getGlyphOrder():
        glyph = glyf[name]
        if glyph.isComposite():
            for component in glyph.components:
                component.x = round(component.x * scale)
        elif glyph.numberOfContours > 0:
            coords = glyph.coordinates
            for i in range(len(coords)):
                x, y = coords[i]
                coords[i] = (round(x * scale), y)
        glyph.recalcBounds(glyf)
        advance, lsb = hmtx[name]
        hmtx[name] = (round(advance * scale), getattr(glyph, "xMin", round(lsb * scale)))


def make_segment(source, target):
    font = TTFont(source, recalcTimestamp=False)
    # FontForge's own timestamp table says nothing about this derived file.
    if "FFTM" in font:
        del font["FFTM"]
    rename(font, SEGMENT_FAMILY, SEGMENT_POSTSCRIPT, "0.46",
           "DSEG7 Classic Regular by keshikan (SIL Open Font License 1.1), renamed for "
           "Quillmoor because the licence reserves the name DSEG; glyphs narrowed to "
           "60 % of their width.",
           {ENGLISH: SEGMENT_FAMILY})
    check_names(font, ["DSEG"])
    cmap = font.getBestCmap()
    # The clock draws "%02d:%02d" over an unlit "88:88".
    for ch in "0123456789:":
        if ord(ch) not in cmap:
            raise SystemExit("segment source lacks %r" % ch)
    condense(font, SEGMENT_WIDTH_SCALE)
    font.save(target, reorderTables=True)


def write_licence(path, header, sections):
    """Writes a licence file: our header, then each (title, source file) in turn."""
    with open(path, "w", encoding="utf-8") as f:
        f.write(header)
        for i, (title, source) in enumerate(sections):
            f.write(("\n" if i else "") + "--- %s ---\n\n" % title)
            with open(source, encoding="utf-8") as src:
                f.write(src.read())


def main(argv):
    if len(argv) != 8:
        sys.stderr.write(__doc__)
        return 2
    out, gothic, segment, gothic_copyright, segment_copyright, apache, readme = argv[1:]
    make_gothic(gothic, out + "/bokutachi.otf")
    make_segment(segment, out + "/7barP.ttf")

    write_licence(out + "/LICENSE-bokutachi.txt",
                  "bokutachi.otf is derived from MTLmr3m.ttf (Motoya L Maruberi 3 mono),\n"
                  "Copyright (C) 2010-2012 Motoya Co., Ltd., licensed under the Apache\n"
                  "License, Version 2.0. Changed: the names in the name table and the\n"
                  "head timestamps; the glyphs are unchanged.\n\n",
                  [("Debian's copyright file of fonts-motoya-l-maruberi", gothic_copyright),
                   ("Apache License, Version 2.0", apache)])
    write_licence(out + "/LICENSE-7barP.txt",
                  "7barP.ttf is derived from DSEG7Classic-Regular.ttf (DSEG, by keshikan),\n"
                  "licensed under the SIL Open Font License 1.1 with the Reserved Font Name\n"
                  "\"DSEG\". As the licence asks of a Modified Version, it is published under\n"
                  "another name. Changed: the names in the name table, the head timestamps,\n"
                  "and FontForge's FFTM table removed; the glyphs narrowed to 60 % width.\n\n",
                  [("Debian's copyright file of fonts-dseg (with the full OFL text)",
                    segment_copyright)])
    shutil.copyfile(readme, out + "/README.md")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
