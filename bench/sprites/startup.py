#!/usr/bin/env python3
"""Start-up to the first frame of a file of about 5 MB with four 2,048 x 2,048
texture pages, all drawn in the first frame.

The pages are random patterns (half their pixels opaque), so that they
compress like art rather than like flat colour. Each runner given runs the
file with `--frames 1` (headless, offscreen SDL); the runs alternate, pinned
to the same cores, and the best and median wall times of each are printed.
With --empty each runner also runs a file of one 16 x 16 sprite: the part of
the start-up that does not depend on the pages (process start, the GL
driver, the device, shut-down).

    bench/sprites/startup.py [--build build/bench] [--cores 4-7] [--repeats 7]
                             [--before OTHER_RUNNER] [--empty]
"""
import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SIDE = 2048
PAGES = 4


def empty_scene():
    description = scene(pages=0)
    description["texture_page_size"] = 256
    description["sprites"] = [{"name": "s_page", "width": 16, "height": 16, "frames": 1, "write_masks": False,
                               "masks": [["#" * 16] * 16], "playback_speed": 0}]
    for instance in description["rooms"][0]["instances"]:
        instance["image_index"] = 0
    return description


def scene(pages=PAGES):
    generator = random.Random(12345)
    masks = []
    for _ in range(pages):
        rows = []
        for _ in range(SIDE):
            bits = generator.getrandbits(SIDE)
            rows.append(format(bits, "0%db" % SIDE).replace("1", "#").replace("0", "."))
        masks.append(rows)
    instances = [{"object": "o_page", "x": 0, "y": 0, "id": 100001 + i, "image_index": i} for i in range(PAGES)]
    return {
        "header": {"game_name": "pages", "project_name": "pages", "display_name": "pages",
                   "window_width": 800, "window_height": 600, "game_speed": 60,
                   "room_order": ["r_pages"]},
        "texture_page_size": SIDE,
        "sprites": [{"name": "s_page", "width": SIDE, "height": SIDE, "frames": PAGES,
                     "write_masks": False, "masks": masks, "playback_speed": 0}],
        "objects": [{"name": "o_page", "sprite": "s_page"}],
        "rooms": [{"name": "r_pages", "width": 800, "height": 600, "instances": instances,
                   "layers": [{"name": "Instances", "id": 1, "kind": "instances",
                               "instances": [i["id"] for i in instances]}]}],
    }


def run_once(runner, datafile, cores):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    started = time.perf_counter()
    result = subprocess.run(["taskset", "-c", cores, runner, "-game", datafile, "-headless", "--frames", "1"],
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    elapsed = time.perf_counter() - started
    if result.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (result.returncode, runner, result.stdout[-2000:]))
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--cores", default="4-7")
    parser.add_argument("--repeats", type=int, default=7)
    parser.add_argument("--before", default="", help="another runner binary to compare with")
    parser.add_argument("--empty", action="store_true", help="also time a file of one small sprite")
    args = parser.parse_args()
    runners = [("runner", os.path.join(args.build, "runner"))]
    if args.before:
        runners.insert(0, ("before", args.before))
    files = [("pages", scene())] + ([("empty", empty_scene())] if args.empty else [])
    with tempfile.TemporaryDirectory() as folder:
        paths = {}
        for kind, description in files:
            source = os.path.join(folder, kind + ".json")
            paths[kind] = os.path.join(folder, kind + ".win")
            with open(source, "w") as f:
                json.dump(description, f)
            subprocess.run([os.path.join(args.build, "make-datafile"), source, paths[kind]], check=True)
        times = {(name, kind): [] for name, _ in runners for kind, _ in files}
        for _ in range(args.repeats):
            for kind, _ in files:
                for name, runner in runners:
                    times[(name, kind)].append(run_once(runner, paths[kind], args.cores))
        print("file %.2f MB; load average %.2f %.2f %.2f; cores %s; %d runs each" %
              ((os.path.getsize(paths["pages"]) / 1e6,) + os.getloadavg() + (args.cores, args.repeats)))
        for kind, _ in files:
            for name, _ in runners:
                label = name if kind == "pages" else "%s, one small sprite" % name
                print("%s: best %.0f ms, median %.0f ms" % (label, 1000 * min(times[(name, kind)]),
                                                            1000 * statistics.median(times[(name, kind)])))

if __name__ == "__main__":
    main()
