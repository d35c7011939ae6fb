#!/usr/bin/python3
"""Writes the Settings.dat the program starts with, unless there is one already.

    make_settings.py SETTINGS_FILE [--check-sounds-in PACK_FOLDER]

The record names the pack's demo music and victory sound, with a reset time of
3 minutes 0 seconds and red on the left. An existing SETTINGS_FILE (or a symbolic link
of that name) is the operator's and is never touched, so a rebuild keeps saved
settings. With --check-sounds-in, SETTINGS_FILE is then read back and the tool fails
unless the music and victory sound it names are files in PACK_FOLDER: the build checks
so that the settings it ships name the pack's own sounds.

Layout (528 bytes, little-endian): 4 reserved bytes, minutes and seconds as signed
32-bit, 4 reserved bytes, the music path and the victory-sound path (255 bytes each,
zero-terminated), the red-on-left byte and a padding byte. Each byte 0x0A of the
record is stored as 0x0D 0x0A.
"""

import os
import struct
import sys

RECORD = struct.Struct("<4xii4x255s255sBx")
MUSIC_PATH = b"sound/bgm.mp3"
VICTORY_PATH = b"sound/victory.mp3"
RESET_MINUTES = 3
RESET_SECONDS = 0
RED_ON_LEFT = 1


def stored_record():
    record = RECORD.pack(RESET_MINUTES, RESET_SECONDS, MUSIC_PATH, VICTORY_PATH, RED_ON_LEFT)
    assert len(record) == 528
    return record.replace(b"\n", b"\r\n")


def check_sounds(settings_file, pack):
    """The paths a stored record names that are not files in PACK."""
    with open(settings_file, "rb") as f:
        record = f.read().replace(b"\r\n", b"\n")
    if len(record) != RECORD.size:
        return ["(%s holds %d record bytes, not %d)" % (settings_file, len(record), RECORD.size)]
    _, _, music, victory, _ = RECORD.unpack(record)
    missing = []
    for path in (music, victory):
        name = path.split(b"\0")[0].decode("ascii", "replace")
        if not name or not os.path.isfile(os.path.join(pack, name)):
            missing.append(name or "(empty)")
    return missing


def main():
    args = sys.argv[1:]
    pack = None
    if len(args) == 3 and args[1] == "--check-sounds-in":
        pack = args[2]
        args = args[:1]
    if len(args) != 1:
        sys.exit(__doc__)
    target = args[0]
    write_default(target)
    if pack is not None:
        missing = check_sounds(target, pack)
        if missing:
            sys.exit("%s names sounds that %s lacks: %s" % (target, pack, ", ".join(missing)))


def write_default(target):
    if os.path.lexists(target):
        return
    folder = os.path.dirname(target) or "."
    os.makedirs(folder, exist_ok=True)
    # Written beside the target and linked into place: the link fails rather than
    # replace a file that appeared meanwhile, and no half-written file is ever seen.
    temporary = os.path.join(folder, ".Settings.dat.%d.default" % os.getpid())
    with open(temporary, "wb") as out:
        out.write(stored_record())
    try:
        os.link(temporary, target)
    except FileExistsError:
        pass
    finally:
        os.unlink(temporary)


if __name__ == "__main__":
    main()
