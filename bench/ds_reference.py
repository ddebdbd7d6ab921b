#!/usr/bin/env python3
"""Python's json and csv on the inputs bench/DataStructureBench.cpp uses:
json.dumps/json.loads of a 10,000-entry object and csv.reader over ~10 MB.
Prints microseconds per operation, one 'name value' line each."""
import csv
import io
import json
import time


def best(run, repeat):
    times = []
    for _ in range(repeat):
        start = time.thread_time()
        run()
        times.append(time.thread_time() - start)
    return min(times) * 1e6


data = {}
for i in range(10000):
    data["key%d" % i] = i * 0.5 if i % 2 == 0 else "text %d" % i
text = json.dumps(data)
rows = []
size = 0
i = 0
while size < 10 * 1024 * 1024:
    row = '%d,name %d,"quoted, %d",%d.25,plain\r\n' % (i, i, i, i)
    rows.append(row)
    size += len(row)
    i += 1
csv_text = "".join(rows)

print("json_encode_us %.1f" % best(lambda: json.dumps(data), 20))
print("json_decode_us %.1f" % best(lambda: json.loads(text), 20))
print("load_csv_us %.1f" % best(lambda: list(csv.reader(io.StringIO(csv_text))), 3))
