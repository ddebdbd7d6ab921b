#!/usr/bin/env python3
"""Checks that runner/ and game/ include only their own layer and the ones below.

Each tree's README lists its folders bottom to top as numbered lines
("3. `graphics/` ..."); a folder may include its own files and those of the
folders listed before it; files at the tree's top may include any folder.
runner/ never includes game/.

While the upward includes that were there when the order was written are
being removed, scripts/upward-includes.txt lists them: any other upward
include fails the check, named; an entry no longer found asks to be
deleted from the list (--update rewrites it from the tree, to shrink it).

    scripts/check-layers.py [--update]
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s*"(runner|game)/([^"]+)"')
LAYER = re.compile(r'^\d+\.\s+`([A-Za-z0-9_]+)/?`')
KNOWN = os.path.join(ROOT, 'scripts', 'upward-includes.txt')


def read_order(readme):
    with open(os.path.join(ROOT, readme), encoding='utf-8') as f:
        return [m.group(1) for line in f if (m := LAYER.match(line))]


def read_known():
    if not os.path.exists(KNOWN):
        return []
    with open(KNOWN, encoding='utf-8') as f:
        return [line.strip() for line in f if line.strip() and not line.startswith('#')]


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
    found = runner_up + game_up
    if '--update' in sys.argv[1:]:
        with open(KNOWN, 'w', encoding='utf-8') as f:
            f.write('# Upward includes still to remove (scripts/check-layers.py); only ever shrinks.\n')
            f.write(''.join(line + '\n' for line in sorted(found)))
    known = read_known()
    left = list(known)
    for include in found:
        if include in left:
            left.remove(include)
        else:
            errors.append(f'{include}: includes a folder above its own (see the order in its README)')
    for include in left:
        print(f'gone, delete it from scripts/upward-includes.txt: {include}')
    print(f'layers: runner/ {len(runner_up)}, game/ {len(game_up)} upward includes still listed')
    for error in errors:
        print('error:', error, file=sys.stderr)
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
