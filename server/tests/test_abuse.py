"""Abuse: bursts over the rate limits, bad tokens, hostile names and bodies. Each gets a 4xx
with a reason, and nothing is stored for it."""
import gzip
import json
import os
import shutil
import socket
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness as h

JSON = {"Content-Type": "application/json"}


@h.skip_unless_usable()
class Abuse(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.web = tempfile.mkdtemp(prefix="lfs-web-")
        for name, data in (("index.html", b"<title>Layerfall</title>"), ("layerfall.js", b"plain" * 100),
                           ("layerfall.wasm", b"plain"), ("layerfall.wasm.br", b"brotli"),
                           ("layerfall.wasm.gz", b"gzip")):
            with open(os.path.join(cls.web, name), "wb") as f:
                f.write(data)
        cls.s = h.Service(workers=0, api_flags=["--players-per-minute", "5", "--uploads-per-minute", "3",
                                                "--web", cls.web])

    @classmethod
    def tearDownClass(cls):
        cls.s.stop()
        shutil.rmtree(cls.web, ignore_errors=True)

    def setUp(self):
        self.s.cluster.sql("DELETE FROM rate_counts")  # each test starts under the limits

    def players(self):
        return int(self.s.cluster.sql("SELECT count(*) FROM players"))

    def test_names_and_bodies_that_are_refused_and_one_that_only_looks_like_sql(self):
        before = self.players()
        cases = [
            ("17 characters", json.dumps({"name": "A" * 17}), 400, "bad_name"),
            ("only spaces", json.dumps({"name": "   "}), 400, "bad_name"),
            ("a control character", json.dumps({"name": "ab\u0007"}), 400, "bad_name"),
            ("a letter the font lacks", json.dumps({"name": "caf\u00e9"}), 400, "bad_name"),
            ("no name", json.dumps({"nom": "x"}), 400, "bad_request"),
            ("a name that is a number", json.dumps({"name": 7}), 400, "bad_request"),
            ("not UTF-8", b'{"name": "\xff\xfe"}', 400, "bad_request"),
            ("JSON cut short", '{"name": "ab', 400, "bad_request"),
        ]
        for what, body, status, code in cases:
            with self.subTest(what):
                self.setUp()  # every attempt counts against the limit, refused ones too
                got, answer, _ = self.s.call("POST", "/players", body, JSON)
                self.assertEqual((got, answer["error"]), (status, code), answer)
        self.assertEqual(self.players(), before)
        # Kept exactly as given, trimmed: every query is prepared.
        sqlish = "x'); DROP--"
        pid, _ = self.s.player("  " + sqlish)
        self.assertEqual(self.s.cluster.sql("SELECT name FROM players WHERE id = %d" % pid), sqlish)
        self.assertEqual(self.s.cluster.sql("SELECT count(*) FROM pg_tables WHERE tablename = 'players'"), "1")

    def test_a_body_that_stops_halfway_stores_nothing_and_the_service_goes_on(self):
        before = self.players()
        with socket.create_connection(("127.0.0.1", self.s.port)) as c:
            c.sendall(b"POST /api/v1/players HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                      b"Content-Length: 400\r\n\r\n{\"name\": \"half")
            c.shutdown(socket.SHUT_WR)
            c.settimeout(15)
            try:
                c.recv(1000)
            except OSError:
                pass
        self.assertEqual(self.players(), before)
        self.assertEqual(self.s.call("GET", "/healthz")[0], 200)

    def test_missing_malformed_and_unknown_tokens_are_answered_alike(self):
        run = h.player_run("ten-seconds", 10)
        runs = self.s.cluster.sql("SELECT count(*) FROM runs")
        answers = set()
        for header in ({}, {"Authorization": "Bearer"}, {"Authorization": "Basic abc"},
                       {"Authorization": "Bearer " + "0" * 64}, {"Authorization": "Bearer ' OR 1=1 --"}):
            status, body, _ = self.s.call("POST", "/runs", run, dict(header, **{"Content-Type": "application/octet-stream"}))
            answers.add((status, json.dumps(body, sort_keys=True)))
        self.assertEqual(len(answers), 1, answers)
        self.assertEqual(next(iter(answers))[0], 401)
        # An unknown run and a malformed run id alike.
        self.assertEqual(self.s.call("GET", "/runs/999999")[:2], self.s.call("GET", "/runs/x'1")[:2])
        self.assertEqual(self.s.cluster.sql("SELECT count(*) FROM runs"), runs)

    def test_bursts_over_the_limits_get_429_with_a_time_to_wait(self):
        statuses = [self.s.call("POST", "/players", json.dumps({"name": "burst%d" % n}), JSON, port=None)
                    for n in range(12)]
        codes = [st for st, _, _ in statuses]
        self.assertIn(429, codes)
        self.assertLessEqual(codes.count(201), 5)
        limited = next(s for s in statuses if s[0] == 429)
        self.assertEqual(limited[1]["error"], "rate_limited")
        self.assertGreaterEqual(int(limited[2]["Retry-After"]), 1)
        # Uploads are counted per player.
        self.s.cluster.sql("DELETE FROM rate_counts")
        _, token = self.s.player("UPLOADER")
        run = h.player_run("ten-seconds", 10)
        codes = [self.s.upload(token, h.variant(run, n))[0] for n in range(5)]
        self.assertEqual(codes, [202, 202, 202, 429, 429])

    def test_the_web_build_is_served_beside_the_api_with_its_compressed_copies(self):
        def get(path, accept=None):
            status, body, headers = h.request(self.s.port, "GET", path, headers={"Accept-Encoding": accept or ""})
            return status, body, headers.get("Content-Encoding")

        self.assertEqual(get("/")[:2], (200, b"<title>Layerfall</title>"))
        self.assertEqual(get("/layerfall.wasm", "gzip, deflate, br"), (200, b"brotli", "br"))
        self.assertEqual(get("/layerfall.wasm", "gzip"), (200, b"gzip", "gzip"))
        self.assertEqual(get("/layerfall.wasm"), (200, b"plain", None))
        # Text is compressed on the way out.
        status, body, encoding = get("/layerfall.js", "gzip")
        self.assertEqual((status, encoding, gzip.decompress(body)), (200, "gzip", b"plain" * 100))
        for path in ("/../harness.py", "/%2e%2e/%2e%2e/etc/passwd", "/nothing.js"):
            self.assertEqual(get(path)[0], 404, path)
        status, body, _ = get("/api/v1/no-such-call")
        self.assertEqual((status, body["error"]), (404, "not_found"))


if __name__ == "__main__":
    unittest.main()
