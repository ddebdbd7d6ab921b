#!/usr/bin/env python3
"""Python's json on the documents bench/script/JsonBench.cpp uses: a ~6 MB
object of records of a few fields each, and ~1 MB of arrays and objects
nested 500 deep. json.loads of each, json.dumps of the records. Prints the
best of several runs of each, the CPU time of this thread in milliseconds,
in the lines JsonBench prints."""
import json
import sys
import time

RECORDS_SIZE = 6 * 1024 * 1024
NESTED_DEPTH = 500
NESTED_SIZE = 1024 * 1024


def records():
    parts = []
    size = 1
    i = 0
    while size < RECORDS_SIZE:
        record = ('%s"item%d": {"id": %d, "name": "text %d \\u00e9", "score": %d.25, '
                  '"flags": {"on": true, "off": false, "none": null}, "tags": [%d, "t", 0.5]}') % (
                      "" if i == 0 else ", ", i, i, i, i, i)
        parts.append(record)
        size += len(record)
        i += 1
    return "{" + "".join(parts) + "}"


def chain():
    """NESTED_DEPTH levels, an object and an array in turn, around a number."""
    opening = "".join('{"n": ' if level % 2 == 0 else "[" for level in range(NESTED_DEPTH))
    closing = "".join("}" if level % 2 == 0 else "]" for level in reversed(range(NESTED_DEPTH)))
    return opening + "1" + closing


def nested():
    one = chain()
    count = max(1, NESTED_SIZE // (len(one) + 2))
    return "[" + ", ".join([one] * count) + "]"


def best(run, runs):
    times = []
    result = None
    for _ in range(runs):
        start = time.thread_time()
        result = run()
        times.append((time.thread_time() - start) * 1000.0)
    return min(times), result


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    text = records()
    parse_ms, data = best(lambda: json.loads(text), runs)
    stringify_ms, written = best(lambda: json.dumps(data), runs)
    deep = nested()
    deep_ms, _ = best(lambda: json.loads(deep), runs)
    print("json_parse_records %.3f ms (%d bytes)" % (parse_ms, len(text)))
    print("json_stringify_records %.3f ms (%d bytes)" % (stringify_ms, len(written)))
    print("json_parse_nested %.3f ms (%d bytes)" % (deep_ms, len(deep)))


if __name__ == "__main__":
    main()
