#!/bin/sh
# The audio figures side by side: the mixer against OpenAL Soft's loopback
# device (libopenal-dev), and whole-file Ogg decoding against `oggdec`
# (vorbis-tools), both on one CPU (BENCH_CPU, default 2) so that other load
# counts alike. Builds the bench preset when no build directory is given.
#
#   bench/audio/compare.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-}
if [ -z "$build" ]; then
  (cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench -j2 \
     --target bench_audio_mix bench_audio_decode bench_AudioTickBench >/dev/null)
  build=$root/build/bench
fi
cpu=${BENCH_CPU:-2}
taskset -c "$cpu" "$build/bench/bench_audio_mix"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 48000 -c 2 -b 16 "$work/tone.wav" synth 30 sine 220 sine 330 vol 0.5 2>/dev/null
oggenc -Q -q 5 -o "$work/tone.ogg" "$work/tone.wav"
taskset -c "$cpu" "$build/bench/bench_audio_decode" "$work/tone.ogg" 5
taskset -c "$cpu" "$build/bench/bench_AudioTickBench" --benchmark_min_time=0.5
