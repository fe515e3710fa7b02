#!/usr/bin/env bash
# Configures (once) and builds the suite. One build folder per purpose, so that neither rebuilds the other's objects:
#   build/       preset "run":  optimised with debug information; the programs (./run.sh) and the benchmarks
#   build-test/  preset "test": no optimisation or debug information, checks on; the tests (./test.sh)
# Usage: scripts/build.sh [--tests] [ninja targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=run dir=build
if [ "${1:-}" = "--tests" ]; then
  preset=test dir=build-test
  shift
fi
if [ ! -f "$dir/build.ninja" ]; then
  cmake --preset "$preset"
fi
cmake --build "$dir" --parallel "$(nproc)" ${1:+--target "$@"}
