#!/usr/bin/env python3
"""Runs the Google Benchmark programs of two builds alternately on the same
cores and prints, per benchmark, the median time of each build and the ratio
new/old, so that a change that slows a benchmark shows before it lands.

    bench/compare-builds.py OLD NEW [PROGRAM[:FILTER] ...] [options] [-- ARGS]

OLD and NEW are checkouts (holding build/bench/bench/bench_*), bench build
trees (holding bench/bench_*) or the folders of the bench_* programs
themselves. PROGRAM names a program with or without its bench_ prefix
(InstanceBench, bench_CollisionBench); FILTER is its --benchmark_filter
(InstanceBench:RoomChurn/1). Without programs every Google Benchmark program
the two builds share is run. ARGS after -- go to every program (for
instance --benchmark_min_time=0.2s).

Each of --rounds rounds runs every program once per build, old first in even
rounds and new first in odd ones, pinned with taskset to --cores and read
from its JSON report (--benchmark_format=json, written to a file of its own
by --benchmark_out); a median is taken over the rounds' real times
(the programs' own repetitions included). --lock FILE holds an flock on FILE
around each single run, so that timing runs of others on the same cores wait
for it without a whole comparison keeping them out. The ratio is new/old:
above 1 the new build is slower. --fail-above R exits with status 1 when a
ratio exceeds R.
"""

import argparse
import fcntl
import json
import os
import statistics
import subprocess
import sys
import tempfile

UNIT_NS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def program_dir(path):
    """The folder holding a build's bench_* programs."""
    for candidate in (os.path.join(path, "build", "bench", "bench"), os.path.join(path, "bench"), path):
        if os.path.isdir(candidate) and any(name.startswith("bench_") for name in os.listdir(candidate)):
            return candidate
    sys.exit(f"compare-builds: no bench_* programs under {path}")


def is_google_benchmark(path):
    """True for an executable linked with Google Benchmark, found by its flag
    names in the file or by the shared library it needs."""
    if not (os.path.isfile(path) and os.access(path, os.X_OK)):
        return False
    with open(path, "rb") as f:
        data = f.read()
    return b"benchmark_format" in data or b"libbenchmark" in data


def shared_programs(old_dir, new_dir):
    names = sorted(set(os.listdir(old_dir)) & set(os.listdir(new_dir)))
    return [n for n in names if n.startswith("bench_")
            and is_google_benchmark(os.path.join(old_dir, n)) and is_google_benchmark(os.path.join(new_dir, n))]


def parse_selection(text):
    name, _, pattern = text.partition(":")
    if not name.startswith("bench_"):
        name = "bench_" + name
    return name, pattern


def run_once(program, pattern, cores, lock_path, extra):
    # The report goes to a file of its own: some programs print lines of
    # their own on standard output.
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = ["taskset", "-c", cores, program, "--benchmark_format=json",
                   "--benchmark_out_format=json", "--benchmark_out=" + out.name]
        if pattern:
            command.append("--benchmark_filter=" + pattern)
        command += extra
        lock = open(lock_path, "a") if lock_path else None
        try:
            if lock:
                fcntl.flock(lock, fcntl.LOCK_EX)
            done = subprocess.run(command, cwd=os.path.dirname(program), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, text=True)
        finally:
            if lock:
                lock.close()
        if done.returncode != 0:
            sys.exit(f"compare-builds: {' '.join(command)} failed ({done.returncode}):\n{done.stderr}")
        report = json.load(out)
    times = {}
    for entry in report.get("benchmarks", []):
        if entry.get("run_type") == "aggregate" or "real_time" not in entry:
            continue
        unit = entry.get("time_unit", "ns")
        times.setdefault(entry["name"], []).append((entry["real_time"] * UNIT_NS[unit], unit))
    return times


def format_time(ns, unit):
    value = ns / UNIT_NS[unit]
    decimals = 0 if value >= 1000 else 1 if value >= 100 else 2 if value >= 10 else 3
    return f"{value:.{decimals}f} {unit}"


def main():
    argv = sys.argv[1:]
    extra = []
    if "--" in argv:
        cut = argv.index("--")
        argv, extra = argv[:cut], argv[cut + 1:]
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("programs", nargs="*", help="PROGRAM[:FILTER]")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cores", default="0,1")
    parser.add_argument("--lock", help="flock this file around each run")
    parser.add_argument("--fail-above", type=float, help="exit 1 when a ratio new/old exceeds this")
    args = parser.parse_args(argv)
    if args.rounds < 1:
        parser.error("--rounds must be at least 1")

    dirs = {"old": os.path.abspath(program_dir(args.old)), "new": os.path.abspath(program_dir(args.new))}
    if args.programs:
        selection = [parse_selection(text) for text in args.programs]
        for name, _ in selection:
            for build, folder in dirs.items():
                if not os.path.isfile(os.path.join(folder, name)):
                    sys.exit(f"compare-builds: the {build} build has no {name} in {folder}")
    else:
        selection = [(name, "") for name in shared_programs(dirs["old"], dirs["new"])]
    if not selection:
        sys.exit("compare-builds: no Google Benchmark program in both builds")

    print(f"old: {dirs['old']}\nnew: {dirs['new']}\ncores {args.cores}, {args.rounds} rounds, "
          f"load average {' '.join(f'{x:.2f}' for x in os.getloadavg())}", flush=True)
    samples = {"old": {}, "new": {}}
    order = []
    for round_index in range(args.rounds):
        builds = ("old", "new") if round_index % 2 == 0 else ("new", "old")
        for name, pattern in selection:
            for build in builds:
                for bench, runs in run_once(os.path.join(dirs[build], name), pattern, args.cores, args.lock,
                                            extra).items():
                    key = (name, bench)
                    if key not in order:
                        order.append(key)
                    samples[build].setdefault(key, []).extend(runs)
        print(f"round {round_index + 1}/{args.rounds} done", file=sys.stderr, flush=True)

    print(f"\n{'benchmark':<56} {'old':>14} {'new':>14} {'new/old':>8}")
    worst = 0.0
    for key in order:
        old = samples["old"].get(key)
        new = samples["new"].get(key)
        unit = (new or old)[0][1]
        old_median = statistics.median(ns for ns, _ in old) if old else None
        new_median = statistics.median(ns for ns, _ in new) if new else None
        ratio = new_median / old_median if old_median and new_median else None
        if ratio is not None:
            worst = max(worst, ratio)
        label = f"{key[0][len('bench_'):]}/{key[1]}"
        print(f"{label:<56} {format_time(old_median, unit) if old else '-':>14} "
              f"{format_time(new_median, unit) if new else '-':>14} {f'{ratio:.3f}' if ratio else '-':>8}")
    print(f"load average {' '.join(f'{x:.2f}' for x in os.getloadavg())}")
    if args.fail_above is not None and worst > args.fail_above:
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
