#!/bin/sh
# The interpreter against Lua 5.4 on four programs: fib(30) by recursion, a
# 30-million-iteration counting loop, 100,000 string concatenations and
# 1,000,000 map insertions. Each program is a game whose room creation code
# is the byte code of bench/vm/NAME.json (the writer's assembly), run by the
# release runner with -headless; the start-up time of an empty game is
# subtracted. Lua runs bench/vm/NAME.lua. Best of three runs each; the
# ratio is ours over Lua's (below 1: faster than Lua).
#
#   bench/vm/compare.sh [RELEASE_BUILD_DIR]
#
# Without a build directory the release preset is configured and built.
# BENCH_CPU=N pins both sides to CPU N (taskset), which steadies the times
# on a shared machine.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/release}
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
# Best of three wall times of a command, in nanoseconds.
best() {
  best_ns=0
  for _ in 1 2 3; do
    start=$(now)
    $pin "$@" >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
    took=$(( $(now) - start ))
    if [ "$best_ns" -eq 0 ] || [ "$took" -lt "$best_ns" ]; then best_ns=$took; fi
  done
  echo "$best_ns"
}

game() {
  "$build/make-datafile" "$here/$1.json" "$work/$1.win"
  echo "$work/$1.win"
}

base=$(best "$build/runner" -game "$(game empty)" -headless -noaudio)
printf "%-8s %10s %10s %8s\n" program runner_s lua_s ratio
for name in fib loop concat map; do
  ours=$(best "$build/runner" -game "$(game "$name")" -headless -noaudio)
  ours=$(( ours > base ? ours - base : 1 ))
  theirs=$(best lua5.4 "$here/$name.lua")
  awk -v n="$name" -v a="$ours" -v b="$theirs" \
    'BEGIN { printf "%-8s %10.3f %10.3f %8.2f\n", n, a / 1e9, b / 1e9, a / b }'
done
