#!/bin/sh
# Runs the data-structure benchmark and Python's reference on one machine
# and prints microseconds per operation and the ratios (ours / Python's).
#   bench/ds_compare.sh [BENCH_BUILD_DIR]     (default: build/bench)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
program="$build/bench/bench_DataStructureBench"
[ -x "$program" ] || program="$build/bench_DataStructureBench"
out=$("$program" --benchmark_format=csv 2>/dev/null)
py=$(python3 "$root/bench/ds_reference.py")
ours() { echo "$out" | grep "^\"$1\"" | cut -d, -f4,5 | tr -d '"'; }
theirs() { echo "$py" | grep "^$1 " | cut -d' ' -f2; }
to_us() { echo "$1" | awk -F, '{ v = $1; if ($2 == "ms") v *= 1000; if ($2 == "ns") v /= 1000; print v }'; }
echo "priority delete_min: $(to_us "$(ours BM_PriorityDeleteMin1000)") us per 1,000 deletions"
echo "grid add_region 1000x1000: $(to_us "$(ours BM_GridAddRegion1000)") us"
for pair in "BM_JsonEncode10000 json_encode_us" "BM_JsonDecode10000 json_decode_us" "BM_LoadCsv10MB load_csv_us"; do
  set -- $pair
  a=$(to_us "$(ours "$1")")
  b=$(theirs "$2")
  echo "$1: ours $a us, python3 $b us, ratio $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')"
done
