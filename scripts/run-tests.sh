#!/usr/bin/env bash
# Builds the sanitizer test preset and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Let ccache reuse objects between checkouts in different folders (CI
# builds a fresh clone each time).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset test >/dev/null
cmake --build --preset test
ctest --preset test -j "$(nproc)"
