#!/usr/bin/env bash
# The game's room benches at a full-screen size the off-screen SDL driver
# cannot give (its display is always 1024 x 768): each run in its own Xvfb
# screen of that size on the x11 driver, where the game's full screen takes
# the whole display. With more than one folder of bench programs the folders
# take turns, room by room, on the same cores.
#
#   bench/game-frames.sh [--size 1280x720] [--cores 2-5] [--threads 4]
#                        [--turns 2] DIR [DIR...]
#
# Prints, per run, the load average before it and the counters of each
# case (wall time a frame, 95th percentile, the main thread's and the whole
# process's CPU time a frame).
set -euo pipefail

size=1280x720
cores=2-5
threads=4
turns=2
while [[ $# -gt 0 ]]; do
    case "$1" in
    --size) size=$2; shift 2 ;;
    --cores) cores=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --turns) turns=$2; shift 2 ;;
    *) break ;;
    esac
done
[[ $# -ge 1 ]] || { echo "usage: $0 [options] DIR [DIR...]" >&2; exit 2; }

# One case per room family, the full-screen GUI where a bench offers sizes.
cases=(
    "TitleBench BM_TitleFrame/1/1"
    "CharSelectBench BM_CharSelectFrame/1/"
    "LevelMapBench BM_LevelMapFrame/2/1"
    "DenseRoomBench BM_DenseRoom"
    "BossBench BM_FinalBossFight"
    "FallingCoinBench BM_FallingCoins/100/1"
)

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1

for ((turn = 1; turn <= turns; ++turn)); do
    for entry in "${cases[@]}"; do
        read -r program filter <<<"$entry"
        for dir in "$@"; do
            echo "turn $turn $program $dir load$(uptime | sed 's/.*load average//')"
            DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LP_NUM_THREADS=$threads \
                taskset -c "$cores" "$dir/bench_$program" --benchmark_filter="$filter" 2>/dev/null |
                grep '^BM_' | sed 's/^/    /' || true
        done
    done
done
