#!/bin/sh
# The interpreter against Lua 5.4 on five programs: fib(30) by recursion, a
# 30-million-iteration counting loop, 100,000 string concatenations,
# 1,000,000 map insertions and a sieve of Eratosthenes over an array of
# 1,000,000 entries filled one store at a time. Each program is a game whose
# room creation code is the byte code of bench/vm/NAME.json (the writer's
# assembly), run by the release runner with -headless. Lua runs
# bench/vm/NAME.lua, and LuaJIT's interpreter (`luajit -joff`, the
# compiler off) the same scripts as the next anchor when it is installed.
#
# Every figure is the time of the work alone. The Lua scripts read os.clock
# around it and print the microseconds (processor time of their one
# thread, start-up not counted). The game reads get_timer around it and
# prints the microseconds: wall time, as byte code cannot read processor
# time, so other load on the cores can only count against us; the ratios
# use it. Beside it, runner_cpu_s is the runner's processor time for the
# program (bench/cputime.py) less the median for the same game with no
# work (empty.json): start-up cancelled out, but on a busy machine the
# start-up's own spread (dynamic linking, the GL device) can swamp a short
# program. The sides take turns, BENCH_RUNS times (default 5); the medians
# are compared: the ratios are ours over Lua's and ours over LuaJIT's
# interpreter (below 1: faster).
#
#   bench/vm/compare.sh [RELEASE_BUILD_DIR]
#
# Without a build directory the release preset is configured and built.
# BENCH_PROGRAMS="fib map" runs only those programs.
# BENCH_CPU=N (or a list, 6,7) pins both sides to those CPUs (taskset),
# which steadies the times on a shared machine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
runs=${BENCH_RUNS:-5}
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed: apt-get install lua5.4"; exit 2; }
jit=""
command -v luajit >/dev/null && jit=luajit
if [ ! -x "$build/runner" ] || [ ! -x "$build/make-datafile" ]; then
  if [ $# -gt 0 ]; then
    echo "no runner and make-datafile in $build"
    exit 2
  fi
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j3 --target runner make-datafile)
fi
pin=""
if [ -n "${BENCH_CPU:-}" ]; then
  command -v taskset >/dev/null || { echo "BENCH_CPU needs taskset (util-linux)"; exit 2; }
  pin="taskset -c $BENCH_CPU"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The last line of numbers the command prints (its own timing).
last_number() {
  $pin "$@" >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  grep -E '^-?[0-9]+$' "$work/out" | tail -n 1
}
# The runner's processor time for a data file, in microseconds; the game's
# own wall-time figure goes to the file named second.
runner_cpu() {
  $pin python3 "$here/../cputime.py" "$build/runner" -game "$1" -headless -noaudio >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  grep -E '^-?[0-9]+$' "$work/out" | tail -n 2 | head -n 1 >>"$2"
  grep -E '^-?[0-9]+$' "$work/out" | tail -n 1
}

"$build/make-datafile" "$here/empty.json" "$work/empty.win" >/dev/null

printf "%-8s %10s %10s %10s %10s %8s %8s\n" program runner_s runner_cpu_s lua_s luajit_s /lua /luajit
for name in ${BENCH_PROGRAMS:-fib loop concat map sieve}; do
  "$build/make-datafile" "$here/$name.json" "$work/$name.win" >/dev/null
  : >"$work/ours"
  : >"$work/empty"
  : >"$work/wall"
  : >"$work/lua"
  : >"$work/jit"
  i=0
  while [ "$i" -lt "$runs" ]; do
    runner_cpu "$work/$name.win" "$work/wall" >>"$work/ours"
    runner_cpu "$work/empty.win" /dev/null >>"$work/empty"
    last_number lua5.4 "$here/$name.lua" >>"$work/lua"
    if [ -n "$jit" ]; then
      last_number luajit -joff "$here/$name.lua" >>"$work/jit"
    fi
    i=$((i + 1))
  done
  ours=$(( $(median <"$work/ours" | cut -d. -f1) - $(median <"$work/empty" | cut -d. -f1) ))
  wall=$(median <"$work/wall")
  lua=$(median <"$work/lua")
  luajit=0
  [ -n "$jit" ] && luajit=$(median <"$work/jit")
  awk -v n="$name" -v a="$ours" -v w="$wall" -v b="$lua" -v c="$luajit" \
    'BEGIN { printf "%-8s %10.3f %10.3f %10.3f %10.3f %8.2f %8s\n", n, w / 1e6, a / 1e6, b / 1e6, c / 1e6, w / b, (c > 0) ? sprintf("%.2f", w / c) : "-" }'
done
