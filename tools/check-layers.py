#!/usr/bin/env python3
"""Fails on an include that climbs the layer order of the source folders.

Usage: check-layers.py <src folder> <layer> <layer> ...   (lowest layer first)

A source file under src/<layer>/ may include headers of its own layer and of the layers
below it, never of one above it.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.MULTILINE)


def main(argv):
    src = pathlib.Path(argv[1])
    rank = {name: index for index, name in enumerate(argv[2:])}
    climbs = []
    for path in sorted(src.rglob('*')):
        if path.suffix not in ('.h', '.cpp') or not path.is_file():
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in rank:
            climbs.append(f'{path}: folder {layer} is not in the layer order')
            continue
        text = path.read_text(encoding='utf-8', errors='replace')
        for other in INCLUDE.findall(text):
            if other in rank and rank[other] > rank[layer]:
                climbs.append(f'{path}: includes a header of {other}, which is above {layer}')
    for line in climbs:
        print(line)
    print(f'{len(climbs)} include(s) climbing the layer order')
    return 1 if climbs else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
