#!/usr/bin/env python3
"""Benchmarks of the world boards' service (docs/scaling.md quotes them):

  verify   runs verified per second per worker core, with real runs of 1, 5 and 10 minutes,
           beside the game's own headless playback of the same runs
  api      requests per second and p50/p99 latency per call from a bounded load generator
           (build/release/server/layerfall-server-load) on 127.0.0.1
  million  board reads with a million runs in the database (made with generate_series)

usage: bench/server/run.py [verify] [api] [million]      (all three by default)
The service runs as the tests run it (server/tests/harness.py): a private cluster, free ports."""
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
repo = os.path.dirname(os.path.dirname(here))
build = os.path.join(repo, "build", "release")
os.environ.setdefault("LFS_SERVER", os.path.join(build, "server", "layerfall-server"))
os.environ.setdefault("LFS_GAME", os.path.join(build, "layerfall"))
os.environ.setdefault("LFS_DATA", os.path.join(repo, "data"))
os.environ.setdefault("LFS_MIGRATIONS", os.path.join(repo, "server", "migrations"))
sys.path.insert(0, os.path.join(repo, "server", "tests"))
import harness as h  # noqa: E402

LOAD = os.path.join(build, "server", "layerfall-server-load")
OPEN = ["--uploads-per-minute", "10000000", "--uploads-per-address-per-minute", "10000000",
        "--players-per-minute", "10000000"]
results = {}


def children_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def timed(args, env=None):
    cpu, wall = children_cpu(), time.time()
    subprocess.run(args, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    return time.time() - wall, children_cpu() - cpu


def bench_verify():
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    out = {}
    for minutes, copies in ((1, 12), (5, 6), (10, 4)):
        run = h.player_run("bench-%d" % minutes, minutes * 60 + 1, seed=3)
        path = os.path.join(tempfile.mkdtemp(prefix="lfs-bench-"), "run.lfr")
        with open(path, "wb") as f:
            f.write(run)
        # The game's own playing of the same run, as a player would watch it headless.
        own = [timed([h.GAME, "--headless", "--replay", path, "--report", os.devnull, "--prefs",
                      os.path.dirname(path) + "/prefs"], env) for _ in range(copies)]
        row = {"bytes": len(run), "score": h.read_run(run)["score"],
               "game_wall_s": sum(w for w, _ in own) / copies, "game_cpu_s": sum(c for _, c in own) / copies}
        for sandbox in (True, False):
            s = h.Service(api_flags=OPEN, workers=0)
            try:
                _, token = s.player()
                for n in range(copies):
                    assert s.upload(token, h.variant(run, n))[0] == 202
                flags = ["--once", "--poll", "0.01"] + ([] if sandbox else ["--no-sandbox"])
                wall, cpu = timed([h.SERVER, "verify"] + flags, s.env)
                verified = int(s.cluster.sql("SELECT count(*) FROM runs WHERE status = 'verified'"))
                assert verified == copies, s.logs("worker")
                key = "sandboxed" if sandbox else "unsandboxed"
                row[key + "_wall_s"] = wall / copies
                # The sandbox's processes are reaped inside its own process namespace, so their
                # CPU time does not reach this process: a lone worker (one game at a time, one
                # core) is measured by its wall time there.
                if sandbox:
                    row["sandboxed_runs_per_worker_s"] = copies / wall
                else:
                    row["unsandboxed_cpu_s"] = cpu / copies
                    row["unsandboxed_runs_per_core_s"] = copies / cpu
            finally:
                s.stop()
        shutil.rmtree(os.path.dirname(path), ignore_errors=True)
        out["%d min" % minutes] = row
        print("verify %d min: %s" % (minutes, json.dumps(row)), flush=True)
    results["verify"] = out


def load(port, connections, seconds, *args):
    r = subprocess.run([LOAD, "127.0.0.1", str(port), str(connections), str(seconds)] + list(args),
                       check=True, stdout=subprocess.PIPE, text=True)
    return json.loads(r.stdout)


def bench_api():
    s = h.Service(api_flags=OPEN + ["--threads", "16"], workers=0)
    folder = tempfile.mkdtemp(prefix="lfs-uploads-")
    out = {}
    try:
        pid, token = s.player("LOAD")
        run = h.player_run("bench-1", 61, seed=3)
        files = []
        for n in range(6000):
            files.append(os.path.join(folder, "%d.lfr" % n))
            with open(files[-1], "wb") as f:
                f.write(h.variant(run, n))
        out["POST /runs"] = load(s.port, 16, 3, "upload", token, *files)
        # Some verified runs for the reads to find.
        s.start_worker(["--no-sandbox"])
        s.start_worker(["--no-sandbox"])
        first = s.cluster.sql("SELECT min(id) FROM runs")
        deadline = time.time() + 60
        while s.cluster.sql("SELECT count(*) FROM runs WHERE status = 'verified'") < "1" and time.time() < deadline:
            time.sleep(0.1)
        for p in s.workers:
            p.terminate()
        today = time.strftime("%Y-%m-%d", time.gmtime())
        calls = {
            "GET /boards/all-time": "/api/v1/boards/all-time?limit=10",
            "GET /boards/daily/{date}": "/api/v1/boards/daily/" + today + "?limit=10",
            "GET /runs/{id}": "/api/v1/runs/" + first,
            "GET /runs/{id}/file": "/api/v1/runs/" + first + "/file",
            "GET /healthz": "/api/v1/healthz",
        }
        for name, path in calls.items():
            out[name] = load(s.port, 16, 3, "get", path)
        burst = []
        for n in range(200):
            t = time.time()
            s.call("POST", "/players", json.dumps({"name": "p%d" % n}), {"Content-Type": "application/json"})
            burst.append((time.time() - t) * 1000)
        burst.sort()
        out["POST /players"] = {"requests": 200, "connections": 1, "p50_ms": burst[100], "p99_ms": burst[198]}
    finally:
        s.stop()
        shutil.rmtree(folder, ignore_errors=True)
    for name, r in out.items():
        print("api %-26s %s" % (name, json.dumps(r)), flush=True)
    results["api"] = out


MILLION = """
INSERT INTO players (id, name, token_hash)
  SELECT g, 'p' || g, sha256(('t' || g)::bytea) FROM generate_series(1, 100000) g;
SELECT setval('players_id_seq', 100000);
INSERT INTO runs (id, player_id, file, file_hash, version, daily, frames, claimed, status, score, seconds, layers,
                  kills, weapon, cause, uploaded_at, verified_at, attempts)
  SELECT g, 1 + (g::bigint * 7919) % 100000, '\\x00'::bytea, sha256(('r' || g)::bytea), '0.9.0',
         CASE WHEN g % 2 = 0 THEN current_date - (g % 30) END, 36000, '{}'::jsonb, 'verified',
         (hashint4(g) & 2147483647) % 5000000, 600, 12, 400, 'Laser', 'Shotgunner',
         now() - (g || ' seconds')::interval, now(), 1
  FROM generate_series(1, 1000000) g;
SELECT setval('runs_id_seq', 1000000);
INSERT INTO bests (board, player_id, run_id, score, uploaded_at, seconds, layers, kills, weapon, cause)
  SELECT DISTINCT ON (player_id) 'all-time', player_id, id, score, uploaded_at, seconds, layers, kills, weapon, cause
  FROM runs ORDER BY player_id, score DESC, uploaded_at, id;
INSERT INTO bests (board, player_id, run_id, score, uploaded_at, seconds, layers, kills, weapon, cause)
  SELECT DISTINCT ON (daily, player_id) to_char(daily, 'YYYY-MM-DD'), player_id, id, score, uploaded_at, seconds,
         layers, kills, weapon, cause
  FROM runs WHERE daily IS NOT NULL ORDER BY daily, player_id, score DESC, uploaded_at, id;
INSERT INTO board_sizes SELECT board, count(*) FROM bests GROUP BY board;
"""


def bench_million():
    s = h.Service(api_flags=OPEN, workers=0)
    out = {}
    try:
        t = time.time()
        r = s.cluster.run(["psql", "-h", s.cluster.sock, "-U", "layerfall", "-d", "layerfall", "-q", "-v",
                       "ON_ERROR_STOP=1", "-c", MILLION], check=False)
        assert r.returncode == 0, r.stdout
        s.cluster.sql("VACUUM ANALYZE")  # what autovacuum does to tables that have settled
        out["fill_seconds"] = time.time() - t
        out["runs"] = int(s.cluster.sql("SELECT count(*) FROM runs"))
        out["all_time_players"] = int(s.cluster.sql("SELECT players FROM board_sizes WHERE board = 'all-time'"))
        day = s.cluster.sql("SELECT to_char(current_date, 'YYYY-MM-DD')")
        out["daily_players"] = int(s.cluster.sql("SELECT players FROM board_sizes WHERE board = '%s'" % day))
        players = [str(p) for p in range(1, 100000, 997)]
        runs = [str(r) for r in range(1, 1000000, 9973)]
        calls = {
            "all-time top 10": ["/api/v1/boards/all-time?limit=10"],
            "all-time page 100 at offset 50000": ["/api/v1/boards/all-time?limit=100&offset=50000"],
            "all-time around a player": ["/api/v1/boards/all-time?limit=10&around=" + p for p in players],
            "daily top 10": ["/api/v1/boards/daily/%s?limit=10" % day],
            "daily around a player": ["/api/v1/boards/daily/%s?limit=10&around=%s" % (day, p) for p in players],
            "a run with its ranks": ["/api/v1/runs/" + r for r in runs],
        }
        for name, paths in calls.items():
            out[name] = load(s.port, 16, 3, "get", ",".join(paths))
            print("million %-36s %s" % (name, json.dumps(out[name])), flush=True)
    finally:
        s.stop()
    results["million"] = out


if __name__ == "__main__":
    which = sys.argv[1:] or ["verify", "api", "million"]
    print("cores: %d" % os.cpu_count(), flush=True)
    for name in which:
        globals()["bench_" + name]()
    print(json.dumps(results, indent=1))
