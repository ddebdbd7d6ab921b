#!/usr/bin/env python3
"""Python's json on the document bench/script/JsonBench.cpp uses: json.loads
and json.dumps of the same ~1 MB text (records of a few fields each).
Prints milliseconds per operation (best of several), one 'name value' line
each."""
import json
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


def best(run, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return min(times) * 1e3


text = document()
data = json.loads(text)
print("json_parse_1mb_ms %.3f" % best(lambda: json.loads(text), 20))
print("json_stringify_1mb_ms %.3f" % best(lambda: json.dumps(data), 20))
