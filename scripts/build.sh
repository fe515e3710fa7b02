#!/usr/bin/env bash
# Configures (once) and builds the suite into build/. Extra arguments are Ninja targets.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build --parallel "$(nproc)" ${1:+--target "$@"}
