#!/usr/bin/python3
"""Writes the fuzz targets' seed corpora (tests/fuzz/corpus/<target>/).

    make_seeds.py [CORPUS_FOLDER]

Small files of each kind the targets load, made here so that they stay small and say
what they hold: the default Settings.dat and variations, tiny PNGs and BMPs of each
layout the loader reads, short WAVs and MP3s (lame), subsets of Debian's DejaVu Sans
and DSEG7 fonts (python3-fonttools), text-entry field scripts and frames of drawing
calls. The seeds are kept in the repository; run this again only to change them. The
JPEG, run-length BMP and Ogg Vorbis seeds are copies of the test files that
tests/data/make_operator_fixtures.sh makes (ImageMagick, oggenc). Inputs that once made a target
fail are kept beside them, named for what they hold.
"""

import os
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "assets", "settings"))
import make_settings  # noqa: E402


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def settings_seeds(folder):
    record = make_settings.RECORD
    write(folder, "default.dat", make_settings.stored_record())
    # 10 minutes (a 0x0A byte), a CP932 path, a path field with no terminator.
    ten = record.pack(10, 10, "sound/\u66f2.mp3".encode("cp932"), b"v" * 255, 0)
    write(folder, "line_feeds_and_cp932.dat", ten.replace(b"\n", b"\r\n"))
    write(folder, "cut_short.dat", make_settings.stored_record()[:100])
    # A lead byte as the 254th byte of a path.
    lead = record.pack(3, 0, b"a" * 253 + b"\x82\xa0", b"\x88\x9f" * 127 + b"\x81", 1)
    write(folder, "lead_byte_at_limit.dat", lead.replace(b"\n", b"\r\n"))


def png(width, height, colour_type, bit_depth, rows, interlace=0, extra=b""):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, interlace)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def bmp(width, height, bpp, pixel_rows, palette=b"", core=False):
    row_bytes = (width * bpp + 31) // 32 * 4
    body = b"".join(r.ljust(row_bytes, b"\x00") for r in pixel_rows)
    if core:
        info = struct.pack("<IHHHH", 12, width, abs(height), 1, bpp)
    else:
        info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, len(body), 2835, 2835,
                           len(palette) // 4, 0)
    offset = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset) + info + palette + body


def image_seeds(folder):
    write(folder, "rgba_3x2.png", png(3, 2, 6, 8, [b"\xff\x00\x00\x80" * 3, b"\x00\xff\x00\xff" * 3]))
    write(folder, "grey16_2x2.png", png(2, 2, 0, 16, [b"\x12\x34\xff\xff", b"\x00\x00\x80\x00"]))
    plte = struct.pack(">I", 6) + b"PLTE" + b"\xff\x00\x00\x00\x00\xff"
    plte += struct.pack(">I", zlib.crc32(b"PLTE\xff\x00\x00\x00\x00\xff"))
    write(folder, "palette_4x1.png", png(4, 1, 3, 2, [b"\x1b"], extra=plte))
    write(folder, "interlaced_5x5.png", png(5, 5, 2, 8, [bytes(range(15))] * 5, interlace=1))
    write(folder, "rgb24_3x2.bmp", bmp(3, 2, 24, [b"\x00\x00\xff" * 3, b"\xff\x00\x00" * 3]))
    write(folder, "top_down_2x2.bmp", bmp(2, -2, 32, [b"\x01\x02\x03\x80" * 2] * 2))
    write(folder, "palette8_4x2.bmp",
          bmp(4, 2, 8, [b"\x00\x01\x00\x01", b"\x01\x00\x01\x00"], palette=b"\x00\x00\x00\x00\xff\xff\xff\x00"))
    write(folder, "core_1bit_9x1.bmp",
          bmp(9, 1, 1, [b"\xaa\x80"], palette=b"\x00\x00\x00\xff\xff\xff", core=True))


def wav(rate, channels, bits, frames):
    frame_bytes = channels * bits // 8
    if bits == 8:
        data = bytes((128 + (i * 7) % 64) for i in range(frames * channels))
    else:
        data = b"".join(struct.pack("<h", (i * 97) % 8000 - 4000) for i in range(frames * channels))
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * frame_bytes, frame_bytes, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def sound_seeds(folder):
    write(folder, "stereo16_44k_short.wav", wav(44100, 2, 16, 300))
    # 3.5 s at the lowest rate the kit takes: longer than a loaded sound's head, so it
    # streams.
    write(folder, "mono8_1k_long.wav", wav(1000, 1, 8, 3500))
    write(folder, "mono16_22k.wav", wav(22050, 1, 16, 400))
    with tempfile.TemporaryDirectory() as tmp:
        for name, seconds, args in (("tone_8k_4s.mp3", 4, ["-b", "8", "--resample", "8"]),
                                    ("tone_22k_short.mp3", 0.2, ["-b", "32", "-m", "m"])):
            source = os.path.join(tmp, "in.wav")
            with open(source, "wb") as out:
                out.write(wav(22050, 1, 16, int(22050 * seconds)))
            target = os.path.join(tmp, name)
            subprocess.run(["lame", "--quiet", "--noreplaygain", *args, source, target], check=True)
            with open(target, "rb") as f:
                write(folder, name, f.read())


def font_seeds(folder):
    fonts = (("dejavu_sans_Ag.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "Ag"),
             ("dseg7_digits.ttf", "/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf", "0123"))
    os.makedirs(folder, exist_ok=True)
    for name, source, text in fonts:
        subprocess.run([sys.executable, "-m", "fontTools.subset", source, "--text=" + text,
                        "--output-file=" + os.path.join(folder, name), "--name-IDs=1,2,4,6,16",
                        "--no-hinting", "--desubroutinize"], check=True)


def text_field_seeds(folder):
    # Per step: an operation byte and its arguments (see text_field_fuzz.cpp).
    type_utf8, type_cp932, key, activate, set_text = 0, 1, 2, 3, 4
    backspace, left, home, enter = 3, 5, 7, 0
    jp = "\u3042\u3044x".encode("utf-8")
    write(folder, "typing_and_editing.bin",
          bytes([10, 1, activate, 0, type_utf8, len(jp)]) + jp +
          bytes([key, left, key, backspace, type_cp932, 2, 0x82, 0xA0, key, home, key, enter]))
    write(folder, "digits_field.bin",
          bytes([5, 5, activate, 0, type_utf8, 6]) + b"-1.5.2" + bytes([key, backspace]))
    write(folder, "two_fields_and_set_text.bin",
          bytes([4, 0, 6, 1, 31, 3, activate, 1, set_text, 0, 1, 5]) + b"ab\x82\xa0c" +
          bytes([type_utf8, 3, 0x41, 0x42, 0x43]))


def draw_record_seeds(folder):
    # Frames of calls (see draw_record_fuzz.cpp): a head byte (call count, or 0x80 for
    # a repeat of the frame before), then per call a kind and eight argument bytes.
    (clear, box, line, circle, quad, pixel, blend, bright, clip, target, make, delete,
     image, stretched, capture, blur, screen, text_or_read) = range(18)

    def call(kind, *args):
        return bytes([kind]) + bytes(args) + bytes(8 - len(args))

    def frame(*calls):
        return bytes([len(calls)]) + b"".join(calls)

    repeat = b"\x80"
    glow = frame(call(clear), call(box, 40, 40, 90, 70, 1, 200, 30, 30),
                 call(make, 0, 47, 39, 1), call(capture, 0, 36, 36),
                 call(make, 1, 47, 39, 1), call(capture, 1, 36, 36), call(blur, 1, 0, 60),
                 call(screen, 0, 1, 255), call(image, 1, 36, 36, 1), call(delete, 0),
                 call(delete, 1))
    moved = glow.replace(call(box, 40, 40, 90, 70, 1, 200, 30, 30),
                         call(box, 41, 40, 90, 70, 1, 200, 30, 30))
    write(folder, "glow_repeated_then_moved.bin", glow + repeat + repeat + moved + repeat)
    kept = frame(call(clear), call(target, 0), call(clear), call(text_or_read, 34, 34, 5, 7, 1, 255, 255, 0),
                 call(target, 4), call(image, 0, 40, 40, 0), call(text_or_read, 45, 45, 0, 0, 0))
    write(folder, "kept_surface_drawn_then_shown.bin",
          frame(call(make, 0, 30, 20, 0)) + kept + repeat +
          frame(call(target, 0), call(box, 30, 30, 40, 40, 1, 0, 0, 255), call(target, 4)) + kept)
    state = frame(call(clear), call(blend, 1, 128), call(bright, 200, 100, 50),
                  call(clip, 32, 32, 80, 70, 0), call(circle, 50, 50, 20, 0, 1, 10, 200, 90),
                  call(line, 30, 30, 90, 60, 3, 255, 255, 255), call(quad, 33, 34, 70, 90, 1, 0, 99, 0),
                  call(pixel, 40, 41, 0, 0, 0, 9, 9, 9), call(blend, 2, 200),
                  call(stretched, 0, 30, 30, 60, 50, 1))
    write(folder, "blend_brightness_clip_repeated.bin", frame(call(make, 0, 9, 9, 1)) + state +
          repeat + state.replace(call(blend, 1, 128), call(blend, 1, 129)) + repeat)


def main():
    corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus")
    settings_seeds(os.path.join(corpus, "settings_load_fuzz"))
    image_seeds(os.path.join(corpus, "image_load_fuzz"))
    sound_seeds(os.path.join(corpus, "sound_decode_fuzz"))
    font_seeds(os.path.join(corpus, "font_register_fuzz"))
    text_field_seeds(os.path.join(corpus, "text_field_fuzz"))
    draw_record_seeds(os.path.join(corpus, "draw_record_fuzz"))


if __name__ == "__main__":
    main()
