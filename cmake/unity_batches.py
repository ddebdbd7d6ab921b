#!/usr/bin/env python3
"""Puts the game's sources (or a game test program's) into unity batches.

The game's files keep file-local helpers and constants under the same short
names as their neighbours (Real, kWhite, a test's Rgb...): two such files
cannot share a batch. This reads the names each file defines at its top
level (its anonymous namespaces and `static` definitions) and the shared
names those would meet, and fills batches of at most SIZE files of one
folder, in name order, putting a file in the first batch where none of its
names meets another file's.

Usage: unity_batches.py SIZE SOURCE_ROOT FILE...
Prints one line per file: the file, a bar, and its batch's name.

The reading is a scan, not a parse: what it misses shows as a redefinition
error in a batch, and the file then goes in unity-alone.txt (or is renamed).
"""

import os
import re
import sys

COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)
STRING = re.compile(r'R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
ANONYMOUS = re.compile(r"\bnamespace\s*\{")
# What a definition at the top of an anonymous namespace looks like.
TYPE_NAME = re.compile(r"\b(?:struct|class|union|enum(?:\s+class|\s+struct)?|using)\s+([A-Za-z_]\w*)")
VALUE_NAME = re.compile(r"\b([A-Za-z_]\w*)\s*(?:\[[^\]]*\]\s*)?(?:\{|=(?!=))")
FUNCTION_NAME = re.compile(r"\b([A-Za-z_]\w*)\s*\([^;{}]*\)[\w\s&*:<>,-]*\{")
USING_NAME = re.compile(r"\busing\s+[\w:]+::(\w+)\s*;")
UNSCOPED_ENUM = re.compile(r"\benum\s+\w*\s*(?::\s*[\w:]+\s*)?\{([^}]*)\}")
GLOBAL_FUNCTION = re.compile(r"(?<!::)(?<![\w:])([A-Za-z_]\w*)\s*\([^;{}]*\)[\w\s&*:<>,-]*\{")
STATIC_NAME = re.compile(r"^static\s+[^;(={]*?\b([A-Za-z_]\w*)\s*[\(=\{\[]", re.M)
NOT_NAMES = {"if", "for", "while", "switch", "return", "operator", "sizeof", "decltype", "noexcept", "const",
             "override", "TEST", "TEST_F", "TEST_P", "namespace", "public", "private", "protected"}


def block_end(text, open_brace):
    depth = 0
    for i in range(open_brace, len(text)):
        if text[i] == "{":
            depth += 1
        elif text[i] == "}":
            depth -= 1
            if depth == 0:
                return i
    return len(text)


def top_level(body):
    """The text of a block with every nested block emptied."""
    out, depth = [], 0
    for c in body:
        if c == "{":
            if depth == 0:
                out.append("{")
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0:
                out.append("}")
        elif depth == 0:
            out.append(c)
    return "".join(out)


def clean_text(path):
    with open(path, encoding="utf-8") as f:
        return STRING.sub('""', COMMENT.sub(" ", f.read()))


def namespace_names(text, pattern):
    """The names defined at the top of every namespace block `pattern`
    opens in the text."""
    names = set()
    for match in re.finditer(pattern, text):
        end = block_end(text, match.end() - 1)
        top = top_level(text[match.end():end])
        # A using-directive, a namespace alias, a base class list and a test's
        # name define nothing of their own.
        top = re.sub(r"\busing\s+namespace\s+[\w:]+\s*;", ";", top)
        top = re.sub(r"\bnamespace\s+\w+\s*=\s*[\w:]+\s*;", ";", top)
        top = re.sub(r":\s*(?:(?:public|private|protected|virtual)\s+)*[\w:<>, ]+\{", "{", top)
        names.update(TYPE_NAME.findall(top))
        names.update(VALUE_NAME.findall(top))
        names.update(FUNCTION_NAME.findall(top))
        names.update(USING_NAME.findall(top))
        # Unscoped enumerators live beside their enumeration.
        for body in UNSCOPED_ENUM.findall(text[match.end():end]):
            names.update(re.findall(r"([A-Za-z_]\w*)\s*(?:=[^,]*)?(?:,|$)", body))
    return names


def local_names(path, root):
    """What a file adds to the names its batch sees unqualified, as two
    sets: its own file-local definitions, and the shared names they would
    meet (of its folder's own namespaces in the file or in the folder's
    headers it includes, of its using-directives, and of the functions it
    defines for the whole program)."""
    text = clean_text(path)
    own = set(STATIC_NAME.findall(text))
    own.update(namespace_names(text, ANONYMOUS))
    shared = set(GLOBAL_FUNCTION.findall(top_level(text)))
    used = re.findall(r"\busing\s+namespace\s+(\w+)\s*;", text)
    for header in included(path, root):
        header_text = clean_text(header)
        if os.path.dirname(header) == os.path.dirname(os.path.normpath(path)):
            shared.update(namespace_names(header_text, r"\bnamespace\s+\w+\s*\{"))
        for namespace in used:
            shared.update(namespace_names(header_text, r"\bnamespace\s+" + namespace + r"\s*\{"))
    return own - NOT_NAMES, shared - NOT_NAMES


def included(path, root):
    """The file and the project headers it includes, directly or not."""
    path = os.path.normpath(path)
    seen, waiting = [], [path]
    while waiting:
        current = waiting.pop()
        if current in seen or not os.path.exists(current):
            continue
        seen.append(current)
        for name in re.findall(r'^#include\s+"([^"]+)"', read(current), re.M):
            waiting.append(os.path.normpath(os.path.join(root, name)))
    return seen


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def main(argv):
    if len(argv) < 3:
        print("usage: unity_batches.py SIZE SOURCE_ROOT FILE...", file=sys.stderr)
        return 2
    size, root = int(argv[1]), argv[2]
    folders = {}
    for path in sorted(argv[3:]):
        folders.setdefault(os.path.dirname(path), []).append(path)
    for folder, paths in folders.items():
        group = re.sub(r"\W", "_", os.path.relpath(folder, root))
        batches = []  # (files, own names, shared names)
        for path in paths:
            own, shared = local_names(path, root)
            for files, taken_own, taken_shared in batches:
                if len(files) < size and not (own & (taken_own | taken_shared)) and not (shared & taken_own):
                    files.append(path)
                    taken_own.update(own)
                    taken_shared.update(shared)
                    break
            else:
                batches.append(([path], set(own), set(shared)))
        for number, (files, _, _) in enumerate(batches):
            for path in files:
                print(f"{path}|{group}_{number}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
