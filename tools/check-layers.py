#!/usr/bin/env python3
"""Fails on an include that climbs the layer order or that leaves its library's dependencies.

Usage: check-layers.py <src folder> <layer> <layer> ...   (lowest layer first)

Two rules hold for every source file under src/:
- a file under src/<layer>/ includes headers of its own layer and of the layers below it, never
  of one above it;
- a file of a library (a `zq_folder_library` of src/CMakeLists.txt: its folder and the
  SUBFOLDERS it names) includes headers of its own library and of the libraries it depends on,
  directly or through others (DEPS, and `target_link_libraries` lines for zq_ targets), never of
  a library it does not depend on. Files in folders that no library owns (the programs' own
  folders) are not checked by this rule.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.MULTILINE)
INCLUDE_PATH = re.compile(r'^\s*#\s*include\s+"([^"]+/[^"]+)"', re.MULTILINE)
FOLDER_LIBRARY = re.compile(r'zq_folder_library\(([^)]*)\)', re.DOTALL)
LINK_LIBRARIES = re.compile(r'target_link_libraries\(\s*(zq_\w+)([^)]*)\)', re.DOTALL)
COMMENT = re.compile(r'#[^\n]*')


def read_libraries(cmake_text):
    """Answers {folder: library} and {library: set of direct zq_ dependencies}."""
    text = COMMENT.sub('', cmake_text)
    owners = {}
    deps = {}
    for match in FOLDER_LIBRARY.finditer(text):
        words = match.group(1).split()
        library, folder, section = words[0], words[1], None
        deps.setdefault(library, set())
        owners[folder] = library
        for word in words[2:]:
            if word in ('DEPS', 'SUBFOLDERS'):
                section = word
            elif section == 'DEPS' and word.startswith('zq_'):
                deps[library].add(word)
            elif section == 'SUBFOLDERS':
                owners[f'{folder}/{word}'] = library
    for match in LINK_LIBRARIES.finditer(text):
        library = match.group(1)
        for word in match.group(2).split():
            if word.startswith('zq_') and library in deps:
                deps[library].add(word)
    return owners, deps


def closure(deps):
    reach = {}
    for library in deps:
        seen, stack = set(), list(deps[library])
        while stack:
            other = stack.pop()
            if other not in seen:
                seen.add(other)
                stack.extend(deps.get(other, ()))
        reach[library] = seen
    return reach


def owner_of(relative_folder, owners):
    return owners.get(relative_folder)


def main(argv):
    src = pathlib.Path(argv[1])
    rank = {name: index for index, name in enumerate(argv[2:])}
    owners, deps = read_libraries((src / 'CMakeLists.txt').read_text(encoding='utf-8'))
    reach = closure(deps)
    problems = []
    for path in sorted(src.rglob('*')):
        if path.suffix not in ('.h', '.cpp') or not path.is_file():
            continue
        relative = path.relative_to(src)
        layer = relative.parts[0]
        if layer not in rank:
            problems.append(f'{path}: folder {layer} is not in the layer order')
            continue
        text = path.read_text(encoding='utf-8', errors='replace')
        for other in INCLUDE.findall(text):
            if other in rank and rank[other] > rank[layer]:
                problems.append(f'{path}: includes a header of {other}, which is above {layer}')
        library = owner_of(relative.parent.as_posix(), owners)
        if library is None:
            continue
        for included in INCLUDE_PATH.findall(text):
            target = owner_of(pathlib.PurePosixPath(included).parent.as_posix(), owners)
            if target is None or target == library or target in reach[library]:
                continue
            problems.append(f'{path}: includes {included} of {target}, '
                            f'which {library} does not depend on')
    for line in problems:
        print(line)
    print(f'{len(problems)} include(s) climbing the layer order or leaving their library')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
