#!/usr/bin/env python3
"""A wrapped 2,000-character paragraph drawn every frame, in the runner and
in LOVE 11.4, run alternately on the same cores; prints both frame rates
and their ratio.

The runner side is bench_TextBench (bench preset): whole frames on the
headless GL device, the paragraph wrapped to 780 pixels in DejaVu Sans at
12 points (16 pixels) from its file, presented each frame. LOVE draws the
same paragraph with printf in the same face at 16 pixels (main.lua). Both
on the offscreen SDL driver, vsync off.

    bench/text/run.py [--build build/bench] [--cores 4-7] [--repeats 3]
"""
import argparse
import json
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench", "sprites"))
import run as sprites  # noqa: E402  (timing helpers shared with the sprite scene)
FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def run(command, cores):
    return sprites.timed_run(command, cores)[1]


def runner_side(build, cores):
    """fps and draw calls per frame of each runner case."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        run([os.path.join(build, "bench", "bench_TextBench"), "--benchmark_out=" + out.name,
             "--benchmark_out_format=json", "--benchmark_min_time=2"], cores)
        report = json.load(open(out.name))
    return {b["name"]: (b["fps"], b["draw_calls_per_frame"]) for b in report["benchmarks"]}


def love_fps(cores):
    output = run(["love", HERE, FACE, "600"], cores)
    for line in output.splitlines():
        if line.startswith("fps "):
            return float(line.split()[1])
    sys.exit("love printed no rate:\n" + output)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--cores", default="0-%d" % (os.cpu_count() - 1))
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    ours, theirs = {}, 0.0
    for _ in range(args.repeats):
        for name, (fps, calls) in runner_side(args.build, args.cores).items():
            if fps > ours.get(name, (0, 0))[0]:
                ours[name] = (fps, calls)
        theirs = max(theirs, love_fps(args.cores))
    print("load average: %.2f %.2f %.2f; cores %s; best of %d" % (os.getloadavg() + (args.cores, args.repeats)))
    print("| case | runner fps | draw calls per frame | LOVE fps | ratio |")
    print("|---|---|---|---|---|")
    for name, (fps, calls) in sorted(ours.items()):
        print("| %s | %.1f | %.1f | %.1f | %.2f |" % (name, fps, calls, theirs, fps / theirs))


if __name__ == "__main__":
    main()
