#!/usr/bin/env bash
# The Windows build tested under wine: the whole test suite (the golden game's pinned trace
# among it), then seeded autopilot games whose traces must equal the desktop's byte for byte,
# and runs recorded on either system played back on the other. Needs the desktop's release
# build (scripts/test.sh makes it) and makes the Windows one (scripts/build-windows.sh).
#   LAYERFALL_WINDOWS_GAMES   how many seeded games (20), LAYERFALL_WINDOWS_SECONDS   their length (300)
set -euo pipefail
trap 'echo "test-windows: stopped at line $LINENO ($BASH_COMMAND), exit $?" >&2' ERR
cd "$(dirname "$0")/.."
games=${LAYERFALL_WINDOWS_GAMES:-20}
seconds=${LAYERFALL_WINDOWS_SECONDS:-300}
linux=build/release/layerfall
[ -x "$linux" ] || { echo "test-windows: no $linux (run scripts/test.sh first)" >&2; exit 1; }

start=$(date +%s)
# The game and its tests only: the benchmarks are not run here.
LAYERFALL_WINDOWS_TARGETS="layerfall layerfall_tests" bash scripts/build-windows.sh
built=$(date +%s)

export WINEDEBUG=-all SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/layerfall-windows/wine}
work=$(mktemp -d /tmp/layerfall-windows-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
win() { wine build/windows/layerfall.exe --headless "$@"; }

# One process per test suite: the suites' order in this build differs from the desktop's,
# and some suites leave state behind in the process for the next (a watched replay's
# settings, the menu's first start); each starts afresh here as it does in a game. One at
# a time: every wine process has the same small process number, which the tests' folders
# are named by.
echo "test-windows: the test suite under wine" >&2
# Wine is made ready first (a prefix that an update of wine left behind is brought up to date,
# and its server has ended), so the first call of a test run does not meet it half-started.
wineboot -u >"$work/boot.log" 2>&1 || echo "test-windows: wineboot -u ended with $? ($(tail -1 "$work/boot.log"))" >&2
wineserver -w || true
# The list is asked for up to three times: a wine whose server is still starting can answer
# a first call with nothing, or end it with an error. A list that came whole is used even
# when wine's exit was not clean; the suites below run under their own checks.
for try in 1 2 3; do
  rc=0
  (cd build/windows && wine ./layerfall_tests.exe --gtest_list_tests) </dev/null >"$work/list.out" 2>"$work/list.err" || rc=$?
  tr -d '\r' <"$work/list.out" | { grep -E '^[A-Za-z_0-9/]+\.' || true; } | sed 's/ .*//' >"$work/suites"
  [ "$rc" -eq 0 ] || echo "test-windows: listing the tests under wine ended with $rc (try $try)" >&2
  [ -s "$work/suites" ] && break
  echo "test-windows: the test list under wine came back empty (try $try); wine said:" >&2
  tail -5 "$work/list.err" >&2
  wineserver -k 2>/dev/null || true
  sleep 5
done
[ -s "$work/suites" ] || { echo "test-windows: no test list from wine" >&2; exit 1; }
mkdir -p "$work/logs"
runsuite() {
  (cd build/windows && wine ./layerfall_tests.exe --gtest_brief=1 --gtest_filter="$1*") </dev/null >"$work/logs/$(echo "$1" | tr / _)log" 2>&1
}
while read -r s; do runsuite "$s" || echo "$s" >>"$work/failed"; done <"$work/suites"
# A suite that failed is run once more on its own: one that passes then is named, so a
# wine that stumbled is told apart from a test that fails.
if [ -s "$work/failed" ]; then
  mv "$work/failed" "$work/failed.first"
  while read -r s; do
    if runsuite "$s"; then
      echo "test-windows: $s failed under wine once and passed when run again" >&2
    else
      echo "$s" >>"$work/failed"
    fi
  done <"$work/failed.first"
fi
if [ -s "$work/failed" ]; then
  for f in $(tr / _ <"$work/failed"); do grep -E '^\[  FAILED  \]|Failure' "$work/logs/${f}log" | head -10 >&2; done
  echo "test-windows: tests failed under wine: $(paste -sd' ' "$work/failed")" >&2
  exit 1
fi
cat "$work"/logs/*log | tr -d '\r' >"$work/tests.log"
ran=$(grep -hoE '^\[==========\] [0-9]+ tests?' "$work/tests.log" | awk '{s += $2} END {print s}')
skipped=$(grep -hoE '^\[  SKIPPED \] [0-9]+ tests?' "$work/tests.log" | awk '{s += $4} END {print s + 0}')
echo "test-windows: $ran tests in $(wc -l <"$work/suites") suites, $skipped skipped:" >&2
grep -A1 -E ': Skipped$' "$work/tests.log" | grep -vE 'Skipped$|^--' | sort | uniq -c | sed 's/^/test-windows:   /' >&2 || true
suite=$(date +%s)

same() { python3 -c "import json,sys; sys.exit(0 if json.load(open(sys.argv[1]))['replay']['same'] else 1)" "$1"; }
fails=0
for seed in $(seq 1 "$games"); do
  "$linux" --headless --scene Main --bot --seed "$seed" --seconds "$seconds" --prefs "$work/l$seed" \
    --trace "$work/l$seed.jsonl" >/dev/null 2>"$work/l$seed.err" || echo "test-windows: seed $seed: the desktop's game ended with $?" >&2
  win --scene Main --bot --seed "$seed" --seconds "$seconds" --prefs "$work/w$seed" --trace "$work/w$seed.jsonl" \
    >/dev/null 2>"$work/w$seed.err" || echo "test-windows: seed $seed: the game under wine ended with $?" >&2
  if [ ! -s "$work/l$seed.jsonl" ]; then
    echo "test-windows: seed $seed: the desktop's game wrote no trace ($(tail -1 "$work/l$seed.err"))" >&2
    fails=$((fails + 1))
  elif ! cmp -s "$work/l$seed.jsonl" "$work/w$seed.jsonl"; then
    echo "test-windows: seed $seed: the trace under wine differs from the desktop's" >&2
    fails=$((fails + 1))
  fi
done
# Runs across: the desktop's run of the first game under wine, and wine's on the desktop.
lrun=$(find "$work/l1/runs" -name '*.lfr' | head -1)
wrun=$(find "$work/w1/runs" -name '*.lfr' | head -1)
if [ -z "$lrun" ] || [ -z "$wrun" ]; then
  echo "test-windows: a game saved no run" >&2
  fails=$((fails + 1))
else
  win --replay "$lrun" --prefs "$work/rw" --report "$work/rw.json" >/dev/null 2>&1 || true
  "$linux" --headless --replay "$wrun" --prefs "$work/rl" --report "$work/rl.json" >/dev/null 2>&1 || true
  same "$work/rw.json" || { echo "test-windows: the desktop's run does not play the same under wine" >&2; fails=$((fails + 1)); }
  same "$work/rl.json" || { echo "test-windows: wine's run does not play the same on the desktop" >&2; fails=$((fails + 1)); }
fi
end=$(date +%s)
echo "test-windows: build $((built - start)) s, suite $((suite - built)) s, $games games of $seconds s and" \
  "the runs across $((end - suite)) s" >&2
[ "$fails" -eq 0 ] || { echo "test-windows: $fails failing" >&2; exit 1; }
echo "test-windows: all the same under wine" >&2
