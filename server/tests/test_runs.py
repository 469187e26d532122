"""A run the game recorded goes up, is played again by a worker and ranked with that
playing's score; every kind of bad run is refused with its reason."""
import datetime
import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness as h


@h.skip_unless_usable()
class Runs(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = h.Service(workers=2, api_flags=["--uploads-per-minute", "1000",
                                                "--uploads-per-address-per-minute", "1000"])
        cls.today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
        cls.daily = h.player_run("daily", 40, flags=["--daily", cls.today])
        cls.plain = h.player_run("plain", 30, seed=5)

    @classmethod
    def tearDownClass(cls):
        cls.s.stop()

    def test_a_daily_run_is_verified_and_ranked_on_both_boards_with_the_playings_score(self):
        pid, token = self.s.player("ACE")
        data = self.daily
        status, body = self.s.upload(token, data)
        self.assertEqual((status, body["status"]), (202, "queued"), body)
        run = self.s.wait_done(body["id"])
        self.assertEqual(run["status"], "verified", run)
        claimed = h.read_run(data)["score"]
        self.assertGreater(claimed, 0)
        self.assertEqual(run["score"], claimed)
        self.assertEqual(run["daily"], self.today)
        self.assertEqual(run["ranks"]["daily"], 1)
        for path in ("/boards/daily/" + self.today, "/boards/all-time?limit=100"):
            status, board, _ = self.s.call("GET", path)
            mine = [e for e in board["entries"] if e["run"] == body["id"]]
            self.assertEqual(len(mine), 1, board)
            self.assertEqual((mine[0]["name"], mine[0]["score"]), ("ACE", run["score"]))
            for key in ("rank", "seconds", "layers", "kills", "weapon", "cause"):
                self.assertIn(key, mine[0])
        # Anyone can fetch the file to watch it, byte for byte.
        status, file, _ = self.s.call("GET", "/runs/%d/file" % body["id"])
        self.assertEqual((status, file), (200, data))
        # The same file again is the same run, for its uploader; another player may not take it.
        status, again = self.s.upload(token, data)
        self.assertEqual((status, again["id"], again.get("duplicate")), (200, body["id"], True))
        self.assertEqual(self.s.upload(self.s.player("THIEF")[1], data)[0], 409)
        self.assertEqual(self.s.cluster.sql("SELECT count(*) FROM runs WHERE player_id = %d" % pid), "1")

    def test_boards_keep_each_players_best_and_give_ties_to_the_earlier_upload(self):
        base = self.plain
        score = h.read_run(base)["score"]
        first, second = self.s.player("FIRST"), self.s.player("SECOND")
        ids = []
        # The same game under two players (another time of play: another file): equal scores.
        for n, (pid, token) in enumerate([first, second]):
            status, body = self.s.upload(token, h.variant(base, 1000 + n))
            self.assertEqual(status, 202, body)
            ids.append(body["id"])
            self.assertEqual(self.s.wait_done(body["id"])["status"], "verified")
        status, board, _ = self.s.call("GET", "/boards/all-time?limit=100")
        order = [e["player"] for e in board["entries"] if e["score"] == score and e["player"] in (first[0], second[0])]
        self.assertEqual(order, [first[0], second[0]])
        # A second, equal run of the first player changes nothing: one entry each.
        status, body = self.s.upload(first[1], h.variant(base, 1002))
        self.s.wait_done(body["id"])
        status, board, _ = self.s.call("GET", "/boards/all-time?limit=100")
        entries = [e for e in board["entries"] if e["player"] == first[0]]
        self.assertEqual([e["run"] for e in entries], [ids[0]])
        # around= centres the page on the player.
        status, page, _ = self.s.call("GET", "/boards/all-time?around=%d&limit=1" % second[0])
        self.assertEqual((page["around"], [e["player"] for e in page["entries"]]), (second[0], [second[0]]))
        # Around a place, a page of the board as it stands: the same ranks as the full page gives.
        status, full, _ = self.s.call("GET", "/boards/all-time?limit=100")
        ranks = {e["player"]: e["rank"] for e in full["entries"]}
        for who in (first[0], second[0]):
            status, page, _ = self.s.call("GET", "/boards/all-time?around=%d&limit=3" % who)
            self.assertIn(who, [e["player"] for e in page["entries"]])
            self.assertEqual([e["rank"] for e in page["entries"]], [ranks[e["player"]] for e in page["entries"]])
            self.assertEqual(len(page["entries"]), min(3, len(full["entries"])))

    def test_bad_runs_are_refused_each_with_its_reason(self):
        pid, token = self.s.player("BAD")
        good = self.plain
        f = h.read_run(good)
        forged = bytearray(good)
        forged[f["score_at"]:f["score_at"] + 4] = struct.pack("<i", f["score"] * 2 + 1000)
        forged = h.with_crc(forged)
        flipped = bytearray(h.variant(good, 7))
        flipped[len(flipped) // 2] ^= 0x5A
        other_version = bytearray(good)
        at = f["version_at"] + 1
        other_version[at:at + len(f["version"])] = b"9" * len(f["version"])
        other_version = h.with_crc(other_version)
        old_day = h.record_run(self.s.root, "old-daily", seconds=20, flags=["--daily", "2020-02-02"])
        cases = [
            ("a summary edited, its CRC made again", bytes(forged), None, "not_same"),
            ("a file cut in half", good[:len(good) // 2], 422, "damaged"),
            ("flipped bytes", bytes(flipped), 422, "damaged"),
            ("a version the server has no game for", bytes(other_version), 422, "unknown_version"),
            ("a daily of another day", h.read_bytes(old_day), 422, "wrong_day"),
            ("the autopilot's run", h.read_bytes(h.record_run(self.s.root, "bot", 20, flags=["--bot"])), 422,
             "autopilot"),
            ("a run with --give", h.read_bytes(h.record_run(self.s.root, "give", 20, flags=["--give", "Laser"])),
             422, "rules_changed"),
            ("a run with --levels-between-bosses",
             h.read_bytes(h.record_run(self.s.root, "lbb", 20, flags=["--levels-between-bosses", "1"])), 422,
             "rules_changed"),
            ("not a run at all", b"hello", 422, "not_a_run"),
        ]
        for what, data, status, reason in cases:
            with self.subTest(what):
                got, body = self.s.upload(token, data)
                if status is None:  # refused by the worker's playing
                    self.assertEqual(got, 202, body)
                    run = self.s.wait_done(body["id"])
                    self.assertEqual((run["status"], run["reason"], run["score"]), ("rejected", reason, None))
                    status, board, _ = self.s.call("GET", "/boards/all-time?limit=100")
                    self.assertNotIn(body["id"], [e["run"] for e in board["entries"]])
                    self.assertEqual(self.s.call("GET", "/runs/%d/file" % body["id"])[0], 404)
                else:
                    self.assertEqual((got, body["error"]), (status, reason), body)
        status, body = self.s.upload(token, os.urandom(3 << 20))
        self.assertEqual((status, body["error"]), (413, "too_large"))


if __name__ == "__main__":
    unittest.main()
