#!/usr/bin/env python3
"""The sprite scene in the runner and in LOVE 11.4, run alternately.

An 800 x 600 room of N animated sprites with no events, uncapped (game
speed 0), vsync off, on the offscreen SDL driver. Both programs are pinned
to the same cores; each case runs both several times in turn and keeps the
best frame rate of each. LOVE runs a frame loop that does not sleep
(main.lua); --stock-loop gives it back its own loop, which sleeps 1 ms a
frame. The software rasteriser (llvmpipe) starts threads of its own in
both programs: LP_NUM_THREADS is set alike for both, by default to the
number of cores they are pinned to (--lp-threads).

    bench/sprites/run.py [--build build/bench] [--cores 4-7] [--repeats 5]
                         [--cases 5000x26x37,...] [--idle] [--stock-loop]
                         [--lp-threads N]

With --idle it measures instead the share of a core the runner keeps busy
for a room of 5 of these sprites at game speed 60 (600 frames, start-up
cancelled out the same way), every thread counted, and in one more run how
that share splits between the main thread, the rasteriser's threads, the
audio thread and the rest.

Both programs time their own frames the same way: after 30 warm-up
frames, the given number of frames by the clock, then they quit (LOVE in
main.lua; the runner's room holds a timer object whose step event reads
get_timer at those frames and prints the microseconds). Each case runs
both in turn --repeats times and compares the medians; the spread of the
single runs is printed beside them, since one run on a busy machine can
be off by a third either way.
"""
import argparse
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FRAMES = 4

DEFAULT_CASES = [
    (5000, 26, 37), (20000, 26, 37), (50000, 26, 37),
    (20000, 2, 2), (50000, 2, 2),
    (60, 26, 37),
]


def positions(count, width, height):
    """The positions main.lua computes, from the same generator."""
    state = 12345

    def following():
        nonlocal state
        state = (state * 1103515245 + 12345) % 2147483648
        return state

    out = []
    for i in range(count):
        x = following() % (800 - width + 1)
        y = following() % (600 - height + 1)
        out.append((x, y, i % FRAMES))
    return out


WARM = 30


def timer_code(timed):
    """The timer object's create and step events: like main.lua, the clock
    read at frame WARM and at frame WARM + timed, the microseconds between
    printed, then the game ends."""
    create = ["push.i.e 0", "conv.i.v", "pop.v.v global.frame"]
    step = ["push.v global.frame", "push.i.e 1", "add.i.v", "pop.v.v global.frame",
            "push.v global.frame", "push.i %d" % WARM, "set.i.v eq", "bf later",
            "call.i get_timer 0", "pop.v.v global.started",
            "later:",
            "push.v global.frame", "push.i %d" % (WARM + timed), "set.i.v eq", "bf done",
            "call.i get_timer 0", "push.v global.started", "sub.v.v",
            "call.i show_debug_message 1", "popz.v", "call.i game_end 0", "popz.v",
            "done:"]
    return [{"name": "kwl_Object_o_timer_Create_0", "asm": create},
            {"name": "kwl_Object_o_timer_Step_0", "asm": step}]


def scene(count, width, height, speed=0, timed=None):
    """The JSON description of the runner's room; with `timed` it holds
    the timer object too."""
    instances = []
    ids = []
    for i, (x, y, phase) in enumerate(positions(count, width, height)):
        ident = 100001 + i
        ids.append(ident)
        instances.append({"object": "o_sprite", "x": x, "y": y, "id": ident,
                          "image_index": phase})
    objects = [{"name": "o_sprite", "sprite": "s_sprite"}]
    code = []
    if timed is not None:
        ident = 100001 + count
        ids.append(ident)
        instances.append({"object": "o_timer", "x": 0, "y": 0, "id": ident})
        objects.append({"name": "o_timer", "visible": False,
                        "events": [{"type": "create", "code": "kwl_Object_o_timer_Create_0"},
                                   {"type": "step", "code": "kwl_Object_o_timer_Step_0"}]})
        code = timer_code(timed)
    return {
        "header": {"game_name": "sprites", "project_name": "sprites",
                   "display_name": "sprites", "window_width": 800,
                   "window_height": 600, "game_speed": speed,
                   "room_order": ["r_sprites"]},
        "sprites": [{"name": "s_sprite", "width": width, "height": height,
                     "frames": FRAMES, "shape": "ellipse",
                     "playback_speed": 1, "playback_speed_type": 1}],
        "objects": objects,
        "code": code,
        "rooms": [{"name": "r_sprites", "width": 800, "height": 600,
                   "instances": instances,
                   "layers": [{"name": "Instances", "id": 1,
                               "kind": "instances", "instances": ids}]}],
    }


def make_datafile(build, folder, case, speed=0, timed=None):
    count, width, height = case
    description = os.path.join(folder, "scene-%d-%dx%d.json" % case)
    output = os.path.join(folder, "scene-%d-%dx%d.win" % case)
    with open(description, "w") as f:
        json.dump(scene(count, width, height, speed, timed), f)
    subprocess.run([os.path.join(build, "make-datafile"), description, output], check=True)
    return output


RASTERISER_THREADS = None


def core_count(cores):
    """The number of cores in a taskset list such as "0,1" or "4-7"."""
    count = 0
    for part in cores.split(","):
        first, _, last = part.partition("-")
        count += int(last or first) - int(first) + 1
    return count


def environment():
    env = dict(os.environ)
    env.update(SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    if RASTERISER_THREADS is not None:
        env["LP_NUM_THREADS"] = str(RASTERISER_THREADS)
    return env


def timed_run(command, cores):
    started = time.perf_counter()
    result = subprocess.run(["taskset", "-c", cores] + command, env=environment(),
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    elapsed = time.perf_counter() - started
    if result.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (result.returncode, " ".join(command), result.stdout[-2000:]))
    return elapsed, result.stdout


def frames_for(count):
    """Enough frames for a few seconds at the expected rate, so that the
    start-up's spread on a busy machine stays small beside them (about
    three seconds at 30 frames a second for 50,000 sprites)."""
    return max(60, min(3000, 4500000 // max(count, 1)))


def runner_fps(build, datafile, count, cores):
    """The rate the timer object measured in one run (datafile made with
    timed=frames_for(count))."""
    runner = os.path.join(build, "runner")
    timed = frames_for(count)
    # A cap well past the timer's frames, should game_end not come.
    _, output = timed_run([runner, "-game", datafile, "-headless", "-noaudio", "--frames",
                           str(2 * (WARM + timed) + 60)], cores)
    numbers = [line for line in output.splitlines() if line.strip().lstrip("-").isdigit()]
    if not numbers:
        sys.exit("the runner printed no time:\n" + output[-2000:])
    return timed / (int(numbers[-1]) / 1e6)


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def child_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def runner_core_share(build, datafile, cores, frames=600):
    """CPU seconds over wall seconds of `frames` frames at the room's speed."""
    runner = os.path.join(build, "runner")
    samples = []
    for count in (60, 60 + frames):
        cpu = child_cpu()
        wall, _ = timed_run([runner, "-game", datafile, "-headless", "--frames", str(count)], cores)
        samples.append((child_cpu() - cpu, wall))
    return (samples[1][0] - samples[0][0]) / (samples[1][1] - samples[0][1])


def thread_times(pid):
    """CPU seconds of each live thread of a process, by thread id."""
    times = {}
    base = "/proc/%d/task" % pid
    try:
        tids = os.listdir(base)
    except OSError:
        return times
    for tid in tids:
        try:
            with open("%s/%s/comm" % (base, tid)) as f:
                name = f.read().strip()
            with open("%s/%s/schedstat" % (base, tid)) as f:
                times[tid] = (name, int(f.read().split()[0]) / 1e9)
        except OSError:
            pass
    return times


def thread_group(pid, tid, name):
    if tid == str(pid):
        return "main"
    if name.startswith("llvmpipe"):
        return "rasteriser"
    if name.startswith("SDLAudio"):
        return "audio"
    return "other"


def runner_thread_shares(build, datafile, cores, frames=660, settle=2.0, window=7.0):
    """Shares of a core by thread group, from the threads' own clocks read
    after start-up and again `window` seconds later, well before the run
    ends and its threads go."""
    runner = os.path.join(build, "runner")
    process = subprocess.Popen(["taskset", "-c", cores, runner, "-game", datafile, "-headless",
                                "--frames", str(frames)], env=environment(),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(settle)
    first, started = thread_times(process.pid), time.perf_counter()
    time.sleep(window)
    last, ended = thread_times(process.pid), time.perf_counter()
    process.wait()
    shares = {}
    for tid, (name, seconds) in last.items():
        group = thread_group(process.pid, tid, name)
        spent = seconds - first.get(tid, (name, 0.0))[1]
        shares[group] = shares.get(group, 0.0) + spent / (ended - started)
    return shares


def love_fps(case, cores, stock=False):
    count, width, height = case
    command = ["love", HERE, str(count), str(width), str(height), str(frames_for(count))]
    _, output = timed_run(command + (["stock"] if stock else []), cores)
    for line in output.splitlines():
        if line.startswith("fps "):
            return float(line.split()[1])
    sys.exit("love printed no rate:\n" + output)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "bench"))
    parser.add_argument("--cores", default="4-7")
    parser.add_argument("--repeats", type=int, default=5)
    parser.add_argument("--cases", default="")
    parser.add_argument("--idle", action="store_true")
    parser.add_argument("--stock-loop", action="store_true", help="LOVE's own frame loop, which sleeps")
    parser.add_argument("--lp-threads", type=int, default=None,
                        help="llvmpipe's LP_NUM_THREADS for both programs (default: the pinned cores)")
    args = parser.parse_args()
    global RASTERISER_THREADS
    RASTERISER_THREADS = args.lp_threads if args.lp_threads is not None else core_count(args.cores)
    if args.idle:
        with tempfile.TemporaryDirectory() as folder:
            datafile = make_datafile(args.build, folder, (5, 26, 37), speed=60)
            shares = [runner_core_share(args.build, datafile, args.cores) for _ in range(args.repeats)]
            split = runner_thread_shares(args.build, datafile, args.cores)
        print("load average: %.2f %.2f %.2f; cores %s" % (os.getloadavg() + (args.cores,)))
        print("5 sprites at game speed 60: %.1f %% of a core (best of %d; all: %s)" %
              (100 * min(shares), len(shares), ", ".join("%.1f" % (100 * v) for v in shares)))
        print("by thread, one more run: " + ", ".join("%s %.1f %%" % (group, 100 * split.get(group, 0.0))
                                                       for group in ("main", "rasteriser", "audio", "other")))
        return
    cases = DEFAULT_CASES
    if args.cases:
        cases = [tuple(int(v) for v in c.split("x")) for c in args.cases.split(",")]
    print("load average: %.2f %.2f %.2f; cores %s; medians of %d; LP_NUM_THREADS=%d; LOVE loop: %s" %
          (os.getloadavg() + (args.cores, args.repeats, RASTERISER_THREADS,
                              "stock (sleeps 1 ms)" if args.stock_loop else "no sleep")))
    print("| case | runner fps | LOVE fps | ratio | runner runs | LOVE runs |")
    print("|---|---|---|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        for case in cases:
            datafile = make_datafile(args.build, folder, case, timed=frames_for(case[0]))
            ours, theirs = [], []
            for _ in range(args.repeats):
                ours.append(runner_fps(args.build, datafile, case[0], args.cores))
                theirs.append(love_fps(case, args.cores, args.stock_loop))
            spread = lambda values: "%.1f-%.1f" % (min(values), max(values))
            print("| %d x %d sprites, %d | %.1f | %.1f | %.2f | %s | %s |" %
                  (case[1], case[2], case[0], median(ours), median(theirs), median(ours) / median(theirs),
                   spread(ours), spread(theirs)), flush=True)


if __name__ == "__main__":
    main()
