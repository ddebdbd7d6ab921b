#!/bin/sh
# The script object runtime against Python 3 on the same work. Each program
# is a game with script objects (info-flag bit 15) whose room creation code
# is the byte code of bench/script/NAME.json (the writer's assembly), run by
# the release runner with -headless. Python runs bench/script/NAME.py, whose
# loops sit inside functions as a Python user writes them.
#
# Every figure is the time of the work alone. Python reads the processor
# time of its working thread around it (time.thread_time) and prints the
# microseconds as its last number. The game reads get_timer around it and
# prints the microseconds: wall time, as byte code cannot read processor
# time, so other load on the cores can only count against us; the ratio
# uses it. Beside it, runner_cpu_s is the runner's processor time for the
# program (bench/cputime.py) less the median for the same game with no
# work (empty.json: start-up and the set-up of the standard objects); on a
# busy machine the start-up's own spread can swamp a short program. The
# sides take turns, BENCH_RUNS times (default 5); the medians are compared:
# the ratio is ours over Python's (below 1: faster).
#
#   bench/script/compare.sh [RELEASE_BUILD_DIR]
#
# Without a build directory the release preset is configured and built.
# BENCH_PROGRAMS="add calls" runs only those programs.
# BENCH_CPU=N (or a list, 0,1) pins both sides to those CPUs (taskset).
#
# Programs: the interpreter's script mode (add, compare: 10,000,000 loop
# turns; calls: function values 1,000 calls deep, 1,000 times). A game
# program of another part of the runtime joins by adding NAME.json and
# NAME.py here and its NAME to the list below.
#
# Then the benchmark programs that time themselves: each NameBench.cpp here
# (built by the bench preset as bench_NameBench) beside its reference,
# name_reference.py (the name in lower case) or name.py (in snake case),
# both printing lines "LABEL ... N ms" (the CPU time of the working
# thread, start-up not counted); each label both print gets its ratio. A pair joins by being here. They run when the bench build
# (BENCH_BUILD, default build/bench) holds the program.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
runs=${BENCH_RUNS:-5}
programs=${BENCH_PROGRAMS:-"add compare calls"}
benchbuild=${BENCH_BUILD:-$root/build/bench}
command -v python3 >/dev/null || { echo "python3 is not installed"; exit 2; }
if [ ! -x "$build/runner" ] || [ ! -x "$build/make-datafile" ]; then
  if [ $# -gt 0 ]; then
    echo "no runner and make-datafile in $build"
    exit 2
  fi
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j2 --target runner make-datafile)
fi
pin=""
if [ -n "${BENCH_CPU:-}" ]; then
  command -v taskset >/dev/null || { echo "BENCH_CPU needs taskset (util-linux)"; exit 2; }
  pin="taskset -c $BENCH_CPU"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The runner's processor time for a data file, in microseconds; the game's
# own wall-time figure goes to the file named second.
runner_cpu() {
  $pin python3 "$here/../cputime.py" "$build/runner" -game "$1" -headless -noaudio >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  grep -E '^-?[0-9]+$' "$work/out" | tail -n 2 | head -n 1 >>"$2"
  grep -E '^-?[0-9]+$' "$work/out" | tail -n 1
}

# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf "%-10s %10s %10s %10s %8s\n" program runner_s runner_cpu_s python_s /python
"$build/make-datafile" "$here/empty.json" "$work/empty.win" >/dev/null
for name in $programs; do
  "$build/make-datafile" "$here/$name.json" "$work/$name.win" >/dev/null
  : >"$work/ours"
  : >"$work/empty"
  : >"$work/wall"
  : >"$work/python"
  i=0
  while [ "$i" -lt "$runs" ]; do
    runner_cpu "$work/$name.win" "$work/wall" >>"$work/ours"
    runner_cpu "$work/empty.win" /dev/null >>"$work/empty"
    $pin python3 "$here/$name.py" >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
    grep -E '^-?[0-9]+$' "$work/out" | tail -n 1 >>"$work/python"
    i=$((i + 1))
  done
  ours=$(( $(median <"$work/ours" | cut -d. -f1) - $(median <"$work/empty" | cut -d. -f1) ))
  wall=$(median <"$work/wall")
  python=$(median <"$work/python")
  awk -v n="$name" -v a="$ours" -v w="$wall" -v b="$python" \
    'BEGIN { printf "%-10s %10.3f %10.3f %10.3f %8.2f\n", n, w / 1e6, a / 1e6, b / 1e6, w / b }'
done

# "LABEL N" for each line "LABEL ... N ms" on standard input.
timings() { awk '{ for (i = 2; i < NF; i++) if ($(i + 1) == "ms") { print $1, $i; next } }'; }

for source in "$here"/*Bench.cpp; do
  [ -e "$source" ] || continue
  base=$(basename "$source" Bench.cpp)
  lower=$(echo "$base" | tr 'A-Z' 'a-z')
  snake=$(echo "$base" | sed 's/\([a-z0-9]\)\([A-Z]\)/\1_\2/g' | tr 'A-Z' 'a-z')
  reference=""
  for candidate in "$here/${lower}_reference.py" "$here/$snake.py"; do
    [ -e "$candidate" ] && { reference=$candidate; break; }
  done
  [ -n "$reference" ] || continue
  program=$(find "$benchbuild" -name "bench_${base}Bench" -type f 2>/dev/null | head -n 1)
  if [ -z "$program" ]; then
    printf "%-10s skipped: no bench_%sBench in %s (cmake --preset bench, then build it)\n" "$base" "$base" "$benchbuild"
    continue
  fi
  (cd "$root" && $pin "$program") | timings >"$work/ours"
  $pin python3 "$reference" | timings >"$work/python"
  # One line per label both print, in seconds.
  awk 'NR == FNR { ref[$1] = $2; next } ($1 in ref) { printf "%-36s %10.3f %10.3f %8.2f\n", $1, $2 / 1e3, ref[$1] / 1e3, $2 / ref[$1] }' \
    "$work/python" "$work/ours"
done
