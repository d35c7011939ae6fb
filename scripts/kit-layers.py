#!/usr/bin/env python3
"""Lists the includes between the folders of kit/src/ and checks that none runs upward.

    scripts/kit-layers.py [--list]

Folders, lowest first: each may include its own headers and those of folders below
it. Folders on one line do not include each other. Prints every include that runs
upward, or sideways between folders of one level, and exits 1 if there is one; with
--list, also every include between folders, counted per pair.
"""
import collections
import pathlib
import re
import sys

LEVELS = [
    ['core', 'qr'],
    ['files'],
    ['draw', 'sound'],
    ['text'],
    ['input'],
    ['message_box'],
    ['sdl', 'window'],
]

src = pathlib.Path(__file__).resolve().parent.parent / 'kit' / 'src'
level = {folder: n for n, folders in enumerate(LEVELS) for folder in folders}
include = re.compile(r'^\s*#\s*include\s+"([a-z_0-9]+)/[^"]+"', re.M)

unknown = sorted(p.name for p in src.iterdir() if p.is_dir() and p.name not in level)
if unknown or any(p.is_file() for p in src.iterdir()):
    sys.exit(f'kit-layers: folders not in LEVELS or files outside a folder: {unknown}')

pairs = collections.Counter()
wrong = []
for path in sorted(src.rglob('*')):
    if path.suffix not in ('.h', '.cpp'):
        continue
    here = path.relative_to(src).parts[0]
    for match in include.finditer(path.read_text(encoding='utf-8')):
        there = match.group(1)
        if there not in level or there == here:
            continue
        pairs[here, there] += 1
        if level[there] >= level[here]:
            wrong.append(f'{path.relative_to(src)} -> {match.group(0).split(None, 1)[1]}')

print('order, lowest first: ' + ' < '.join('/'.join(folders) for folders in LEVELS))
if '--list' in sys.argv[1:]:
    for (here, there), count in sorted(pairs.items(), key=lambda p: (level[p[0][0]], p[0])):
        print(f'  {here:12} -> {there:12} {count}')
for line in wrong:
    print('upward: ' + line)
print(f'{len(wrong)} upward or sideways includes')
sys.exit(1 if wrong else 0)
