#!/usr/bin/env python3
"""Checks that runner/ and game/ include only their own layer and the ones below.

Each tree's README lists its folders bottom to top as numbered lines
("3. `graphics/` ..."); a folder may include its own files and those of the
folders listed before it; files at the tree's top may include any folder.
runner/ never includes game/.

Any include of a folder listed later fails the check, named with its file
and line.

    scripts/check-layers.py
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s*"(runner|game)/([^"]+)"')
LAYER = re.compile(r'^\d+\.\s+`([A-Za-z0-9_]+)/?`')


def read_order(readme):
    with open(os.path.join(ROOT, readme), encoding='utf-8') as f:
        return [m.group(1) for line in f if (m := LAYER.match(line))]


def includes(tree):
    """Yields (file, line, own folder, included tree, included header, its folder)."""
    for folder, _, files in os.walk(os.path.join(ROOT, tree)):
        for name in sorted(files):
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, ROOT)
            parts = rel.split(os.sep)
            own = parts[1] if len(parts) > 2 else ''
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    if m := INCLUDE.match(line):
                        target = m.group(2).split('/')
                        into = target[0] if len(target) > 1 else ''
                        yield rel, number, own, m.group(1), f'{m.group(1)}/{m.group(2)}', into


def check(tree, readme):
    """Returns the tree's upward includes as "file -> header" and its errors."""
    rank = {name: i for i, name in enumerate(read_order(readme))}
    errors, upward = [], []
    for rel, number, own, into_tree, header, into in includes(tree):
        if into_tree != tree:
            if tree == 'runner':
                errors.append(f'{rel}:{number}: runner/ includes {header}')
            continue
        if own == '' or into in ('', own):
            continue
        unknown = [name for name in (own, into) if name not in rank]
        for name in unknown:
            errors.append(f'{rel}:{number}: folder {tree}/{name}/ is not in the order of {readme}')
        if not unknown and rank[into] > rank[own]:
            upward.append(f'{rel} -> {header}')
    return upward, errors


def main():
    runner_up, errors = check('runner', 'runner/README.md')
    game_up, game_errors = check('game', 'game/README.md')
    errors += game_errors
    errors += [f'{include}: includes a folder above its own (see the order in its README)'
               for include in runner_up + game_up]
    for error in errors:
        print('error:', error, file=sys.stderr)
    if not errors:
        print('layers: no folder of runner/ or game/ includes one above it')
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
