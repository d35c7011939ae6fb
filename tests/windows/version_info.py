#!/usr/bin/python3
"""Reads back what Explorer shows of quillmoor.exe and what makes its bytes depend on
the build: the version resource (product name, description, version in figures and in
text, copyright) must name VERSION and LICENSE's copyright line, the window icon
(resource 103) must still be there beside it, and the PE header's time must not be the
link's: 0, or SOURCE_DATE_EPOCH (the last commit's time), which strip writes.
Arguments: [--header-only] the exe (or DLL) and the repository's root; --header-only
checks the link time alone. Prints what it read."""
import os
import pathlib
import sys

import pefile

RT_GROUP_ICON = 14


def link_time_faults(pe):
    stamp = pe.FILE_HEADER.TimeDateStamp
    if stamp not in (0, int(os.environ.get("SOURCE_DATE_EPOCH", "0"))):
        return [f"the PE header holds the time {stamp}, neither 0 nor SOURCE_DATE_EPOCH"]
    return []


def main(exe, root, header_only):
    pe = pefile.PE(exe)
    faults = link_time_faults(pe)
    if header_only:
        for fault in faults:
            print(f"version_info: {exe}: {fault}", file=sys.stderr)
        return 1 if faults else 0
    root = pathlib.Path(root)
    version = (root / "VERSION").read_text().split()[0]
    copyright_line = (root / "LICENSE").read_text().splitlines()[0]

    strings = {}
    for info in getattr(pe, "FileInfo", []):
        for entry in info:
            if entry.Key == b"StringFileInfo":
                for table in entry.StringTable:
                    strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    expected = {
        "ProductName": "Quillmoor",
        "FileVersion": version,
        "ProductVersion": version,
        "LegalCopyright": copyright_line,
        "OriginalFilename": "quillmoor.exe",
    }
    for key, value in expected.items():
        if strings.get(key) != value:
            faults.append(f"{key} is {strings.get(key)!r}, not {value!r}")
    if not strings.get("FileDescription"):
        faults.append("no FileDescription")

    if not hasattr(pe, "VS_FIXEDFILEINFO"):
        faults.append("no fixed file information")
    else:
        fixed = pe.VS_FIXEDFILEINFO[0]
        major, minor, patch = (int(part) for part in version.split("."))
        figures = ((major << 16) | minor, patch << 16)
        for name, (ms, ls) in (("file", (fixed.FileVersionMS, fixed.FileVersionLS)),
                               ("product", (fixed.ProductVersionMS, fixed.ProductVersionLS))):
            if (ms, ls) != figures:
                faults.append(f"the {name} version in figures is "
                              f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}, not {version}.0")

    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    icons = [entry.id for kind in (resources.entries if resources else [])
             if kind.id == RT_GROUP_ICON for entry in kind.directory.entries]
    if 103 not in icons:
        faults.append(f"no icon resource 103 (icon groups: {icons})")

    for key in sorted(strings):
        print(f"version_info: {key} = {strings[key]}")
    for fault in faults:
        print(f"version_info: {exe}: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    args = sys.argv[1:]
    header_only = args[:1] == ["--header-only"]
    if header_only:
        args = args[1:]
    sys.exit(main(args[0], args[1], header_only))
