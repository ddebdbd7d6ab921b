#!/bin/sh
# Runs one fuzz target for a bounded time over its seeds (written by
# build.sh) and its growing corpus, with one worker unless FUZZ_WORKERS
# says more. Findings (crash-*, leak-*, timeout-*) land in
# BUILD_DIR/findings/TARGET.
#
#   tests/fuzz/run.sh TARGET SECONDS [BUILD_DIR]
#   TARGET: loader, image, wave, description, state, bytecode, sound, dstext,
#   packet, websocket, rely, ini, inflate, snapshot, extension, highscore,
#   achievementcache, securemap, regexp or json
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
target=${1:?target}
seconds=${2:?seconds}
out=${3:-$root/build-fuzz}
workers=${FUZZ_WORKERS:-1}
dict=""
[ -f "$root/tests/fuzz/$target.dict" ] && dict="-dict=$root/tests/fuzz/$target.dict"
# A target's own libFuzzer flags, if it needs any (TARGET.options).
options=""
[ -f "$root/tests/fuzz/$target.options" ] && options=$(grep -v '^#' "$root/tests/fuzz/$target.options")
mkdir -p "$out/corpus/$target" "$out/findings/$target" "$out/seeds/$target"
if [ "$workers" -gt 1 ]; then
  parallel="-fork=$workers"
else
  parallel=""
fi
# Leaks inside the GL driver and SDL are theirs, as in the test suite.
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
exec "$out/${target}_fuzz" $dict $parallel -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 $options \
  -print_final_stats=1 -artifact_prefix="$out/findings/$target/" \
  "$out/corpus/$target" "$out/seeds/$target"
