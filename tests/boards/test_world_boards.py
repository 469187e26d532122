"""The world boards end to end: a headless game with the boards on sends its run at game over
to a real service (PostgreSQL, the API and a worker, started here), the worker plays it again,
the next start shows its world rank, and WATCH of a world entry plays the downloaded run to the
same end. Uses the service's own test harness (server/tests/harness.py)."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "server", "tests"))
import harness as h


def events(path, name):
    out = []
    if os.path.exists(path):
        with open(path, errors="replace") as f:
            for line in f:
                if line.startswith("{"):
                    e = json.loads(line)
                    if e.get("event") == name:
                        out.append(e)
    return out


@h.skip_unless_usable()
class WorldBoards(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # More players than one address may make in a minute: the boards below need them.
        cls.s = h.Service(workers=1, api_flags=["--players-per-minute", "100"])
        cls.dir = tempfile.mkdtemp(prefix="lf-boards-e2e-")
        cls.url = "http://127.0.0.1:%d" % cls.s.port

    @classmethod
    def tearDownClass(cls):
        cls.s.stop()
        shutil.rmtree(cls.dir, ignore_errors=True)

    def read(self, name):
        with open(os.path.join(self.dir, name), errors="replace") as f:
            return f.read()

    def game(self, name, args, script=None, prefs="prefs"):
        """A headless game on this test's preferences: its trace, report and log."""
        base = os.path.join(self.dir, name)
        cmd = [h.GAME, "--headless", "--prefs", os.path.join(self.dir, prefs), "--data", h.DATA,
               "--trace", base + ".jsonl", "--report", base + ".json", "--server", self.url] + args
        if script:
            with open(base + ".in", "w") as f:
                f.write(script)
            cmd += ["--input", base + ".in"]
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
        with open(base + ".log", "w") as log:
            rc = subprocess.run(cmd, env=env, stdout=log, stderr=subprocess.STDOUT, timeout=240).returncode
        self.assertEqual(rc, 0, self.read(name + ".log")[-2000:])
        with open(base + ".json") as f:
            return base + ".jsonl", json.load(f)

    def test_a_played_run_is_verified_ranked_shown_and_watched(self):
        # A scripted player (not the autopilot, whose runs go on no board) to the game's end.
        trace, _ = self.game("play", ["--scene", "Main", "--seed", "9", "--seconds", "60", "--bot-skill", "0",
                                      "--player-name", "ENDTOEND"], h.DRIVE)
        uploads = [e["status"] for e in events(trace, "upload")]
        self.assertIn("accepted", uploads, uploads)
        self.s.wait_queue_empty(120)
        status, board, _ = self.s.call("GET", "/boards/all-time?limit=100")
        self.assertEqual(status, 200)
        mine = [e for e in board["entries"] if e["name"] == "ENDTOEND"]
        self.assertEqual(len(mine), 1, board)

        # The next start asks after the run and gives its rank.
        trace, report = self.game("next", ["--seconds", "3"])
        last = report["world"].get("last", {})
        self.assertEqual(last.get("status"), "ranked", report["world"])
        self.assertEqual(last.get("all_time_rank"), mine[0]["rank"])
        self.assertEqual(len(events(trace, "upload")), 0)  # nothing sent twice

        # SCORES, WORLD ALL-TIME, WATCH on the top entry: the run downloaded plays to the same end.
        # Headless, frames go by far faster than the board's answer comes: WATCH is asked for
        # again until the board is in (a line waits 10 s of game time for its button).
        trace, report = self.game("watch", ["--seconds", "600"],
                                  "0.5 any\n3 ui ScoresButton\n4 ui ScoresTab3\n" + "5 ui WatchButton1\n" * 40)
        ends = events(trace, "replay_end")
        self.assertEqual(len(ends), 1, self.read("watch.log")[-2000:])
        self.assertTrue(ends[0]["same"], ends)
        self.assertTrue(report["replay"]["same"], report["replay"])

        # The token went nowhere but the preferences.
        with open(os.path.join(self.dir, "prefs", "prefs.json")) as f:
            token = json.load(f)["strings"]["WorldToken"]
        for name in os.listdir(self.dir):
            if name.endswith((".jsonl", ".json", ".log")):
                with open(os.path.join(self.dir, name), errors="replace") as f:
                    self.assertNotIn(token, f.read(), name)

    def test_b_the_players_own_row_below_the_top_comes_with_its_neighbours(self):
        # A player with a modest run, then a dozen better ones and two worse: the player's
        # row is past the top ten, with a neighbour above and below.
        # Seed 10: another game than the one above.
        self.game("modest", ["--scene", "Main", "--seed", "10", "--seconds", "20", "--player-name", "MIDDLE"],
                  h.DRIVE, prefs="middle")
        better = h.player_run("rival", 40)
        worse = h.read_bytes(h.record_run(None, "trailer", seconds=2))
        self.assertGreater(h.read_run(better)["score"], 0)
        for n, data in enumerate([better] * 12 + [worse] * 2):
            _, token = self.s.player("RIVAL%d" % n)
            status, body = self.s.upload(token, h.variant(data, n))
            self.assertEqual(status, 202, body)
        self.s.wait_queue_empty(120)

        # SCORES, WORLD ALL-TIME, left open a while for the board and the row around the player.
        _, report = self.game("middle-scores", ["--seconds", "600", "--screenshot",
                                                os.path.join(self.dir, "middle-scores.png")],
                              "0.5 any\n3 ui ScoresButton\n4 ui ScoresTab3\n", prefs="middle")
        board = report["world"]["boards"]["all_time"]
        status, truth, _ = self.s.call("GET", "/boards/all-time?limit=100")
        self.assertEqual(status, 200)
        self.assertEqual([e["rank"] for e in board["top"]], list(range(1, 11)))
        self.assertFalse(any(e["own"] for e in board["top"]))
        own = [e for e in board["around"] if e["own"]]
        self.assertEqual(len(own), 1, board)
        mine = [e for e in truth["entries"] if e["name"] == "MIDDLE"]
        self.assertEqual(own[0]["rank"], mine[0]["rank"])
        self.assertGreater(own[0]["rank"], 10)
        ranks = [e["rank"] for e in board["around"]]
        self.assertIn(own[0]["rank"] - 1, ranks)
        self.assertIn(own[0]["rank"] + 1, ranks)
        self.assertEqual(ranks, sorted(ranks))
        self.assertEqual(len(set(ranks)), len(ranks))

    def test_c_the_same_game_played_by_two_players_is_on_the_board_for_each(self):
        # Two devices, one scripted game a couple of seconds apart: two runs, each its player's.
        script = "0 stick left 1 0\n"
        for n in (1, 2):
            trace, _ = self.game("twin%d" % n, ["--scene", "Main", "--seed", "11", "--seconds", "5", "--player-name",
                                                "TWIN%d" % n], script, prefs="twin%d" % n)
            uploads = [(e["status"], e["reason"]) for e in events(trace, "upload")]
            self.assertIn(("accepted", ""), uploads, uploads)
            time.sleep(1.1)
        self.s.wait_queue_empty(120)
        status, board, _ = self.s.call("GET", "/boards/all-time?limit=100")
        self.assertEqual(status, 200)
        self.assertEqual(sorted(e["name"] for e in board["entries"] if e["name"].startswith("TWIN")),
                         ["TWIN1", "TWIN2"])


if __name__ == "__main__":
    unittest.main()
