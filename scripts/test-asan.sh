#!/usr/bin/env bash
# The manager's and the timing program's window test programs built with AddressSanitizer and
# UndefinedBehaviorSanitizer (preset "asan", build-asan/) and run through CTest; the first report of either ends its
# test program with a failure.
# Every manager test program under tests/manager/ and tests/club/ is taken except those that open no window (listed below), so that
# a new window program is checked from the start; of the timing program, race control, the race window's programs (its race
# tests and the walk of its commands in pairs among them), the monitor, the lap views, practice, the options and the
# drivers' windows. Usage: scripts/test-asan.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --tests

windowless='^manager_model_tests$'
mapfile -t programs < <(grep -rhoE 'kolvar_tests\((manager|club)_[a-z_]+' tests/manager tests/club --include=CMakeLists.txt |
                        sed 's/^kolvar_tests(//' | grep -vE "$windowless" | sort -u)
if [ "${#programs[@]}" -eq 0 ]; then
  echo "test-asan: no manager test program found" >&2
  exit 1
fi
programs+=(timing_race_tests timing_live_tests timing_live_monitor_tests timing_live_lapview_tests timing_practice_tests timing_options_tests
           timing_register_tests)

if [ ! -f build-asan/build.ninja ]; then
  cmake --preset asan
fi
# The shell's programs race the real timing program: it is built with the same checks as their dependency. The
# resources beside the programs hold the compiled catalogues that the language tests switch to.
cmake --build build-asan --parallel "$(nproc)" --target kolvar_resources "${programs[@]}"

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
# Leak checking stays off: Qt, fontconfig and the GL and audio libraries keep memory until exit by design, and
# their reports would hide ours. Use-after-free, overflows and undefined behaviour stop the program at once, in the
# timing program the tests start as well (it inherits these options).
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
regex="^($(IFS='|'; echo "${programs[*]}")):"
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --timeout 900 -R "$regex" "$@"
