#!/usr/bin/env python3
"""Global regular-expression replace on 1 MB of text with Python's `re`:
the reference for bench/script/RegExpBench.cpp (same text, same pattern).
Prints the best of several runs in milliseconds."""
import re
import sys
import time

WORDS = ["lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
         "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
         "magna", "aliqua"]


def bench_text():
    parts = []
    size = 0
    i = 0
    while size < 1 << 20:
        piece = WORDS[i % len(WORDS)] + (".\n" if i % 11 == 10 else " ")
        parts.append(piece)
        size += len(piece)
        i += 1
    return "".join(parts)[: 1 << 20]


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    text = bench_text().encode()
    pattern = re.compile(rb"\b(\w+)or\b")
    best = float("inf")
    length = 0
    for _ in range(runs):
        start = time.thread_time()
        result = pattern.sub(rb"<\1>", text)
        best = min(best, (time.thread_time() - start) * 1000.0)
        length = len(result)
    print("regexp_global_replace_1mb %.3f ms (result %d bytes)" % (best, length))


if __name__ == "__main__":
    main()
