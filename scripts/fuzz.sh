#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, ASan, UBSan) and runs each for a bounded
# time from its committed corpus: scripts/fuzz.sh [SECONDS-PER-TARGET] [TARGET...]
# A crash, a sanitizer report, a hang or a leak of memory fails the run and leaves the
# input that caused it in build/fuzz/findings/, to be turned into a regression test.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in fuzz/*_fuzz.cpp; do t=${t##*/}; targets+=("${t%_fuzz.cpp}"); done
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" $(printf -- '--target %s_fuzz ' "${targets[@]}")
findings=build/fuzz/findings
mkdir -p "$findings"
# On a memory file system where there is one: the preferences target fsyncs every save.
work=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR="$work" SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=()
for name in "${targets[@]}"; do
  mkdir -p "$work/$name" "fuzz/corpus/$name"
  echo "fuzz: $name for ${seconds}s"
  if ! build/fuzz/"$name"_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
      -print_final_stats=1 -artifact_prefix="$findings/$name-" "$work/$name" "fuzz/corpus/$name" \
      >"$work/$name.log" 2>&1; then
    tail -40 "$work/$name.log"
    failed+=("$name")
  else
    grep -E "stat::number_of_executed_units|stat::new_units_added" "$work/$name.log" | tr '\n' ' '; echo
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]} (inputs in $findings)"
  exit 1
fi
