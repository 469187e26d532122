"""The world boards' service under test: a private PostgreSQL cluster, the API and its
workers as real processes on free ports, and runs recorded by the real game.

Set by the test's command line (see server/CMakeLists.txt): LFS_SERVER (layerfall-server),
LFS_GAME (the game's binary), LFS_DATA (its data folder), LFS_MIGRATIONS."""
import atexit
import glob
import http.client
import json
import os
import pwd
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

SERVER = os.environ.get("LFS_SERVER", "")
GAME = os.environ.get("LFS_GAME", "")
DATA = os.environ.get("LFS_DATA", "")
MIGRATIONS = os.environ.get("LFS_MIGRATIONS", "")
PG_USER = "layerfall-pg"


def pg_bin():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
    return os.path.dirname(found[-1]) if found else ""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def usable():
    """Why the service cannot be tested here, or "" when it can."""
    if not (SERVER and GAME and os.access(SERVER, os.X_OK)):
        return "no layerfall-server build"
    if not pg_bin():
        return "no PostgreSQL (scripts/setup-server.sh installs it)"
    if os.getuid() == 0:
        try:
            pwd.getpwnam(PG_USER)
        except KeyError:
            return "no user %s (scripts/setup-server.sh makes it)" % PG_USER
    return ""


class Cluster:
    """A throw-away PostgreSQL cluster listening only on a socket in its own folder."""

    def __init__(self, root):
        self.root = root
        self.data = os.path.join(root, "pg")
        self.sock = os.path.join(root, "sock")
        os.makedirs(self.sock)
        os.makedirs(self.data, mode=0o700)
        if os.getuid() == 0:
            shutil.chown(root, PG_USER)
            shutil.chown(self.data, PG_USER)
            shutil.chown(self.sock, PG_USER)
        self.run(["initdb", "-D", self.data, "-U", "layerfall", "--auth=trust", "--encoding=UTF8",
                  "--locale=C.UTF-8", "--no-sync"])
        with open(os.path.join(self.data, "postgresql.conf"), "a") as conf:
            conf.write("listen_addresses = ''\nunix_socket_directories = '%s'\nfsync = off\n"
                       "synchronous_commit = off\nfull_page_writes = off\nmax_connections = 200\n" % self.sock)
        self.start()
        try:
            self.run(["createdb", "-h", self.sock, "-U", "layerfall", "layerfall"])
        except BaseException:
            self.stop()
            raise
        self.url = "postgresql:///layerfall?host=%s&user=layerfall" % self.sock

    def run(self, args, check=True):
        args = [os.path.join(pg_bin(), args[0])] + args[1:]
        if os.getuid() == 0:
            args = ["runuser", "-u", PG_USER, "--"] + args
        return subprocess.run(args, check=check, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def start(self):
        self.run(["pg_ctl", "-D", self.data, "-l", os.path.join(self.data, "log"), "-w", "start"])

    def stop(self):
        self.run(["pg_ctl", "-D", self.data, "-m", "fast", "-w", "stop"], check=False)

    def sql(self, query):
        out = self.run(["psql", "-h", self.sock, "-U", "layerfall", "-d", "layerfall", "-Atqc", query])
        return out.stdout.strip()


class Service:
    """A cluster, the games folder, API instances and workers; everything ends with stop()."""

    def __init__(self, api_flags=(), workers=1, worker_flags=()):
        self.root = tempfile.mkdtemp(prefix="lfs-test-")
        os.chmod(self.root, 0o755)
        self.cluster = None
        self.apis, self.workers = [], []
        try:
            self._start(api_flags, workers, worker_flags)
        except BaseException:
            self.stop()  # a service that failed to come up leaves no cluster or process running
            raise

    def _start(self, api_flags, workers, worker_flags):
        self.cluster = Cluster(os.path.join(self.root, "db"))
        self.games = os.path.join(self.root, "games")
        version = read_run(record_run(self.root, "probe", seconds=1))["version"]
        os.makedirs(os.path.join(self.games, version))
        os.symlink(GAME, os.path.join(self.games, version, "layerfall"))
        os.symlink(DATA, os.path.join(self.games, version, "data"))
        self.scratch = os.path.join(self.root, "scratch")
        os.makedirs(self.scratch)
        self.env = dict(os.environ, LAYERFALL_DATABASE_URL=self.cluster.url, LAYERFALL_GAMES=self.games,
                        LAYERFALL_SCRATCH=self.scratch, LAYERFALL_MIGRATIONS=MIGRATIONS)
        self.ports = []
        self.start_api(api_flags)
        self.worker_flags = list(worker_flags)
        for _ in range(workers):
            self.start_worker()

    def spawn(self, args, log):
        with open(os.path.join(self.root, log), "ab") as out:
            return subprocess.Popen([SERVER] + args, env=self.env, stdout=out, stderr=subprocess.STDOUT)

    def start_api(self, flags=()):
        port = free_port()
        p = self.spawn(["serve", "--listen", "127.0.0.1:%d" % port] + list(flags), "api-%d.log" % port)
        self.apis.append(p)
        self.ports.append(port)
        deadline = time.time() + 30
        while time.time() < deadline:
            try:
                if request(port, "GET", "/api/v1/healthz")[0] == 200:
                    return port
            except OSError:
                pass
            if p.poll() is not None:
                raise RuntimeError("the API ended: " + self.log("api-%d.log" % port))
            time.sleep(0.05)
        raise RuntimeError("the API did not come up")

    def start_worker(self, flags=None):
        n = len(self.workers)
        p = self.spawn(["verify", "--poll", "0.05"] + (self.worker_flags if flags is None else list(flags)),
                       "worker-%d.log" % n)
        self.workers.append(p)
        return p

    def log(self, name):
        with open(os.path.join(self.root, name), errors="replace") as f:
            return f.read()

    def logs(self, prefix):
        return "".join(self.log(n) for n in sorted(os.listdir(self.root)) if n.startswith(prefix))

    @property
    def port(self):
        return self.ports[0]

    def call(self, method, path, body=None, headers=None, port=None):
        return request(port or self.port, method, "/api/v1" + path, body, headers)

    def player(self, name="tester", port=None):
        status, body, _ = self.call("POST", "/players", json.dumps({"name": name}),
                                    {"Content-Type": "application/json"}, port)
        assert status == 201, (status, body)
        return body["id"], body["token"]

    def upload(self, token, data, port=None):
        status, body, _ = self.call("POST", "/runs", data,
                                    {"Authorization": "Bearer " + token,
                                     "Content-Type": "application/octet-stream"}, port)
        return status, body

    def wait_done(self, run_id, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            status, body, _ = self.call("GET", "/runs/%d" % run_id)
            if status == 200 and body["status"] != "queued":
                return body
            time.sleep(0.05)
        raise AssertionError("run %d still queued after %d s" % (run_id, timeout))

    def wait_queue_empty(self, timeout=120):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.cluster.sql("SELECT count(*) FROM runs WHERE status = 'queued'") == "0":
                return
            time.sleep(0.1)
        raise AssertionError("the queue did not empty in %d s" % timeout)

    def stop(self):
        for p in self.apis + self.workers:
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
        for p in self.apis + self.workers:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        if self.cluster:
            self.cluster.stop()
        shutil.rmtree(self.root, ignore_errors=True)


def request(port, method, path, body=None, headers=None, timeout=30):
    """(status, JSON or bytes, headers) of one request on a fresh connection."""
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        c.request(method, path, body=body, headers=headers or {})
        r = c.getresponse()
        data = r.read()
        if r.getheader("Content-Type", "").startswith("application/json"):
            data = json.loads(data)
        return r.status, data, dict(r.getheaders())
    finally:
        c.close()


# ---- Runs recorded by the game, and the file's fields ----------------------------------

DRIVE = """0 stick right 0.7 0.7
0.5 stick left 1 0.3
6 stick left -0.8 0.5
12 stick right -0.7 0.7
14 stick left 0.2 -1
20 stick right 0 -1
22 stick left -1 -0.4
30 stick right 0.7 -0.7
32 stick left 0.6 0.8
40 stick left -0.5 -0.9
"""

_CACHE = tempfile.mkdtemp(prefix="lfs-runs-")
atexit.register(shutil.rmtree, _CACHE, True)


def record_run(root, name, seconds=20, seed=9, flags=()):
    """The first run file the game writes playing headless for `seconds` with `flags`."""
    prefs = os.path.join(_CACHE, name)
    found = sorted(glob.glob(os.path.join(prefs, "**", "*.lfr"), recursive=True))
    if found:
        return found[0]
    script = os.path.join(_CACHE, "drive.in")
    with open(script, "w") as f:
        f.write(DRIVE)
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    subprocess.run([GAME, "--headless", "--scene", "Main", "--seed", str(seed), "--seconds", str(seconds),
                    "--prefs", prefs, "--data", DATA] + (["--input", script] if "--bot" not in flags else [])
                   + list(flags), env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    found = sorted(glob.glob(os.path.join(prefs, "**", "*.lfr"), recursive=True))
    assert found, "the game wrote no run"
    return found[0]


def player_run(name, seconds, seed=3, flags=()):
    """A scoring game of about `seconds` (the autopilot's, unmarked) as a player's run file."""
    return as_player(read_bytes(record_run(None, name, seconds, seed, ["--bot"] + list(flags))))


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class _Reader:
    def __init__(self, data, at):
        self.d, self.at = data, at

    def take(self, fmt):
        v = struct.unpack_from("<" + fmt, self.d, self.at)
        self.at += struct.calcsize("<" + fmt)
        return v[0]

    def text(self):
        n = self.d[self.at]
        s = self.d[self.at + 1:self.at + 1 + n].decode("latin-1")
        self.at += 1 + n
        return s


def read_run(path_or_bytes):
    """The fields of a run file (format 3) with the offsets the tests edit."""
    d = read_bytes(path_or_bytes) if isinstance(path_or_bytes, str) else path_or_bytes
    r = _Reader(d, 8)
    f = {"version_at": r.at}
    f["version"] = r.text()
    r.take("Q")  # seed
    r.at += 4 + 7 * 4 + 8 + 16  # frame time, the clock's floats, frame and sums
    r.take("i")  # levels between bosses
    r.text()  # give
    f["autopilot_at"] = r.at
    r.at += 1 + 4  # autopilot, skill
    f["daily"] = r.text()
    f["played_at_at"] = r.at
    f["played_at"] = r.text()
    r.at += 1 + 4  # had best, best
    for _ in range(r.take("B")):
        r.text()
        kind = r.take("B")
        r.at += 4 if kind else 0
    f["score_at"] = r.at
    f["score"] = r.take("i")
    return f


def with_crc(data):
    data = bytearray(data[:-4])
    return bytes(data) + struct.pack("<I", zlib.crc32(bytes(data)))


def as_player(data):
    """The autopilot's run with its mark taken off: long, scoring games for the tests to play."""
    at = read_run(data)["autopilot_at"]
    d = bytearray(data)
    d[at:at + 5] = b"\0" * 5
    return with_crc(d)


def variant(data, n):
    """The same game with another time of play (which the game does not judge): a distinct file."""
    f = read_run(data)
    at = f["played_at_at"] + 1
    stamp = "%04d-%02d-%02d %02d:%02d" % (2000 + n // 525600, 1 + n // 43200 % 12, 1 + n // 1440 % 28,
                                        n // 60 % 24, n % 60)
    d = bytearray(data)
    d[at:at + 16] = stamp.encode()
    return with_crc(d)


def skip_unless_usable():
    why = usable()
    return unittest.skipIf(bool(why), why)
