#!/usr/bin/env bash
# Builds the release runner and runs it; arguments go to the runner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/runner "$@"
