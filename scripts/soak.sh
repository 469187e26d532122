#!/usr/bin/env bash
# Plays the autopilot headless for HOURS hours of game time and fails if resident memory,
# live objects or pools keep growing after the first hour, or if game time drifts from
# frames x frame time:  scripts/soak.sh HOURS [SEED] [SKILL]
# SKILL is the autopilot's (1 by default); at 0 it dies every few minutes, so the game
# restarts again and again.
# Resident memory is sampled from /proc while the game runs (shown hour by hour); objects,
# pools and the heap's figures come from the reports of a one-hour run and of the whole
# run, with the same seed. When resident memory grows, the heap's figures say where: in
# live data (heap in use), in free memory the heap keeps (fragmentation), or outside it.
set -euo pipefail
cd "$(dirname "$0")/.."
hours="${1:?usage: scripts/soak.sh HOURS [SEED] [SKILL]}"
seed="${2:-5}"
skill="${3:-1}"
bin=build/release/layerfall
[ -x "$bin" ] || bash scripts/build.sh release
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

run() {  # run SECONDS NAME: plays, sampling resident memory (KB) once a wall second
  "$bin" --headless --scene Main --bot --bot-skill "$skill" --seed "$seed" --seconds "$1" --prefs "$work/prefs-$2" \
    --report "$work/$2.json" >"$work/$2.log" 2>&1 &
  local pid=$! start=$SECONDS
  : >"$work/$2.rss"
  while kill -0 "$pid" 2>/dev/null; do
    awk -v t=$((SECONDS - start)) '/^VmRSS:/ {print t, $2}' "/proc/$pid/status" >>"$work/$2.rss" 2>/dev/null || true
    sleep 1
  done
  wait "$pid"
}

echo "soak: one hour, then $hours hours of game time (seed $seed, autopilot skill $skill)"
run 3600 hour
run $((hours * 3600)) whole

python3 - "$work" "$hours" <<'PY'
import json, sys
work, hours = sys.argv[1], float(sys.argv[2])
one = json.load(open(f"{work}/hour.json"))
whole = json.load(open(f"{work}/whole.json"))
samples = [tuple(map(int, l.split())) for l in open(f"{work}/whole.rss") if l.strip()]
fails = []
# The game runs at an even pace, so wall time maps onto game time.
wall_end = max(t for t, _ in samples) if samples else 0
after_hour = [kb for t, kb in samples if t >= wall_end / hours]
rss_hour1 = after_hour[0] if after_hour else 0
rss_end = samples[-1][1] if samples else 0
rss_peak = max(after_hour) if after_hour else 0
print(f"resident memory: {rss_hour1 / 1024:.1f} MB after hour 1, {rss_end / 1024:.1f} MB at the end, "
      f"{rss_peak / 1024:.1f} MB at most after hour 1")
by_hour = []
for h in range(1, int(hours) + 1):
    at = [kb for t, kb in samples if t >= wall_end * h / hours]
    by_hour.append(at[0] if at else rss_end)
print("resident memory by hour (MB):", " ".join(f"{kb / 1024:.1f}" for kb in by_hour))
def heap(report):
    m = report.get("memory_kb", {})
    return m.get("heap_in_use", 0), m.get("heap_free", 0)
(use1, free1), (use2, free2) = heap(one), heap(whole)
if use1 or use2:
    print(f"heap in use {use1 / 1024:.1f} MB after one hour, {use2 / 1024:.1f} MB at the end; free memory it "
          f"keeps {free1 / 1024:.1f} MB, {free2 / 1024:.1f} MB")
if rss_peak - rss_hour1 > 2048:
    where = ""
    if use1 or use2:
        where = (f" (heap in use {(use2 - use1) / 1024:+.1f} MB, free memory the heap keeps "
                 f"{(free2 - free1) / 1024:+.1f} MB)")
    fails.append(f"resident memory grew {(rss_peak - rss_hour1) / 1024:.1f} MB after the first hour{where}")
dt = 1 / 60
expected = whole["frames"] * float.fromhex("0x1.111112p-6")  # frames x the 32-bit 1/60
drift = abs(whole["game_time"] - expected) / expected
print(f"game time {whole['game_time']:.1f} s over {whole['frames']} frames (x dt: {expected:.1f} s, "
      f"off by {drift * 100:.5f} %)")
if drift > 1e-4:
    fails.append(f"game time is {drift * 100:.4f} % off frames x frame time")
print(f"objects: {one['objects']} after one hour, {whole['objects']} at the end")
if whole["objects"] > one["objects"] * 1.1 + 50:
    fails.append(f"live objects grew from {one['objects']} to {whole['objects']}")
# A pool may reach a new high-water mark once in a long game (a rare burst of flames);
# growth that keeps going shows as a multiple of the first hour's copies.
for name, n in whole["pools"].items():
    was = one["pools"].get(name, 0)
    if n > max(was * 2, was + 64):
        fails.append(f"pool {name} grew from {was} to {n}")
print(f"wall time: {whole['wall_seconds']:.0f} s")
for f in fails:
    print("soak: FAIL:", f)
sys.exit(1 if fails else 0)
PY
