#!/usr/bin/env bash
# Builds and starts a program of the suite: the timing program kolvar by default.
#   ./run.sh [program] [arguments...]
# program is one of the suite's programs (kolvar, ...); the remaining arguments go to it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

program=kolvar
case "${1:-}" in
  kolvar|kolgest|miradex|Koltrazo|qxtest) program=$1; shift ;;
esac

./scripts/build.sh "$program"
exec "build/bin/$program" "$@"
