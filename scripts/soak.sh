#!/usr/bin/env bash
# Plays the autopilot headless for HOURS hours of game time and fails if resident memory,
# live objects or pools keep growing after the first hour, or if game time drifts from
# frames x frame time:  scripts/soak.sh HOURS [SEED] [SKILL]
# SKILL is the autopilot's (1 by default); at 0 it dies every few minutes, so the game
# restarts again and again.
# scripts/soak.sh week [SEED]: a week of play at skill 0 (thousands of game overs, each
# saving its run, the score table and the best; about 15 minutes here): resident memory
# must stay within 1 MB of where it was after the first day, the runs folder must be
# pruned to what is kept, and no temporary file may be left behind.
# Resident memory is sampled from /proc while the game runs (shown hour by hour); objects,
# pools and the heap's figures come from the reports of a one-hour run and of the whole
# run, with the same seed. When resident memory grows, the heap's figures say where: in
# live data (heap in use), in free memory the heap keeps (fragmentation), or outside it.
set -euo pipefail
cd "$(dirname "$0")/.."
hours="${1:?usage: scripts/soak.sh HOURS [SEED] [SKILL] | scripts/soak.sh week [SEED]}"
seed="${2:-5}"
skill="${3:-1}"
first=1        # the hours played before memory is measured against
limit_kb=2048  # how much resident memory may grow after them
if [ "$hours" = week ]; then
  hours=168 first=24 limit_kb=1024 skill=0
fi
bin=${LAYERFALL_BIN:-build/release/layerfall}  # LAYERFALL_BIN: another build to soak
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

echo "soak: $first hour(s), then $hours hours of game time (seed $seed, autopilot skill $skill)"
run $((first * 3600)) hour
run $((hours * 3600)) whole

python3 - "$work" "$hours" "$first" "$limit_kb" <<'PY'
import glob, json, os, sys
work, hours, first, limit_kb = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4])
one = json.load(open(f"{work}/hour.json"))
whole = json.load(open(f"{work}/whole.json"))
samples = [tuple(map(int, l.split())) for l in open(f"{work}/whole.rss") if l.strip()]
fails = []
# The game runs at an even pace, so wall time maps onto game time.
wall_end = max(t for t, _ in samples) if samples else 0
after_hour = [kb for t, kb in samples if t >= wall_end * first / hours]
rss_hour1 = after_hour[0] if after_hour else 0
rss_end = samples[-1][1] if samples else 0
rss_peak = max(after_hour) if after_hour else 0
print(f"resident memory: {rss_hour1 / 1024:.1f} MB after hour {first:g}, {rss_end / 1024:.1f} MB at the end, "
      f"{rss_peak / 1024:.1f} MB at most after hour {first:g}")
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
    print(f"heap in use {use1 / 1024:.1f} MB after hour {first:g}, {use2 / 1024:.1f} MB at the end; free memory it "
          f"keeps {free1 / 1024:.1f} MB, {free2 / 1024:.1f} MB")
if rss_peak - rss_hour1 > limit_kb:
    where = ""
    if use1 or use2:
        where = (f" (heap in use {(use2 - use1) / 1024:+.1f} MB, free memory the heap keeps "
                 f"{(free2 - free1) / 1024:+.1f} MB)")
    fails.append(f"resident memory grew {(rss_peak - rss_hour1) / 1024:.1f} MB after hour {first:g}{where}")
dt = 1 / 60
expected = whole["frames"] * float.fromhex("0x1.111112p-6")  # frames x the 32-bit 1/60
drift = abs(whole["game_time"] - expected) / expected
print(f"game time {whole['game_time']:.1f} s over {whole['frames']} frames (x dt: {expected:.1f} s, "
      f"off by {drift * 100:.5f} %)")
if drift > 1e-4:
    fails.append(f"game time is {drift * 100:.4f} % off frames x frame time")
print(f"objects: {one['objects']} after hour {first:g}, {whole['objects']} at the end")
if whole["objects"] > one["objects"] * 1.1 + 50:
    fails.append(f"live objects grew from {one['objects']} to {whole['objects']}")
# A pool may reach a new high-water mark once in a long game (a rare burst of flames);
# growth that keeps going shows as a multiple of the first hour's copies.
for name, n in whole["pools"].items():
    was = one["pools"].get(name, 0)
    if n > max(was * 2, was + 64):
        fails.append(f"pool {name} grew from {was} to {n}")
# What the games stored: old runs pruned (50 kept, and those the table names), nothing
# half-written left behind.
prefs = f"{work}/prefs-whole"
runs = glob.glob(f"{prefs}/runs/*.lfr")
left = [p for p in glob.glob(f"{prefs}/**/*.tmp", recursive=True)]
table = json.load(open(f"{prefs}/scores.json")) if os.path.exists(f"{prefs}/scores.json") else {}
best = json.load(open(f"{prefs}/prefs.json")).get("ints", {}).get("HighScore") if os.path.exists(f"{prefs}/prefs.json") else None
top = max((e["score"] for e in table.get("best", {}).get("entries", [])), default=None)
print(f"stored: {len(runs)} run files, best {best}, the table's best {top}, {len(left)} temporary files left")
if len(runs) > 50 + 10:
    fails.append(f"{len(runs)} run files kept: old runs are not pruned")
if left:
    fails.append(f"temporary files left behind: {left[:3]}")
if top is not None and best != top:
    fails.append(f"the best score {best} is not the table's best {top}")
print(f"wall time: {whole['wall_seconds']:.0f} s")
for f in fails:
    print("soak: FAIL:", f)
sys.exit(1 if fails else 0)
PY
