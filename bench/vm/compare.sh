#!/bin/sh
# The interpreter against Lua 5.4 on five programs: fib(30) by recursion, a
# 30-million-iteration counting loop, 100,000 string concatenations,
# 1,000,000 map insertions and a sieve of Eratosthenes over an array of
# 1,000,000 entries filled one store at a time. Each program is a game whose room creation code
# is the byte code of bench/vm/NAME.json (the writer's assembly), run by the
# release runner with -headless; the game times its own work with get_timer
# and prints the microseconds last, so the runner's start-up is not counted.
# Lua runs bench/vm/NAME.lua, timed whole (its start-up is about a
# millisecond). The two sides take turns, BENCH_RUNS times (default 5);
# the medians are compared: the ratio is ours over Lua's (below 1: faster
# than Lua).
#
#   bench/vm/compare.sh [RELEASE_BUILD_DIR]
#
# Without a build directory the release preset is configured and built.
# BENCH_CPU=N (or a list, 6,7) pins both sides to those CPUs (taskset),
# which steadies the times on a shared machine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
runs=${BENCH_RUNS:-5}
command -v lua5.4 >/dev/null || { echo "lua5.4 is not installed: apt-get install lua5.4"; exit 2; }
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

now() { date +%s%N; }
# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf "%-8s %10s %10s %8s\n" program runner_s lua_s ratio
for name in fib loop concat map sieve; do
  "$build/make-datafile" "$here/$name.json" "$work/$name.win" >/dev/null
  : >"$work/ours"
  : >"$work/theirs"
  i=0
  while [ "$i" -lt "$runs" ]; do
    $pin "$build/runner" -game "$work/$name.win" -headless -noaudio >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
    tail -n 1 "$work/out" >>"$work/ours"
    start=$(now)
    $pin lua5.4 "$here/$name.lua" >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
    echo $(( ($(now) - start) / 1000 )) >>"$work/theirs"
    i=$((i + 1))
  done
  ours=$(median <"$work/ours")
  theirs=$(median <"$work/theirs")
  awk -v n="$name" -v a="$ours" -v b="$theirs" \
    'BEGIN { printf "%-8s %10.3f %10.3f %8.2f\n", n, a / 1e6, b / 1e6, a / b }'
done
