#!/usr/bin/env python3
"""10,000 filled circles or rectangles a frame, in the runner and in LOVE 11.4.

The runner's game is one instance whose draw event (byte code) loops over
the shapes, calling draw_circle or draw_rectangle once per shape; LOVE's
main.lua makes the same calls at the same positions. 800 x 600, uncapped,
vsync off, offscreen SDL driver, both pinned to the same cores; the best of
several runs of each, and the ratio.

    bench/shapes/run.py [--build build/bench] [--cores 4-7] [--repeats 3]
                        [--count 10000]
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


def number(value):
    return ["push.i %d" % value, "conv.i.v"]


def position(multiplier, modulus):
    """(i * multiplier) mod modulus + 6 on the stack."""
    return ["push.v local.i", "push.i %d" % multiplier, "mul.i.v", "push.i %d" % modulus, "mod.i.v",
            "push.i 6", "add.i.v"]


def draw_code(kind, count):
    """The draw event: set the colour, then one call per shape."""
    lines = number(255 if kind == "circles" else 0xFF0000) + ["call.i draw_set_colour 1", "popz.v"]
    lines += number(0) + ["pop.v.v local.i", "loop:", "push.v local.i"] + number(count)
    lines += ["set.v.v lt", "bf done"]
    if kind == "circles":
        # draw_circle(x, y, 6, false), arguments pushed last first
        lines += number(0) + number(6) + position(53, 588) + position(37, 788)
        lines += ["call.i draw_circle 4", "popz.v"]
    else:
        # draw_rectangle(x, y, x + 9, y + 7, false)
        lines += number(0)
        lines += position(53, 588) + ["push.i 7", "add.i.v"]
        lines += position(37, 788) + ["push.i 9", "add.i.v"]
        lines += position(53, 588) + position(37, 788)
        lines += ["call.i draw_rectangle 5", "popz.v"]
    lines += ["push.v local.i", "push.i 1", "add.i.v", "pop.v.v local.i", "b loop", "done:"]
    return lines


def scene(kind, count):
    return {
        "header": {"game_name": "shapes", "project_name": "shapes", "display_name": "shapes",
                   "window_width": 800, "window_height": 600, "game_speed": 0,
                   "room_order": ["r_shapes"]},
        "code": [{"name": "kwl_Object_o_shapes_Draw_0", "asm": draw_code(kind, count)}],
        "objects": [{"name": "o_shapes", "events": [{"type": "draw", "code": "kwl_Object_o_shapes_Draw_0"}]}],
        "rooms": [{"name": "r_shapes", "width": 800, "height": 600,
                   "instances": [{"object": "o_shapes", "x": 0, "y": 0, "id": 100001}],
                   "layers": [{"name": "Instances", "id": 1, "kind": "instances", "instances": [100001]}]}],
    }


def make_datafile(build, folder, kind, count):
    description = os.path.join(folder, "%s.json" % kind)
    output = os.path.join(folder, "%s.win" % kind)
    with open(description, "w") as f:
        json.dump(scene(kind, count), f)
    sprites.subprocess.run([os.path.join(build, "make-datafile"), description, output], check=True)
    return output


def love_fps(kind, count, frames, cores):
    _, output = sprites.timed_run(["love", HERE, kind, str(count), str(frames)], cores)
    for line in output.splitlines():
        if line.startswith("fps "):
            return float(line.split()[1])
    sys.exit("love printed no rate:\n" + output)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--cores", default="4-7")
    parser.add_argument("--repeats", type=int, default=3)
    parser.add_argument("--count", type=int, default=10000)
    args = parser.parse_args()
    frames = 60
    print("load average: %.2f %.2f %.2f; cores %s; best of %d" % (os.getloadavg() + (args.cores, args.repeats)))
    print("| scene | runner fps | LOVE fps | ratio |")
    print("|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        for kind in ("circles", "rectangles"):
            datafile = make_datafile(args.build, folder, kind, args.count)
            samples, theirs = [], 0.0
            runner = os.path.join(args.build, "runner")
            for _ in range(args.repeats):
                few, many = frames // 4, frames // 4 + frames
                short, _ = sprites.timed_run([runner, "-game", datafile, "-headless", "--frames", str(few)], args.cores)
                long, _ = sprites.timed_run([runner, "-game", datafile, "-headless", "--frames", str(many)], args.cores)
                samples.append(((few, short), (many, long)))
                theirs = max(theirs, love_fps(kind, args.count, frames, args.cores))
            ours = sprites.runner_fps(samples)
            print("| %d filled %s | %.1f | %.1f | %.2f |" % (args.count, kind, ours, theirs, ours / theirs), flush=True)


if __name__ == "__main__":
    main()
