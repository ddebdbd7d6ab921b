#!/bin/sh
# The interpreter against Lua 5.4 on five programs: fib(30) by recursion, a
# 30-million-iteration counting loop, 100,000 string concatenations,
# 1,000,000 map insertions and a sieve of Eratosthenes over an array of
# 1,000,000 entries filled one store at a time. Each program is a game whose room creation code
# is the byte code of bench/vm/NAME.json (the writer's assembly), run by the
# release runner with -headless; the game times its own work with get_timer
# and prints the microseconds as its last number, so the runner's start-up is not counted.
# Lua runs bench/vm/NAME.lua, timed whole (its start-up is about a
# millisecond). LuaJIT's interpreter (`luajit -joff`, the compiler off)
# runs the same scripts as the next anchor when it is installed. The sides
# take turns, BENCH_RUNS times (default 5); the medians are compared: the
# ratios are ours over Lua's and ours over LuaJIT's interpreter (below 1:
# faster).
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

now() { date +%s%N; }
# The median of the numbers on standard input.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Runs a Lua script with the interpreter given, prints microseconds.
lua_time() {
  start=$(now)
  $pin "$@" >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
  echo $(( ($(now) - start) / 1000 ))
}

printf "%-8s %10s %10s %10s %8s %8s\n" program runner_s lua_s luajit_s /lua /luajit
for name in ${BENCH_PROGRAMS:-fib loop concat map sieve}; do
  "$build/make-datafile" "$here/$name.json" "$work/$name.win" >/dev/null
  : >"$work/ours"
  : >"$work/lua"
  : >"$work/jit"
  i=0
  while [ "$i" -lt "$runs" ]; do
    $pin "$build/runner" -game "$work/$name.win" -headless -noaudio >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }
    # The game's last number line (the runner's shutdown notes follow it).
    grep -E '^-?[0-9]+$' "$work/out" | tail -n 1 >>"$work/ours"
    lua_time lua5.4 "$here/$name.lua" >>"$work/lua"
    if [ -n "$jit" ]; then
      lua_time luajit -joff "$here/$name.lua" >>"$work/jit"
    fi
    i=$((i + 1))
  done
  ours=$(median <"$work/ours")
  lua=$(median <"$work/lua")
  luajit=0
  [ -n "$jit" ] && luajit=$(median <"$work/jit")
  awk -v n="$name" -v a="$ours" -v b="$lua" -v c="$luajit" \
    'BEGIN { printf "%-8s %10.3f %10.3f %10.3f %8.2f %8s\n", n, a / 1e6, b / 1e6, c / 1e6, a / b, (c > 0) ? sprintf("%.2f", a / c) : "-" }'
done
