#!/usr/bin/env bash
# Checks the code's form and finds likely bugs: clang-format (no changes allowed) and
# clang-tidy (the checks in .clang-tidy) over src/. Needs a configured build for the
# compile commands: scripts/lint.sh [preset] (release by default). Runs the files in
# parallel, one job per core.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
build="build/$preset"
[ -f "$build/compile_commands.json" ] || cmake --preset "$preset" >/dev/null
jobs="$(nproc)"
status=0

echo "clang-format..."
if ! find src -name '*.cpp' -o -name '*.h' | sort | xargs clang-format --dry-run -Werror; then
  echo "clang-format: the files above need formatting (clang-format -i FILE)"; status=1
fi

echo "clang-tidy..."
# clang does not know GCC's -fcoroutines (it has coroutines in C++20 anyway) nor GCC's
# -Wno-restrict: the tidy run reads a copy of the compile commands without them.
tidy_db="$(mktemp -d)"
trap 'rm -rf "$tidy_db"' EXIT
sed 's/ -fcoroutines//g; s/ -Wno-restrict//g' "$build/compile_commands.json" >"$tidy_db/compile_commands.json"
if ! find src -name '*.cpp' | sort | xargs -P"$jobs" -n4 clang-tidy -p "$tidy_db" --quiet 2>/dev/null; then
  echo "clang-tidy: findings above"; status=1
fi
exit $status
