#!/usr/bin/env python3
"""Fails when a Debian copyright file states our licence otherwise than LICENSE does:
its "Files: *" paragraph must name LICENSE's copyright holder and year with the licence
Expat, and its stand-alone "License: Expat" paragraph must hold LICENSE's text.
Arguments: the copyright file and LICENSE."""
import re
import sys


def main(copyright_path, licence_path):
    paragraphs = open(copyright_path, encoding="utf-8").read().split("\n\n")
    licence = open(licence_path, encoding="utf-8").read()
    first, _, text = licence.partition("\n\n")
    holder = re.fullmatch(r"Copyright \(c\) (.+)", first.strip())
    if not holder:
        return f"{licence_path} does not start with 'Copyright (c) YEAR HOLDER'"

    files_all = next((p for p in paragraphs if p.startswith("Files: *\n")), None)
    if files_all is None:
        return f"{copyright_path} has no 'Files: *' paragraph"
    fields = dict(re.findall(r"^(Copyright|License): (.*)$", files_all, re.M))
    if fields.get("Copyright") != holder.group(1) or fields.get("License") != "Expat":
        return (f"{copyright_path}: 'Files: *' says Copyright: {fields.get('Copyright')},"
                f" License: {fields.get('License')}; LICENSE says {holder.group(1)}, Expat")

    expat = next((p for p in paragraphs if p.startswith("License: Expat\n")), None)
    if expat is None:
        return f"{copyright_path} has no stand-alone 'License: Expat' paragraph"
    lines = expat.splitlines()[1:]
    body = "\n".join("" if line == " ." else line[1:] for line in lines)
    if body.strip() != text.strip():
        return f"the Expat text in {copyright_path} differs from {licence_path}"
    return None


if __name__ == "__main__":
    error = main(sys.argv[1], sys.argv[2])
    if error:
        print(f"check-copyright-file: {error}", file=sys.stderr)
        sys.exit(1)
