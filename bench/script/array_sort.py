#!/usr/bin/env python3
"""Reference for bench/script/ArraySortBench: Python's sort of 100,000
random whole numbers (0..999999), by their script texts (each converted
once, as the runtime does) and with a comparison function a - b. Prints the median of BENCH_RUNS (default 5) runs of each in
milliseconds, one line per case, named as ArraySortBench names them."""

import functools
import os
import random
import statistics
import time

COUNT = 100000


def script_text(x):
    # The script's number text: whole numbers without a fraction.
    return str(int(x)) if x == int(x) else repr(x)


def main():
    rng = random.Random(20261215)
    numbers = [float(rng.randint(0, 999999)) for _ in range(COUNT)]
    runs = int(os.environ.get("BENCH_RUNS", "5"))
    cases = {
        "array_sort_100k_without_comparefn": lambda data: sorted(data, key=script_text),
        "array_sort_100k_bytecode_comparefn": lambda data: sorted(data, key=functools.cmp_to_key(lambda a, b: a - b)),
    }
    for name, sort in cases.items():
        times = []
        for _ in range(runs):
            data = list(numbers)
            start = time.thread_time()
            sort(data)
            times.append((time.thread_time() - start) * 1000.0)
        print(f"{name} {statistics.median(times):.3f} ms")


if __name__ == "__main__":
    main()
