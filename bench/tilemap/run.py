#!/usr/bin/env python3
"""A scrolled tilemap in the runner and in LOVE 11.4, run alternately.

A 320 x 180-cell map of 16 x 16 tiles on a tilemap layer that moves one
pixel left each frame (the layer's horizontal speed), seen through a
1,280 x 720 window; uncapped (game speed 0), vsync off, on the offscreen
SDL driver. LOVE draws the same cells from one static SpriteBatch
(main.lua). Both are pinned to the same cores; each runs several times in
turn and the best frame rate of each is kept.

    bench/tilemap/run.py [--build build/bench] [--cores 4-7] [--repeats 3]

The runner's rate comes from a short and a long run (the fastest of each),
so that start-up cancels out; LOVE times its own frames after a warm-up.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench", "sprites"))
import run as sprites  # noqa: E402  (timing helpers shared with the sprite scene)
COLUMNS, ROWS, SIZE, TILES = 320, 180, 16, 8
MIRROR = 0x10000000


def cells():
    """The cell words main.lua draws: index 1 + (x * 7 + y * 3) mod 8,
    every fifth cell mirrored."""
    out = []
    for y in range(ROWS):
        for x in range(COLUMNS):
            word = 1 + (x * 7 + y * 3) % TILES
            if (x + y) % 5 == 0:
                word |= MIRROR
            out.append(word)
    return out


def tile_set():
    """Tile 0 and the eight tiles in one row, shaded like main.lua's."""
    width = SIZE * (TILES + 1)
    pixels = []
    for y in range(SIZE):
        for x in range(width):
            t = x // SIZE
            r = t * 255 // TILES
            g = (x % SIZE) * 255 // SIZE
            b = y * 255 // SIZE
            pixels.append(r | g << 8 | b << 16)
    return {"name": "ts_bench", "width": width, "height": SIZE, "pixels": pixels,
            "tile_width": SIZE, "tile_height": SIZE, "columns": TILES + 1,
            "frames_per_tile": 1, "tile_count": TILES + 1, "tile_ids": list(range(TILES + 1))}


def scene():
    return {
        "header": {"game_name": "tilemap", "project_name": "tilemap", "display_name": "tilemap",
                   "window_width": 1280, "window_height": 720, "game_speed": 0,
                   "room_order": ["r_tilemap"]},
        "texture_page_size": 256,
        "backgrounds": [tile_set()],
        "rooms": [{"name": "r_tilemap", "width": COLUMNS * SIZE, "height": ROWS * SIZE,
                   # One view of the window's size: without it the whole
                   # room would be shown shrunk into the window.
                   "views_enabled": 1,
                   "views": [{"enabled": 1, "view_w": 1280, "view_h": 720, "port_w": 1280, "port_h": 720}],
                   "layers": [{"name": "Tiles", "id": 1, "kind": "tilemap", "speed_x": -1,
                               "tilemap": {"tileset": 0, "width": COLUMNS, "height": ROWS,
                                           "cells": cells()}}]}],
    }


def runner_fps(build, datafile, cores, repeats, few=150, many=1350):
    runner = os.path.join(build, "runner")
    short = min(sprites.timed_run([runner, "-game", datafile, "-headless", "--frames", str(few)], cores)[0]
                for _ in range(repeats))
    long = min(sprites.timed_run([runner, "-game", datafile, "-headless", "--frames", str(many)], cores)[0]
               for _ in range(repeats))
    return (many - few) / max(long - short, 1e-6)


def love_fps(cores, frames=1200):
    _, output = sprites.timed_run(["love", HERE, str(frames)], cores)
    for line in output.splitlines():
        if line.startswith("fps "):
            return float(line.split()[1])
    sys.exit("love printed no rate:\n" + output)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--cores", default="4-7")
    parser.add_argument("--repeats", type=int, default=3)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        description = os.path.join(folder, "tilemap.json")
        datafile = os.path.join(folder, "tilemap.win")
        with open(description, "w") as f:
            json.dump(scene(), f)
        subprocess.run([os.path.join(args.build, "make-datafile"), description, datafile], check=True)
        ours = runner_fps(args.build, datafile, args.cores, args.repeats)
        theirs = max(love_fps(args.cores) for _ in range(args.repeats))
    print("load average: %.2f %.2f %.2f; cores %s; best of %d" % (os.getloadavg() + (args.cores, args.repeats)))
    print("| scene | runner fps | LOVE fps | ratio |")
    print("|---|---|---|---|")
    print("| 320 x 180 cells of 16 x 16, 1,280 x 720 view, scrolled | %.1f | %.1f | %.2f |" %
          (ours, theirs, ours / theirs))


if __name__ == "__main__":
    main()
