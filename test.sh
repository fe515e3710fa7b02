#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --tests
./scripts/build.sh
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
