#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer (at -O1, with
# line tables only for the reports' stacks, no benchmarks, to keep it quick) and runs it; the
# first sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan -DLAYERFALL_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" >/dev/null
cmake --build --preset asan -j"$(nproc)"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
# Leak checking is off: SDL and the video drivers keep allocations until exit on purpose.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --preset asan -j"$(nproc)"
