#!/bin/sh
# Builds the engine with ThreadSanitizer (its own build directory) and runs
# the Ogg stress program on a fresh Ogg file: 8 streams started, stopped,
# paused and sought at random while the decoder threads and the output
# device's thread run. Any report fails the run.
#
#   bench/audio/stress-tsan.sh [SECONDS] [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-10}
build=${2:-$root/build/tsan}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNNER_TESTS=OFF -DRUNNER_BENCH=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j"${JOBS:-2}" --target bench_audio_stress
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 3 sine 220 sine 330 vol 0.5 2>/dev/null
oggenc -Q -q 3 -o "$work/tone.ogg" "$work/tone.wav"
SDL_AUDIODRIVER=dummy TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  "$build/bench/bench_audio_stress" "$work/tone.ogg" "$seconds"
