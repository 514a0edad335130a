#!/usr/bin/python3
"""The README's Layout names every folder of src/, so a newcomer finds each one there.

Usage: readme_layout_test.py <source root>
"""
import pathlib
import sys

root = pathlib.Path(sys.argv[1])
readme = (root / 'README.md').read_text(encoding='utf-8')
layout = readme[readme.index('## Layout'):]
layout = layout[:layout.find('\n## ', 1)] if '\n## ' in layout[1:] else layout
missing = []
for folder in sorted(p for p in (root / 'src').rglob('*') if p.is_dir()):
    name = folder.relative_to(root / 'src').as_posix()
    if f'`{name}`' not in layout and f'`src/{name}`' not in layout:
        missing.append(name)
for name in missing:
    print(f'src/{name} is not named in the README\'s Layout')
print(f'{len(missing)} folder(s) of src/ missing from the Layout')
sys.exit(1 if missing else 0)
