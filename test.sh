#!/usr/bin/env bash
# Installs what is missing, builds everything for testing (build-test/) and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh --tests
./scripts/build.sh --tests
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
ctest --test-dir build-test --output-on-failure --parallel "$(nproc)" --timeout 300
