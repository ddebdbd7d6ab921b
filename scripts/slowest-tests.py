#!/usr/bin/env python3
"""Prints the slowest test programs of the last CTest run, and the time of
each area (CTest label: one per test folder).

    scripts/slowest-tests.py [--build build/test] [--top 10]

Times are read from Testing/Temporary/LastTest.log (the last run, which may
have been only part of the suite); without it, from CTestCostData.txt (CTest's
running average of each test's time)."""

import argparse
import json
import os
import re
import subprocess
import sys


def last_run(build):
    path = os.path.join(build, "Testing", "Temporary", "LastTest.log")
    if not os.path.exists(path):
        return None
    times, name = {}, None
    with open(path, encoding="utf-8", errors="replace") as log:
        for line in log:
            started = re.match(r"^\d+/\d+ Test: (.+)$", line)
            if started:
                name = started.group(1).strip()
                continue
            took = re.match(r"^Test time =\s*([0-9.]+) sec", line)
            if took and name is not None:
                times[name] = float(took.group(1))
                name = None
    return times


def average_costs(build):
    path = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
    if not os.path.exists(path):
        return None
    times = {}
    with open(path, encoding="utf-8", errors="replace") as data:
        for line in data:
            if line.startswith("---"):
                break
            parts = line.rsplit(" ", 2)
            if len(parts) == 3:
                times[parts[0]] = float(parts[2])
    return times


def labels(build):
    try:
        listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], capture_output=True,
                                 text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    found = {}
    for test in json.loads(listing).get("tests", []):
        for prop in test.get("properties", []):
            if prop.get("name") == "LABELS" and prop.get("value"):
                found[test["name"]] = prop["value"][0]
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--build", default=os.path.join(root, "build", "test"))
    parser.add_argument("--top", type=int, default=10)
    args = parser.parse_args()

    times = last_run(args.build)
    source = "LastTest.log"
    if not times:
        times, source = average_costs(args.build), "CTestCostData.txt"
    if not times:
        sys.exit(f"no test run recorded under {args.build}/Testing/Temporary")

    print(f"{len(times)} tests, {sum(times.values()):.0f} s in all (from {source})")
    print(f"\nslowest {args.top} programs:")
    for name, seconds in sorted(times.items(), key=lambda t: -t[1])[:args.top]:
        print(f"  {seconds:8.1f} s  {name}")

    by_label = {}
    named = labels(args.build)
    for name, seconds in times.items():
        label = named.get(name, "(no label)")
        by_label[label] = by_label.get(label, 0) + seconds
    print("\nareas (ctest -L LABEL runs one):")
    for label, seconds in sorted(by_label.items(), key=lambda t: -t[1])[:args.top]:
        print(f"  {seconds:8.1f} s  {label}")


if __name__ == "__main__":
    main()
