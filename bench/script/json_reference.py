#!/usr/bin/env python3
"""Python's json on the document bench/script/JsonBench.cpp uses: json.loads
and json.dumps of the same ~1 MB text (records of a few fields each).
Prints the best of several runs of each in milliseconds, in the lines
JsonBench prints."""
import json
import sys
import time


def document():
    parts = []
    size = 1
    i = 0
    while size < 1024 * 1024:
        record = ('%s"item%d": {"id": %d, "name": "text %d \\u00e9", "score": %d.25, '
                  '"flags": {"on": true, "off": false, "none": null}}') % ("" if i == 0 else ", ", i, i, i, i)
        parts.append(record)
        size += len(record)
        i += 1
    return "{" + "".join(parts) + "}"


def best(run, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = run()
        times.append((time.perf_counter() - start) * 1000.0)
    return min(times), result


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    text = document()
    parse_ms, data = best(lambda: json.loads(text), runs)
    stringify_ms, written = best(lambda: json.dumps(data), runs)
    print("json_parse_1mb %.3f ms (%d bytes)" % (parse_ms, len(text)))
    print("json_stringify_1mb %.3f ms (%d bytes)" % (stringify_ms, len(written)))


if __name__ == "__main__":
    main()
